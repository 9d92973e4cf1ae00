/*
 * Tracks one left-button press on the target window and turns the moves that follow into either a
 * resize from the border or a move of the whole window. mousePress records the press point, the
 * start geometry and whether the press fell on the border or in the drag area. mouseMove then
 * keeps whichever gesture it first chose until mouseRelease clears all state. Without a target,
 * press and move do nothing.
 */
#include "qenchandler.h"

#include <QMouseEvent>
#include <QPointer>
#include <QWidget>

QENCHandler::QENCHandler() = default;
QENCHandler::~QENCHandler() = default;

void QENCHandler::setTarget(QWidget *target)
{
    m_target = target;
}

void QENCHandler::setDragArea(QWidget *area)
{
    m_dragArea = area;
}

void QENCHandler::setBorderWidth(int width)
{
    // Negative widths become 0, which leaves no border to resize from.
    m_borderWidth = qMax(0, width);
}

int QENCHandler::hitTest(const QPoint &point, const QSize &size, int border)
{
    const int x = point.x();
    const int y = point.y();
    const int w = size.width();
    const int h = size.height();
    const int m = border;
    // The point is in target coordinates, and each border band includes the pixel at distance m.
    // Example with size 100x80 and border 6: (3, 40) is Left, (98, 2) is TopRight, (50, 78) is
    // Bottom.
    if (y <= m) {
        if (x <= m)
            return TopLeft;
        if (x < w - m)
            return Top;
        return TopRight;
    }
    if (y < h - m)
        return x > m ? Right : Left;
    if (x <= m)
        return BottomLeft;
    if (x < w - m)
        return Bottom;
    return BottomRight;
}

Qt::CursorShape QENCHandler::cursorForRegion(int region)
{
    switch (region) {
    case Top:
    case Bottom:
        return Qt::SizeVerCursor;
    case Right:
    case Left:
        return Qt::SizeHorCursor;
    case TopRight:
    case BottomLeft:
        return Qt::SizeBDiagCursor;
    case BottomRight:
    case TopLeft:
        return Qt::SizeFDiagCursor;
    default:
        return Qt::ArrowCursor;
    }
}

// Expects a target; it is only called from mousePress after that check. True for points inside the
// rect but within m_borderWidth of an edge.
bool QENCHandler::onBorder(const QPoint &point) const
{
    const QRect outer = m_target->rect();
    const QRect inner = outer.adjusted(m_borderWidth, m_borderWidth, -m_borderWidth, -m_borderWidth);
    return outer.contains(point) && !inner.contains(point);
}

void QENCHandler::setCursor(Qt::CursorShape shape)
{
    // Sets the cursor only when it changes, so repeated moves do not keep resetting it.
    if (m_target && m_target->cursor().shape() != shape)
        m_target->setCursor(shape);
}

void QENCHandler::mousePress(QMouseEvent *event)
{
    if (!m_target || event->button() != Qt::LeftButton)
        return;
    m_pressed = true;
    m_pressGlobalPos = event->globalPos();
    m_pressPos = m_target->mapFromGlobal(m_pressGlobalPos);
    // The press point and start geometry stay fixed for the whole gesture; every move is measured
    // from them.
    m_startRect = m_target->geometry();
    // Mapped through global coordinates so a title bar nested in frames is hit-tested correctly.
    m_pressedInDragArea =
        m_dragArea && m_dragArea->rect().contains(m_dragArea->mapFromGlobal(m_pressGlobalPos));
    m_pressedOnBorder = onBorder(m_pressPos);
}

void QENCHandler::mouseMove(QMouseEvent *event)
{
    if (!m_target)
        return;
    const QPoint global = event->globalPos();
    const bool held = m_pressed && (event->buttons() & Qt::LeftButton);
    // Once a resize or move has started, it goes on for every move until release, whatever the
    // cursor is over now.
    if (m_region != None) {
        resizeTo(global);
        return;
    }
    if (m_moving) {
        if (m_dragArea && !m_pressedInDragArea)
            return;
        moveTo(global);
        return;
    }
    if (m_pressedOnBorder) {
        // The region comes from the press point: a quick first move may already have left the
        // thin border, and must still resize rather than move the window.
        const int region = hitTest(m_pressPos, m_startRect.size(), m_borderWidth);
        setCursor(cursorForRegion(region));
        if (held) {
            m_region = region;
            resizeTo(global);
        }
        return;
    }
    // With a drag area set, a press outside it neither moves the window nor changes the cursor.
    if (m_dragArea && !m_pressedInDragArea)
        return;
    setCursor(Qt::ArrowCursor);
    if (held) {
        m_moving = true;
        moveTo(global);
    }
}

void QENCHandler::mouseRelease(QMouseEvent *)
{
    // Any release ends the gesture.
    m_pressed = false;
    m_moving = false;
    m_region = None;
    m_pressedInDragArea = false;
    m_pressedOnBorder = false;
    setCursor(Qt::ArrowCursor);
}

void QENCHandler::moveTo(const QPoint &globalPos)
{
    m_target->move(globalPos - m_pressPos);
}

void QENCHandler::resizeTo(const QPoint &globalPos)
{
    const int dx = globalPos.x() - m_pressGlobalPos.x();
    const int dy = globalPos.y() - m_pressGlobalPos.y();
    // Sizes come from the start rectangle plus the total cursor offset, bounded by the target's
    // minimum and maximum size.
    const int w0 = m_startRect.width();
    const int h0 = m_startRect.height();
    const QSize minimum = m_target->minimumSize();
    const QSize maximum = m_target->maximumSize();
    auto boundW = [&](int w) { return qBound(minimum.width(), w, maximum.width()); };
    auto boundH = [&](int h) { return qBound(minimum.height(), h, maximum.height()); };

    QRect r = m_target->geometry();
    switch (m_region) {
    case Top:
        r.setHeight(boundH(h0 - dy));
        break;
    case TopRight:
        r.setWidth(boundW(w0 + dx));
        r.setHeight(boundH(h0 - dy));
        break;
    case Right:
        r.setWidth(boundW(w0 + dx));
        break;
    case BottomRight:
        r.setWidth(boundW(w0 + dx));
        r.setHeight(boundH(h0 + dy));
        break;
    case Bottom:
        r.setHeight(boundH(h0 + dy));
        break;
    case BottomLeft:
        r.setWidth(boundW(w0 - dx));
        r.setHeight(boundH(h0 + dy));
        break;
    case Left:
        r.setWidth(boundW(w0 - dx));
        break;
    case TopLeft:
        r.setWidth(boundW(w0 - dx));
        r.setHeight(boundH(h0 - dy));
        break;
    default:
        return;
    }
    // Edges that follow the cursor are anchored to the opposite edge, so a size limit stops the
    // window instead of sliding it across the screen.
    if (m_region == Left || m_region == TopLeft || m_region == BottomLeft)
        r.moveLeft(m_startRect.right() + 1 - r.width());
    else
        r.moveLeft(m_startRect.left());
    if (m_region == Top || m_region == TopLeft || m_region == TopRight)
        r.moveTop(m_startRect.bottom() + 1 - r.height());
    else
        r.moveTop(m_startRect.top());
    // Example for Left: start left 100, width 200 (right 299). Moving the cursor 50 px left gives
    // width 250 and left 300 - 250 = 50. With a minimum width of 220, a 30 px move right gives 220
    // and left 80, so the right edge stays at 299.
    m_target->setGeometry(r);
}
