// Director mode of the engine: a preview scene the user edits, a program scene that goes on air, five
// slots laid out by templates. What goes on air is checked on the stream a local RTMP server receives.
#include "lmrenginehelpers.h"
#include "lmrtestsupport.h"
#include "lmrtestwait.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>
#include <functional>
#include <lmr/lmr.h>
#include <memory>

namespace {

// Output 640x360 on a 1920x1080 canvas: one output pixel is three canvas pixels.
const int kOutW = 640, kOutH = 360;

QByteArray slotName(int slot)
{
    return "LMR_PROGRAM_VIDEO_" + QByteArray::number(slot + 1);
}

QByteArray placeholderName(int slot)
{
    return "default_image_X" + QByteArray::number(slot + 1);
}

using lmrtest::colourName;

using lmrtest::sceneNames;

QRect boxOf(const QByteArray &name)
{
    int x = 0, y = 0, w = 0, h = 0;
    if (!LMRGetSourceTransformInfo(name.constData(), &x, &y, &w, &h))
        return QRect();
    return QRect(x, y, w, h);
}

bool shown(const QByteArray &name)
{
    int type = -1;
    void *record = nullptr;
    if (!LMRGetSourceSettingByName(name.constData(), &type, &record))
        return false;
    bool visible = false;
    if (type == LMR_SOURCE_IMAGE)
        visible = static_cast<LMRImageSettings *>(record)->visible;
    else if (type == LMR_SOURCE_MEDIA)
        visible = static_cast<LMRMediaSettings *>(record)->visible;
    LMRDeleteSourceSetting(type, record);
    return visible;
}

bool exists(const QByteArray &name)
{
    int type = -1;
    void *record = nullptr;
    if (!LMRGetSourceSettingByName(name.constData(), &type, &record))
        return false;
    LMRDeleteSourceSetting(type, record);
    return true;
}

int addImage(const QByteArray &name, const QString &file, int position = -1)
{
    const QByteArray path = file.toUtf8();
    LMRImageSettings r = {};
    r.file = path.constData();
    r.visible = 1;
    r.boundType = LMR_BOUND_FREE;
    return CreateSource(LMR_SOURCE_IMAGE, name.constData(), &r, 1, position);
}

int addClip(const QByteArray &name, const QString &file, int position)
{
    const QByteArray path = file.toUtf8();
    LMRMediaSettings r = {};
    r.input = path.constData();
    r.isLocalFile = 1;
    r.looping = 1;
    r.visible = 1;
    r.boundType = LMR_BOUND_KEEP_ASPECT;
    return CreateSource(LMR_SOURCE_MEDIA, name.constData(), &r, 1, position);
}

// A looping clip of one colour.
bool makeColourClip(const QString &path, const QString &colour)
{
    int code = -1;
    runTool("ffmpeg",
            {"-v", "error", "-y", "-f", "lavfi", "-i", QString("color=c=%1:size=320x180:rate=15").arg(colour),
             "-t", "2", "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", path},
            60000, &code);
    return code == 0 && QFile::exists(path);
}

} // namespace

class TestDirector : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void dropPutsSlotIntoCell_data();
    void dropPutsSlotIntoCell();
    void dropSwapsCells();
    void dropOutsideEveryCellChangesNothing();
    void standInLeavingThePreviewIsDeselected();
    void cellsCannotBeMovedWithTheMouse();
    void templateCellsOnAir_data();
    void templateCellsOnAir();
    void syncAndLiveDropReachTheStream();
    void switchingModesKeepsTheStream();
    void programWindowDestroyedAfterTheEngineLetGo();
    void emptySlotsShowPlaceholders();
    void slotSourcesAreSelectableWhenNotShown();
    void slotValidity_data();
    void slotValidity();
    void removeSlotSource();
    void slotNamesAreFixed_data();
    void slotNamesAreFixed();
    void previewLayoutSurvivesRestart();
    void directorSurvivesAudioFormatChange();

private:
    int start(int mode, int tplt = 1);
    bool streamFor(const QByteArray &key, const std::function<void(const OutputClock &)> &during);
    QString frameColour(const QString &flv, double at, int x, int y);
    QString outputColourAt(const QString &flv, double at, const QPoint &canvasPoint);

    QTemporaryDir m_media;
    QString m_clip[3];
    QString m_image[5];
    QString m_white;
    std::unique_ptr<QTemporaryDir> m_data;
    RtmpServer m_server;
    std::unique_ptr<QWidget> m_previewWidget, m_programWidget;
};

