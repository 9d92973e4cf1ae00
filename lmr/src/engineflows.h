#pragma once

#include "enginestate.h"
#include "outputcontrol.h"

#include <lmr/lmr.h>
#include <string>

namespace lmr {

class AudioMixer;
class Director;
class Displays;
class MouseEditor;
class SceneEditor;
class ScenePersistence;
class SourceLibrary;

// What one call does across several parts: making, renaming and removing sources (the director's
// slots, the slot previews and a drag in progress follow them), switching the scene mode, and
// rebuilding the scene for a new audio format or canvas. Each part below knows only the parts
// under it; the flows that need more than that live here. Called with the engine's lock held
// while it runs.
class EngineFlows : public OutputControl::SceneHost
{
public:
    EngineFlows(EngineState &state, AudioMixer &mixer, Displays &displays, SceneEditor &editor,
                SourceLibrary &library, Director &director, MouseEditor &mouse, ScenePersistence &persistence)
        : m_s(state), m_mixer(mixer), m_displays(displays), m_editor(editor), m_library(library),
          m_director(director), m_mouse(mouse), m_persistence(persistence)
    {
    }

    int createSource(int type, const std::string &name, const void *settings, int visible, int position);
    // The lists come in cleared.
    int createCameraList(const std::string &name, LMRCameraList *list, int visible, int position);
    int createMonitorList(const std::string &name, LMRMonitorList *list, int visible, int position);
    int createWindowList(int type, const std::string &name, LMRWindowList *list, int visible, int position);
    int renameSource(const char *newName, const char *name);
    void removeCurrent();
    int removeSlot(int slot);
    int switchScene(int mode, LMRWindowHandle window, int width, int height);

    bool rebuildSceneAround(const std::function<bool()> &resetAudio) override;
    void canvasChanged() override;

private:
    // A new director slot source is laid out by the templates.
    int placeSlotSource(const std::string &name, bool existed, int result, bool select);
    void forget(const std::string &name);

    EngineState &m_s;
    AudioMixer &m_mixer;
    Displays &m_displays;
    SceneEditor &m_editor;
    SourceLibrary &m_library;
    Director &m_director;
    MouseEditor &m_mouse;
    ScenePersistence &m_persistence;
};

} // namespace lmr
