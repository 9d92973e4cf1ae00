/*
 * Hosts a native window that the engine draws into, and keeps the geometry that maps the engine's
 * canvas onto this widget. On the first show it takes an output resolution from a process-wide
 * provider (or 1280 x 720), derives a canvas 1080 high, fits it into the widget and emits
 * DisplayCreated. After that, resizes, screen changes and setResolution recompute the fit and pass
 * the new sizes to the engine. Before the native surface is destroyed, releaseEngine tells the
 * service so it can let go of that handle. Mouse input reaches the engine only from a created
 * display with index 0.
 */
#include "lmrdisplay.h"

#include "lmrobsservice.h"

#include <QMouseEvent>
#include <QPlatformSurfaceEvent>
#include <QResizeEvent>
#include <QScreen>
#include <QWindow>
#include <cmath>
#include <lmr/lmr.h>

namespace {
// One provider is shared by every display in the process; as a function-local static it is built
// on the first call.
LMRDisplay::ResolutionProvider &resolutionProvider()
{
    static LMRDisplay::ResolutionProvider provider;
    return provider;
}
} // namespace

LMRDisplay::LMRDisplay(QWidget *parent, Qt::WindowFlags flags) : QWidget(parent, flags)
{
    // Together with paintEngine() returning null, this means Qt paints nothing here; the native
    // window belongs to the engine.
    setAttribute(Qt::WA_PaintOnScreen);
    setAttribute(Qt::WA_StaticContents);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_DontCreateNativeAncestors);
    setAttribute(Qt::WA_NativeWindow);
    setFocusPolicy(Qt::ClickFocus);

    winId(); // the native window exists from now on (and survives reparenting), so its signals can be watched
    if (QWindow *window = windowHandle()) {
        connect(window, &QWindow::visibleChanged, this, &LMRDisplay::didChangedVisible);
        connect(window, &QWindow::screenChanged, this, &LMRDisplay::didChangedScreen);
        // The native window can go before this widget (its top-level window torn down first).
        window->installEventFilter(this);
    }
}

LMRDisplay::~LMRDisplay()
{
    // QWidget's destructor destroys the native window; the engine must have let go of it by then.
    if (QWindow *window = windowHandle())
        window->removeEventFilter(this);
    releaseEngine();
}

// The engine must stop drawing into the window before it is destroyed: a display left on a
// vanished window corrupts the renderer. A new native window announces itself again.
void LMRDisplay::releaseEngine()
{
    // internalWinId is 0 when no native window was ever made, and then there is nothing to report
    // to the engine.
    const WId id = internalWinId();
    if (id)
        LMROBSService::windowAboutToBeDestroyed(static_cast<LMRWindowHandle>(id));
    // Clearing this stops resizeEngine and mouse forwarding. It also makes the next show run the
    // creation path in didChangedVisible again, which emits DisplayCreated once more.
    m_created = false;
}

bool LMRDisplay::eventFilter(QObject *watched, QEvent *event)
{
    // Only its own native window's surface-about-to-be-destroyed event matters here; every event
    // still goes on to the base filter.
    if (watched == windowHandle() && event->type() == QEvent::PlatformSurface &&
        static_cast<QPlatformSurfaceEvent *>(event)->surfaceEventType() ==
            QPlatformSurfaceEvent::SurfaceAboutToBeDestroyed)
        releaseEngine();
    return QWidget::eventFilter(watched, event);
}

void LMRDisplay::setResolutionProvider(ResolutionProvider provider)
{
    // The provider is read only in didChangedVisible before a display is created, so replacing it
    // affects displays that have not been shown yet.
    resolutionProvider() = std::move(provider);
}

QSize LMRDisplay::canvasFor(int outputWidth, int outputHeight)
{
    // A non-positive output gives (-1, -1), which fit treats as having no canvas.
    if (outputWidth <= 0 || outputHeight <= 0)
        return QSize(-1, -1);
    // Examples: 1920 x 1080 and 1280 x 720 both give 1920 wide; a portrait 1080 x 1920 gives 1080
    // * 1080 / 1920 = 607.5, truncated to 607.
    const float width = 1080.0f * float(outputWidth) / float(outputHeight);
    return QSize(int(width), 1080);
}

// The output and canvas are always set together, so the canvas stays derived from the stored
// output.
void LMRDisplay::applyOutput(int width, int height)
{
    m_outputWidth = width;
    m_outputHeight = height;
    const QSize canvas = canvasFor(width, height);
    m_canvasWidth = canvas.width();
    m_canvasHeight = canvas.height();
}