void TestDirector::initTestCase()
{
    QVERIFY(m_media.isValid());
    const char *colours[] = {"blue", "red", "green", "yellow", "magenta"};
    for (int i = 0; i < 3; ++i) {
        m_clip[i] = m_media.filePath(QString("clip%1.mp4").arg(i));
        QVERIFY(makeColourClip(m_clip[i], colours[i]));
    }
    for (int i = 0; i < 5; ++i) {
        m_image[i] = m_media.filePath(QString("slot%1.png").arg(i));
        QVERIFY(makeImage(m_image[i], colours[i], 320, 180));
    }
    m_white = m_media.filePath("white.png");
    QVERIFY(makeImage(m_white, "white", 300, 300));
    QVERIFY(m_server.start());

    for (auto *w : {&m_previewWidget, &m_programWidget}) {
        w->reset(new QWidget);
        (*w)->setAttribute(Qt::WA_NativeWindow);
        (*w)->resize(kOutW, kOutH);
        (*w)->show();
        QVERIFY(QTest::qWaitForWindowExposed(w->get()));
    }
}

int TestDirector::start(int mode, int tplt)
{
    static char names[LMR_SLOT_COUNT][LMR_SLOT_NAME_SIZE];
    for (int i = 0; i < LMR_SLOT_COUNT; ++i)
        qstrncpy(names[i], slotName(i).constData(), LMR_SLOT_NAME_SIZE);
    LMRInitParam p = {};
    p.previewWindow = LMRWindowHandle(m_previewWidget->winId());
    p.previewWidth = kOutW;
    p.previewHeight = kOutH;
    if (mode == LMR_SCENE_DIRECTOR) {
        p.programWindow = LMRWindowHandle(m_programWidget->winId());
        p.programWidth = kOutW;
        p.programHeight = kOutH;
    }
    p.canvasWidth = 1920;
    p.canvasHeight = 1080;
    p.sceneMode = mode;
    p.selectionCallback = &EngineEvents::onSelection;
    p.eventCallback = &EngineEvents::onEvent;
    p.userData = &EngineEvents::instance();
    p.tpltMode = tplt;
    p.liveTpltMode = 1;
    for (int i = 0; i < LMR_SLOT_COUNT; ++i)
        p.slotNames[i] = names[i];
    p.devicePixelRatio = 1.f;
    int rc = LMRInit(&p);
    if (rc == LMR_OK) {
        Profile profile;
        profile.resolution = "640*360";
        profile.frameRate = "15";
        profile.bitrate = 400;
        profile.apply();
    }
    return rc;
}

void TestDirector::init()
{
    m_data.reset(new QTemporaryDir);
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_data->path()));
    EngineEvents::instance().clear();
    const bool normal = QByteArray(QTest::currentTestFunction()) == "switchingModesKeepsTheStream";
    QCOMPARE(start(normal ? LMR_SCENE_NORMAL : LMR_SCENE_DIRECTOR), int(LMR_OK));
}

void TestDirector::cleanup()
{
    LMRUnInit();
    m_data.reset();
}

// Streams under the key while `during` runs (clock zero = the first frame sent, which is the
// recording's first frame); false when the stream never started or failed on the way.
bool TestDirector::streamFor(const QByteArray &key, const std::function<void(const OutputClock &)> &during)
{
    EngineEvents::instance().clear();
    if (setStreamTarget(m_server.url(), key) != LMR_OK || LMRStartStreaming() != LMR_OK)
        return false;
    OutputClock clock;
    if (!EngineEvents::instance().waitFor(LMR_EVENT_TYPE_STREAM, LMR_EVENT_STARTED, 20000) ||
        !clock.start(LMR_EVENT_TYPE_STREAM))
        return false;
    during(clock);
    LMRStopStreaming();
    EngineEvents::instance().waitFor(LMR_EVENT_TYPE_STREAM, LMR_EVENT_STOPPED, 10000);
    for (const auto &e : EngineEvents::instance().events())
        if (e.first == LMR_EVENT_TYPE_STREAM && e.second < 0)
            return false;
    // The server closes the recording shortly after the publisher leaves.
    return waitUntil([&] { return probe(m_server.recordingOf(key)).duration > 0; }, 10000);
}

