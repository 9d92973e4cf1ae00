// Director mode: templates lay the five slots' videos out in the preview and the program, the
// program is what goes out, drags move slots between cells, slots can be removed and previewed on
// their own, and the director scenes survive a restart.
#include "lmrenginehelpers.h"
#include "lmrtestsupport.h"
#include "nativewindow.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>
#include <lmr/lmr.h>
#include <memory>

namespace {

// Every colour check in this file goes through this wrapper, which passes a tolerance of 60 to
// lmrtest::near for window grabs and decoded frames alike.
bool near(const QColor &c, const QColor &want)
{
    return lmrtest::near(c, want, 60);
}

using lmrtest::describe;

// kBlack is what the program shows where nothing is drawn, such as the letterbox bands of a 16:9
// picture fitted into a half-width cell.
const QColor kRed(255, 0, 0), kBlue(0, 0, 255), kGreen(0, 255, 0), kYellow(255, 255, 0), kBlack(0, 0, 0);

using lmrtest::sceneNames;

// Left and right halves of a 640x360 frame, sampled where a 16:9 picture fitted into a half lands.
struct Halves
{
    // The colours at the middles of the left and right halves, in the order the phase tables give
    // them.
    QColor left, right;
};

// The row is fixed at 180, so only the width is needed to index the RGB buffer. With width 640, x
// 160 is the middle of the left half (0..319) and x 480 is the middle of the right half
// (320..639). Both points lie inside the 90..270 band that a letterboxed 16:9 picture fills.
Halves halvesOf(const QByteArray &rgb, int width)
{
    return Halves{pixelAt(rgb, width, 160, 180), pixelAt(rgb, width, 480, 180)};
}

} // namespace

// Every test brings the engine up itself through start(), and cleanup() shuts it down. m_data is
// kept from one test to the next, so a saved scene reaches the next start unless a test replaces
// the directory.
class TestLmrDirector : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void programGoesOutAndFollowsDrags();
    void previewIsEditedApartFromProgram();
    void slotPreviewAndValidity();
    void switchingModesRoutesTheOutput();
    void directorScenesSurviveRestart();
    void normalSceneSurvivesDirectorStart();
    void numberedPanelsOnlyInDirectorMode();

private:
    // mode defaults to director mode. tpl and liveTpl are the preview and program templates passed
    // to LMRInit.
    void start(int tpl, int liveTpl, int mode = LMR_SCENE_DIRECTOR);
    // Slot indices count from 0 and names from 1: slot 0 becomes LMR_PROGRAM_VIDEO_1. Returns
    // CreateSource's result, which the tests expect to equal the slot.
    int createSlotVideo(int slot, const QString &clip);
    // Uses the same default_image_X<n> names that start() passes as the slot names.
    int createPlaceholder(int slot, const QString &picture);
    // Returns the path of the newest recording, or an empty string if starting, the clock or
    // stopping failed.
    QString recordFor(int milliseconds);
    // Polls grabs of the window, because the engine draws into it asynchronously. *got keeps the
    // last colour seen for the failure message.
    bool windowShows(NativeWindow &w, const QPoint &at, const QColor &want, QColor *got);

    // Holds the generated clips and pictures, made once in initTestCase.
    QTemporaryDir m_media;
    QString m_redClip, m_blueClip, m_green, m_yellow;
    // Serves as XDG_DATA_HOME for every engine session. Recordings go under its rec subfolder.
    std::unique_ptr<QTemporaryDir> m_data;
    // Created by the first start() and reused by every later start, including the restarts inside
    // a test.
    std::unique_ptr<NativeWindow> m_preview, m_program;
};

void TestLmrDirector::initTestCase()
{
    m_redClip = m_media.filePath("red.mp4");
    m_blueClip = m_media.filePath("blue.mp4");
    m_green = m_media.filePath("green.png");
    m_yellow = m_media.filePath("yellow.png");
    // Red and blue clips feed the slot videos. The green and yellow 320x180 pictures serve as
    // placeholders and overlays.
    QVERIFY(makeColourClip(m_redClip, "0xFF0000", 4));
    QVERIFY(makeColourClip(m_blueClip, "0x0000FF", 4));
    QVERIFY(makeImage(m_green, "0x00FF00", 320, 180));
    QVERIFY(makeImage(m_yellow, "0xFFFF00", 320, 180));
    m_data.reset(new QTemporaryDir);
}

