// What the engine's screen, screen-region, window and game captures put into the recording, on a
// known picture: the root window of this test's own X server painted with coloured boxes.
#include "lmrenginehelpers.h"
#include "lmrtestsupport.h"
#include "xscreenfixture.h"

#include <QDir>
#include <QPointF>
#include <QTemporaryDir>
#include <QtTest>
#include <lmr/lmr.h>
#include <memory>

namespace {

const QColor Backdrop(0x80, 0x80, 0x80);
const QColor Red(0xFF, 0, 0);
const QColor Green(0, 0xFF, 0);
const QColor Blue(0, 0, 0xFF);
const QColor Yellow(0xFF, 0xFF, 0);
const QColor Cyan(0, 0xFF, 0xFF);

// The middle of the 1920x1080 screen in four coloured quarters on a grey backdrop.
const QRect Picture(480, 270, 960, 540);
const QList<ScreenBox> Quarters = {
    {QRect(480, 270, 480, 270), Red},
    {QRect(960, 270, 480, 270), Green},
    {QRect(480, 540, 480, 270), Blue},
    {QRect(960, 540, 480, 270), Yellow},
};

// A point of the recorded output, as a fraction of its width and height, and the colour it must have.
struct Sample
{
    QString where;
    QPointF at;
    QColor want;
};
using Samples = QList<Sample>;

// The samples whose pixel is not near their colour, described; empty when every one is.
QString mismatches(const QByteArray &frame, int width, int height, const Samples &samples)
{
    QStringList wrong;
    for (const Sample &s : samples) {
        const QColor got = pixelAt(frame, width, int(s.at.x() * width), int(s.at.y() * height));
        if (!lmrtest::near(got, s.want))
            wrong << QStringLiteral("%1 is %2, not %3")
                         .arg(s.where, lmrtest::describe(got), lmrtest::describe(s.want));
    }
    return wrong.join(QStringLiteral("; "));
}

} // namespace

Q_DECLARE_METATYPE(Sample)

class TestLmrCapture : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void wholeScreenIsRecordedAsShown();
    void regionRecordsOnlyItsPart_data();
    void regionRecordsOnlyItsPart();
    void windowCaptureFindsAndShowsTheWindow_data();
    void windowCaptureFindsAndShowsTheWindow();

private:
    int addScreen(const char *name, bool region);
    bool recordFrame(QByteArray *frame, int *width, int *height);
    // What the recording shows at the samples that differ from them; empty when it matches.
    QString recordedMismatches(const Samples &samples);

    XScreenFixture m_screen;
    bool m_windowOpen = false;
    std::unique_ptr<QTemporaryDir> m_data;
    std::unique_ptr<EngineSession> m_session;
};

void TestLmrCapture::initTestCase()
{
    QVERIFY2(m_screen.isOpen(), "no X display (the test runs under scripts/with-xvfb.sh)");
    QCOMPARE(m_screen.screenSize(), QSize(1920, 1080));
    QVERIFY2(m_screen.paintRoot(Backdrop, Quarters), "the X server does not show the painted picture");
    // Window capture lists windows through the window manager and is only offered when one runs
    // as the engine starts.
    QString error;
    QVERIFY2(m_screen.startWindowManager(&error), qPrintable(error));
}

void TestLmrCapture::init()
{
    m_data.reset(new QTemporaryDir);
    m_session.reset(new EngineSession(m_data->path()));
    QCOMPARE(m_session->result(), int(LMR_OK));
}

void TestLmrCapture::cleanup()
{
    m_session.reset();
    m_data.reset();
}

// The screen source of the first monitor the engine lists, without the cursor, filling the canvas.
int TestLmrCapture::addScreen(const char *name, bool region)
{
    LMRMonitorList monitors;
    const int count = CreateMonitorSource("MonitorSelector", &monitors, 0, -1);
    QByteArray monitorName;
    int monitor = -1;
    if (count > 0) {
        monitor = monitors.items[0].monitor;
        monitorName = monitors.items[0].name ? monitors.items[0].name : "";
    }
    LMRFreeSourceList(LMR_SOURCE_MONITOR, &monitors);
    LMRSourcesItemSelectionChanged("MonitorSelector");
    LMRCurrentSourceRemove();
    if (monitor < 0)
        return LMR_ERROR_NOT_FOUND;

    LMRMonitorSettings screen = {};
    screen.monitor = monitor;
    screen.name = monitorName.constData();
    screen.captureCursor = 0;
    screen.visible = 1;
    screen.boundType = LMR_BOUND_FREE;
    screen.isCrop = region ? 1 : 0;
    const int rc = CreateSource(LMR_SOURCE_MONITOR, name, &screen, 1, -1);
    if (rc < 0)
        return rc;
    return LMRSetSourceTransformInfo(name, 0, 0, 1920, 1080) ? rc : LMR_ERROR_FAILED;
}