QString TestDirector::frameColour(const QString &flv, double at, int x, int y)
{
    int w = 0, h = 0;
    QByteArray rgb = grabFrame(flv, at, &w, &h);
    if (rgb.isEmpty())
        return "no frame";
    return colourName(pixelAt(rgb, w, x * w / kOutW, y * h / kOutH));
}

QString TestDirector::outputColourAt(const QString &flv, double at, const QPoint &canvasPoint)
{
    return frameColour(flv, at, canvasPoint.x() * kOutW / 1920, canvasPoint.y() * kOutH / 1080);
}

// ---------------------------------------------------------------------------------------------
// Templates and drops (the preview scene's boxes, canvas pixels)

void TestDirector::dropPutsSlotIntoCell_data()
{
    QTest::addColumn<int>("tplt");
    QTest::addColumn<QPoint>("drop"); // preview widget pixels (640x360 shows the 1920x1080 canvas)
    QTest::addColumn<QRect>("cell");  // canvas pixels

    QTest::newRow("full frame") << 1 << QPoint(320, 180) << QRect(0, 0, 1920, 1080);
    QTest::newRow("full frame, corner") << 1 << QPoint(639, 359) << QRect(0, 0, 1920, 1080);
    QTest::newRow("side by side, left") << 2 << QPoint(100, 300) << QRect(0, 0, 960, 1080);
    QTest::newRow("side by side, right") << 2 << QPoint(330, 20) << QRect(960, 0, 960, 1080);
    QTest::newRow("picture in picture, main") << 3 << QPoint(100, 100) << QRect(0, 0, 1920, 1080);
    QTest::newRow("picture in picture, inset") << 3 << QPoint(560, 310) << QRect(1404, 774, 480, 270);
    QTest::newRow("grid, top left") << 4 << QPoint(10, 10) << QRect(0, 0, 960, 540);
    QTest::newRow("grid, top right") << 4 << QPoint(630, 10) << QRect(960, 0, 960, 540);
    QTest::newRow("grid, bottom left") << 4 << QPoint(10, 350) << QRect(0, 540, 960, 540);
    QTest::newRow("grid, bottom right") << 4 << QPoint(400, 200) << QRect(960, 540, 960, 540);
}

void TestDirector::dropPutsSlotIntoCell()
{
    QFETCH(int, tplt);
    QFETCH(QPoint, drop);
    QFETCH(QRect, cell);
    for (int i = 0; i < LMR_SLOT_COUNT; ++i)
        QVERIFY(addImage(slotName(i), m_image[i], i) >= 0);
    LMRSetTemplate(tplt);
    // The fifth slot is in no cell of any template until it is dropped.
    QVERIFY(!shown(slotName(4)));
    QCOMPARE(LMRDragSource2Preview(4, drop.x(), drop.y()), int(LMR_OK));
    QVERIFY(shown(slotName(4)));
    QCOMPARE(boxOf(slotName(4)), cell);
}

void TestDirector::dropSwapsCells()
{
    for (int i = 0; i < LMR_SLOT_COUNT; ++i)
        QVERIFY(addImage(slotName(i), m_image[i], i) >= 0);
    LMRSetTemplate(4);
    const QRect topLeft(0, 0, 960, 540), bottomRight(960, 540, 960, 540);
    QCOMPARE(boxOf(slotName(0)), topLeft);
    QCOMPARE(boxOf(slotName(3)), bottomRight);

    // Slot 4 (bottom right) onto the top-left cell: slot 1 takes the bottom-right cell.
    QCOMPARE(LMRDragSource2Preview(3, 100, 100), int(LMR_OK));
    QCOMPARE(boxOf(slotName(3)), topLeft);
    QCOMPARE(boxOf(slotName(0)), bottomRight);

    // A slot shown nowhere pushes the cell's slot out of the layout.
    QCOMPARE(LMRDragSource2Preview(4, 100, 100), int(LMR_OK));
    QCOMPARE(boxOf(slotName(4)), topLeft);
    QVERIFY(!shown(slotName(3)));
    QVERIFY(shown(slotName(0)));

    // Back to one cell and to the grid: the cells keep their slots.
    LMRSetTemplate(1);
    QCOMPARE(boxOf(slotName(4)), QRect(0, 0, 1920, 1080));
    QVERIFY(!shown(slotName(1)));
    LMRSetTemplate(4);
    QCOMPARE(boxOf(slotName(4)), topLeft);
    QCOMPARE(boxOf(slotName(0)), bottomRight);
}

