// Selection, order and boxes of the edited scene's items, and what changes the boxes (rotation,
// flips, fitting).
#include "sceneeditor.h"

#include "bounds.h"
#include "displays.h"
#include "slotnames.h"
#include "sourcekinds.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace lmr {

// ---------------------------------------------------------------------------------------------
// Selection and order

void SceneEditor::notifySelection()
{
    // The frame is refreshed before the callback check, so it also happens when no callback is
    // set.
    m_displays.refreshSelectionFrame();
    LMRSelectionCallback cb = m_s.selectionCb;
    if (!cb)
        return;
    SourceEntry *e = m_s.currentEntry();
    if (!e) {
        // With no current entry, the callback gets a null name, type -1 and a null record.
        cb(m_s.user, nullptr, -1, nullptr);
        return;
    }
    SceneItem *si = m_s.editItem(e->name);
    // If the entry has no item in the edited scene, the record reports it as visible and
    // free-bound. The record is freed right after the callback returns, so the callback must not
    // keep it.
    void *record =
        kinds::makeRecord(e->type, e->config, si ? si->visible : true, si ? si->t.boundType : LMR_BOUND_FREE);
    std::string name = e->name;
    cb(m_s.user, name.c_str(), e->type, record);
    kinds::freeRecord(e->type, record);
}

void SceneEditor::selectAndNotify(const std::string &name)
{
    m_s.current = name;
    notifySelection();
}

void SceneEditor::select(const std::string &name)
{
    // Director slot sources can be chosen (and edited) even while no template cell shows them.
    bool selectable = m_s.editItem(name) || (m_s.entry(name) && slotOf(name, nullptr, nullptr));
    // A name that is neither in the edited scene nor a director slot source clears the selection.
    // The empty selection is still announced.
    selectAndNotify(selectable ? name : std::string());
}

int SceneEditor::enumSources(char *names[LMR_MAX_LIST_ITEMS], int *count)
{
    if (!names || !count)
        return LMR_ERROR_INVALID_ARGUMENT;
    int n = 0;
    for (const SceneItem &si : m_s.editScene().items()) {
        if (n >= LMR_MAX_LIST_ITEMS)
            break;
        // Each name is a strdup copy that the caller must free. Items beyond LMR_MAX_LIST_ITEMS
        // are left out without an error.
        names[n++] = strdup(si.name.c_str());
    }
    *count = n;
    return n;
}

int SceneEditor::setVisible(SceneItem &si, bool visible)
{
    si.visible = visible;
    obs_sceneitem_set_visible(si.item, visible);
    return LMR_OK;
}

