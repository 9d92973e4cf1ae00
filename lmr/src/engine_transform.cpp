// Boxes of the sources in canvas pixels, and what changes them (rotation, flips, fitting).
#include "bounds.h"
#include "camerasv4l2.h"
#include "display.h"
#include "engine.h"
#include "enginecalls.h"
#include "filters.h"
#include "ownsources.h"
#include "seiencoder.h"
#include "sourcekinds.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <util/platform.h>

namespace lmr {

// ---------------------------------------------------------------------------------------------
// Transforms

void Engine::placeNew(SceneItem &si, int type, int boundType)
{
    // With no entry the size is 0 × 0 and the default placement is chosen from the type alone.
    SourceEntry *e = entry(si.name);
    uint32_t w = e ? obs_source_get_width(e->source) : 0;
    uint32_t h = e ? obs_source_get_height(e->source) : 0;
    si.t = defaultPlacement(type, w, h, m_canvasW, m_canvasH, boundType);
    applyTransform(si);
}

void Engine::refreshNaturalSize(SceneItem &si, int type)
{
    SourceEntry *e = entry(si.name);
    if (!e)
        return;
    uint32_t w = obs_source_get_width(e->source), h = obs_source_get_height(e->source);
    // A zero size is a source that has not drawn yet; an unchanged size needs no work.
    if (!w || !h || (w == si.t.natW && h == si.t.natH))
        return;
    // A box that was never sized nor set by the user takes the default placement again for the new
    // size, keeping the rotation and flips.
    if (!si.t.sized && !si.t.userSet) {
        Transform t = defaultPlacement(type, w, h, m_canvasW, m_canvasH, si.t.boundType);
        t.rotation = si.t.rotation;
        t.flipH = si.t.flipH;
        t.flipV = si.t.flipV;
        if (t.rotatedSideways()) {
            // A sideways box swaps its sides and is centred on the canvas: a 1920 × 1080 default
            // on a 1920 × 1080 canvas becomes 1080 × 1920 at x = 420, y = -420.
            std::swap(t.w, t.h);
            t.x = (m_canvasW - t.w) / 2;
            t.y = (m_canvasH - t.h) / 2;
        }
        si.t = t;
    } else {
        // A box that was sized or set keeps what was chosen and only follows the new natural size.
        followNaturalSize(si.t, w, h);
    }
}

void Engine::applyTransform(SceneItem &si)
{
    // Whatever moved the box (a call, the mouse, a changed source, the scene file), libobs only
    // ever sees finite values in range; the item keeps the clamped values so reports match.
    bounds::clampTransform(si.t, m_canvasW, m_canvasH);
    const VideoFormat &v = m_runtime.video();
    // The box is kept in canvas pixels and scaled to the output here: with a 1920-wide canvas and
    // 1280-wide output, kx = 2/3, so a box at x = 0, w = 1920 has its centre at 640.
    const double kx = static_cast<double>(v.width) / m_canvasW;
    const double ky = static_cast<double>(v.height) / m_canvasH;
    const Transform &t = si.t;
    obs_transform_info info = {};
    info.pos.x = static_cast<float>((t.x + t.w / 2) * kx);
    info.pos.y = static_cast<float>((t.y + t.h / 2) * ky);
    info.rot = static_cast<float>(t.rotation);
    info.alignment = OBS_ALIGN_CENTER;
    info.bounds_alignment = OBS_ALIGN_CENTER;
    // When the item lies sideways its own width runs along the screen's vertical axis, so it takes
    // the vertical factor.
    const double lw = t.localW() * (t.rotatedSideways() ? ky : kx);
    const double lh = t.localH() * (t.rotatedSideways() ? kx : ky);
    const float sx = t.flipH ? -1.f : 1.f, sy = t.flipV ? -1.f : 1.f;
    // Keep-aspect and an unknown natural size both use libobs bounds; only a free box with a known
    // natural size uses plain scale.
    if (t.boundType == LMR_BOUND_KEEP_ASPECT || !t.natW || !t.natH) {
        info.bounds_type = t.boundType == LMR_BOUND_KEEP_ASPECT ? OBS_BOUNDS_SCALE_INNER : OBS_BOUNDS_STRETCH;
        info.bounds.x = static_cast<float>(lw);
        info.bounds.y = static_cast<float>(lh);
        // With bounds, the scale carries only the flip sign.
        info.scale.x = sx;
        info.scale.y = sy;
    } else {
        info.bounds_type = OBS_BOUNDS_NONE;
        // A free box of 960 pixels over a 1920-pixel natural width gives a scale of 0.5, made
        // negative by a horizontal flip.
        info.scale.x = static_cast<float>(lw / t.natW) * sx;
        info.scale.y = static_cast<float>(lh / t.natH) * sy;
    }
    // The info and crop are set inside one deferred update, so libobs applies them together.
    obs_sceneitem_defer_update_begin(si.item);
    obs_sceneitem_set_info(si.item, &info);
    obs_sceneitem_crop crop = {t.cropLeft, t.cropTop, t.cropRight, t.cropBottom};
    obs_sceneitem_set_crop(si.item, &crop);
    obs_sceneitem_defer_update_end(si.item);
    // Only the selected item's frame is redrawn.
    if (si.name == m_current)
        refreshSelectionFrame();
}

void Engine::applyAllTransforms()
{
    for (Scene *sc : scenes())
        for (SceneItem &si : sc->items())
            applyTransform(si);
}

bool Engine::getTransform(const char *name, int *x, int *y, int *w, int *h)
{
    Lock lock(m_mutex);
    // An unknown name or an engine that is not running reports zeros and false.
    int vals[4] = {0, 0, 0, 0};
    bool found = false;
    if (m_initialized) {
        if (SceneItem *si = editItem(str(name))) {
            if (SourceEntry *e = entry(si->name))
                refreshNaturalSize(*si, e->type);
            // The box is clamped before it is read, so the numbers match what libobs was given.
            bounds::clampTransform(si->t, m_canvasW, m_canvasH);
            vals[0] = static_cast<int>(std::lround(si->t.x));
            vals[1] = static_cast<int>(std::lround(si->t.y));
            vals[2] = static_cast<int>(std::lround(si->t.w));
            vals[3] = static_cast<int>(std::lround(si->t.h));
            found = true;
        }
    }
    if (x)
        *x = vals[0];
    if (y)
        *y = vals[1];
    if (w)
        *w = vals[2];
    if (h)
        *h = vals[3];
    return found;
}

bool Engine::setTransform(const char *name, int x, int y, int w, int h)
{
    Lock lock(m_mutex);
    // Out-of-range values are refused as a whole rather than clamped.
    if (!m_initialized || !bounds::transformInRange(x, y, w, h, m_canvasW, m_canvasH))
        return false;
    SceneItem *si = editItem(str(name));
    if (!si)
        return false;
    // The natural size is read first, so the refresh cannot re-place the box over the values set
    // next.
    if (SourceEntry *e = entry(si->name))
        refreshNaturalSize(*si, e->type);
    si->t.x = x;
    si->t.y = y;
    si->t.w = w;
    si->t.h = h;
    // userSet keeps later size changes from putting back the default placement.
    si->t.userSet = true;
    applyTransform(*si);
    return true;
}

void Engine::videoInfo(int *canvasW, int *canvasH, int *outW, int *outH)
{
    Lock lock(m_mutex);
    const VideoFormat &v = m_runtime.video();
    bool on = m_initialized;
    if (canvasW)
        *canvasW = on ? m_canvasW : 0;
    if (canvasH)
        *canvasH = on ? m_canvasH : 0;
    if (outW)
        *outW = on ? (m_profile.width > 0 ? v.width : m_canvasW) : 0;
    if (outH)
        *outH = on ? (m_profile.height > 0 ? v.height : m_canvasH) : 0;
}

void Engine::rotate(int degrees)
{
    Lock lock(m_mutex);
    SceneItem *si = m_initialized ? editItem(m_current) : nullptr;
    if (!si)
        return;
    Transform &t = si->t;
    double cx = t.x + t.w / 2, cy = t.y + t.h / 2;
    // The angle is kept in 0–359 for negative turns as well: 0 turned by -90 gives (-90 % 360 +
    // 360) % 360 = 270.
    t.rotation = ((t.rotation + degrees) % 360 + 360) % 360;
    // The box is turned about its centre: 400 × 200 at x = 100 becomes 200 × 400 at x = 200.
    std::swap(t.w, t.h);
    t.x = cx - t.w / 2;
    t.y = cy - t.h / 2;
    applyTransform(*si);
}

void Engine::flip(bool horizontal)
{
    Lock lock(m_mutex);
    SceneItem *si = m_initialized ? editItem(m_current) : nullptr;
    if (!si)
        return;
    // Flips are about the screen axes; in the item's own frame they swap when it lies sideways.
    bool local = si->t.rotatedSideways() ? !horizontal : horizontal;
    // When not sideways, a horizontal flip toggles flipH and a vertical one flipV.
    if (local)
        si->t.flipH = !si->t.flipH;
    else
        si->t.flipV = !si->t.flipV;
    applyTransform(*si);
}

void Engine::resetFlip()
{
    Lock lock(m_mutex);
    SceneItem *si = m_initialized ? editItem(m_current) : nullptr;
    if (!si)
        return;
    si->t.flipH = si->t.flipV = false;
    applyTransform(*si);
}

void Engine::setBoundType(int boundType)
{
    Lock lock(m_mutex);
    SceneItem *si = m_initialized ? editItem(m_current) : nullptr;
    if (!si || (boundType != LMR_BOUND_FREE && boundType != LMR_BOUND_KEEP_ASPECT))
        return;
    si->t.boundType = boundType;
    applyTransform(*si);
}

void Engine::stretchToScreen()
{
    Lock lock(m_mutex);
    SceneItem *si = m_initialized ? editItem(m_current) : nullptr;
    if (!si)
        return;
    Transform &t = si->t;
    SourceEntry *e = entry(si->name);
    if (e)
        refreshNaturalSize(*si, e->type);
    if (t.boundType == LMR_BOUND_KEEP_ASPECT && t.natW && t.natH) {
        // Keep the content's shape: the largest box of its aspect that fits.
        double nw = t.rotatedSideways() ? t.natH : t.natW, nh = t.rotatedSideways() ? t.natW : t.natH;
        // A 640 × 480 source on a 1920 × 1080 canvas gives s = min(3, 2.25) = 2.25, so it becomes
        // 1440 × 1080 at x = 240.
        double s = std::min(m_canvasW / nw, m_canvasH / nh);
        t.w = nw * s;
        t.h = nh * s;
        t.x = (m_canvasW - t.w) / 2;
        t.y = (m_canvasH - t.h) / 2;
    } else {
        // A free box, or one with no known natural size, fills the whole canvas.
        t.x = 0;
        t.y = 0;
        t.w = m_canvasW;
        t.h = m_canvasH;
    }
    t.userSet = true;
    applyTransform(*si);
}

void Engine::resumeDisplay()
{
    Lock lock(m_mutex);
    SceneItem *si = m_initialized ? editItem(m_current) : nullptr;
    if (!si)
        return;
    SourceEntry *e = entry(si->name);
    if (e)
        refreshNaturalSize(*si, e->type);
    Transform &t = si->t;
    // With no natural size yet there is nothing to go back to, and the box stays as it is.
    if (!t.natW || !t.natH)
        return;
    double cx = t.x + t.w / 2, cy = t.y + t.h / 2;
    // The box takes the content's own size in canvas pixels about the same centre, with its sides
    // swapped when sideways.
    t.w = t.rotatedSideways() ? t.natH : t.natW;
    t.h = t.rotatedSideways() ? t.natW : t.natH;
    t.x = cx - t.w / 2;
    t.y = cy - t.h / 2;
    t.userSet = true;
    applyTransform(*si);
}

void Engine::tick(void *param, float)
{
    auto self = static_cast<Engine *>(param);
    // The tick does not wait for the lock: if another call holds it, this tick is skipped and the
    // next one checks again.
    std::unique_lock<std::recursive_mutex> lock(self->m_mutex, std::try_to_lock);
    if (!lock.owns_lock() || !self->m_initialized)
        return;
    // The restored scene has rendered a few frames: it does not kill the engine.
    if (self->m_restoreWatch && obs_get_total_frames() >= self->m_restoreFramesFrom + 3)
        self->endRestoreWatch();
    for (Scene *sc : self->scenes())
        for (SceneItem &si : sc->items()) {
            SourceEntry *e = self->entry(si.name);
            if (!e)
                continue;
            uint32_t w = obs_source_get_width(e->source), h = obs_source_get_height(e->source);
            // Only items whose source size changed are re-placed and sent to libobs again.
            if (w && h && (w != si.t.natW || h != si.t.natH)) {
                self->refreshNaturalSize(si, e->type);
                self->applyTransform(si);
            }
        }
}

} // namespace lmr