void TestDirector::dropOutsideEveryCellChangesNothing()
{
    for (int i = 0; i < LMR_SLOT_COUNT; ++i)
        QVERIFY(addImage(slotName(i), m_image[i], i) >= 0);
    LMRSetTemplate(2);
    QVERIFY(LMRDragSource2Preview(4, -20, 100) < 0);
    QVERIFY(LMRDragSource2Preview(4, 700, 100) < 0);
    QVERIFY(LMRDragSource2Preview(LMR_SLOT_COUNT, 100, 100) < 0);
    QVERIFY(LMRDragSource2Preview(-1, 100, 100) < 0);
    QVERIFY(!shown(slotName(4)));
    QCOMPARE(boxOf(slotName(0)), QRect(0, 0, 960, 1080));
    QCOMPARE(boxOf(slotName(1)), QRect(960, 0, 960, 1080));
}

void TestDirector::standInLeavingThePreviewIsDeselected()
{
    // Slot 2 has no video: its cell shows the engine's panel, which can be clicked (selected).
    LMRSetTemplate(2);
    LMRSourcesItemSelectionChanged(placeholderName(1).constData());
    EngineEvents::instance().clear();
    QCOMPARE(LMRDragSource2Preview(4, 500, 100), int(LMR_OK));
    QVERIFY(!sceneNames().contains(placeholderName(1)));
    QCOMPARE(EngineEvents::instance().selections(), QStringList{QString()});
}

void TestDirector::cellsCannotBeMovedWithTheMouse()
{
    QVERIFY(addImage(slotName(0), m_image[0], 0) >= 0);
    QVERIFY(addImage("logo", m_white) >= 0);
    QVERIFY(LMRSetSourceTransformInfo("logo", 0, 0, 300, 300));
    EngineEvents::instance().clear();

    // A drag on the slot's cell selects the slot but leaves it where the template put it.
    LMRMousePressEvent(400, 250, false);
    LMRMouseMoveEvent(450, 300, true, false);
    LMRMouseReleaseEvent(450, 300, true);
    QCOMPARE(EngineEvents::instance().selections(), QStringList{QString(slotName(0))});
    QCOMPARE(boxOf(slotName(0)), QRect(0, 0, 1920, 1080));

    // Overlays above the cells move as anywhere else (50 widget pixels are 150 canvas pixels).
    LMRMousePressEvent(50, 50, false);
    LMRMouseMoveEvent(100, 100, true, false);
    LMRMouseReleaseEvent(100, 100, true);
    QCOMPARE(boxOf("logo"), QRect(150, 150, 300, 300));
}

// ---------------------------------------------------------------------------------------------
// On air

void TestDirector::templateCellsOnAir_data()
{
    QTest::addColumn<int>("tplt");
    QTest::addColumn<QList<QPoint>>("points"); // canvas pixels
    QTest::addColumn<QStringList>("colours");

    // Slots 1-4 are blue, red, green and yellow 16:9 pictures.
    QTest::newRow("full frame") << 1 << QList<QPoint>{{960, 540}, {60, 60}} << QStringList{"blue", "blue"};
    // 16:9 content in a half-width cell is letterboxed: black above and below.
    QTest::newRow("side by side") << 2 << QList<QPoint>{{480, 540}, {1440, 540}, {480, 120}, {1440, 960}}
                                  << QStringList{"blue", "red", "black", "black"};
    QTest::newRow("picture in picture")
        << 3 << QList<QPoint>{{700, 400}, {1644, 909}, {1300, 909}} << QStringList{"blue", "red", "blue"};
    QTest::newRow("grid") << 4 << QList<QPoint>{{480, 270}, {1440, 270}, {480, 810}, {1440, 810}}
                          << QStringList{"blue", "red", "green", "yellow"};
}

