/*
 * Wraps a libobs display on a native window and draws a source, or the composed program picture,
 * letterboxed to keep its aspect ratio. Sizes are kept in device pixels, the logical size times
 * the pixel ratio. fit computes the centred rectangle used both by the draw callback and by
 * widgetToCanvas, so mouse positions map onto the picture as shown. The mutex guards the content,
 * sizes and selection that the setters share with the draw callback.
 */
#include "display.h"

#include "bounds.h"

#include <algorithm>
#include <cmath>
#include <graphics/vec4.h>
#include <obs-nix-platform.h>
#include <obs.h>

namespace lmr {

Display::~Display()
{
    destroy();
}

bool Display::create(LMRWindowHandle window, int width, int height, float pixelRatio)
{
    // Any earlier display, callback and content go first, so create can be called again for a new
    // window.
    destroy();
    if (!window)
        return false;
    // A non-finite or non-positive ratio falls back to 1; at 1.5, an 800x450 widget asks for
    // 1200x675 device pixels before clamping.
    m_ratio = std::isfinite(pixelRatio) && pixelRatio > 0 ? pixelRatio : 1.f;
    // The GL driver does not survive a surface beyond its limits.
    m_width = bounds::clampDisplaySide(static_cast<double>(width) * m_ratio);
    m_height = bounds::clampDisplaySide(static_cast<double>(height) * m_ratio);
    gs_init_data init = {};
    init.window.id = static_cast<uint32_t>(window);
    init.window.display = obs_get_nix_platform_display();
    init.cx = static_cast<uint32_t>(m_width);
    init.cy = static_cast<uint32_t>(m_height);
    init.format = GS_BGRA;
    init.zsformat = GS_ZS_NONE;
    m_display = obs_display_create(&init, 0x1E1E1E);
    if (!m_display)
        return false;
    // The callback receives this, so libobs uses this object until destroy removes the callback.
    obs_display_add_draw_callback(m_display, &Display::draw, this);
    return true;
}

void Display::destroy()
{
    if (m_display) {
        // The callback is removed before the display is destroyed; only then is the source
        // reference dropped, under the lock.
        obs_display_remove_draw_callback(m_display, &Display::draw, this);
        obs_display_destroy(m_display);
        m_display = nullptr;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_source) {
        obs_source_release(m_source);
        m_source = nullptr;
    }
    m_selected = false;
}

void Display::resize(int width, int height)
{
    if (!m_display || width <= 0 || height <= 0)
        return;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_width = bounds::clampDisplaySide(static_cast<double>(width) * m_ratio);
        m_height = bounds::clampDisplaySide(static_cast<double>(height) * m_ratio);
    }
    obs_display_resize(m_display, static_cast<uint32_t>(m_width), static_cast<uint32_t>(m_height));
}

void Display::setCanvas(int canvasW, int canvasH)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (canvasW > 0 && canvasH > 0) {
        m_canvasW = canvasW;
        m_canvasH = canvasH;
    }
}

void Display::setContent(obs_source_t *source, bool ownSize)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The new reference is taken before the old one is released, so passing the source already
    // held does not release it first. ownSize stays off without a source.
    if (source)
        source = obs_source_get_ref(source);
    if (m_source)
        obs_source_release(m_source);
    m_source = source;
    m_ownSize = ownSize && source;
}

void Display::setSelection(double x, double y, double w, double h)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_selected = w > 0 && h > 0;
    m_selX = x;
    m_selY = y;
    m_selW = w;
    m_selH = h;
}

void Display::clearSelection()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_selected = false;
}

void Display::contentSize(int *w, int *h) const
{
    // Callers hold the mutex. A source that reports no size yet (0x0) falls back to the canvas
    // size.
    if (m_ownSize && m_source) {
        *w = static_cast<int>(obs_source_get_width(m_source));
        *h = static_cast<int>(obs_source_get_height(m_source));
        if (*w > 0 && *h > 0)
            return;
    }
    *w = m_canvasW;
    *h = m_canvasH;
}

void Display::fit(int *x, int *y, int *w, int *h) const
{
    int cw, ch;
    contentSize(&cw, &ch);
    double aspect = static_cast<double>(cw) / ch;
    int fw, fh;
    // A 1000x1000 display with 1920x1080 content is relatively taller, so fw = 1000, fh = 562, x =
    // 0, y = 500 - 281 = 219. w and h never fall below 1, so callers may divide by them.
    if (static_cast<double>(m_width) / m_height > aspect) {
        fh = m_height;
        fw = static_cast<int>(m_height * aspect);
    } else {
        fw = m_width;
        fh = static_cast<int>(m_width / aspect);
    }
    *x = m_width / 2 - fw / 2;
    *y = m_height / 2 - fh / 2;
    *w = std::max(1, fw);
    *h = std::max(1, fh);
}

