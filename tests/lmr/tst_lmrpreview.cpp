// The preview display under a real X server: the scene fitted into the window, the selection
// frame (in the preview only), and editing with the mouse.
#include "lmrenginehelpers.h"
#include "lmrtestsupport.h"
#include "lmrtestwait.h"
#include "nativewindow.h"

#include <QTemporaryDir>
#include <QtTest>
#include <lmr/lmr.h>
#include <memory>

namespace {

QRect box(const char *name)
{
    int x = 0, y = 0, w = 0, h = 0;
    if (!LMRGetSourceTransformInfo(name, &x, &y, &w, &h))
        return QRect();
    return QRect(x, y, w, h);
}

int addImage(const char *name, const QString &file, const QRect &r)
{
    QByteArray path = file.toUtf8();
    LMRImageSettings s = {};
    s.file = path.constData();
    s.visible = 1;
    s.boundType = LMR_BOUND_FREE;
    int rc = CreateSource(LMR_SOURCE_IMAGE, name, &s, 1, -1);
    if (rc >= 0 && !LMRSetSourceTransformInfo(name, r.x(), r.y(), r.width(), r.height()))
        return -100;
    return rc;
}

using lmrtest::near;

using lmrtest::describe;

// Waits until the window shows the colour at the point (the display draws every frame).
bool showsColour(NativeWindow &w, const QPoint &at, const QColor &want, QColor *last)
{
    return waitUntil(
        [&] {
            QImage img = w.grab();
            *last = img.isNull() ? QColor() : QColor(img.pixel(at));
            return near(*last, want);
        },
        5000);
}

} // namespace

class TestLmrPreview : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void previewFitsTheCanvas_data();
    void previewFitsTheCanvas();
    void selectionFrameOnlyInPreview();
    void pressSelectsTopmostVisible();
    void dragMovesAndSnaps_data();
    void dragMovesAndSnaps();
    void handlesResize_data();
    void handlesResize();
    void altOnHandleCrops();

private:
    void start(int width, int height);

    QTemporaryDir m_media;
    QString m_red, m_blue, m_grey;
    std::unique_ptr<QTemporaryDir> m_data;
    std::unique_ptr<NativeWindow> m_window;
    std::unique_ptr<EngineSession> m_session;
};

void TestLmrPreview::initTestCase()
{
    m_red = m_media.filePath("red.png");
    m_blue = m_media.filePath("blue.png");
    QVERIFY(makeImage(m_red, "0xFF0000", 200, 100));
    QVERIFY(makeImage(m_blue, "0x0000FF", 200, 100));
    m_grey = m_media.filePath("grey.png");
    QVERIFY(makeImage(m_grey, "0x808080", 200, 100));
}

void TestLmrPreview::start(int width, int height)
{
    m_window.reset(new NativeWindow(width, height));
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    m_data.reset(new QTemporaryDir);
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_data->path()));
    EngineEvents::instance().clear();
    LMRInitParam p = {};
    p.previewWindow = m_window->handle();
    p.canvasWidth = 1920;
    p.canvasHeight = 1080;
    p.previewWidth = width;
    p.previewHeight = height;
    p.selectionCallback = &EngineEvents::onSelection;
    p.eventCallback = &EngineEvents::onEvent;
    p.userData = &EngineEvents::instance();
    p.devicePixelRatio = 1.f;
    QCOMPARE(LMRInit(&p), int(LMR_OK));
    m_session.reset(); // LMRUnInit happens in cleanup()
    Profile profile;
    profile.resolution = "640*360";
    QCOMPARE(profile.apply(), int(LMR_OK));
}

void TestLmrPreview::cleanup()
{
    LMRUnInit();
    m_window.reset();
    m_data.reset();
}

void TestLmrPreview::previewFitsTheCanvas_data()
{
    QTest::addColumn<QSize>("window");
    QTest::addColumn<QRect>("fitted"); // where the 16:9 canvas lands in the window

    QTest::newRow("wider: bars left and right") << QSize(800, 300) << QRect(134, 0, 533, 300);
    QTest::newRow("taller: bars above and below") << QSize(480, 400) << QRect(0, 65, 480, 270);
}