void TestDirector::templateCellsOnAir()
{
    QFETCH(int, tplt);
    QFETCH(QList<QPoint>, points);
    QFETCH(QStringList, colours);
    for (int i = 0; i < 4; ++i)
        QVERIFY(addImage(slotName(i), m_image[i], i) >= 0);
    LMRSetTemplate(tplt);
    LMRSync();
    const QByteArray key = "tplt" + QByteArray::number(tplt);
    QVERIFY(streamFor(key, [](const OutputClock &clock) { clock.runUntil(2.5); }));
    QStringList seen;
    for (const QPoint &p : points)
        seen << outputColourAt(m_server.recordingOf(key), 1.5, p);
    QCOMPARE(seen, colours);
}

void TestDirector::syncAndLiveDropReachTheStream()
{
    // Videos in slots 1-3; the program starts with slot 1 full frame.
    for (int i = 0; i < 3; ++i)
        QVERIFY(addClip(slotName(i), m_clip[i], i) >= 0);
    // An overlay drawn in the preview (top-left corner) goes on air with the next sync.
    QVERIFY(addImage("overlay", m_white) >= 0);
    QVERIFY(LMRSetSourceTransformInfo("overlay", 0, 0, 300, 300));
    lmrLetItRun(800); // first frames of the clips

    double dropAt = 0, syncAt = 0, liveAt = 0, endAt = 0;
    QVERIFY(streamFor("sync", [&](const OutputClock &clock) {
        lmrLetItRun(1500);
        dropAt = clock.now();
        QCOMPARE(LMRDragSource2Preview(1, 320, 180), int(LMR_OK));
        lmrLetItRun(1800);
        syncAt = clock.now();
        LMRSync();
        lmrLetItRun(1800);
        liveAt = clock.now();
        // Straight onto the program display: on air without a sync.
        QCOMPARE(LMRDragSource2Live(2, 320, 180), int(LMR_OK));
        lmrLetItRun(1800);
        endAt = clock.now();
    }));
    const QString flv = m_server.recordingOf("sync");
    const QPoint centre(960, 540), corner(60, 60);
    struct Phase
    {
        const char *what;
        double at;
        QString centre, corner;
    } phases[] = {{"before the drop", dropAt / 2, "blue", "blue"},
                  {"dropped on the preview only", (dropAt + syncAt) / 2 + 0.3, "blue", "blue"},
                  {"after sync", (syncAt + liveAt) / 2 + 0.3, "red", "white"},
                  {"dropped on the program", (liveAt + endAt) / 2 + 0.3, "green", "white"}};
    for (const Phase &p : phases) {
        QCOMPARE(outputColourAt(flv, p.at, centre) + " " + p.what, p.centre + " " + p.what);
        QCOMPARE(outputColourAt(flv, p.at, corner) + " " + p.what, p.corner + " " + p.what);
    }
}

void TestDirector::switchingModesKeepsTheStream()
{
    // Normal mode: one magenta picture over the canvas. Slot 1 already holds a blue picture.
    QVERIFY(addImage("normal", m_image[4]) >= 0);
    QVERIFY(LMRSetSourceTransformInfo("normal", 0, 0, 1920, 1080));
    QVERIFY(addImage(slotName(0), m_image[0], 0) >= 0);
    QCOMPARE(sceneNames(), QStringList{"normal"});

    double toDirector = 0, toNormal = 0, endAt = 0;
    QStringList directorNames, normalNames;
    QVERIFY(streamFor("switch", [&](const OutputClock &clock) {
        lmrLetItRun(1500);
        toDirector = clock.now();
        QCOMPARE(LMRSwitchScene(LMR_SCENE_DIRECTOR, LMRWindowHandle(m_programWidget->winId()), kOutW, kOutH),
                 int(LMR_OK));
        LMRSync();
        directorNames = sceneNames();
        lmrLetItRun(1800);
        toNormal = clock.now();
        QCOMPARE(LMRSwitchScene(LMR_SCENE_NORMAL, 0, 0, 0), int(LMR_OK));
        normalNames = sceneNames();
        lmrLetItRun(1800);
        endAt = clock.now();
    }));
    // No stop and no failure while switching (streamFor fails on a negative event).
    const auto events = EngineEvents::instance().events();
    QCOMPARE(events.count(qMakePair(int(LMR_EVENT_TYPE_STREAM), int(LMR_EVENT_STOPPED))), 1);

    QVERIFY(directorNames.contains(slotName(0)));
    QVERIFY(!directorNames.contains("normal"));
    QCOMPARE(normalNames, QStringList{"normal"});

    const QString flv = m_server.recordingOf("switch");
    const QPoint centre(960, 540);
    QCOMPARE(outputColourAt(flv, toDirector / 2, centre), QString("magenta"));
    QCOMPARE(outputColourAt(flv, (toDirector + toNormal) / 2 + 0.3, centre), QString("blue"));
    QCOMPARE(outputColourAt(flv, (toNormal + endAt) / 2 + 0.3, centre), QString("magenta"));
}

