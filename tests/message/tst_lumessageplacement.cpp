// Where the viewer opens: beside the main window when it fits, else over the preview's side.
#include "lumessageplacement.h"

#include <QtTest>

class TestLuMessagePlacement : public QObject
{
    Q_OBJECT

private slots:
    void position_data();
    void position();
    void parseRect_data();
    void parseRect();
};

void TestLuMessagePlacement::position_data()
{
    QTest::addColumn<QRect>("screen");
    QTest::addColumn<QRect>("mainWindow");
    QTest::addColumn<QRect>("preview");
    QTest::addColumn<QPoint>("expected");
    // The same 1600x900 screen serves every row but one, with the viewer's size fixed at 400x550
    // in position().
    const QRect screen(0, 0, 1600, 900);
    // The window's right edge is 100 + 920 = 1020, leaving 580 px, which is at least 400, so the
    // viewer goes at x 1020.
    QTest::newRow("right of the window")
        << screen << QRect(100, 100, 920, 590) << QRect() << QPoint(1020, 100);
    // 1200 + 400 = 1600 fits exactly against the screen's edge.
    QTest::newRow("touching the right edge")
        << screen << QRect(280, 0, 920, 590) << QRect() << QPoint(1200, 0);
    // The right side leaves 1600 - 1520 = 80 px, too little, so the viewer goes left at 600 - 400
    // = 200.
    QTest::newRow("left when the right is full")
        << screen << QRect(600, 50, 920, 590) << QRect() << QPoint(200, 50);
    // A centred main window on a 1600-pixel screen leaves room on neither side.
    QTest::newRow("over the preview's right side")
        << screen << QRect(340, 155, 920, 590) << QRect(420, 195, 840, 480) << QPoint(860, 195);
    // The preview's right edge minus 400 gives 720 - 400 = 320, left of the preview. The viewer
    // therefore starts at the preview's left edge, 420.
    QTest::newRow("never left of a narrow preview")
        << screen << QRect(340, 155, 920, 590) << QRect(420, 195, 300, 480) << QPoint(420, 195);
    // 500 + 550 = 1050 is past 900, so y is raised to 900 - 550 = 350.
    QTest::newRow("kept above the screen's bottom")
        << screen << QRect(100, 500, 920, 590) << QRect() << QPoint(1020, 350);
    // Space is measured against this screen's right edge, 3520. 3520 - 2920 = 600 fits.
    QTest::newRow("second screen") << QRect(1920, 0, 1600, 900) << QRect(2000, 100, 920, 590) << QRect()
                                   << QPoint(2920, 100);
    // With no preview, the window's own right edge is used: 1260 - 400 = 860, at the window's top,
    // 155.
    QTest::newRow("no preview given: the window's right side")
        << screen << QRect(340, 155, 920, 590) << QRect() << QPoint(860, 155);
}

void TestLuMessagePlacement::position()
{
    QFETCH(QRect, screen);
    QFETCH(QRect, mainWindow);
    QFETCH(QRect, preview);
    QFETCH(QPoint, expected);
    const LuMessagePlacement placement{mainWindow, preview};
    QVERIFY(placement.isSet());
    QCOMPARE(placement.position(QSize(400, 550), screen), expected);
}

void TestLuMessagePlacement::parseRect_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QRect>("expected");
    QTest::newRow("plain") << "10,20,300,400" << QRect(10, 20, 300, 400);
    QTest::newRow("negative position") << "-50,-20,100,100" << QRect(-50, -20, 100, 100);
    // formatRect's output must parse back to the same rectangle.
    QTest::newRow("round trip") << LuMessagePlacement::formatRect(QRect(3, 4, 5, 6)) << QRect(3, 4, 5, 6);
    QTest::newRow("three numbers") << "10,20,300" << QRect();
    QTest::newRow("words") << "a,b,c,d" << QRect();
    // A zero width is rejected, like the malformed rows, with an invalid QRect.
    QTest::newRow("empty size") << "1,2,0,5" << QRect();
    QTest::newRow("huge") << "1,2,99999999,5" << QRect();
    QTest::newRow("nothing") << "" << QRect();
}

void TestLuMessagePlacement::parseRect()
{
    QFETCH(QString, text);
    QFETCH(QRect, expected);
    QCOMPARE(LuMessagePlacement::parseRect(text), expected);
}

// No QApplication is needed, because placement is pure geometry.
QTEST_APPLESS_MAIN(TestLuMessagePlacement)
#include "tst_lumessageplacement.moc"