void TestLmrDirector::start(int tpl, int liveTpl, int mode)
{
    // Created only once. A second start() in the same process hands the engine the same native
    // handles.
    if (!m_preview) {
        m_preview.reset(new NativeWindow(640, 360));
        m_program.reset(new NativeWindow(640, 360));
        // Side by side: a grab shows what is on screen, so windows must not overlap.
        m_preview->move(0, 0);
        m_program->move(700, 0);
        m_preview->show();
        m_program->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_preview.get()));
        QVERIFY(QTest::qWaitForWindowExposed(m_program.get()));
    }
    // Set before LMRInit, so a restart within the same test reads what LMRSave wrote in the
    // previous session.
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_data->path()));
    // Drops events from an earlier session, so waitFor does not match a stale STARTED or STOPPED
    // event.
    EngineEvents::instance().clear();
    // Holds the bytes that p.slotNames points into. The array lives until start() returns, which
    // covers the LMRInit call.
    QByteArray names[LMR_SLOT_COUNT];
    LMRInitParam p = {};
    p.previewWindow = m_preview->handle();
    p.programWindow = m_program->handle();
    // A 1920x1080 canvas shown in 640x360 windows makes one window pixel three canvas pixels. For
    // example, a drop at (100,180) lands at canvas (300,540), in the left half.
    p.canvasWidth = 1920;
    p.canvasHeight = 1080;
    p.previewWidth = p.programWidth = 640;
    p.previewHeight = p.programHeight = 360;
    p.sceneMode = mode;
    p.selectionCallback = &EngineEvents::onSelection;
    p.eventCallback = &EngineEvents::onEvent;
    p.userData = &EngineEvents::instance();
    p.tpltMode = tpl;
    p.liveTpltMode = liveTpl;
    for (int i = 0; i < LMR_SLOT_COUNT; ++i) {
        names[i] = "default_image_X" + QByteArray::number(i + 1);
        p.slotNames[i] = names[i].constData();
    }
    p.devicePixelRatio = 1.f;
    QCOMPARE(LMRInit(&p), int(LMR_OK));
    // Applied after LMRInit: output is 640x360 and recordings go to the rec folder that cleanup()
    // deletes.
    Profile profile;
    profile.resolution = "640*360";
    profile.recordPath = (m_data->path() + "/rec").toUtf8();
    QCOMPARE(profile.apply(), int(LMR_OK));
}

void TestLmrDirector::cleanup()
{
    LMRUnInit();
    // Deleting the recordings keeps an old file from being picked up by the next test.
    QDir(m_data->path() + "/rec").removeRecursively();
}

int TestLmrDirector::createSlotVideo(int slot, const QString &clip)
{
    QByteArray path = clip.toUtf8();
    QByteArray name = "LMR_PROGRAM_VIDEO_" + QByteArray::number(slot + 1);
    LMRMediaSettings m = {};
    m.input = path.constData();
    m.isLocalFile = 1;
    m.looping = 1;
    m.visible = 1;
    // Keeping the aspect ratio fits the 16:9 clip into a cell with black bands, which is why the
    // samples avoid the top of a half-width cell.
    m.boundType = LMR_BOUND_KEEP_ASPECT;
    return CreateSource(LMR_SOURCE_MEDIA, name.constData(), &m, 1, slot);
}

int TestLmrDirector::createPlaceholder(int slot, const QString &picture)
{
    QByteArray path = picture.toUtf8();
    QByteArray name = "default_image_X" + QByteArray::number(slot + 1);
    LMRImageSettings r = {};
    r.file = path.constData();
    r.visible = 0; // as the slot frames make them
    return CreateSource(LMR_SOURCE_IMAGE, name.constData(), &r, 1, slot);
}

QString TestLmrDirector::recordFor(int milliseconds)
{
    EngineEvents &ev = EngineEvents::instance();
    // Cleared so that the STARTED wait only matches this recording.
    ev.clear();
    OutputClock clock;
    if (LMRStartRecording() != LMR_OK || !ev.waitFor(LMR_EVENT_TYPE_RECORD, LMR_EVENT_STARTED, 15000) ||
        !clock.start(LMR_EVENT_TYPE_RECORD))
        return QString();
    // The clock counts from the recording's first frame. For example, 1500 ms becomes
    // runUntil(1.5).
    clock.runUntil(milliseconds / 1000.0);
    LMRStopRecording();
    if (!ev.waitFor(LMR_EVENT_TYPE_RECORD, LMR_EVENT_STOPPED, 15000))
        return QString();
    QDir dir(m_data->path() + "/rec");
    // QDir::Time sorts newest first, so first() is the file just written.
    QStringList files = dir.entryList(QDir::Files, QDir::Time);
    return files.isEmpty() ? QString() : dir.filePath(files.first());
}