void TestDirector::programWindowDestroyedAfterTheEngineLetGo()
{
    // A program window may be destroyed once the engine has let go of it: after switching back to
    // normal mode, or after director mode moved to another window. (Destroying it while the engine
    // still draws into it is the caller's fault; the software renderer does not survive that.)
    QVERIFY(addImage(slotName(0), m_image[0], 0) >= 0);
    auto showWindow = [] {
        auto window = std::make_unique<QWidget>();
        window->setAttribute(Qt::WA_NativeWindow);
        window->resize(320, 180);
        window->show();
        return window;
    };
    auto first = showWindow();
    QVERIFY(QTest::qWaitForWindowExposed(first.get()));
    QCOMPARE(LMRSwitchScene(LMR_SCENE_DIRECTOR, LMRWindowHandle(first->winId()), 320, 180), int(LMR_OK));
    lmrLetItRun(300); // a few frames drawn into the window
    QCOMPARE(LMRSwitchScene(LMR_SCENE_NORMAL, 0, 0, 0), int(LMR_OK));
    first.reset();
    QCoreApplication::processEvents();
    lmrLetItRun(300); // a few frames drawn into the window

    auto second = showWindow();
    QVERIFY(QTest::qWaitForWindowExposed(second.get()));
    QCOMPARE(LMRSwitchScene(LMR_SCENE_DIRECTOR, LMRWindowHandle(second->winId()), 320, 180), int(LMR_OK));
    lmrLetItRun(300); // a few frames drawn into the window
    QCOMPARE(LMRSwitchScene(LMR_SCENE_DIRECTOR, LMRWindowHandle(m_programWidget->winId()), kOutW, kOutH),
             int(LMR_OK));
    second.reset();
    QCoreApplication::processEvents();
    // Still composing and streaming.
    QVERIFY(streamFor("gone", [](const OutputClock &clock) { clock.runUntil(1.5); }));
    QCOMPARE(outputColourAt(m_server.recordingOf("gone"), 0.8, QPoint(960, 540)), QString("blue"));
}

// ---------------------------------------------------------------------------------------------
// Slots

void TestDirector::emptySlotsShowPlaceholders()
{
    // Nothing in any slot: every cell shows its slot's numbered panel, not black. The application's
    // own placeholder with a missing picture file is accepted and shows the same panel.
    LMRImageSettings r = {};
    r.file = "/nonexistent/assets/notv.jpg";
    r.visible = 0;
    QCOMPARE(CreateSource(LMR_SOURCE_IMAGE, placeholderName(0).constData(), &r, 1, 0), 0);
    for (int i = 0; i < LMR_SLOT_COUNT; ++i)
        QVERIFY(exists(placeholderName(i)));
    LMRSetTemplate(4);
    LMRSync();
    QVERIFY(streamFor("empty", [](const OutputClock &clock) { clock.runUntil(2.0); }));
    const QList<QPoint> cells{{0, 0}, {960, 0}, {0, 540}, {960, 540}};
    int w = 0, h = 0;
    const QByteArray frame = grabFrame(m_server.recordingOf("empty"), 1.2, &w, &h);
    QVERIFY(!frame.isEmpty());
    for (const QPoint &cell : cells) {
        // A tenth into the panel, at mid height: its dark background, clear of frame and digit.
        const QPoint at = cell + QPoint(96, 270);
        const QColor c = pixelAt(frame, w, at.x() * w / 1920, at.y() * h / 1080);
        QVERIFY2(qAbs(c.red() - 0x2B) < 20 && qAbs(c.green() - 0x2A) < 20 && qAbs(c.blue() - 0x30) < 20,
                 qPrintable(QString("cell at %1,%2: %3").arg(cell.x()).arg(cell.y()).arg(c.name())));
    }

    // A video takes its slot's cell from the panel and gives it back when removed.
    QVERIFY(addImage(slotName(1), m_image[1], 1) >= 0);
    QVERIFY(sceneNames().contains(slotName(1)));
    QVERIFY(!sceneNames().contains(placeholderName(1)));
    QCOMPARE(LMRRemoveSourceX(1), int(LMR_OK));
    QVERIFY(sceneNames().contains(placeholderName(1)));
    QCOMPARE(boxOf(placeholderName(1)), QRect(960, 0, 960, 540));
}

