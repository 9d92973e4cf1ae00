#pragma once

#include <lmr/lmr.h>
#include <mutex>

struct obs_display;
typedef struct obs_display obs_display_t;
struct obs_source;
typedef struct obs_source obs_source_t;

namespace lmr {

// A native window libobs draws into, the picture fitted and centred (letterboxed). It shows the
// program output, a scene, or a single source at its own size, and can outline a selected box.
class Display
{
public:
    ~Display();
    bool create(LMRWindowHandle window, int width, int height, float pixelRatio);
    void destroy();
    bool created() const { return m_display != nullptr; }
    // Widget size in logical pixels.
    void resize(int width, int height);
    void setCanvas(int canvasW, int canvasH);
    // null: the program output; otherwise the source, as a canvas-sized scene or at its own size.
    void setContent(obs_source_t *source, bool ownSize);
    // The selection frame with its handles, in canvas pixels (none when w or h <= 0).
    void setSelection(double x, double y, double w, double h);
    void clearSelection();

    // Widget pixels (logical) to canvas pixels, using the current fit.
    void widgetToCanvas(double wx, double wy, double *cx, double *cy) const;
    // Canvas pixels covered by one device pixel.
    double canvasPerDevicePixel() const;

    // Handle squares are this many device pixels wide.
    static constexpr int kHandlePixels = 8;

private:
    static void draw(void *data, uint32_t cx, uint32_t cy);
    static void drawComposedPicture();
    void fit(int *x, int *y, int *w, int *h) const;
    void contentSize(int *w, int *h) const;
    void drawSelection(int fittedW) const;

    mutable std::mutex m_mutex;
    obs_display_t *m_display = nullptr;
    int m_width = 0, m_height = 0; // device pixels
    float m_ratio = 1.f;
    int m_canvasW = 1920, m_canvasH = 1080;
    obs_source_t *m_source = nullptr; // strong reference
    bool m_ownSize = false;
    bool m_selected = false;
    double m_selX = 0, m_selY = 0, m_selW = 0, m_selH = 0;
};

} // namespace lmr
