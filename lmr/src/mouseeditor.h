#pragma once

#include "enginestate.h"
#include "transform.h"

#include <string>

namespace lmr {

class Director;
class Displays;
class SceneEditor;

// Mouse editing on the preview display. Called with the engine's lock held while it runs.
class MouseEditor
{
public:
    MouseEditor(EngineState &state, Displays &displays, SceneEditor &editor, const Director &director)
        : m_s(state), m_displays(displays), m_editor(editor), m_director(director)
    {
    }

    void mousePress(int x, int y, bool alt);
    void mouseMove(int x, int y, bool control, bool shift);
    void mouseRelease(int x, int y, bool control);
    // A drag in progress ends (the scene it acts on changes, or the session).
    void cancelDrag();
    void sourceRenamed(const std::string &from, const std::string &to);
    void sourceRemoved(const std::string &name);

private:
    enum class DragMode { None, Move, Resize, Crop };
    struct Drag
    {
        DragMode mode = DragMode::None;
        int handle = 0;
        double startX = 0, startY = 0; // canvas pixels
        Transform start;
        std::string name;
        bool shift = false; // the last move's Shift (a release carries no Shift)
    };

    EngineState &m_s;
    Displays &m_displays;
    SceneEditor &m_editor;
    const Director &m_director;
    Drag m_drag;
};

} // namespace lmr