void TestLmrPreview::previewFitsTheCanvas()
{
    QFETCH(QSize, window);
    QFETCH(QRect, fitted);
    start(window.width(), window.height());
    // Red in the canvas' top-left quarter, blue in its bottom-right quarter, mid grey in its bottom-left
    // one (the picture reaches the window without a gamma step on the way).
    QVERIFY(addImage("red", m_red, QRect(0, 0, 960, 540)) >= 0);
    QVERIFY(addImage("blue", m_blue, QRect(960, 540, 960, 540)) >= 0);
    QVERIFY(addImage("grey", m_grey, QRect(0, 540, 960, 540)) >= 0);
    LMRSourcesItemSelectionChanged(nullptr);

    auto at = [&](double fx, double fy) {
        return QPoint(fitted.x() + int(fx * fitted.width()), fitted.y() + int(fy * fitted.height()));
    };
    QColor got;
    QVERIFY2(showsColour(*m_window, at(0.25, 0.25), QColor(255, 0, 0), &got), qPrintable(describe(got)));
    QVERIFY2(showsColour(*m_window, at(0.75, 0.75), QColor(0, 0, 255), &got), qPrintable(describe(got)));
    QVERIFY2(showsColour(*m_window, at(0.75, 0.25), QColor(0, 0, 0), &got), qPrintable(describe(got)));
    QVERIFY2(showsColour(*m_window, at(0.25, 0.75), QColor(128, 128, 128), &got), qPrintable(describe(got)));
    // Outside the fitted canvas: the display's own background, not the scene.
    QPoint bar = fitted.x() > 0 ? QPoint(fitted.x() / 2, window.height() / 2)
                                : QPoint(window.width() / 2, fitted.y() / 2);
    QVERIFY2(showsColour(*m_window, bar, QColor(0x1E, 0x1E, 0x1E), &got), qPrintable(describe(got)));

    // A new window size re-fits the picture.
    m_window->setFixedSize(window.height() * 16 / 9, window.height());
    LMRResizeWindow(1920, 1080, m_window->width(), m_window->height(), 0);
    QVERIFY2(
        showsColour(*m_window, QPoint(m_window->width() / 8, window.height() / 4), QColor(255, 0, 0), &got),
        qPrintable(describe(got)));
}

void TestLmrPreview::selectionFrameOnlyInPreview()
{
    start(960, 540); // half the canvas size
    QString folder = m_data->path() + "/rec";
    Profile profile;
    profile.resolution = "640*360";
    profile.recordPath = folder.toUtf8();
    QCOMPARE(profile.apply(), int(LMR_OK));
    QVERIFY(addImage("blue", m_blue, QRect(400, 200, 800, 400)) >= 0); // current: framed
    const QPoint edge(200, 200);                                       // its top-left corner in the window
    QColor got;
    QVERIFY2(showsColour(*m_window, edge, QColor(255, 64, 64), &got), qPrintable(describe(got)));

    QCOMPARE(LMRStartRecording(), int(LMR_OK));
    QVERIFY(EngineEvents::instance().waitFor(LMR_EVENT_TYPE_RECORD, LMR_EVENT_STARTED, 15000));
    lmrLetItRun(1500);
    LMRStopRecording();
    QVERIFY(EngineEvents::instance().waitFor(LMR_EVENT_TYPE_RECORD, LMR_EVENT_STOPPED, 15000));
    const QStringList files = QDir(folder).entryList(QDir::Files);
    QCOMPARE(files.size(), 1);
    int w = 0, h = 0;
    QByteArray frame = grabFrame(folder + "/" + files[0], 0.8, &w, &h);
    QVERIFY(!frame.isEmpty());
    // The top edge in the 640x360 output (y 66.7): the source's own blue, no red frame line.
    QColor out = pixelAt(frame, w, 320, 67);
    QVERIFY2(out.red() < 80 && out.blue() > 100, qPrintable(describe(out)));

    // Nothing selected: no frame in the preview either.
    LMRSourcesItemSelectionChanged(nullptr);
    QVERIFY2(showsColour(*m_window, QPoint(202, 202), QColor(0, 0, 255), &got), qPrintable(describe(got)));
}

void TestLmrPreview::pressSelectsTopmostVisible()
{
    start(960, 540); // widget pixel = 2 canvas pixels
    QVERIFY(addImage("under", m_red, QRect(200, 200, 400, 200)) >= 0);
    QVERIFY(addImage("over", m_blue, QRect(400, 300, 400, 200)) >= 0);
    QVERIFY(addImage("hidden", m_blue, QRect(1400, 800, 200, 200)) >= 0);
    QCOMPARE(LMRSourcesVisible("hidden", false), int(LMR_OK));
    EngineEvents &ev = EngineEvents::instance();
    ev.clear();

    LMRMousePressEvent(250, 175, false); // canvas (500, 350): both, "over" on top
    LMRMouseReleaseEvent(250, 175, false);
    LMRMousePressEvent(125, 125, false); // canvas (250, 250): only "under"
    LMRMouseReleaseEvent(125, 125, false);
    LMRMousePressEvent(750, 450, false); // canvas (1500, 900): the hidden one only
    LMRMouseReleaseEvent(750, 450, false);
    QCOMPARE(ev.selections(), (QStringList{"over", "under", ""}));

    // A click without movement changes nothing.
    QCOMPARE(box("over"), QRect(400, 300, 400, 200));
    QCOMPARE(box("under"), QRect(200, 200, 400, 200));
}

