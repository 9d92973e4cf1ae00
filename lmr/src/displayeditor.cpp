// The preview and program displays, and mouse editing of the preview: a press selects the topmost
// visible source under the cursor (or nothing), dragging moves it, the frame's handles resize it
// (corners keep the aspect ratio unless Shift is held), Alt on a handle crops instead, and edges
// snap to the canvas borders unless Control is held.
#include "displayeditor.h"

#include "director.h"
#include "display.h"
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

DisplayEditor::DisplayEditor(EngineState &state, EngineParts &parts) : m_s(state), m_parts(parts)
{
}

DisplayEditor::~DisplayEditor() = default;

void DisplayEditor::createPreview(LMRWindowHandle window, int width, int height)
{
    m_preview.reset(new Display);
    m_preview->create(window, width, height, m_s.pixelRatio);
    m_preview->setCanvas(m_s.canvasW, m_s.canvasH);
}

void DisplayEditor::createProgram(LMRWindowHandle window, int width, int height)
{
    m_program.reset(new Display);
    m_program->create(window, width, height, m_s.pixelRatio);
    m_program->setCanvas(m_s.canvasW, m_s.canvasH);
}

void DisplayEditor::resetProgram()
{
    m_program.reset();
}

void DisplayEditor::destroyAll()
{
    m_program.reset();
    m_preview.reset();
    m_drag = Drag();
}

void DisplayEditor::canvasChanged()
{
    for (Display *d : {m_preview.get(), m_program.get()})
        if (d)
            d->setCanvas(m_s.canvasW, m_s.canvasH);
}

void DisplayEditor::refreshSelectionFrame()
{
    if (!m_preview)
        return;
    SceneItem *si = m_s.current.empty() ? nullptr : m_s.editItem(m_s.current);
    if (si && si->visible)
        m_preview->setSelection(si->t.x, si->t.y, si->t.w, si->t.h);
    else
        m_preview->clearSelection();
}

void DisplayEditor::resizeWindow(int widgetW, int widgetH, int index)
{
    Display *d = index == 0 ? m_preview.get() : index == 1 ? m_program.get() : nullptr;
    if (d)
        d->resize(widgetW, widgetH);
}

void DisplayEditor::displaySwitch(int widgetW, int widgetH)
{
    if (!m_preview)
        return;
    // The canvas itself follows the output profile; the widget may have a new size.
    m_preview->setCanvas(m_s.canvasW, m_s.canvasH);
    m_preview->resize(widgetW, widgetH);
}

void DisplayEditor::cancelDrag()
{
    m_drag = Drag();
}

void DisplayEditor::sourceRenamed(const std::string &from, const std::string &to)
{
    if (m_drag.name == from)
        m_drag.name = to;
}

void DisplayEditor::sourceRemoved(const std::string &name)
{
    if (m_drag.name == name)
        m_drag = Drag();
}

void DisplayEditor::mousePress(int x, int y, bool alt)
{
    if (!m_preview)
        return;
    double cx, cy;
    m_preview->widgetToCanvas(x, y, &cx, &cy);
    const double tolerance = Display::kHandlePixels * m_preview->canvasPerDevicePixel();
    m_drag = Drag();

    // A handle of the current source's frame wins over whatever lies under it.
    if (SceneItem *cur = m_s.current.empty() ? nullptr : m_s.editItem(m_s.current)) {
        int handle = cur->visible && !m_parts.director->isLayoutItem(cur->name)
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
    if (hit && !m_parts.director->isLayoutItem(name)) {
        m_drag.mode = DragMode::Move;
        m_drag.startX = cx;
        m_drag.startY = cy;
        m_drag.start = hit->t;
        m_drag.name = name;
    }
    m_parts.editor->selectAndNotify(name);
}

void DisplayEditor::mouseMove(int x, int y, bool control, bool shift)
{
    if (!m_preview || m_drag.mode == DragMode::None)
        return;
    SceneItem *si = m_s.editItem(m_drag.name);
    if (!si) {
        m_drag = Drag();
        return;
    }
    double cx, cy;
    m_preview->widgetToCanvas(x, y, &cx, &cy);
    const double dx = cx - m_drag.startX, dy = cy - m_drag.startY;
    const double perPixel = m_preview->canvasPerDevicePixel();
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
    m_parts.editor->applyTransform(*si);
}

void DisplayEditor::mouseRelease(int x, int y, bool control)
{
    if (m_drag.mode == DragMode::None)
        return;
    mouseMove(x, y, control, m_drag.shift);
    m_drag = Drag();
}

} // namespace lmr