void LMRDisplay::fit(int widgetWidth, int widgetHeight)
{
    // When there is no canvas yet or the widget is collapsed, the previous fit, scale and offset
    // are kept.
    if (m_canvasWidth <= 0 || m_canvasHeight <= 0 || widgetWidth <= 0 || widgetHeight <= 0)
        return;
    const double aspect = double(m_canvasWidth) / double(m_canvasHeight);
    int fittedWidth, fittedHeight;
    // If the widget is wider than the canvas, height limits the fit and the picture is centred
    // with side bars. Example: canvas 1920 x 1080 in a widget 1000 x 500 gives scale 500 / 1080 ≈
    // 0.463, width int(500 * 1.778) = 888, left 500 - 444 = 56, top 0.
    if (double(widgetWidth) / double(widgetHeight) > aspect) {
        fittedHeight = widgetHeight;
        m_scale = float(double(widgetHeight) / double(m_canvasHeight));
        fittedWidth = int(double(widgetHeight) * aspect);
    } else {
        fittedWidth = widgetWidth;
        m_scale = float(double(widgetWidth) / double(m_canvasWidth));
        fittedHeight = int(double(widgetWidth) / aspect);
    }
    m_left = widgetWidth / 2 - fittedWidth / 2;
    m_top = widgetHeight / 2 - fittedHeight / 2;
    // The stored fitted size is rebuilt from the float scale and rounded, so it can be one pixel
    // off the truncated width used for the offset (889 against 888 in the example above).
    m_fittedWidth = int(std::lround(double(m_canvasWidth) * double(m_scale)));
    m_fittedHeight = int(std::lround(double(m_canvasHeight) * double(m_scale)));
}

void LMRDisplay::resizeEngine()
{
    // Before the first show, or after release, the engine gets no resize calls.
    if (!m_created)
        return;
    fit(width(), height());
    // The engine gets the canvas, the whole widget size and this display's index.
    LMRResizeWindow(m_canvasWidth, m_canvasHeight, width(), height(), m_index);
}

void LMRDisplay::didChangedVisible(bool visible)
{
    // Hiding does nothing; the engine keeps drawing into the window.
    if (!visible)
        return;
    if (m_created) {
        resizeEngine();
        return;
    }
    const ResolutionProvider &provider = resolutionProvider();
    QSize output = provider ? provider() : QSize();
    // This covers a missing provider and one that returns an invalid or empty size; 1280 x 720
    // gives a 1920 x 1080 canvas.
    if (!output.isValid() || output.isEmpty())
        output = QSize(1280, 720);
    applyOutput(output.width(), output.height());
    fit(width(), height());
    // This is set before the emit, so slots on DisplayCreated already see isCreated() true and
    // resizeEngine takes effect.
    m_created = true;
    emit DisplayCreated();
}

void LMRDisplay::didChangedScreen()
{
    resizeEngine();
}

QSize LMRDisplay::setResolution(QSize *size, int width, int height)
{
    // Before creation, or with a non-positive size, nothing changes and the stored output is
    // returned (possibly -1 x -1).
    if (m_created && width > 0 && height > 0) {
        applyOutput(width, height);
        resizeEngine();
        // Only the preview display also tells the engine about the switch, with canvas, output and
        // widget sizes.
        if (m_index == 0)
            LMRDisplaySwitch(m_canvasWidth, m_canvasHeight, m_outputWidth, m_outputHeight, this->width(),
                             this->height());
    }
    const QSize output(m_outputWidth, m_outputHeight);
    if (size)
        *size = output;
    return output;
}

void LMRDisplay::resizeEvent(QResizeEvent *event)
{
    // This does nothing until the display is created.
    resizeEngine();
    QWidget::resizeEvent(event);
}

// Mouse editing works on the preview scene; the program display only shows what is broadcast.
bool LMRDisplay::forwardsMouse() const
{
    return m_created && m_index == 0;
}

void LMRDisplay::mousePressEvent(QMouseEvent *event)
{
    // Non-left presses are dropped without reaching the base handler.
    if (event->button() != Qt::LeftButton)
        return;
    if (forwardsMouse())
        LMRMousePressEvent(event->x(), event->y(), event->modifiers() & Qt::AltModifier);
    QWidget::mousePressEvent(event);
}

void LMRDisplay::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    if (forwardsMouse())
        LMRMousePressEvent(event->x(), event->y(), event->modifiers() & Qt::AltModifier);
    // QWidget's double-click handling calls mousePressEvent, which would tell the engine twice.
    QWidget::mousePressEvent(event);
}

void LMRDisplay::mouseMoveEvent(QMouseEvent *event)
{
    // Moves are forwarded without checking which button is held.
    if (forwardsMouse())
        LMRMouseMoveEvent(event->x(), event->y(), event->modifiers() & Qt::ControlModifier,
                          event->modifiers() & Qt::ShiftModifier);
    QWidget::mouseMoveEvent(event);
}

void LMRDisplay::mouseReleaseEvent(QMouseEvent *event)
{
    // Only the left button's release reaches the engine, to match the presses it was told about.
    if (forwardsMouse() && event->button() == Qt::LeftButton)
        LMRMouseReleaseEvent(event->x(), event->y(), event->modifiers() & Qt::ControlModifier);
    QWidget::mouseReleaseEvent(event);
}