bool TestLmrDirector::windowShows(NativeWindow &w, const QPoint &at, const QColor &want, QColor *got)
{
    return waitUntil(
        [&] {
            QImage img = w.grab();
            *got = img.isNull() ? QColor() : QColor(img.pixel(at));
            return near(*got, want);
        },
        8000);
}

void TestLmrDirector::programGoesOutAndFollowsDrags()
{
    start(2, 1); // preview side by side, program full frame
    QCOMPARE(createPlaceholder(0, m_green), 0);
    QCOMPARE(createPlaceholder(1, m_green), 1);
    QCOMPARE(createSlotVideo(0, m_redClip), 0);
    QCOMPARE(createSlotVideo(1, m_blueClip), 1);
    LMRSync(); // the program takes the preview's side-by-side layout

    // The server keeps what it receives under the stream key, and recordingOf("director")
    // retrieves it below.
    RtmpServer server;
    QVERIFY(server.start());
    QCOMPARE(setStreamTarget(server.url(), "director"), int(LMR_OK));
    EngineEvents &ev = EngineEvents::instance();
    QCOMPARE(LMRStartStreaming(), int(LMR_OK));
    QVERIFY(ev.waitFor(LMR_EVENT_TYPE_STREAM, LMR_EVENT_STARTED, 15000));
    // Phases of 2.5 s from the stream's first frame, sampled in their middles.
    OutputClock clock;
    QVERIFY(clock.start(LMR_EVENT_TYPE_STREAM));
    // Phases run 0–2.5 s, 2.5–5 s and 5–7.5 s of stream time. Each phase is sampled near its
    // middle, at 1.2, 3.8 and 6.4 s.
    clock.runUntil(2.5);
    // Slot 2 dropped onto the left half of the program display: the slots swap places.
    QCOMPARE(LMRDragSource2Live(1, 100, 180), int(LMR_OK));
    clock.runUntil(5.0);
    // Slot 1's video removed: its placeholder takes over its cell.
    QCOMPARE(LMRRemoveSourceX(0), int(LMR_OK));
    // The slot is already empty, so a second removal reports NOT_FOUND.
    QCOMPARE(LMRRemoveSourceX(0), int(LMR_ERROR_NOT_FOUND));
    clock.runUntil(7.5);
    LMRStopStreaming();
    QVERIFY(ev.waitFor(LMR_EVENT_TYPE_STREAM, LMR_EVENT_STOPPED, 15000));
    server.stop();

    QString file = server.recordingOf("director");
    Probe info = probe(file);
    QVERIFY2(info.ok, qPrintable(info.error));
    QCOMPARE(QSize(info.width, info.height), QSize(640, 360));
    struct Phase
    {
        double at;
        QColor left, right;
    };
    // Trace: red left and blue right at first. The drag swaps them to blue and red. Removing slot
    // 1's red video, now on the right, lets its green placeholder fill the right cell.
    const Phase phases[] = {{1.2, kRed, kBlue}, {3.8, kBlue, kRed}, {6.4, kBlue, kGreen}};
    for (const Phase &ph : phases) {
        int w = 0, h = 0;
        QByteArray frame = grabFrame(file, ph.at, &w, &h);
        QVERIFY(!frame.isEmpty());
        Halves got = halvesOf(frame, w);
        QVERIFY2(near(got.left, ph.left) && near(got.right, ph.right),
                 qPrintable(QString("at %1 s: left %2, right %3")
                                .arg(ph.at)
                                .arg(describe(got.left), describe(got.right))));
    }
}