void TestLmrPreview::dragMovesAndSnaps_data()
{
    QTest::addColumn<QPoint>("by");    // widget pixels
    QTest::addColumn<bool>("control"); // no snapping
    QTest::addColumn<QRect>("expected");

    QTest::newRow("plain move") << QPoint(50, 25) << false << QRect(300, 250, 400, 200);
    QTest::newRow("snaps to the left edge") << QPoint(-97, 0) << false << QRect(0, 200, 400, 200);
    QTest::newRow("control: no snap") << QPoint(-97, 0) << true << QRect(6, 200, 400, 200);
    QTest::newRow("snaps to the bottom edge") << QPoint(0, 337) << false << QRect(200, 880, 400, 200);
}

void TestLmrPreview::dragMovesAndSnaps()
{
    QFETCH(QPoint, by);
    QFETCH(bool, control);
    QFETCH(QRect, expected);
    start(960, 540);
    QVERIFY(addImage("pic", m_red, QRect(200, 200, 400, 200)) >= 0);
    LMRSourcesItemSelectionChanged(nullptr);

    const QPoint from(200, 150); // canvas (400, 300), inside
    LMRMousePressEvent(from.x(), from.y(), false);
    LMRMouseMoveEvent(from.x() + by.x() / 2, from.y() + by.y() / 2, control, false);
    LMRMouseMoveEvent(from.x() + by.x(), from.y() + by.y(), control, false);
    LMRMouseReleaseEvent(from.x() + by.x(), from.y() + by.y(), control);
    QCOMPARE(box("pic"), expected);
    // Moves after the release go nowhere.
    LMRMouseMoveEvent(10, 10, false, false);
    QCOMPARE(box("pic"), expected);
}

void TestLmrPreview::handlesResize_data()
{
    QTest::addColumn<QPoint>("grab"); // canvas point of the handle
    QTest::addColumn<QPoint>("by");   // canvas pixels
    QTest::addColumn<bool>("shift");  // free aspect ratio
    QTest::addColumn<QRect>("expected");

    // The box is (200, 200, 400, 200); moves are even so that widget pixels map exactly.
    QTest::newRow("corner keeps aspect")
        << QPoint(600, 400) << QPoint(100, 20) << false << QRect(200, 200, 500, 250);
    QTest::newRow("corner with shift")
        << QPoint(600, 400) << QPoint(100, 20) << true << QRect(200, 200, 500, 220);
    QTest::newRow("top-left corner anchors bottom-right")
        << QPoint(200, 200) << QPoint(-100, -10) << false << QRect(100, 150, 500, 250);
    QTest::newRow("right edge stretches")
        << QPoint(600, 300) << QPoint(100, 40) << false << QRect(200, 200, 500, 200);
    QTest::newRow("bottom edge stretches")
        << QPoint(400, 400) << QPoint(-60, 60) << false << QRect(200, 200, 400, 260);
    QTest::newRow("never below its minimum")
        << QPoint(600, 300) << QPoint(-1000, 0) << true << QRect(200, 200, 2, 200);
}

void TestLmrPreview::handlesResize()
{
    QFETCH(QPoint, grab);
    QFETCH(QPoint, by);
    QFETCH(bool, shift);
    QFETCH(QRect, expected);
    start(960, 540);
    QVERIFY(addImage("pic", m_red, QRect(200, 200, 400, 200)) >= 0); // current: handles are live

    const QPoint from = grab / 2;
    const QPoint to = (grab + by) / 2;
    LMRMousePressEvent(from.x(), from.y(), false);
    LMRMouseMoveEvent(to.x(), to.y(), true, shift);
    LMRMouseReleaseEvent(to.x(), to.y(), true);
    QCOMPARE(box("pic"), expected);
}

void TestLmrPreview::altOnHandleCrops()
{
    start(960, 540);
    QVERIFY(addImage("pic", m_red, QRect(200, 200, 400, 200)) >= 0); // 200x100 picture at scale 2
    // Alt on the right edge handle: the edge moves in over the picture, which stays put.
    LMRMousePressEvent(300, 150, true);
    LMRMouseMoveEvent(250, 150, true, false);
    LMRMouseReleaseEvent(250, 150, true);
    QCOMPARE(box("pic"), QRect(200, 200, 300, 200));
    // Then the left edge: 40 canvas pixels in = 20 picture pixels cut.
    LMRMousePressEvent(100, 150, true);
    LMRMouseMoveEvent(120, 150, true, false);
    LMRMouseReleaseEvent(120, 150, true);
    QCOMPARE(box("pic"), QRect(240, 200, 260, 200));
    // Cropping does not change the scale: a plain resize afterwards behaves as usual.
    LMRMousePressEvent(250, 200, false); // bottom-right corner (500, 400)
    LMRMouseMoveEvent(250 + 65, 200, true, true);
    LMRMouseReleaseEvent(250 + 65, 200, true);
    QCOMPARE(box("pic"), QRect(240, 200, 390, 200));
}

QTEST_MAIN(TestLmrPreview)
#include "tst_lmrpreview.moc"
