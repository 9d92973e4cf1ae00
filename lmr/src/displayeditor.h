#pragma once

#include "enginestate.h"
#include "transform.h"

#include <memory>
#include <string>

namespace lmr {

class Display;

// The preview and program displays, and mouse editing on the preview. Called with the engine's
// lock held while it runs.
class DisplayEditor
{
public:
    DisplayEditor(EngineState &state, EngineParts &parts);
    ~DisplayEditor();

    void createPreview(LMRWindowHandle window, int width, int height);
    // A program display on the window (none: removed).
    void createProgram(LMRWindowHandle window, int width, int height);
    void resetProgram();
    void destroyAll();
    Display *preview() const { return m_preview.get(); }
    Display *program() const { return m_program.get(); }
    // Both displays take the canvas after it changed.
    void canvasChanged();

    void refreshSelectionFrame();
    void resizeWindow(int widgetW, int widgetH, int index);
    void displaySwitch(int widgetW, int widgetH);

    void mousePress(int x, int y, bool alt);
    void mouseMove(int x, int y, bool control, bool shift);
    void mouseRelease(int x, int y, bool control);
    // A drag in progress ends (the scene it acts on changes).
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
    EngineParts &m_parts;
    std::unique_ptr<Display> m_preview, m_program;
    Drag m_drag;
};

} // namespace lmr
