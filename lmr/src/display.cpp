#include "display.h"

#include "obsruntime.h"

#include <algorithm>
#include <cmath>
#include <obs-nix-platform.h>
#include <obs.h>

namespace lmr {

Display::~Display()
{
    destroy();
}

bool Display::create(LMRWindowHandle window, int width, int height, float pixelRatio)
{
    destroy();
    m_ratio = pixelRatio > 0 ? pixelRatio : 1.f;
    m_width = std::max(1, static_cast<int>(std::lround(width * m_ratio)));
    m_height = std::max(1, static_cast<int>(std::lround(height * m_ratio)));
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
    obs_display_add_draw_callback(m_display, &Display::draw, this);
    return true;
}

void Display::destroy()
{
    if (m_display) {
        obs_display_remove_draw_callback(m_display, &Display::draw, this);
        obs_display_destroy(m_display);
        m_display = nullptr;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_source) {
        obs_source_release(m_source);
        m_source = nullptr;
    }
}

void Display::resize(int width, int height)
{
    if (!m_display || width <= 0 || height <= 0)
        return;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_width = static_cast<int>(std::lround(width * m_ratio));
        m_height = static_cast<int>(std::lround(height * m_ratio));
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

void Display::setSource(obs_source_t *source)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (source)
        source = obs_source_get_ref(source);
    if (m_source)
        obs_source_release(m_source);
    m_source = source;
}

void Display::setOverlay(Overlay overlay)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_overlay = std::move(overlay);
}

void Display::fit(int *x, int *y, int *w, int *h) const
{
    double aspect = static_cast<double>(m_canvasW) / m_canvasH;
    int fw, fh;
    if (static_cast<double>(m_width) / m_height > aspect) {
        fh = m_height;
        fw = static_cast<int>(m_height * aspect);
    } else {
        fw = m_width;
        fh = static_cast<int>(m_width / aspect);
    }
    *x = m_width / 2 - fw / 2;
    *y = m_height / 2 - fh / 2;
    *w = fw;
    *h = fh;
}

void Display::widgetToCanvas(double wx, double wy, double *cx, double *cy) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    int x, y, w, h;
    fit(&x, &y, &w, &h);
    double scale = w > 0 ? static_cast<double>(m_canvasW) / w : 1.0;
    *cx = (wx * m_ratio - x) * scale;
    *cy = (wy * m_ratio - y) * scale;
}

double Display::canvasPerWidgetPixel() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    int x, y, w, h;
    fit(&x, &y, &w, &h);
    return w > 0 ? static_cast<double>(m_canvasW) / w * m_ratio : 1.0;
}

void Display::draw(void *data, uint32_t, uint32_t)
{
    auto self = static_cast<Display *>(data);
    std::lock_guard<std::mutex> lock(self->m_mutex);
    obs_video_info ovi;
    if (!obs_get_video_info(&ovi))
        return;
    int x, y, w, h;
    self->fit(&x, &y, &w, &h);
    gs_viewport_push();
    gs_projection_push();
    gs_set_viewport(x, y, w, h);
    gs_ortho(0.f, static_cast<float>(ovi.base_width), 0.f, static_cast<float>(ovi.base_height), -100.f,
             100.f);
    if (self->m_source)
        obs_source_video_render(self->m_source);
    else
        obs_render_main_texture();
    if (self->m_overlay) {
        // The overlay draws in canvas pixels.
        gs_ortho(0.f, static_cast<float>(self->m_canvasW), 0.f, static_cast<float>(self->m_canvasH), -100.f,
                 100.f);
        self->m_overlay(static_cast<float>(self->m_canvasW) / std::max(1, w));
    }
    gs_projection_pop();
    gs_viewport_pop();
}

} // namespace lmr