void SceneEditor::moveCurrent(int direction)
{
    if (m_s.current.empty())
        return;
    Scene &s = m_s.editScene();
    int i = s.indexOf(m_s.current);
    if (i < 0)
        return;
    int last = static_cast<int>(s.items().size()) - 1;
    // Index 0 is the bottom, so up means a higher index. For the item at index 2 of 4: up gives 3,
    // down gives 1, top gives 3, bottom gives 0. At the edge, move gets the same index and does
    // nothing. Unknown directions are ignored.
    switch (direction) {
    case LMR_MOVE_UP:
        s.move(m_s.current, std::min(last, i + 1));
        break;
    case LMR_MOVE_DOWN:
        s.move(m_s.current, std::max(0, i - 1));
        break;
    case LMR_MOVE_TOP:
        s.move(m_s.current, last);
        break;
    case LMR_MOVE_BOTTOM:
        s.move(m_s.current, 0);
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------------------------------------
// Boxes

void SceneEditor::placeNew(SceneItem &si, int type, int boundType)
{
    SourceEntry *e = m_s.entry(si.name);
    // Without an entry, a zero size is passed on to defaultPlacement.
    uint32_t w = e ? obs_source_get_width(e->source) : 0;
    uint32_t h = e ? obs_source_get_height(e->source) : 0;
    si.t = defaultPlacement(type, w, h, m_s.canvasW, m_s.canvasH, boundType);
    applyTransform(si);
}

void SceneEditor::refreshNaturalSize(SceneItem &si, int type)
{
    SourceEntry *e = m_s.entry(si.name);
    if (!e)
        return;
    uint32_t w = obs_source_get_width(e->source), h = obs_source_get_height(e->source);
    // A zero size (source not ready yet) or an unchanged size leaves the box as it is.
    if (!w || !h || (w == si.t.natW && h == si.t.natH))
        return;
    // A box never sized or set by the user is placed anew, like a new source, keeping its rotation
    // and flips. Any other box is adapted by followNaturalSize.
    if (!si.t.sized && !si.t.userSet) {
        Transform t = defaultPlacement(type, w, h, m_s.canvasW, m_s.canvasH, si.t.boundType);
        t.rotation = si.t.rotation;
        t.flipH = si.t.flipH;
        t.flipV = si.t.flipV;
        // The default box is upright, so for a sideways rotation its sides swap and it is centred
        // again. On a 1920x1080 canvas, a 1920x1080 box becomes 1080x1920 at x=420, y=-420.
        if (t.rotatedSideways()) {
            std::swap(t.w, t.h);
            t.x = (m_s.canvasW - t.w) / 2;
            t.y = (m_s.canvasH - t.h) / 2;
        }
        // Nothing reaches libobs here; callers apply the transform themselves.
        si.t = t;
    } else {
        followNaturalSize(si.t, w, h);
    }
}

void SceneEditor::refreshFromSource(SceneItem &si)
{
    if (SourceEntry *e = m_s.entry(si.name))
        refreshNaturalSize(si, e->type);
}

void SceneEditor::applyTransform(SceneItem &si)
{
    // Whatever moved the box (a call, the mouse, a changed source, the scene file), libobs only
    // ever sees finite values in range; the item keeps the clamped values so reports match.
    bounds::clampTransform(si.t, m_s.canvasW, m_s.canvasH);
    const VideoFormat &v = m_s.runtime.video();
    // These factors map canvas pixels to output pixels. A 1920x1080 canvas on 1280x720 video gives
    // 2/3 for both.
    const double kx = static_cast<double>(v.width) / m_s.canvasW;
    const double ky = static_cast<double>(v.height) / m_s.canvasH;
    const Transform &t = si.t;
    obs_transform_info info = {};
    // The position is the box centre and alignment is centred, so libobs rotates the item about
    // its middle.
    info.pos.x = static_cast<float>((t.x + t.w / 2) * kx);
    info.pos.y = static_cast<float>((t.y + t.h / 2) * ky);
    info.rot = static_cast<float>(t.rotation);
    info.alignment = OBS_ALIGN_CENTER;
    info.bounds_alignment = OBS_ALIGN_CENTER;
    // localW and localH are in the item's own frame. When the item lies sideways, its local width
    // runs along the screen's vertical axis, so it is scaled by ky.
    const double lw = t.localW() * (t.rotatedSideways() ? ky : kx);
    const double lh = t.localH() * (t.rotatedSideways() ? kx : ky);
    const float sx = t.flipH ? -1.f : 1.f, sy = t.flipV ? -1.f : 1.f;
    // Keep-aspect uses libobs inner scaling. With no natural size, a stretch bound fills the box.
    // Otherwise the scale is box over natural size: a local width of 960 over a natural 1920 gives
    // 0.5, made negative for a flip.
    if (t.boundType == LMR_BOUND_KEEP_ASPECT || !t.natW || !t.natH) {
        info.bounds_type = t.boundType == LMR_BOUND_KEEP_ASPECT ? OBS_BOUNDS_SCALE_INNER : OBS_BOUNDS_STRETCH;
        info.bounds.x = static_cast<float>(lw);
        info.bounds.y = static_cast<float>(lh);
        info.scale.x = sx;
        info.scale.y = sy;
    } else {
        info.bounds_type = OBS_BOUNDS_NONE;
        info.scale.x = static_cast<float>(lw / t.natW) * sx;
        info.scale.y = static_cast<float>(lh / t.natH) * sy;
    }
    // Deferring the update makes the new info and crop take effect together.
    obs_sceneitem_defer_update_begin(si.item);
    obs_sceneitem_set_info(si.item, &info);
    obs_sceneitem_crop crop = {t.cropLeft, t.cropTop, t.cropRight, t.cropBottom};
    obs_sceneitem_set_crop(si.item, &crop);
    obs_sceneitem_defer_update_end(si.item);
    // The selection frame is redrawn only when the changed box belongs to the current item.
    if (si.name == m_s.current)
        m_displays.refreshSelectionFrame();
}

void SceneEditor::applyAllTransforms()
{
    for (Scene *sc : m_s.scenes())
        for (SceneItem &si : sc->items())
            applyTransform(si);
}

void SceneEditor::followNaturalSizes()
{
    for (Scene *sc : m_s.scenes())
        for (SceneItem &si : sc->items()) {
            SourceEntry *e = m_s.entry(si.name);
            if (!e)
                continue;
            uint32_t w = obs_source_get_width(e->source), h = obs_source_get_height(e->source);
            // Only items whose source reports a nonzero size that differs from the stored natural
            // size are redone, in every scene.
            if (w && h && (w != si.t.natW || h != si.t.natH)) {
                refreshNaturalSize(si, e->type);
                applyTransform(si);
            }
        }
}

bool SceneEditor::getTransform(SceneItem &si, int *x, int *y, int *w, int *h)
{
    refreshFromSource(si);
    // The box is refreshed and clamped before it is read, so the reported numbers match what
    // libobs got. They are rounded to the nearest pixel.
    bounds::clampTransform(si.t, m_s.canvasW, m_s.canvasH);
    *x = static_cast<int>(std::lround(si.t.x));
    *y = static_cast<int>(std::lround(si.t.y));
    *w = static_cast<int>(std::lround(si.t.w));
    *h = static_cast<int>(std::lround(si.t.h));
    return true;
}

bool SceneEditor::setTransform(SceneItem &si, int x, int y, int w, int h)
{
    refreshFromSource(si);
    si.t.x = x;
    si.t.y = y;
    si.t.w = w;
    si.t.h = h;
    // userSet stops a later natural-size change from replacing this box with a default placement.
    si.t.userSet = true;
    applyTransform(si);
    return true;
}

// ---------------------------------------------------------------------------------------------
// The current source

void SceneEditor::rotate(int degrees)
{
    SceneItem *si = currentItem();
    if (!si)
        return;
    Transform &t = si->t;
    // The box turns about its centre. A 400x200 box at (100,100) has its centre at (300,200) and
    // becomes 200x400 at (200,0).
    double cx = t.x + t.w / 2, cy = t.y + t.h / 2;
    // Normalises into 0..359, so that 0 plus -90 gives 270. The sides swap on each call, as for a
    // quarter turn.
    t.rotation = ((t.rotation + degrees) % 360 + 360) % 360;
    std::swap(t.w, t.h);
    t.x = cx - t.w / 2;
    t.y = cy - t.h / 2;
    applyTransform(*si);
}

void SceneEditor::flip(bool horizontal)
{
    SceneItem *si = currentItem();
    if (!si)
        return;
    // Flips are about the screen axes; in the item's own frame they swap when it lies sideways.
    bool local = si->t.rotatedSideways() ? !horizontal : horizontal;
    if (local)
        si->t.flipH = !si->t.flipH;
    else
        si->t.flipV = !si->t.flipV;
    applyTransform(*si);
}

void SceneEditor::resetFlip()
{
    SceneItem *si = currentItem();
    if (!si)
        return;
    si->t.flipH = si->t.flipV = false;
    applyTransform(*si);
}

void SceneEditor::setBoundType(int boundType)
{
    SceneItem *si = currentItem();
    // Values other than free or keep-aspect are ignored.
    if (!si || (boundType != LMR_BOUND_FREE && boundType != LMR_BOUND_KEEP_ASPECT))
        return;
    si->t.boundType = boundType;
    applyTransform(*si);
}

void SceneEditor::stretchToScreen()
{
    SceneItem *si = currentItem();
    if (!si)
        return;
    Transform &t = si->t;
    refreshFromSource(*si);
    const int cw = m_s.canvasW, ch = m_s.canvasH;
    if (t.boundType == LMR_BOUND_KEEP_ASPECT && t.natW && t.natH) {
        // Keep the content's shape: the largest box of its aspect that fits.
        double nw = t.rotatedSideways() ? t.natH : t.natW, nh = t.rotatedSideways() ? t.natW : t.natH;
        // A 640x480 source on a 1920x1080 canvas gives s = min(3, 2.25) = 2.25, so the box is
        // 1440x1080 at x=240.
        double s = std::min(cw / nw, ch / nh);
        t.w = nw * s;
        t.h = nh * s;
        t.x = (cw - t.w) / 2;
        t.y = (ch - t.h) / 2;
    } else {
        t.x = 0;
        t.y = 0;
        t.w = cw;
        t.h = ch;
    }
    t.userSet = true;
    applyTransform(*si);
}

void SceneEditor::resumeDisplay()
{
    SceneItem *si = currentItem();
    if (!si)
        return;
    refreshFromSource(*si);
    Transform &t = si->t;
    // The natural size is restored around the box centre, with the sides swapped when the item
    // lies sideways. With no known natural size, nothing changes.
    if (!t.natW || !t.natH)
        return;
    double cx = t.x + t.w / 2, cy = t.y + t.h / 2;
    t.w = t.rotatedSideways() ? t.natH : t.natW;
    t.h = t.rotatedSideways() ? t.natW : t.natH;
    t.x = cx - t.w / 2;
    t.y = cy - t.h / 2;
    t.userSet = true;
    applyTransform(*si);
}

} // namespace lmr