void TestDirector::slotSourcesAreSelectableWhenNotShown()
{
    // Template 1 shows slot 1 only; a selector editing slot 4 still selects it (its filters must reach it).
    for (int i = 0; i < LMR_SLOT_COUNT; ++i)
        QVERIFY(addImage(slotName(i), m_image[i], i) >= 0);
    EngineEvents::instance().clear();
    LMRSourcesItemSelectionChanged(slotName(3).constData());
    QCOMPARE(EngineEvents::instance().selections(), QStringList{QString(slotName(3))});

    LMRColorFilterSettings f = {};
    f.color = 0xFFFFFF;
    f.opacity = 50;
    QCOMPARE(UpdateFilterSetting(LMR_FILTER_COLOR, &f, "opaque", nullptr), int(LMR_OK));
    LMRColorFilterSettings back = {};
    QVERIFY(LMRGetFilterSettingByName("opaque", LMR_FILTER_COLOR, &back, slotName(3).constData()));
    QCOMPARE(back.opacity, 50);
}

void TestDirector::slotValidity_data()
{
    QTest::addColumn<int>(
        "kind"); // 0 local clip, 1 clip deleted afterwards, 2 stream not answering, 3 camera gone
    QTest::addColumn<int>("result");
    QTest::addColumn<bool>("valid");

    QTest::newRow("playing clip") << 0 << int(LMR_OK) << true;
    QTest::newRow("clip gone by the next start") << 1 << int(LMR_OK) << false;
    QTest::newRow("stream still connecting") << 2 << int(LMR_OK) << true;
}

void TestDirector::slotValidity()
{
    QFETCH(int, kind);
    QFETCH(int, result);
    QFETCH(bool, valid);
    const QByteArray name = slotName(2);
    if (kind == 0 || kind == 1) {
        const QString copy = m_media.filePath("copy.mp4");
        QFile::remove(copy);
        QVERIFY(QFile::copy(m_clip[0], copy));
        QVERIFY(addClip(name, copy, 2) >= 0);
        if (kind == 1) {
            // Gone between two sessions: the slot comes back but has nothing to play.
            QCOMPARE(LMRSave(), int(LMR_OK));
            LMRUnInit();
            QVERIFY(QFile::remove(copy));
            QCOMPARE(start(LMR_SCENE_DIRECTOR), int(LMR_OK));
            QVERIFY(exists(name));
        }
    } else {
        const QByteArray url = "rtmp://127.0.0.1:" + QByteArray::number(freeTcpPort()) + "/live/none";
        LMRMediaSettings r = {};
        r.input = url.constData();
        r.isLocalFile = 0;
        r.visible = 1;
        QVERIFY(CreateSource(LMR_SOURCE_MEDIA, name.constData(), &r, 1, 2) >= 0);
    }
    lmrLetItRun(500); // the media source opens (or fails to) on its own thread
    bool isValid = !valid;
    QCOMPARE(LMRGetSourceXValidity(name.constData(), &isValid), result);
    QCOMPARE(isValid, valid);

    // A name the engine does not know.
    isValid = true;
    QCOMPARE(LMRGetSourceXValidity("LMR_PROGRAM_VIDEO_5", &isValid), int(LMR_ERROR_NOT_FOUND));
    QVERIFY(!isValid);
}

