/*
 * Owns the preview display and the optional program display. It creates each on a caller window
 * with the engine state's pixel ratio and canvas size, then keeps it in step when the canvas, the
 * selection or the widget size changes. A display that was never created, or was reset, is skipped
 * by every later call.
 */
#include "displays.h"

#include "display.h"

namespace lmr {

Displays::Displays(EngineState &state) : m_s(state)
{
}

Displays::~Displays() = default;

void Displays::createPreview(LMRWindowHandle window, int width, int height)
{
    // A second call replaces the earlier preview; the old one is destroyed once the new one is
    // held.
    m_preview.reset(new Display);
    m_preview->create(window, width, height, m_s.pixelRatio);
    m_preview->setCanvas(m_s.canvasW, m_s.canvasH);
}

void Displays::createProgram(LMRWindowHandle window, int width, int height)
{
    m_program.reset(new Display);
    m_program->create(window, width, height, m_s.pixelRatio);
    m_program->setCanvas(m_s.canvasW, m_s.canvasH);
}

void Displays::resetProgram()
{
    m_program.reset();
}

void Displays::destroyAll()
{
    m_program.reset();
    m_preview.reset();
}

void Displays::canvasChanged()
{
    for (Display *d : {m_preview.get(), m_program.get()})
        if (d)
            d->setCanvas(m_s.canvasW, m_s.canvasH);
}

void Displays::refreshSelectionFrame()
{
    if (!m_preview)
        return;
    // An empty current name means nothing is selected, and a hidden item gets no frame either.
    SceneItem *si = m_s.current.empty() ? nullptr : m_s.editItem(m_s.current);
    if (si && si->visible)
        m_preview->setSelection(si->t.x, si->t.y, si->t.w, si->t.h);
    else
        m_preview->clearSelection();
}

void Displays::resizeWindow(int widgetW, int widgetH, int index)
{
    // Index 0 is the preview and 1 the program; any other index resizes nothing.
    Display *d = index == 0 ? m_preview.get() : index == 1 ? m_program.get() : nullptr;
    if (d)
        d->resize(widgetW, widgetH);
}

void Displays::displaySwitch(int widgetW, int widgetH)
{
    if (!m_preview)
        return;
    // The canvas itself follows the output profile; the widget may have a new size.
    m_preview->setCanvas(m_s.canvasW, m_s.canvasH);
    m_preview->resize(widgetW, widgetH);
}

} // namespace lmr