void TestLmrDirector::previewIsEditedApartFromProgram()
{
    start(2, 2);
    QCOMPARE(createSlotVideo(0, m_redClip), 0);
    QCOMPARE(createSlotVideo(1, m_blueClip), 1);
    LMRSync();
    // The preview changes template; the program keeps its layout until the next sync.
    LMRSetTemplate(3); // picture in picture: slot 1 full, slot 2 small at the bottom right
    QColor got;
    // (480,100) is in slot 1's full-frame red, above the inset. (560,310) is inside the
    // bottom-right inset. The program, still side by side, shows blue in its right half at
    // (480,180).
    QVERIFY2(windowShows(*m_preview, QPoint(480, 100), kRed, &got), qPrintable(describe(got)));
    QVERIFY2(windowShows(*m_preview, QPoint(560, 310), kBlue, &got), qPrintable(describe(got)));
    QVERIFY2(windowShows(*m_program, QPoint(480, 180), kBlue, &got), qPrintable(describe(got)));

    // Overlays added while directing go into the preview only.
    QByteArray yellow = m_yellow.toUtf8();
    LMRImageSettings r = {};
    r.file = yellow.constData();
    r.visible = 1;
    // Position -1 puts the sticker in no slot, so it is an overlay drawn above the cells.
    QVERIFY(CreateSource(LMR_SOURCE_IMAGE, "sticker", &r, 1, -1) >= 0);
    QVERIFY(LMRSetSourceTransformInfo("sticker", 0, 0, 320, 180));
    QCOMPARE(sceneNames(), (QStringList{"LMR_PROGRAM_VIDEO_1", "LMR_PROGRAM_VIDEO_2", "sticker"}));
    QVERIFY2(windowShows(*m_preview, QPoint(40, 20), kYellow, &got), qPrintable(describe(got)));
    // The program is still side by side. Its 16:9 half-cell picture spans rows 90..270, so (40,20)
    // is in the black band.
    QVERIFY2(windowShows(*m_program, QPoint(40, 20), kBlack, &got), qPrintable(describe(got)));

    LMRSync();
    QVERIFY2(windowShows(*m_program, QPoint(40, 20), kYellow, &got), qPrintable(describe(got)));
    QVERIFY2(windowShows(*m_program, QPoint(560, 310), kBlue, &got), qPrintable(describe(got)));
    QString file = recordFor(1500);
    QVERIFY(!file.isEmpty());
    int w = 0, h = 0;
    // The sticker's 320x180 canvas box is 0..106 by 0..60 in the output. (300,150) is red main
    // picture clear of both the sticker and the inset.
    QByteArray frame = grabFrame(file, 0.7, &w, &h);
    QVERIFY(near(pixelAt(frame, w, 40, 20), kYellow));
    QVERIFY(near(pixelAt(frame, w, 300, 150), kRed));
    QVERIFY(near(pixelAt(frame, w, 560, 310), kBlue));
}

void TestLmrDirector::slotPreviewAndValidity()
{
    start(1, 1);
    QCOMPARE(createSlotVideo(1, m_blueClip), 1);
    // Placed below the 360-pixel-high preview, so grabs of the three windows do not overlap.
    NativeWindow small(160, 90);
    small.move(0, 500);
    small.show();
    QVERIFY(QTest::qWaitForWindowExposed(&small));
    QCOMPARE(LMRCreatePreview("LMR_PROGRAM_VIDEO_2", 1, small.handle(), 160, 90), int(LMR_OK));
    QColor got;
    QVERIFY2(windowShows(small, QPoint(80, 45), kBlue, &got), qPrintable(describe(got)));
    // A new audio format rebuilds every source; the slot's preview carries on with the new one.
    Profile other;
    other.resolution = "640*360";
    other.sampleRate = 48000;
    QCOMPARE(other.apply(), int(LMR_OK));
    // UpdateSourceSetting names no source, so the slot is made current first.
    LMRSourcesItemSelectionChanged("LMR_PROGRAM_VIDEO_2");
    QByteArray red = m_redClip.toUtf8();
    LMRMediaSettings m = {};
    m.input = red.constData();
    m.isLocalFile = 1;
    m.looping = 1;
    QCOMPARE(UpdateSourceSetting(LMR_SOURCE_MEDIA, &m), int(LMR_OK));
    // The small preview follows the source's new clip and turns red.
    QVERIFY2(windowShows(small, QPoint(80, 45), kRed, &got), qPrintable(describe(got)));
    // An unknown source name fails, and no preview 2 is created.
    QCOMPARE(LMRCreatePreview("nobody", 2, small.handle(), 160, 90), int(LMR_ERROR_NOT_FOUND));
    LMRDestroyPreview(1);
    // Called a second time for an id already destroyed; only the call returning matters here.
    LMRDestroyPreview(1);

    bool valid = false;
    QCOMPARE(LMRGetSourceXValidity("LMR_PROGRAM_VIDEO_2", &valid), int(LMR_OK));
    QVERIFY(valid);
    LMRCameraSettings cam = {};
    cam.deviceId = "/dev/video-unplugged";
    cam.deviceName = "Gone";
    cam.resolutionType = 1;
    cam.format = 301;
    cam.resolution = "640x480";
    cam.frameInterval = 333333;
    cam.visible = 1;
    // Creating a camera with a missing device still succeeds and returns slot 2, but the slot
    // reports itself invalid.
    QCOMPARE(CreateSource(LMR_SOURCE_CAMERA, "LMR_PROGRAM_VIDEO_3", &cam, 1, 2), 2);
    QCOMPARE(LMRGetSourceXValidity("LMR_PROGRAM_VIDEO_3", &valid), int(LMR_OK));
    QVERIFY(!valid);
    QCOMPARE(LMRGetSourceXValidity("LMR_PROGRAM_VIDEO_4", &valid), int(LMR_ERROR_NOT_FOUND));
    QVERIFY(!valid);
}