void TestDirector::removeSlotSource()
{
    QVERIFY(addImage(slotName(0), m_image[0], 0) >= 0);
    QVERIFY(addImage(slotName(1), m_image[1], 1) >= 0);
    LMRSourcesItemSelectionChanged(slotName(0).constData());
    EngineEvents::instance().clear();

    QCOMPARE(LMRRemoveSourceX(0), int(LMR_OK));
    QVERIFY(!exists(slotName(0)));
    QVERIFY(!sceneNames().contains(slotName(0)));
    // It was the current source: nothing is selected now, and that is reported.
    QCOMPARE(EngineEvents::instance().selections(), QStringList{QString()});
    // The other slot is untouched.
    QVERIFY(exists(slotName(1)));

    QCOMPARE(LMRRemoveSourceX(0), int(LMR_ERROR_NOT_FOUND));
    QVERIFY(LMRRemoveSourceX(LMR_SLOT_COUNT) < 0);
    QVERIFY(LMRRemoveSourceX(-1) < 0);
    QVERIFY(exists(slotName(1)));
}

void TestDirector::slotNamesAreFixed_data()
{
    QTest::addColumn<QByteArray>("from");
    QTest::addColumn<QByteArray>("to");

    QTest::newRow("slot video to a free name") << slotName(0) << QByteArray("camera");
    QTest::newRow("placeholder to a free name") << placeholderName(2) << QByteArray("picture");
    QTest::newRow("overlay to a free slot's name") << QByteArray("logo") << slotName(3);
}

void TestDirector::slotNamesAreFixed()
{
    // Slots find their sources by name: renaming into or out of a slot name would orphan one.
    QFETCH(QByteArray, from);
    QFETCH(QByteArray, to);
    QVERIFY(addImage(slotName(0), m_image[0], 0) >= 0);
    QVERIFY(addImage("logo", m_white) >= 0);
    const QStringList before = sceneNames();
    QVERIFY(LMRRenameSource(to.constData(), from.constData()) < 0);
    QVERIFY(exists(from));
    QCOMPARE(sceneNames(), before);
}

void TestDirector::previewLayoutSurvivesRestart()
{
    QVERIFY(addImage(slotName(0), m_image[0], 0) >= 0);
    QVERIFY(addImage(slotName(1), m_image[1], 1) >= 0);
    QVERIFY(addImage("logo", m_white) >= 0);
    QVERIFY(LMRSetSourceTransformInfo("logo", 100, 50, 200, 200));
    LMRSetTemplate(2);
    QCOMPARE(LMRDragSource2Preview(1, 100, 100), int(LMR_OK)); // slot 2 left, slot 1 right
    QCOMPARE(LMRSave(), int(LMR_OK));
    LMRUnInit();

    // The application restarts the preview with the same template.
    QCOMPARE(start(LMR_SCENE_DIRECTOR, 2), int(LMR_OK));
    QCOMPARE(boxOf(slotName(1)), QRect(0, 0, 960, 1080));
    QCOMPARE(boxOf(slotName(0)), QRect(960, 0, 960, 1080));
    QCOMPARE(boxOf("logo"), QRect(100, 50, 200, 200));
    // Overlays stay above the cells.
    QCOMPARE(sceneNames().last(), QString("logo"));
}

void TestDirector::directorSurvivesAudioFormatChange()
{
    QVERIFY(addImage(slotName(0), m_image[0], 0) >= 0);
    QVERIFY(addImage("logo", m_white) >= 0);
    QVERIFY(LMRSetSourceTransformInfo("logo", 100, 50, 200, 200));
    LMRSync();
    Profile profile;
    profile.resolution = "640*360";
    profile.sampleRate = 48000;
    QCOMPARE(profile.apply(), int(LMR_OK));

    QVERIFY(exists(slotName(0)));
    QVERIFY(sceneNames().contains(slotName(0)));
    QCOMPARE(boxOf("logo"), QRect(100, 50, 200, 200));
    QCOMPARE(boxOf(slotName(0)), QRect(0, 0, 1920, 1080));
    // The program still carries the overlay and the slot.
    QVERIFY(streamFor("audio", [](const OutputClock &clock) { clock.runUntil(2.0); }));
    QCOMPARE(outputColourAt(m_server.recordingOf("audio"), 1.0, QPoint(200, 150)), QString("white"));
    QCOMPARE(outputColourAt(m_server.recordingOf("audio"), 1.0, QPoint(960, 540)), QString("blue"));
}

QTEST_MAIN(TestDirector)
#include "tst_lmrdirectorstream.moc"