// Records two seconds of the scene (counted in frames written, not on the clock) at 640x360 and
// returns a frame from the middle of the file.
bool TestLmrCapture::recordFrame(QByteArray *frame, int *width, int *height)
{
    const QString folder = m_data->path() + "/rec";
    Profile profile;
    profile.resolution = "640*360";
    profile.recordPath = folder.toUtf8();
    if (profile.apply() != LMR_OK || LMRStartRecording() != LMR_OK ||
        !EngineEvents::instance().waitFor(LMR_EVENT_TYPE_RECORD, LMR_EVENT_STARTED, 15000))
        return false;
    const int frames = profile.frameRate.toInt() * 2;
    const bool enough = waitUntil(
        [frames] {
            LMROutputStats stats = {};
            return LMRGetOutputStats(LMR_EVENT_TYPE_RECORD, &stats) == LMR_OK && stats.framesSent >= frames;
        },
        60000);
    LMRStopRecording();
    if (!enough || !EngineEvents::instance().waitFor(LMR_EVENT_TYPE_RECORD, LMR_EVENT_STOPPED, 15000))
        return false;
    const QStringList files = QDir(folder).entryList(QDir::Files);
    if (files.size() != 1)
        return false;
    *frame = grabFrame(QDir(folder).filePath(files.first()), 1.0, width, height);
    return !frame->isEmpty() && QSize(*width, *height) == QSize(640, 360);
}

QString TestLmrCapture::recordedMismatches(const Samples &samples)
{
    QByteArray frame;
    int width = 0, height = 0;
    if (!recordFrame(&frame, &width, &height))
        return QStringLiteral("nothing was recorded");
    return mismatches(frame, width, height, samples);
}

void TestLmrCapture::wholeScreenIsRecordedAsShown()
{
    QVERIFY(addScreen("screen", false) >= 0);
    // The screen fills the canvas, so the output is the screen at a third of its size.
    const Samples samples = {
        {"backdrop, top left corner", {0.02, 0.03}, Backdrop},
        {"backdrop, bottom right corner", {0.98, 0.97}, Backdrop},
        {"backdrop left of the picture", {0.23, 0.5}, Backdrop},
        {"backdrop above the picture", {0.5, 0.22}, Backdrop},
        {"red quarter", {0.375, 0.375}, Red},
        {"green quarter", {0.625, 0.375}, Green},
        {"blue quarter", {0.375, 0.625}, Blue},
        {"yellow quarter", {0.625, 0.625}, Yellow},
    };
    const QString wrong = recordedMismatches(samples);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
}

void TestLmrCapture::regionRecordsOnlyItsPart_data()
{
    QTest::addColumn<QRect>("region");
    QTest::addColumn<Samples>("samples");
    // Near the edges of the output as well as in the middle: a region shifted or scaled shows
    // the backdrop or a neighbouring quarter there.
    QTest::newRow("exactly the picture")
        << Picture << Samples{{"red, near the top left corner", {0.04, 0.05}, Red},
                              {"red", {0.25, 0.25}, Red},
                              {"green, near the top right corner", {0.96, 0.05}, Green},
                              {"green", {0.75, 0.25}, Green},
                              {"blue, near the bottom left corner", {0.04, 0.95}, Blue},
                              {"blue", {0.25, 0.75}, Blue},
                              {"yellow, near the bottom right corner", {0.96, 0.95}, Yellow},
                              {"yellow", {0.75, 0.75}, Yellow}};
    QTest::newRow("inside the red quarter") << QRect(560, 330, 320, 180)
                                            << Samples{{"top left", {0.04, 0.05}, Red},
                                                       {"middle", {0.5, 0.5}, Red},
                                                       {"bottom right", {0.96, 0.95}, Red}};
    QTest::newRow("across the picture's top left corner")
        << QRect(0, 0, 960, 540)
        << Samples{{"backdrop, top left", {0.25, 0.25}, Backdrop},
                   {"backdrop, top right", {0.75, 0.25}, Backdrop},
                   {"backdrop, bottom left", {0.25, 0.75}, Backdrop},
                   {"red, just inside the corner", {0.54, 0.56}, Red},
                   {"red, bottom right", {0.96, 0.95}, Red},
                   {"backdrop, just outside the corner", {0.46, 0.44}, Backdrop}};
    QTest::newRow("screen's bottom right corner")
        << QRect(1280, 720, 640, 360)
        << Samples{{"yellow, top left", {0.1, 0.1}, Yellow},
                   {"backdrop right of the picture", {0.5, 0.1}, Backdrop},
                   {"backdrop below the picture", {0.1, 0.5}, Backdrop},
                   {"backdrop, bottom right", {0.96, 0.95}, Backdrop}};
}