void TestLmrDirector::switchingModesRoutesTheOutput()
{
    start(1, 1);
    QCOMPARE(createSlotVideo(0, m_redClip), 0);
    LMRSync();
    // Normal mode takes no program window, so handle and size are zero.
    QCOMPARE(LMRSwitchScene(LMR_SCENE_NORMAL, 0, 0, 0), int(LMR_OK));
    // Normal mode has its own scene: the director's sources are not in it.
    QVERIFY(sceneNames().isEmpty());
    QByteArray yellow = m_yellow.toUtf8();
    LMRImageSettings r = {};
    r.file = yellow.constData();
    r.visible = 1;
    QVERIFY(CreateSource(LMR_SOURCE_IMAGE, "normal", &r, 1, -1) >= 0);
    QVERIFY(LMRSetSourceTransformInfo("normal", 0, 0, 1920, 1080));
    QString file = recordFor(1200);
    int w = 0, h = 0;
    QByteArray frame = grabFrame(file, 0.6, &w, &h);
    QVERIFY2(near(pixelAt(frame, w, 320, 180), kYellow), qPrintable(describe(pixelAt(frame, w, 320, 180))));

    // Returning to director mode restores its scene: the slot video is back and the "normal" image
    // is absent.
    QCOMPARE(LMRSwitchScene(LMR_SCENE_DIRECTOR, m_program->handle(), 640, 360), int(LMR_OK));
    QCOMPARE(sceneNames(), QStringList{"LMR_PROGRAM_VIDEO_1"});
    file = recordFor(1200);
    frame = grabFrame(file, 0.6, &w, &h);
    QVERIFY2(near(pixelAt(frame, w, 320, 180), kRed), qPrintable(describe(pixelAt(frame, w, 320, 180))));
    // A mode value the engine does not know is rejected.
    QCOMPARE(LMRSwitchScene(7, 0, 0, 0), int(LMR_ERROR_INVALID_ARGUMENT));
}

// The engine's numbered stand-in pictures of empty slots (an image texture each) exist only while
// director mode shows the cells: a start in the normal scene makes none, leaving director mode drops
// them, and the application's own slot picture stays.
void TestLmrDirector::numberedPanelsOnlyInDirectorMode()
{
    // LMRGetSourceSettingByName hands back a record that must be freed with
    // LMRDeleteSourceSetting, and that happens only when one was found.
    auto exists = [](const char *name) {
        int type = -1;
        void *record = nullptr;
        const bool found = LMRGetSourceSettingByName(name, &type, &record);
        if (found)
            LMRDeleteSourceSetting(type, record);
        return found;
    };
    start(1, 1, LMR_SCENE_NORMAL);
    for (const char *panel : {"default_image_X1", "default_image_X2", "default_image_X5"})
        QVERIFY2(!exists(panel), panel);
    QCOMPARE(LMRSwitchScene(LMR_SCENE_DIRECTOR, m_program->handle(), 640, 360), int(LMR_OK));
    QVERIFY(exists("default_image_X2"));
    QVERIFY(exists("default_image_X5"));
    // The application's own placeholder for slot 0. Leaving director mode keeps it while it drops
    // the engine's panels.
    QCOMPARE(createPlaceholder(0, m_green), 0);
    QCOMPARE(LMRSwitchScene(LMR_SCENE_NORMAL, 0, 0, 0), int(LMR_OK));
    QVERIFY(!exists("default_image_X2"));
    QVERIFY(!exists("default_image_X5"));
    QVERIFY(exists("default_image_X1"));
    QCOMPARE(LMRSwitchScene(LMR_SCENE_DIRECTOR, m_program->handle(), 640, 360), int(LMR_OK));
    QVERIFY(exists("default_image_X2"));
}

