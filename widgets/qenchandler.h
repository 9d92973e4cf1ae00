#pragma once

#include <QPoint>
#include <QRect>

class QMouseEvent;
class QWidget;

// Moves and resizes a frameless window with the mouse. Mixed into a window class next to its Qt
// base; the window forwards its mouse press, move and release events before the base handling.
class QENCHandler
{
public:
    enum Region { None = 0, Top, TopRight, Right, BottomRight, Bottom, BottomLeft, Left, TopLeft };

    QENCHandler();
    virtual ~QENCHandler();

    void setTarget(QWidget *target);
    QWidget *target() const { return m_target; }
    void setDragArea(QWidget *area);
    QWidget *dragArea() const { return m_dragArea; }
    void setBorderWidth(int width);
    int borderWidth() const { return m_borderWidth; }

    void mousePress(QMouseEvent *event);
    void mouseMove(QMouseEvent *event);
    void mouseRelease(QMouseEvent *event);

    int resizeRegion() const { return m_region; }
    bool isMoving() const { return m_moving; }
    bool isPressed() const { return m_pressed; }

    static int hitTest(const QPoint &point, const QSize &size, int border);
    static Qt::CursorShape cursorForRegion(int region);

private:
    bool onBorder(const QPoint &point) const;
    void moveTo(const QPoint &globalPos);
    void resizeTo(const QPoint &globalPos);
    void setCursor(Qt::CursorShape shape);

    QWidget *m_target = nullptr;
    QWidget *m_dragArea = nullptr;
    bool m_pressed = false;
    bool m_moving = false;
    bool m_pressedInDragArea = false;
    bool m_pressedOnBorder = false;
    QPoint m_pressPos;
    QPoint m_pressGlobalPos;
    int m_borderWidth = 6;
    int m_region = None;
    QRect m_startRect;
};
