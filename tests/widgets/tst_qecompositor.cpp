// Translucent frameless windows on a display without a compositor: no black band around them.
#include "qecompositor.h"
#include "qedropshadow.h"

#include <QDialog>
#include <QFrame>
#include <QScreen>
#include <QVBoxLayout>
#include <QtTest>
#include <X11/Xlib.h>

namespace {
// A window with the 5 px margin frameless windows keep for their shadow, around a coloured frame.
QDialog *framedWindow(bool layoutFirst)
{
    auto *window = new QDialog(nullptr, Qt::Dialog | Qt::FramelessWindowHint);
    if (!layoutFirst)
        qeTranslucentWindow(window);
    auto *layout = new QVBoxLayout(window);
    layout->setContentsMargins(5, 5, 5, 5);
    auto *frame = new QFrame(window);
    frame->setObjectName(QStringLiteral("contentFrame"));
    frame->setStyleSheet(QStringLiteral("#contentFrame { background: #3366cc; }"));
    layout->addWidget(frame);
    if (layoutFirst)
        qeTranslucentWindow(window);
    window->setGeometry(100, 100, 200, 120);
    return window;
}

QColor screenPixel(const QPoint &global)
{
    const QImage shot =
        QGuiApplication::primaryScreen()->grabWindow(0, global.x(), global.y(), 1, 1).toImage();
    return shot.pixelColor(0, 0);
}
} // namespace

class TestQECompositor : public QObject
{
    Q_OBJECT

private slots:
    void noCompositorNoBlackBand_data();
    void noCompositorNoBlackBand();
    void compositorKeepsTranslucency();
};

void TestQECompositor::noCompositorNoBlackBand_data()
{
    QTest::addColumn<bool>("layoutFirst");
    QTest::newRow("called after the form is set up") << true;
    QTest::newRow("called before the form is set up") << false;
}

void TestQECompositor::noCompositorNoBlackBand()
{
    QFETCH(bool, layoutFirst);
    QVERIFY(!qeCompositingActive());
    QScopedPointer<QDialog> window(framedWindow(layoutFirst));
    const bool shadowed = qeApplyDropShadow(window.data()) != nullptr;
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.data()));
    // The frame fills the window up to its edge: where the shadow margin was, the frame's colour.
    const QRect frame = window->frameGeometry();
    QTRY_COMPARE(screenPixel(frame.topLeft() + QPoint(1, 1)), QColor(0x33, 0x66, 0xcc));
    QCOMPARE(screenPixel(frame.bottomRight() - QPoint(1, 1)), QColor(0x33, 0x66, 0xcc));
    QVERIFY(!window->testAttribute(Qt::WA_TranslucentBackground));
    QVERIFY(!shadowed);
}

void TestQECompositor::compositorKeepsTranslucency()
{
    // Stand in for a compositing manager: own its selection on this screen.
    Display *display = XOpenDisplay(nullptr);
    QVERIFY(display);
    const Window owner = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(DefaultScreen(display));
    XSetSelectionOwner(display, XInternAtom(display, name.constData(), False), owner, CurrentTime);
    XSync(display, False);

    QVERIFY(qeCompositingActive());
    QScopedPointer<QDialog> window(framedWindow(true));
    QVERIFY(window->testAttribute(Qt::WA_TranslucentBackground));
    QVERIFY(qeApplyDropShadow(window.data()));
    QCOMPARE(window->layout()->contentsMargins(), QMargins(5, 5, 5, 5));

    XDestroyWindow(display, owner);
    XCloseDisplay(display);
    QVERIFY(!qeCompositingActive());
}

QTEST_MAIN(TestQECompositor)
#include "tst_qecompositor.moc"
