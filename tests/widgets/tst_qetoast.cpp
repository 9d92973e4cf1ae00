/*
 * Tests the toast made by showToast: its text and visibility, a shown time run by shownTimer with
 * interval ShownMs once it has appeared, a single hidden signal followed by self-deletion,
 * centring over the parent's frame, closing during the appearance, and width grown to fit long
 * text. Each toast is held in a QPointer, so its self-deletion shows up as a null pointer.
 */
#include "lmrtestwait.h"
#include "qetoast.h"

#include <QLabel>
#include <QPointer>
#include <QtTest>

class TestQEToast : public QObject
{
    Q_OBJECT

private slots:
    void lifetime();
    void centredOnParent();
    void closedWhileAppearingStillFinishes();
    void longTextWidensTheToast();
};

void TestQEToast::lifetime()
{
    QPointer<QEToast> toast = QEToast::showToast(QStringLiteral("Live Start"), nullptr, 50);
    // The spy is connected straight after showToast, so no hidden emission can be missed.
    QSignalSpy hidden(toast.data(), &QEToast::hidden);
    QVERIFY(toast->isVisible());
    QCOMPARE(toast->text(), QStringLiteral("Live Start"));

    // Once it has appeared it stays for the shown time.
    QVERIFY(QTest::qWaitFor([&toast] { return toast->shownTimer()->isActive(); }, 5000));
    QCOMPARE(toast->shownTimer()->interval(), QEToast::ShownMs);
    QVERIFY(toast->isVisible());
    QCOMPARE(hidden.count(), 0);

    // When the time is up it hides (animated), says so once and deletes itself.
    QMetaObject::invokeMethod(toast->shownTimer(), "timeout");
    // The timeout emitted above skips the whole ShownMs wait; qWaitFor keeps the event loop
    // running so the hide animation and the deletion can proceed.
    QVERIFY(QTest::qWaitFor([&hidden] { return hidden.count() == 1; }, 5000));
    QVERIFY(QTest::qWaitFor([&toast] { return toast.isNull(); }, 1000));
    // Checked again after deletion: the hide must be reported only once.
    QCOMPARE(hidden.count(), 1);
}

void TestQEToast::centredOnParent()
{
    QWidget window;
    window.setGeometry(100, 100, 920, 590);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QPointer<QEToast> toast = QEToast::showToast(QStringLiteral("Live Start"), &window, 500);
    // Compared with the frame centre, so the toast is centred over the whole window including its
    // decorations; one pixel in total is allowed for rounding with odd sizes.
    const QPoint delta = toast->geometry().center() - window.frameGeometry().center();
    QVERIFY2(delta.manhattanLength() <= 1, qPrintable(QStringLiteral("%1,%2").arg(delta.x()).arg(delta.y())));
    delete toast;
}

void TestQEToast::closedWhileAppearingStillFinishes()
{
    QPointer<QEToast> toast = QEToast::showToast(QStringLiteral("Live Start"), nullptr, 500);
    QSignalSpy hidden(toast.data(), &QEToast::hidden);
    lmrLetItRun(100); // into its appearance
    toast->close();   // e.g. a click elsewhere closes the pop-up during its appearance
    QVERIFY(!toast->isVisible());
    // The QTRY macros poll while running the event loop, so the hiding can complete after close.
    QTRY_COMPARE_WITH_TIMEOUT(hidden.count(), 1, 5000);
    QTRY_VERIFY_WITH_TIMEOUT(toast.isNull(), 1000);
    QCOMPARE(hidden.count(), 1);
}

void TestQEToast::longTextWidensTheToast()
{
    const QString text(120, QLatin1Char('x'));
    QPointer<QEToast> toast = QEToast::showToast(text, nullptr, 0);
    auto *label = toast->findChild<QLabel *>(QStringLiteral("labelToast"));
    QVERIFY(label);
    // 120 characters must not be cut to a fixed width: the toast is wider than 200 and at least as
    // wide as the label's text.
    QVERIFY(toast->width() > 200);
    QVERIFY(toast->width() >= label->fontMetrics().horizontalAdvance(text));
    delete toast;
}

QTEST_MAIN(TestQEToast)
#include "tst_qetoast.moc"
