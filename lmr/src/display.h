#pragma once

#include <functional>
#include <lmr/lmr.h>
#include <mutex>

struct obs_display;
typedef struct obs_display obs_display_t;
struct obs_source;
typedef struct obs_source obs_source_t;

namespace lmr {

// A native window libobs draws a scene into, fitted and centred (letterboxed).
class Display
{
public:
    // What to draw: a scene source, or the program output when null.
    using Overlay = std::function<void(float scale)>;

    ~Display();
    bool create(LMRWindowHandle window, int width, int height, float pixelRatio);
    void destroy();
    void resize(int width, int height);
    void setCanvas(int canvasW, int canvasH);
    void setSource(obs_source_t *source);
    void setOverlay(Overlay overlay);

    // Widget pixels to canvas pixels and back, using the current fit.
    void widgetToCanvas(double wx, double wy, double *cx, double *cy) const;
    double canvasPerWidgetPixel() const;
    bool created() const { return m_display != nullptr; }

private:
    static void draw(void *data, uint32_t cx, uint32_t cy);
    void fit(int *x, int *y, int *w, int *h) const;

    mutable std::mutex m_mutex;
    obs_display_t *m_display = nullptr;
    int m_width = 0, m_height = 0; // device pixels
    float m_ratio = 1.f;
    int m_canvasW = 1920, m_canvasH = 1080;
    obs_source_t *m_source = nullptr; // strong reference
    Overlay m_overlay;
};

} // namespace lmr