void TestLmrDirector::directorScenesSurviveRestart()
{
    start(2, 2);
    QCOMPARE(createPlaceholder(0, m_green), 0);
    QCOMPARE(createSlotVideo(1, m_blueClip), 1);
    // The level is saved with the scene and read back after the restart.
    QCOMPARE(LMRSetSourceVolLevel("LMR_PROGRAM_VIDEO_2", 30), int(LMR_OK));
    LMRSync();
    QCOMPARE(LMRDragSource2Live(1, 100, 180), int(LMR_OK)); // program: blue left, green right
    // Saved before LMRUnInit. The second start() reads it from the same m_data.
    QCOMPARE(LMRSave(), int(LMR_OK));
    LMRUnInit();

    start(2, 2);
    int type = -1;
    void *record = nullptr;
    QVERIFY(LMRGetSourceSettingByName("LMR_PROGRAM_VIDEO_2", &type, &record));
    QCOMPARE(QString::fromUtf8(static_cast<LMRMediaSettings *>(record)->input), m_blueClip);
    LMRDeleteSourceSetting(type, record);
    int level = 0;
    bool muted = true;
    QVERIFY(LMRGetSourceVolLevel("LMR_PROGRAM_VIDEO_2", &level, &muted));
    QCOMPARE(level, 30);
    QString file = recordFor(1500);
    int w = 0, h = 0;
    QByteArray frame = grabFrame(file, 0.7, &w, &h);
    // The program layout from the drag comes back: blue left, green right.
    Halves got = halvesOf(frame, w);
    QVERIFY2(near(got.left, kBlue) && near(got.right, kGreen),
             qPrintable(describe(got.left) + " " + describe(got.right)));
}

// A start in director mode restores the normal scene's sources into the normal scene, with their
// boxes, and the next save keeps them there.
void TestLmrDirector::normalSceneSurvivesDirectorStart()
{
    // A fresh data directory, so no director scenes saved by earlier tests are restored.
    m_data.reset(new QTemporaryDir);
    start(1, 1);
    QCOMPARE(LMRSwitchScene(LMR_SCENE_NORMAL, 0, 0, 0), int(LMR_OK));
    LMRImageSettings image = {};
    const QByteArray file = m_green.toUtf8();
    image.file = file.constData();
    image.visible = 1;
    QVERIFY(CreateSource(LMR_SOURCE_IMAGE, "overlay", &image, 1, -1) >= 0);
    QVERIFY(LMRSetSourceTransformInfo("overlay", 100, 120, 480, 270));
    QCOMPARE(LMRSave(), int(LMR_OK));

    // Two rounds show that a save made in director mode keeps the normal scene's overlay for the
    // start after it as well.
    for (int round = 0; round < 2; ++round) {
        LMRUnInit();
        start(1, 1);
        // A director start shows the director scene, which never holds the normal scene's overlay.
        QVERIFY(!sceneNames().contains("overlay"));
        QCOMPARE(LMRSave(), int(LMR_OK)); // saved while in director mode
        QCOMPARE(LMRSwitchScene(LMR_SCENE_NORMAL, 0, 0, 0), int(LMR_OK));
        QCOMPARE(sceneNames(), QStringList{"overlay"});
        int x = 0, y = 0, w = 0, h = 0;
        QVERIFY(LMRGetSourceTransformInfo("overlay", &x, &y, &w, &h));
        QCOMPARE(QRect(x, y, w, h), QRect(100, 120, 480, 270));
    }
}

QTEST_MAIN(TestLmrDirector)
#include "tst_lmrdirectorlayout.moc"
