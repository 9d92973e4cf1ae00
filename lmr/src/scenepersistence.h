#pragma once

#include "enginestate.h"
#include "scenefile.h"

#include <cstdint>
#include <string>

namespace lmr {

class AudioMixer;
class DataFolder;
class Director;
class SceneEditor;
class SourceLibrary;

// The scene file: where it lives, saving, restoring at start, and the guard against a scene that
// kills every start.
class ScenePersistence
{
public:
    ScenePersistence(EngineState &state, const DataFolder &folder, AudioMixer &mixer, SourceLibrary &library,
                     SceneEditor &editor, Director &director)
        : m_s(state), m_folder(folder), m_mixer(mixer), m_library(library), m_editor(editor),
          m_director(director)
    {
    }

    // While the engine is stopped.
    bool restoreInterrupted() const;
    int setSceneAside();

    // While it runs.
    int save();
    void loadSavedScene();
    OBSData serializeScene();
    void restoreScene(obs_data_t *root);
    // The restored scene has rendered a few frames: it does not kill the engine.
    void tick();
    void endRestoreWatch();

private:
    std::string restoreMarkerPath() const;
    void setSceneFileAside(const std::string &path, const char *why);
    void beginRestoreWatch();
    scenefile::SourceRecord recordOf(const SourceEntry &e) const;
    void applySourceState(SourceEntry &e, const scenefile::SourceRecord &r);
    void applyItems(Scene &scene, const std::vector<scenefile::ItemRecord> &items);
    bool restorable(const std::string &name) const;

    EngineState &m_s;
    const DataFolder &m_folder;
    AudioMixer &m_mixer;
    SourceLibrary &m_library;
    SceneEditor &m_editor;
    Director &m_director;
    bool m_restoreWatch = false;
    uint32_t m_restoreFramesFrom = 0;
};

} // namespace lmr
