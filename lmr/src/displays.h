#pragma once

#include "enginestate.h"

#include <memory>

namespace lmr {

class Display;

// The preview display (the edited scene, with the current source's frame) and, in director
// mode, the program display. Called with the engine's lock held while it runs.
class Displays
{
public:
    explicit Displays(EngineState &state);
    ~Displays();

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

private:
    EngineState &m_s;
    std::unique_ptr<Display> m_preview, m_program;
};

} // namespace lmr
