// Mouse editing of the preview: a press selects the topmost
// visible source under the cursor (or nothing), dragging moves it, the frame's handles resize it
// (corners keep the aspect ratio unless Shift is held), Alt on a handle crops instead, and edges
// snap to the canvas borders unless Control is held.
#include "mouseeditor.h"

#include "director.h"
#include "display.h"
#include "displays.h"
#include "editing.h"
#include "sceneeditor.h"

#include <algorithm>
#include <cmath>

namespace lmr {
namespace {

// Snapping reaches this many device pixels.
const double kSnapPixels = 10;

editing::Box boxOf(const Transform &t)
{
    return editing::Box{t.x, t.y, t.w, t.h};
}

} // namespace

void MouseEditor::cancelDrag()
{
    m_drag = Drag();
}

void MouseEditor::sourceRenamed(const std::string &from, const std::string &to)
{
    if (m_drag.name == from)
        m_drag.name = to;
}

void MouseEditor::sourceRemoved(const std::string &name)
{
    if (m_drag.name == name)
        m_drag = Drag();
}

void MouseEditor::mousePress(int x, int y, bool alt)
{
    Display *preview = m_displays.preview();
    if (!preview)
        return;
    double cx, cy;
    preview->widgetToCanvas(x, y, &cx, &cy);
    const double tolerance = Display::kHandlePixels * preview->canvasPerDevicePixel();
    m_drag = Drag();

    // A handle of the current source's frame wins over whatever lies under it.
    if (SceneItem *cur = m_s.current.empty() ? nullptr : m_s.editItem(m_s.current)) {
        int handle = cur->visible && !m_director.isLayoutItem(cur->name)
                         ? editing::handleAt(boxOf(cur->t), cx, cy, tolerance)
                         : editing::NoHandle;
        if (handle != editing::NoHandle) {
            bool canCrop =
                cur->t.rotation == 0 && !cur->t.flipH && !cur->t.flipV && cur->t.natW && cur->t.natH;
            m_drag.mode = alt && canCrop ? DragMode::Crop : DragMode::Resize;
            m_drag.handle = handle;
            m_drag.startX = cx;
            m_drag.startY = cy;
            m_drag.start = cur->t;
            m_drag.name = cur->name;
            return;
        }
    }
    Scene &scene = m_s.editScene();
    const SceneItem *hit = nullptr;
    for (auto it = scene.items().rbegin(); it != scene.items().rend(); ++it)
        if (it->visible && boxOf(it->t).contains(cx, cy)) {
            hit = &*it;
            break;
        }
    std::string name = hit ? hit->name : std::string();
    // Template cells are placed by the director layout: they can be selected, not moved.
    if (hit && !m_director.isLayoutItem(name)) {
        m_drag.mode = DragMode::Move;
        m_drag.startX = cx;
        m_drag.startY = cy;
        m_drag.start = hit->t;
        m_drag.name = name;
    }
    m_editor.selectAndNotify(name);
}

void MouseEditor::mouseMove(int x, int y, bool control, bool shift)
{
    Display *preview = m_displays.preview();
    if (!preview || m_drag.mode == DragMode::None)
        return;
    SceneItem *si = m_s.editItem(m_drag.name);
    if (!si) {
        m_drag = Drag();
        return;
    }
    double cx, cy;
    preview->widgetToCanvas(x, y, &cx, &cy);
    const double dx = cx - m_drag.startX, dy = cy - m_drag.startY;
    const double perPixel = preview->canvasPerDevicePixel();
    const bool snap = !control;
    m_drag.shift = shift;
    const Transform &s = m_drag.start;
    Transform t = si->t;
    switch (m_drag.mode) {
    case DragMode::Move: {
        editing::Box b =
            editing::moveBox(boxOf(s), dx, dy, snap, kSnapPixels * perPixel, m_s.canvasW, m_s.canvasH);
        t.x = b.x;
        t.y = b.y;
        break;
    }
    case DragMode::Resize: {
        editing::Box b = editing::resizeBox(boxOf(s), m_drag.handle, dx, dy, shift, snap,
                                            kSnapPixels * perPixel, m_s.canvasW, m_s.canvasH, 2.0);
        t.x = b.x;
        t.y = b.y;
        t.w = b.w;
        t.h = b.h;
        break;
    }
    case DragMode::Crop: {
        // Edges move over the picture, which stays where it is: canvas pixels become source pixels
        // at the item's current scale.
        const double visW = std::max(1, static_cast<int>(s.natW) - s.cropLeft - s.cropRight);
        const double visH = std::max(1, static_cast<int>(s.natH) - s.cropTop - s.cropBottom);
        const double sx = s.w / visW, sy = s.h / visH;
        editing::Edges e = editing::edgesOf(m_drag.handle);
        int left = s.cropLeft, right = s.cropRight, top = s.cropTop, bottom = s.cropBottom;
        const int natW = static_cast<int>(s.natW), natH = static_cast<int>(s.natH);
        // Margins from before the source shrank may already exceed it: the upper bound never
        // drops under the lower one, and the step is computed in double before it is rounded.
        auto step = [](double d, double scale) {
            return static_cast<int>(std::lround(std::clamp(d / scale, -1e6, 1e6)));
        };
        auto upTo = [](int most) { return std::max(0, most); };
        if (e.left)
            left = std::clamp(s.cropLeft + step(dx, sx), 0, upTo(natW - right - 1));
        if (e.right)
            right = std::clamp(s.cropRight - step(dx, sx), 0, upTo(natW - left - 1));
        if (e.top)
            top = std::clamp(s.cropTop + step(dy, sy), 0, upTo(natH - bottom - 1));
        if (e.bottom)
            bottom = std::clamp(s.cropBottom - step(dy, sy), 0, upTo(natH - top - 1));
        t.cropLeft = left;
        t.cropRight = right;
        t.cropTop = top;
        t.cropBottom = bottom;
        t.x = s.x + (left - s.cropLeft) * sx;
        t.y = s.y + (top - s.cropTop) * sy;
        t.w = (natW - left - right) * sx;
        t.h = (natH - top - bottom) * sy;
        break;
    }
    case DragMode::None:
        break;
    }
    t.userSet = true;
    si->t = t;
    m_editor.applyTransform(*si);
}

void MouseEditor::mouseRelease(int x, int y, bool control)
{
    if (m_drag.mode == DragMode::None)
        return;
    mouseMove(x, y, control, m_drag.shift);
    m_drag = Drag();
}

} // namespace lmr
