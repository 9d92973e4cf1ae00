/*
 * Tests the frameless-window edge handler at two levels: the static hitTest and cursorForRegion
 * mappings on their own, and whole mouse gestures on a real window. FramelessWindow mixes the
 * handler into a widget, makes itself the target and forwards its press, move and release handlers
 * to it, so synthetic events from send and drag reach the handler as real input would. Every
 * gesture test first places the window at (100,100) with a 400x550 client area through showWindow,
 * and each expected rectangle is that geometry changed by the drag offset.
 */
#include "qenchandler.h"

#include <QMouseEvent>
#include <QtTest>

namespace {
// The same object is both the window being moved and the handler moving it; the handler sees only
// the events the three overrides pass on.
class FramelessWindow : public QWidget, public QENCHandler
{
public:
    FramelessWindow()
    {
        setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
        setTarget(this);
        // A child strip covering the top 37 rows at full width; only dragArea uses it, as the one
        // region that may start a move.
        titleBar = new QWidget(this);
        titleBar->setGeometry(0, 0, 400, 37);
    }
    QWidget *titleBar;

protected:
    void mousePressEvent(QMouseEvent *e) override { mousePress(e); }
    void mouseMoveEvent(QMouseEvent *e) override { mouseMove(e); }
    void mouseReleaseEvent(QMouseEvent *e) override { mouseRelease(e); }
};

// Delivers one mouse event synchronously; button is the button that changes in this event and
// buttons is the set held after it.
void send(QWidget *w, QEvent::Type type, const QPoint &global, Qt::MouseButton button,
          Qt::MouseButtons buttons)
{
    // The local point is worked out from the window's current position, so once a drag has moved
    // the window the same global point maps to a different local one, as it would under a real
    // pointer.
    const QPointF local = w->mapFromGlobal(global);
    QMouseEvent event(type, local, local, global, button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

// Press at a window point, drag by an offset in a few steps, release.
void drag(QWidget *w, const QPoint &localPress, const QPoint &offset, Qt::MouseButton button = Qt::LeftButton)
{
    const QPoint start = w->mapToGlobal(localPress);
    send(w, QEvent::MouseButtonPress, start, button, button);
    // Each move goes to start plus offset*step/5: for an offset of (30,40) the moves land at
    // +(6,8), +(12,16) and so on up to +(30,40), so the release point equals the last move. Moves
    // carry NoButton with the button still held; the release leaves none held.
    for (int step = 1; step <= 5; ++step)
        send(w, QEvent::MouseMove, start + offset * step / 5, Qt::NoButton, button);
    send(w, QEvent::MouseButtonRelease, start + offset, button, Qt::NoButton);
}
} // namespace

class TestQENCHandler : public QObject
{
    Q_OBJECT

private slots:
    void hitTest_data();
    void hitTest();
    void cursorForRegion_data();
    void cursorForRegion();
    void resize_data();
    void resize();
    void moveFromMiddle();
    void dragArea_data();
    void dragArea();
    void otherButtonsIgnored();
    void releaseEndsTheGesture();

private:
    // Sets the client geometry, not the frame; a failing QVERIFY here leaves only this helper, but
    // the failure is still recorded for the calling test.
    void showWindow(FramelessWindow &w)
    {
        w.setGeometry(100, 100, 400, 550);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
    }
};

// Rows use a 400x550 window and a 6-pixel border. The row at (6,6) shows that a coordinate equal
// to the border width still counts as inside the band; the others sit near the last pixels, e.g.
// (399,549) for bottom-right.
void TestQENCHandler::hitTest_data()
{
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<int>("region");
    QTest::newRow("top-left corner") << QPoint(0, 0) << int(QENCHandler::TopLeft);
    QTest::newRow("top-left at border width") << QPoint(6, 6) << int(QENCHandler::TopLeft);
    QTest::newRow("top") << QPoint(200, 3) << int(QENCHandler::Top);
    QTest::newRow("top-right") << QPoint(396, 2) << int(QENCHandler::TopRight);
    QTest::newRow("right") << QPoint(397, 275) << int(QENCHandler::Right);
    QTest::newRow("bottom-right") << QPoint(399, 549) << int(QENCHandler::BottomRight);
    QTest::newRow("bottom") << QPoint(200, 546) << int(QENCHandler::Bottom);
    QTest::newRow("bottom-left") << QPoint(1, 548) << int(QENCHandler::BottomLeft);
    QTest::newRow("left") << QPoint(2, 275) << int(QENCHandler::Left);
}

void TestQENCHandler::hitTest()
{
    QFETCH(QPoint, point);
    QFETCH(int, region);
    QCOMPARE(QENCHandler::hitTest(point, QSize(400, 550), 6), region);
}

// Straight edges give the straight resize shapes, diagonals pair top-right with bottom-left and
// top-left with bottom-right, and None falls back to the arrow.
void TestQENCHandler::cursorForRegion_data()
{
    QTest::addColumn<int>("region");
    QTest::addColumn<int>("shape");
    QTest::newRow("none") << int(QENCHandler::None) << int(Qt::ArrowCursor);
    QTest::newRow("top") << int(QENCHandler::Top) << int(Qt::SizeVerCursor);
    QTest::newRow("bottom") << int(QENCHandler::Bottom) << int(Qt::SizeVerCursor);
    QTest::newRow("left") << int(QENCHandler::Left) << int(Qt::SizeHorCursor);
    QTest::newRow("right") << int(QENCHandler::Right) << int(Qt::SizeHorCursor);
    QTest::newRow("top-right") << int(QENCHandler::TopRight) << int(Qt::SizeBDiagCursor);
    QTest::newRow("bottom-left") << int(QENCHandler::BottomLeft) << int(Qt::SizeBDiagCursor);
    QTest::newRow("top-left") << int(QENCHandler::TopLeft) << int(Qt::SizeFDiagCursor);
    QTest::newRow("bottom-right") << int(QENCHandler::BottomRight) << int(Qt::SizeFDiagCursor);
}

void TestQENCHandler::cursorForRegion()
{
    QFETCH(int, region);
    QFETCH(int, shape);
    QCOMPARE(int(QENCHandler::cursorForRegion(region)), shape);
}

// The window starts at (100,100,400,550). Dragging the left edge by -40 moves the left side to 60
// and widens to 440 while the right side stays at x 499; clamped rows keep the opposite side fixed
// too, e.g. a +80 top drag with a 500 minimum height stops at height 500 with top 150, so the
// bottom stays at row 649.
void TestQENCHandler::resize_data()
{
    QTest::addColumn<QPoint>("press");
    QTest::addColumn<QPoint>("offset");
    QTest::addColumn<QSize>("minimum");
    QTest::addColumn<QSize>("maximum");
    QTest::addColumn<QRect>("expected");
    const QSize noMin(0, 0), noMax(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    QTest::newRow("right edge +50") << QPoint(397, 275) << QPoint(50, 0) << noMin << noMax
                                    << QRect(100, 100, 450, 550);
    // A right-edge drag uses only the horizontal part of the offset, so the 20-pixel drift leaves
    // the height at 550.
    QTest::newRow("right edge, vertical drift keeps height")
        << QPoint(397, 275) << QPoint(50, 20) << noMin << noMax << QRect(100, 100, 450, 550);
    QTest::newRow("bottom edge +30") << QPoint(200, 547) << QPoint(0, 30) << noMin << noMax
                                     << QRect(100, 100, 400, 580);
    QTest::newRow("bottom-right") << QPoint(398, 548) << QPoint(20, 10) << noMin << noMax
                                  << QRect(100, 100, 420, 560);
    QTest::newRow("left edge -40 moves the left side")
        << QPoint(2, 275) << QPoint(-40, 0) << noMin << noMax << QRect(60, 100, 440, 550);
    QTest::newRow("top edge -25") << QPoint(200, 2) << QPoint(0, -25) << noMin << noMax
                                  << QRect(100, 75, 400, 575);
    QTest::newRow("top-left") << QPoint(2, 2) << QPoint(-10, -20) << noMin << noMax
                              << QRect(90, 80, 410, 570);
    QTest::newRow("top-right") << QPoint(398, 2) << QPoint(10, 20) << noMin << noMax
                               << QRect(100, 120, 410, 530);
    QTest::newRow("bottom-left") << QPoint(2, 548) << QPoint(15, 15) << noMin << noMax
                                 << QRect(115, 100, 385, 565);
    // 400 plus 300 would be 700, cut to the 600 maximum width.
    QTest::newRow("right edge stops at the maximum")
        << QPoint(397, 275) << QPoint(300, 0) << noMin << QSize(600, 960) << QRect(100, 100, 600, 550);
    // The drag would shrink the width to 300, below the 400 minimum, so it stays 400 and x stays
    // 100 instead of the window sliding right.
    QTest::newRow("left edge stops at the minimum without sliding")
        << QPoint(2, 275) << QPoint(100, 0) << QSize(400, 550) << noMax << QRect(100, 100, 400, 550);
    QTest::newRow("top edge stops at the minimum without sliding")
        << QPoint(200, 2) << QPoint(0, 80) << QSize(400, 500) << noMax << QRect(100, 150, 400, 500);
}

void TestQENCHandler::resize()
{
    QFETCH(QPoint, press);
    QFETCH(QPoint, offset);
    QFETCH(QSize, minimum);
    QFETCH(QSize, maximum);
    QFETCH(QRect, expected);
    FramelessWindow w;
    // Limits are set before showing, so the drag is clamped by them.
    w.setMinimumSize(minimum);
    w.setMaximumSize(maximum);
    showWindow(w);
    drag(&w, press, offset);
    QCOMPARE(w.geometry(), expected);
}

void TestQENCHandler::moveFromMiddle()
{
    FramelessWindow w;
    showWindow(w);
    // (200,275) lies inside no border band, so the press starts a move and the whole window shifts
    // by the offset to (130,140).
    drag(&w, QPoint(200, 275), QPoint(30, 40));
    QCOMPARE(w.geometry(), QRect(130, 140, 400, 550));
}

void TestQENCHandler::dragArea_data()
{
    QTest::addColumn<QPoint>("press");
    QTest::addColumn<QRect>("expected");
    // With a drag area set, a move starts only from a press inside it: y 20 is within the 37-row
    // title bar, y 300 is not; a border press at x 397 still resizes, widening by the offset's 30
    // to 430.
    QTest::newRow("inside the title bar moves") << QPoint(200, 20) << QRect(130, 140, 400, 550);
    QTest::newRow("outside the title bar stays") << QPoint(200, 300) << QRect(100, 100, 400, 550);
    QTest::newRow("border still resizes") << QPoint(397, 300) << QRect(100, 100, 430, 550);
}

void TestQENCHandler::dragArea()
{
    QFETCH(QPoint, press);
    QFETCH(QRect, expected);
    FramelessWindow w;
    showWindow(w);
    w.setDragArea(w.titleBar);
    drag(&w, press, QPoint(30, 40));
    QCOMPARE(w.geometry(), expected);
}

void TestQENCHandler::otherButtonsIgnored()
{
    FramelessWindow w;
    showWindow(w);
    // Right-button drags on a border and in the middle; neither may resize or move the window.
    drag(&w, QPoint(397, 275), QPoint(50, 0), Qt::RightButton);
    drag(&w, QPoint(200, 275), QPoint(30, 40), Qt::RightButton);
    QCOMPARE(w.geometry(), QRect(100, 100, 400, 550));
}

void TestQENCHandler::releaseEndsTheGesture()
{
    FramelessWindow w;
    showWindow(w);
    // Steps are sent by hand so the handler's state can be checked between the move and the
    // release.
    const QPoint start = w.mapToGlobal(QPoint(397, 275));
    send(&w, QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    send(&w, QEvent::MouseMove, start + QPoint(20, 0), Qt::NoButton, Qt::LeftButton);
    QCOMPARE(w.resizeRegion(), int(QENCHandler::Right));
    QCOMPARE(w.cursor().shape(), Qt::SizeHorCursor);
    send(&w, QEvent::MouseButtonRelease, start + QPoint(20, 0), Qt::LeftButton, Qt::NoButton);
    QCOMPARE(w.resizeRegion(), int(QENCHandler::None));
    QCOMPARE(w.cursor().shape(), Qt::ArrowCursor);
    // Hovering afterwards changes nothing.
    send(&w, QEvent::MouseMove, start + QPoint(80, 30), Qt::NoButton, Qt::NoButton);
    // Only the 20-pixel move made before the release counts: width 420, with nothing added by the
    // later hover.
    QCOMPARE(w.geometry(), QRect(100, 100, 420, 550));
    QVERIFY(!w.isMoving());
}

// QTEST_MAIN builds a QApplication for the widgets; the moc include is needed because the Q_OBJECT
// class is declared in this source file.
QTEST_MAIN(TestQENCHandler)
#include "tst_qenchandler.moc"