void Display::widgetToCanvas(double wx, double wy, double *cx, double *cy) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    int x, y, w, h;
    // Logical pixels become device pixels through the ratio, then the letterbox offset is removed
    // and the rest scaled. With the fit above, canvas 1920x1080 and ratio 1, the widget point
    // (500, 500) maps to (960, about 540).
    fit(&x, &y, &w, &h);
    *cx = (wx * m_ratio - x) * m_canvasW / w;
    *cy = (wy * m_ratio - y) * m_canvasH / h;
}

double Display::canvasPerDevicePixel() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    int x, y, w, h;
    fit(&x, &y, &w, &h);
    return static_cast<double>(m_canvasW) / w;
}

void Display::drawSelection(int fittedW) const
{
    // With 1920 canvas pixels over a fitted width of 1000, px = 1.92. The border is then about 3.8
    // canvas units and each handle about 15.4, so they stay 2 and kHandlePixels device pixels wide
    // at any zoom.
    const float px = static_cast<float>(m_canvasW) / static_cast<float>(fittedW); // one device pixel
    gs_effect_t *solid = obs_get_base_effect(OBS_EFFECT_SOLID);
    gs_eparam_t *color = gs_effect_get_param_by_name(solid, "color");
    vec4 red;
    vec4_set(&red, 1.0f, 0.25f, 0.25f, 1.0f);
    gs_effect_set_vec4(color, &red);
    auto rect = [&](float x, float y, float w, float h) {
        gs_matrix_push();
        gs_matrix_translate3f(x, y, 0.f);
        gs_draw_sprite(nullptr, 0, static_cast<uint32_t>(std::max(1.f, w)),
                       static_cast<uint32_t>(std::max(1.f, h)));
        gs_matrix_pop();
    };
    const float x = static_cast<float>(m_selX), y = static_cast<float>(m_selY);
    const float w = static_cast<float>(m_selW), h = static_cast<float>(m_selH);
    const float t = 2 * px, hs = kHandlePixels * px;
    while (gs_effect_loop(solid, "Solid")) {
        // Four bars run along the inside of the box; handles are centred on its corners and edge
        // midpoints, and the centre point is skipped.
        rect(x, y, w, t);
        rect(x, y + h - t, w, t);
        rect(x, y, t, h);
        rect(x + w - t, y, t, h);
        const float xs[3] = {x, x + w / 2, x + w}, ys[3] = {y, y + h / 2, y + h};
        for (float hx : xs)
            for (float hy : ys)
                if (hx != xs[1] || hy != ys[1])
                    rect(hx - hs / 2, hy - hs / 2, hs, hs);
    }
}

// The composed picture, drawn as it is: libobs' own call decodes it from sRGB, blends it over the
// cleared display and encodes it again, which on llvmpipe costs more than the draw itself. The picture
// is opaque, so neither changes a pixel at 1:1; scaled, it is filtered as the stored values.
void Display::drawComposedPicture()
{
    gs_texture_t *tex = obs_get_main_texture();
    if (!tex)
        return;
    gs_effect_t *effect = obs_get_base_effect(OBS_EFFECT_DEFAULT);
    gs_effect_set_texture(gs_effect_get_param_by_name(effect, "image"), tex);
    // The framebuffer sRGB setting and blend state are saved and restored around this draw.
    const bool previousSrgb = gs_framebuffer_srgb_enabled();
    gs_enable_framebuffer_srgb(false);
    gs_blend_state_push();
    gs_enable_blending(false);
    while (gs_effect_loop(effect, "Draw"))
        gs_draw_sprite(tex, 0, 0, 0);
    gs_blend_state_pop();
    gs_enable_framebuffer_srgb(previousSrgb);
}

void Display::draw(void *data, uint32_t, uint32_t)
{
    auto self = static_cast<Display *>(data);
    // The lock is held for the whole frame, so the source, sizes and selection cannot change
    // part-way through drawing.
    std::lock_guard<std::mutex> lock(self->m_mutex);
    obs_video_info ovi;
    if (!obs_get_video_info(&ovi))
        return;
    int x, y, w, h;
    self->fit(&x, &y, &w, &h);
    gs_viewport_push();
    gs_projection_push();
    gs_set_viewport(x, y, w, h);
    // A source at its own size is projected over its own width and height and gets no selection
    // frame.
    if (self->m_ownSize) {
        int cw, ch;
        self->contentSize(&cw, &ch);
        gs_ortho(0.f, static_cast<float>(cw), 0.f, static_cast<float>(ch), -100.f, 100.f);
        obs_source_video_render(self->m_source);
    } else {
        // Scenes and the program picture are projected over the base resolution.
        gs_ortho(0.f, static_cast<float>(ovi.base_width), 0.f, static_cast<float>(ovi.base_height), -100.f,
                 100.f);
        if (self->m_source)
            obs_source_video_render(self->m_source);
        else
            drawComposedPicture();
        if (self->m_selected) {
            // The frame is re-projected in canvas units, the units setSelection receives.
            gs_ortho(0.f, static_cast<float>(self->m_canvasW), 0.f, static_cast<float>(self->m_canvasH),
                     -100.f, 100.f);
            self->drawSelection(w);
        }
    }
    gs_projection_pop();
    gs_viewport_pop();
}

} // namespace lmr
