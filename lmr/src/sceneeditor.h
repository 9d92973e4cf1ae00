#pragma once

#include "enginestate.h"

#include <string>

namespace lmr {

class Displays;

// The edited scene: selection, visibility, order, the boxes of the items and what the
// current-source calls do to them. Called with the engine's lock held while it runs.
class SceneEditor
{
public:
    SceneEditor(EngineState &state, Displays &displays) : m_s(state), m_displays(displays) {}

    // Selection.
    void select(const std::string &name);
    void selectAndNotify(const std::string &name);
    void notifySelection();
    int enumSources(char *names[LMR_MAX_LIST_ITEMS], int *count);
    int setVisible(SceneItem &si, bool visible);
    void moveCurrent(int direction);

    // Boxes in canvas pixels.
    bool getTransform(SceneItem &si, int *x, int *y, int *w, int *h);
    bool setTransform(SceneItem &si, int x, int y, int w, int h);
    void placeNew(SceneItem &si, int type, int boundType);
    void refreshNaturalSize(SceneItem &si, int type);
    void applyTransform(SceneItem &si);
    void applyAllTransforms();
    // Follows the sources whose natural size changed since the last frame.
    void followNaturalSizes();

    // The current source (nothing without one).
    void rotate(int degrees);
    void flip(bool horizontal);
    void resetFlip();
    void setBoundType(int boundType);
    void stretchToScreen();
    void resumeDisplay();

private:
    SceneItem *currentItem() { return m_s.editItem(m_s.current); }
    void refreshFromSource(SceneItem &si);

    EngineState &m_s;
    Displays &m_displays;
};

} // namespace lmr