void TestLmrCapture::regionRecordsOnlyItsPart()
{
    QFETCH(QRect, region);
    QFETCH(Samples, samples);
    QVERIFY(addScreen("region", true) >= 0);
    // A region is the screen with the rest cut away, drawn over the whole canvas.
    LMRCropFilterSettings crop = {};
    crop.left = region.left();
    crop.top = region.top();
    crop.right = 1920 - region.left() - region.width();
    crop.bottom = 1080 - region.top() - region.height();
    QCOMPARE(UpdateFilterSetting(LMR_FILTER_CROP, &crop, "crop", "region"), int(LMR_OK));
    // The cut takes effect with the next rendered frame: at its natural size the source then is
    // exactly the region (a box set before that would be scaled from the whole screen's size).
    const bool cut = waitUntil(
        [&] {
            LMRSourcesItemSelectionChanged("region");
            LMRResumeDisplay();
            int x = 0, y = 0, width = 0, height = 0;
            return LMRGetSourceTransformInfo("region", &x, &y, &width, &height) &&
                   QSize(width, height) == region.size();
        },
        10000);
    QVERIFY2(cut, "the region source never took the region's size");
    QVERIFY(LMRSetSourceTransformInfo("region", 0, 0, 1920, 1080));
    const QString wrong = recordedMismatches(samples);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
}

void TestLmrCapture::windowCaptureFindsAndShowsTheWindow_data()
{
    QTest::addColumn<int>("type");
    QTest::newRow("window") << int(LMR_SOURCE_WINDOW);
    // Linux has no game hook: a game is captured as its window.
    QTest::newRow("game") << int(LMR_SOURCE_GAME);
}

void TestLmrCapture::windowCaptureFindsAndShowsTheWindow()
{
    QFETCH(int, type);
    // Opened only now, so that it covers none of the picture the screen tests record.
    if (!m_windowOpen) {
        QVERIFY(
            m_screen.openWindow(QStringLiteral("Lumora capture target"), QRect(200, 150, 800, 450), Cyan));
        m_windowOpen = true;
    }

    LMRWindowList windows;
    const int count = type == LMR_SOURCE_WINDOW ? CreateWinCapSource("WindowSelector", &windows, 0, -1)
                                                : CreateGameCapSource("WindowSelector", &windows, 0, -1);
    QByteArray id, name;
    QStringList listed;
    for (int i = 0; i < count; ++i) {
        listed << QString::fromUtf8(windows.items[i].name ? windows.items[i].name : "");
        if (listed.last() == QStringLiteral("Lumora capture target")) {
            id = windows.items[i].id;
            name = windows.items[i].name;
        }
    }
    LMRFreeSourceList(LMR_SOURCE_WINDOW, &windows); // games are listed as windows too
    LMRSourcesItemSelectionChanged("WindowSelector");
    LMRCurrentSourceRemove();
    QVERIFY2(!id.isEmpty(), qPrintable(QStringLiteral("listed: %1").arg(listed.join(QStringLiteral(", ")))));

    int rc = LMR_ERROR_FAILED;
    if (type == LMR_SOURCE_WINDOW) {
        LMRWindowSettings window = {};
        window.id = id.constData();
        window.name = name.constData();
        window.visible = 1;
        window.boundType = LMR_BOUND_FREE;
        rc = CreateSource(LMR_SOURCE_WINDOW, "window", &window, 1, -1);
    } else {
        LMRGameSettings game = {};
        game.id = id.constData();
        game.name = name.constData();
        game.visible = 1;
        game.boundType = LMR_BOUND_FREE;
        rc = CreateSource(LMR_SOURCE_GAME, "window", &game, 1, -1);
    }
    QVERIFY(rc >= 0);
    QVERIFY(LMRSetSourceTransformInfo("window", 0, 0, 1920, 1080));

    QByteArray frame;
    int width = 0, height = 0;
    QVERIFY(recordFrame(&frame, &width, &height));
    const QString wrong =
        mismatches(frame, width, height,
                   {{"the window's middle", {0.5, 0.5}, Cyan}, {"near its corner", {0.05, 0.05}, Cyan}});
    if (!wrong.isEmpty())
        qInfo("window capture recorded: %s", qPrintable(wrong));
    // The capture turns the window's pixmap into a texture through an EGL image, which a virtual X
    // server without a GPU cannot give (the software renderer refuses it): the window records
    // black here. Where it does show, this turns into an unexpected pass and must be revisited.
    QEXPECT_FAIL("", "window and game capture stay black without a GPU (no EGL image of the window on Xvfb)",
                 Continue);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
}

QTEST_GUILESS_MAIN(TestLmrCapture)
#include "tst_lmrcapture.moc"
