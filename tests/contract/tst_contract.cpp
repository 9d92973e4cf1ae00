// What every engine behind lmr.h must do, as the engine service and the windows rely on it.
// Built twice: against the in-memory engine and, where it is built, against the real one.
#include "lmrenginehelpers.h"

#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>
#include <QWidget>
#include <QtTest>
#include <cstring>
#include <functional>
#include <lmr/lmr.h>
#include <mutex>
#include <string>
#include <vector>

namespace {

// One call of the selection callback, copied out of the engine's arguments so it can be checked
// after the call returns.
struct Selection
{
    std::string name; // "<none>" for NULL
    // The type passed to the callback; with no source selected it is -1.
    int type;
    std::string firstText; // image file / text content / media input of the record
    // The record's visible flag for image and text records, -1 for any other type or when no
    // settings are passed.
    int visible;
};

// Collects what the engine reports through its callbacks; the mutex guards both lists, so a
// callback on another thread can append while the test thread reads.
struct Recorder
{
    std::mutex mutex;
    std::vector<Selection> selections;
    // (type, code) pairs from the event callback, emptied only by clear, so hasEvent sees every
    // event since the current case began.
    std::vector<std::pair<int, int>> events;

    // Called by init before every case.
    void clear()
    {
        std::lock_guard<std::mutex> lock(mutex);
        selections.clear();
        events.clear();
    }
    // Returns a copy and empties the list, so each check sees only what was reported since the
    // last take.
    std::vector<Selection> takeSelections()
    {
        std::lock_guard<std::mutex> lock(mutex);
        auto out = selections;
        selections.clear();
        return out;
    }
    // Any matching pair since the last clear counts; order and repeats are not checked.
    bool hasEvent(int type, int code)
    {
        std::lock_guard<std::mutex> lock(mutex);
        for (const auto &e : events)
            if (e.first == type && e.second == code)
                return true;
        return false;
    }
};

// The one recorder passed as userData to every start, shared by all cases and cleared in init.
Recorder g_recorder;

void onSelection(void *user, const char *name, int type, const void *settings)
{
    auto *recorder = static_cast<Recorder *>(user);
    Selection s{name ? name : "<none>", type, "", -1};
    if (settings && type == LMR_SOURCE_IMAGE) {
        auto r = static_cast<const LMRImageSettings *>(settings);
        s.firstText = r->file ? r->file : "";
        s.visible = r->visible;
    } else if (settings && type == LMR_SOURCE_TEXT) {
        auto r = static_cast<const LMRTextSettings *>(settings);
        s.firstText = r->text ? r->text : "";
        s.visible = r->visible;
    }
    // Locked only for the append, after everything has been copied out of the engine's record.
    std::lock_guard<std::mutex> lock(recorder->mutex);
    recorder->selections.push_back(s);
}

// Records every event as a (type, code) pair under the lock.
void onEvent(void *user, int type, int code)
{
    auto *recorder = static_cast<Recorder *>(user);
    std::lock_guard<std::mutex> lock(recorder->mutex);
    recorder->events.emplace_back(type, code);
}

using lmrtest::sceneNames;

// A text record with its main fields set; it starts zeroed, so flags not listed here (bold, wrap
// and the rest) are 0. `text` is stored as a pointer, so the caller's string must outlive the
// record's use.
LMRTextSettings textRecord(const char *text)
{
    LMRTextSettings t = {};
    t.text = text;
    t.face = "DejaVu Sans";
    t.fontSize = 48;
    t.align = "left";
    t.color = 0x0000FF; // red, stored as 0x00BBGGRR
    t.opacity = 100;
    // The same value in every channel, so byte order does not matter for it.
    t.backgroundColor = 0xC0C0C0;
    // Background fully transparent.
    t.backgroundOpacity = 0;
    t.outlineColor = 0;
    t.outlineSize = 1;
    t.outlineOpacity = 100;
    t.extentsWidth = 100;
    t.extentsHeight = 100;
    t.visible = 1;
    t.boundType = LMR_BOUND_FREE;
    return t;
}

// A small 640x360 profile that records into `recordPath` (UTF-8, owned by the caller).
LMROutputSettings recordingProfile(const char *recordPath)
{
    // Zeroed first, so fields not set below are 0 or null.
    LMROutputSettings out = {};
    // Size given as "W*H" text; settingsBeforeStartAreKept reads it back as a 640x360 output.
    out.resolution = "640*360";
    out.videoMode = 2;
    out.videoBitrate = 500;
    out.frameRate = "15";
    out.audioBitrate = 64;
    out.audioSampleRate = 44100;
    out.audioChannels = 2;
    // Only the pointer is stored: the caller's buffer must live as long as the record is used.
    out.recordPath = recordPath;
    out.recordMode = 2;
    return out;
}

// QTest::qWaitFor processes events between polls, so the condition runs on the test thread until
// it is true; returns false on timeout.
bool waitFor(const std::function<bool()> &condition, int timeoutMs)
{
    return QTest::qWaitFor(condition, timeoutMs);
}

} // namespace

// Each private slot is one case against the engine. init starts the engine before all but two
// cases, and cleanup stops it and empties the data folder, so cases share only the preview window
// and the test images.
class TestEngineContract : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    // These two run with the engine stopped; init skips its start for them by name.
    void callsBeforeStartFail();
    void settingsBeforeStartAreKept();
    void secondStartIsRefused();
    void createEnumerateRename();
    void namesAreUtf8();
    void creationVisibility_data();
    void creationVisibility();
    void creationPosition();
    void imageSettingsRoundTrip();
    void textSettingsRoundTrip();
    void mediaSettingsRoundTrip();
    void updateActsOnCurrentSource();
    void selectionCallbackIsSynchronous();
    void previewListsKeepSelection();
    void transformsInCanvasPixels();
    void visibility();
    void orderMoves_data();
    void orderMoves();
    void filters();
    void sourceAudio();
    void videoInfo();
    void saveAndRestore();
    void streamingWithoutServer();
    void streamingWithEmptyServer();
    void streamTargetLimits_data();
    void streamTargetLimits();
    void recordingWithoutFolder_data();
    void recordingWithoutFolder();
    void missingRecordFolderIsCreated();
    void seiNeedsStream();
    void outputStatsArguments_data();
    void outputStatsArguments();
    void outputStatsFollowRecording();
    void audioDevices();
    void audioLevelsArguments();
    void audioLevelsOnlyForSignals();
    void destinationsArguments_data();
    void destinationsArguments();
    void destinationStatsArguments_data();
    void destinationStatsArguments();
    void bitrateStatsWhileStopped();
    void destinationsFixedWhileStreaming();

private:
    // Starts the engine on the preview window with a 1920x1080 canvas and returns LMRInit's
    // result.
    int start();
    // Writes a solid-colour image into m_files and returns its path.
    QString imagePath(const QString &name, const QSize &size, Qt::GlobalColor color);

    // Set as XDG_DATA_HOME for the engine and emptied after each case, so nothing saved in one
    // case reaches the next.
    QTemporaryDir m_data;
    // Holds the test images and record folders for the whole run.
    QTemporaryDir m_files;
    QWidget *m_preview = nullptr;
    QString m_image;
    QString m_image2;
};

void TestEngineContract::initTestCase()
{
    QVERIFY(m_data.isValid());
    QVERIFY(m_files.isValid());
    // Set before the first start, so every start sees the temporary data folder.
    qputenv("XDG_DATA_HOME", m_data.path().toUtf8());

    m_preview = new QWidget;
    // Gives the widget its own native window, so winId() is a real handle to pass as the preview
    // window.
    m_preview->setAttribute(Qt::WA_NativeWindow);
    m_preview->resize(640, 360);
    m_preview->show();
    // Waits until the window is exposed, so the handle is usable before the first start.
    QVERIFY(QTest::qWaitForWindowExposed(m_preview));

    // Different sizes and colours, so switching a source from one file to the other shows in its
    // record.
    m_image = imagePath("red.png", QSize(320, 180), Qt::red);
    m_image2 = imagePath("blue.png", QSize(200, 200), Qt::blue);
}

QString TestEngineContract::imagePath(const QString &name, const QSize &size, Qt::GlobalColor color)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    const QString path = m_files.filePath(name);
    image.save(path);
    return path;
}

int TestEngineContract::start()
{
    // Static storage, so the pointers handed to LMRInit stay valid after start returns; any slot
    // beyond the listed names is an empty string.
    static char slotNames[LMR_SLOT_COUNT][LMR_SLOT_NAME_SIZE] = {
        "default_image_X1", "default_image_X2", "default_image_X3", "default_image_X4", "default_image_X5"};
    // Zeroed, so every field not set below is 0 or null.
    LMRInitParam p = {};
    p.previewWindow = LMRWindowHandle(m_preview->winId());
    p.canvasWidth = 1920;
    p.canvasHeight = 1080;
    // Preview size follows the widget, 640x360 here, while the canvas stays 1920x1080.
    p.previewWidth = m_preview->width();
    p.previewHeight = m_preview->height();
    p.sceneMode = LMR_SCENE_NORMAL;
    p.selectionCallback = &onSelection;
    p.eventCallback = &onEvent;
    // Both callbacks receive &g_recorder as their user pointer.
    p.userData = &g_recorder;
    p.tpltMode = 1;
    for (int i = 0; i < LMR_SLOT_COUNT; ++i)
        p.slotNames[i] = slotNames[i];
    p.devicePixelRatio = 1.0f;
    // Also called inside cases that stop the engine and start it again.
    return LMRInit(&p);
}

void TestEngineContract::init()
{
    // Cleared before the start, so nothing reported during the previous case remains.
    g_recorder.clear();
    const QString function = QTest::currentTestFunction();
    // These two cases run without a started engine; settingsBeforeStartAreKept starts it itself.
    if (function != "callsBeforeStartFail" && function != "settingsBeforeStartAreKept") {
        QCOMPARE(start(), int(LMR_OK));
        // An empty scene at start shows that no scene from an earlier case was loaded.
        QVERIFY(sceneNames().isEmpty());
    }
}

void TestEngineContract::cleanup()
{
    // Runs after every case, including those that never started the engine or restarted it.
    LMRUnInit();
    // Each case starts from an empty scene; only saveAndRestore saves.
    QDir(m_data.path()).removeRecursively();
    // Recreated empty so the next start finds the folder in place.
    QDir().mkpath(m_data.path());
}

void TestEngineContract::callsBeforeStartFail()
{
    LMRImageSettings image = {};
    const QByteArray file = m_image.toUtf8();
    image.file = file.constData();
    image.visible = 1;
    // Refused with "not initialised" although the arguments are otherwise valid, and nothing is
    // created.
    QCOMPARE(CreateSource(LMR_SOURCE_IMAGE, "early", &image, 1, -1), int(LMR_ERROR_NOT_INITIALIZED));
    QVERIFY(sceneNames().isEmpty());
    int type = 0;
    // Preset to a non-null value so the check below sees the engine clear it on failure.
    void *record = reinterpret_cast<void *>(1);
    QVERIFY(!LMRGetSourceSettingByName("early", &type, &record));
    // A failed lookup sets the type to -1.
    QCOMPARE(type, -1);
    QVERIFY(!record);

    // Every call with a result says "not initialised", whatever else is wrong with its arguments.
    const int notStarted = LMR_ERROR_NOT_INITIALIZED;
    LMRTextSettings text = textRecord("early");
    LMRColorFilterSettings opaque = {0xFFFFFF, 0, 50, 0, 0, 0};
    QCOMPARE(UpdateSourceSetting(LMR_SOURCE_TEXT, &text), notStarted);
    QCOMPARE(LMRRenameSource("new", "early"), notStarted);
    QCOMPARE(LMRSourcesVisible("early", true), notStarted);
    QCOMPARE(UpdateFilterSetting(LMR_FILTER_COLOR, &opaque, "opaque", "early"), notStarted);
    QCOMPARE(LMRSetSourceVolLevel("early", 10), notStarted);
    QCOMPARE(LMRSetSourceMute("early", true), notStarted);
    QCOMPARE(LMRMonitorAudio("early", LMR_MONITOR_NONE), notStarted);
    QCOMPARE(LMRSave(), notStarted);
    QCOMPARE(LMRStartStreaming(), notStarted);
    QCOMPARE(LMRStartRecording(), notStarted);
    QCOMPARE(LMRHandleSEI("x", 1, 0), notStarted);
    // Count preset to 5 so the check sees the engine reset it to 0; the array is never read.
    char *names[LMR_MAX_LIST_ITEMS];
    int count = 5;
    QCOMPARE(LMREnumSource(names, &count), notStarted);
    QCOMPARE(count, 0);
    LMRMonitorList monitors;
    // The list is uninitialised, so a count of 0 afterwards can only come from the engine.
    QCOMPARE(CreateMonitorSource("MonitorSelector", &monitors, 0, -1), notStarted);
    QCOMPARE(monitors.count, 0);
    LMROutputStats stats;
    QCOMPARE(LMRGetOutputStats(LMR_EVENT_TYPE_STREAM, &stats), notStarted);
    // A null record and an unknown output type still give "not initialised", not "invalid
    // argument".
    QCOMPARE(LMRGetOutputStats(0, nullptr), notStarted);
    LMRBitrateStats bitrate;
    QCOMPARE(LMRGetBitrateStats(&bitrate), notStarted);
    QCOMPARE(LMRGetDestinationStats(0, &stats), notStarted);
    QCOMPARE(LMRGetDestinationStats(-1, nullptr), notStarted);
    // Settings: taken for the next start.
    QCOMPARE(LMRSetAdaptiveBitrate(true), int(LMR_OK));
    // A destination list is accepted while stopped, like the adaptive bitrate setting before it.
    const LMRDestination backup = {"rtmp://127.0.0.1:1/live", "k", 1};
    QCOMPARE(LMRSetDestinations(&backup, 1), int(LMR_OK));
    LMRAudioDeviceList devices;
    // Filled with a non-zero byte pattern, so counts of 0 afterwards can only come from the
    // engine.
    memset(&devices, 0xAB, sizeof devices);
    // Pointers preset non-null, so null afterwards shows the engine cleared them.
    char *aux = reinterpret_cast<char *>(1);
    char *desktop = reinterpret_cast<char *>(1);
    QCOMPARE(LMRGetAuxDesktopInfo(&devices, &aux, &desktop), notStarted);
    QCOMPARE(devices.auxCount, 0);
    QCOMPARE(devices.desktopCount, 0);
    QVERIFY(!aux && !desktop);
    LMRAudioLevelList levels;
    memset(&levels, 0xAB, sizeof levels);
    QCOMPARE(LMRGetAudioLevels(&levels), notStarted);
    QCOMPARE(levels.count, 0);
    // A null list gives "not initialised" too; once started the same call is refused as an invalid
    // argument.
    QCOMPARE(LMRGetAudioLevels(nullptr), notStarted);
}

// The application hands its output settings and devices over whenever it applies them, the
// engine running or not: given while stopped, they are taken at the next start, and a session's
// settings end with it.
void TestEngineContract::settingsBeforeStartAreKept()
{
    const QByteArray folder = m_files.filePath("early").toUtf8();
    LMROutputSettings out = recordingProfile(folder.constData());
    LMRStreamSettings target = {"rtmp://127.0.0.1:1/live", "key", 0};
    // Stream and output settings are accepted while stopped; a null record and the unknown kind 9
    // are refused even then.
    QCOMPARE(LMRSetNewSettings(LMR_SETTINGS_STREAM, &target), int(LMR_OK));
    QCOMPARE(LMRSetNewSettings(LMR_SETTINGS_OUTPUT, &out), int(LMR_OK));
    QCOMPARE(LMRSetNewSettings(LMR_SETTINGS_OUTPUT, nullptr), int(LMR_ERROR_INVALID_ARGUMENT));
    QCOMPARE(LMRSetNewSettings(9, &out), int(LMR_ERROR_INVALID_ARGUMENT));
    // Device ids accepted while stopped; after start the empty desktop id reads back as "default".
    QCOMPARE(LMRSwitchAux("disabled"), int(LMR_OK));
    QCOMPARE(LMRSwitchDesktopAudio(""), int(LMR_OK));
    LMRSetAuxNoiseSuppression(true);

    // Reads the current aux and desktop ids, then releases the list with LMRFreeDeviceList and
    // both strings with free, as they belong to the caller.
    auto devicesNow = [](QString *aux, QString *desktop) {
        LMRAudioDeviceList list;
        char *a = nullptr, *d = nullptr;
        const int result = LMRGetAuxDesktopInfo(&list, &a, &d);
        *aux = QString::fromUtf8(a);
        *desktop = QString::fromUtf8(d);
        LMRFreeDeviceList(&list);
        free(a);
        free(d);
        return result;
    };
    QCOMPARE(start(), int(LMR_OK));
    int outW = 0, outH = 0;
    LMRDisplayVideoInfo(nullptr, nullptr, &outW, &outH);
    // 640x360 from the profile given before start, not the 1920x1080 canvas.
    QCOMPARE(QSize(outW, outH), QSize(640, 360));
    QString aux, desktop;
    QCOMPARE(devicesNow(&aux, &desktop), int(LMR_OK));
    QCOMPARE(aux, QString("disabled"));
    QCOMPARE(desktop, QString("default"));
    QVERIFY(LMRGetAuxNoiseSuppression());

    // A stop ends the session: the next start has the canvas-sized output, aux back to "default"
    // and noise suppression off.
    LMRUnInit();
    QCOMPARE(start(), int(LMR_OK));
    LMRDisplayVideoInfo(nullptr, nullptr, &outW, &outH);
    QCOMPARE(QSize(outW, outH), QSize(1920, 1080));
    QCOMPARE(devicesNow(&aux, &desktop), int(LMR_OK));
    QCOMPARE(aux, QString("default"));
    QVERIFY(!LMRGetAuxNoiseSuppression());
    LMRSetAuxNoiseSuppression(true);
    QVERIFY(LMRGetAuxNoiseSuppression());
    LMRSetAuxNoiseSuppression(false);
    QVERIFY(!LMRGetAuxNoiseSuppression());
}

void TestEngineContract::secondStartIsRefused()
{
    // A start while running is refused with a state error.
    QCOMPARE(start(), int(LMR_ERROR_STATE));
    LMRTextSettings text = textRecord("still running");
    // Creating a source still works, so the refused start left the running engine as it was.
    QVERIFY(CreateSource(LMR_SOURCE_TEXT, "t", &text, 1, -1) >= 0);
}

void TestEngineContract::createEnumerateRename()
{
    LMRImageSettings image = {};
    const QByteArray file = m_image.toUtf8();
    image.file = file.constData();
    image.visible = 1;
    LMRTextSettings text = textRecord("hello");

    // A non-negative result is the new source's position.
    QVERIFY(CreateSource(LMR_SOURCE_IMAGE, "a", &image, 1, -1) >= 0);
    QVERIFY(CreateSource(LMR_SOURCE_TEXT, "b", &text, 1, -1) >= 0);
    // Names listed bottom to top, so "b", created last, is on top.
    QCOMPARE(sceneNames(), QStringList({"a", "b"}));

    // A duplicate name, an empty name, a null record and the unknown type 7 are each refused, and
    // the scene stays as it was.
    QCOMPARE(CreateSource(LMR_SOURCE_TEXT, "a", &text, 1, -1), int(LMR_ERROR_EXISTS));
    QCOMPARE(CreateSource(LMR_SOURCE_TEXT, "", &text, 1, -1), int(LMR_ERROR_INVALID_ARGUMENT));
    QCOMPARE(CreateSource(LMR_SOURCE_TEXT, "n", nullptr, 1, -1), int(LMR_ERROR_INVALID_ARGUMENT));
    QCOMPARE(CreateSource(7, "n", &text, 1, -1), int(LMR_ERROR_INVALID_ARGUMENT));
    QCOMPARE(sceneNames(), QStringList({"a", "b"}));

    // New name first, old name second; renaming onto another existing name is refused, onto its
    // own name succeeds.
    QCOMPARE(LMRRenameSource("c", "b"), int(LMR_OK));
    QCOMPARE(LMRRenameSource("a", "c"), int(LMR_ERROR_EXISTS));
    QCOMPARE(LMRRenameSource("x", "missing"), int(LMR_ERROR_NOT_FOUND));
    QCOMPARE(LMRRenameSource("c", "c"), int(LMR_OK));
    QCOMPARE(sceneNames(), QStringList({"a", "c"}));

    int type = -1;
    void *record = nullptr;
    // The record is handed to the caller and released with LMRDeleteSourceSetting of the same
    // type.
    QVERIFY(LMRGetSourceSettingByName("c", &type, &record));
    QCOMPARE(type, int(LMR_SOURCE_TEXT));
    QCOMPARE(QString::fromUtf8(static_cast<LMRTextSettings *>(record)->text), QString("hello"));
    LMRDeleteSourceSetting(type, record);
    // The old name is gone after the rename, and the failed lookup sets the type to -1.
    QVERIFY(!LMRGetSourceSettingByName("b", &type, &record));
    QCOMPARE(type, -1);
}

void TestEngineContract::namesAreUtf8()
{
    // Not UTF-8: refused by both engines rather than dropped at the next save.
    LMRTextSettings bad = textRecord("bad");
    // "\xff" never occurs in UTF-8 and "caf\xc3" ends inside a multi-byte sequence; both the name
    // and the record's text are checked.
    QCOMPARE(CreateSource(LMR_SOURCE_TEXT, "bad\xff", &bad, 1, -1), int(LMR_ERROR_INVALID_ARGUMENT));
    bad.text = "caf\xc3";
    QCOMPARE(CreateSource(LMR_SOURCE_TEXT, "bad", &bad, 1, -1), int(LMR_ERROR_INVALID_ARGUMENT));
    QVERIFY(sceneNames().isEmpty());

    // A name with brackets, parentheses, colons, spaces and non-ASCII text must list and rename
    // unchanged.
    const QByteArray name = QString::fromUtf8("[文字](2024-01-02 03:04:05)-你好").toUtf8();
    LMRTextSettings text = textRecord("你好");
    QVERIFY(CreateSource(LMR_SOURCE_TEXT, name.constData(), &text, 1, -1) >= 0);
    QCOMPARE(sceneNames(), QStringList({QString::fromUtf8(name)}));
    const QByteArray fixed = QString::fromUtf8("[全屏]").toUtf8();
    QCOMPARE(LMRRenameSource(fixed.constData(), name.constData()), int(LMR_OK));
    QCOMPARE(sceneNames(), QStringList({QString::fromUtf8("[全屏]")}));
}

// A source is visible only when both the visible argument and the record's flag are set.
void TestEngineContract::creationVisibility_data()
{
    QTest::addColumn<int>("argument");
    QTest::addColumn<int>("flag");
    QTest::addColumn<bool>("visible");

    QTest::newRow("both set") << 1 << 1 << true;
    QTest::newRow("argument clear") << 0 << 1 << false;
    QTest::newRow("record flag clear") << 1 << 0 << false;
}

void TestEngineContract::creationVisibility()
{
    QFETCH(int, argument);
    QFETCH(int, flag);
    QFETCH(bool, visible);

    LMRTextSettings text = textRecord("v");
    // The record's flag is a uint8_t.
    text.visible = uint8_t(flag);
    QVERIFY(CreateSource(LMR_SOURCE_TEXT, "v", &text, argument, -1) >= 0);
    int type = -1;
    void *record = nullptr;
    QVERIFY(LMRGetSourceSettingByName("v", &type, &record));
    QCOMPARE(static_cast<LMRTextSettings *>(record)->visible != 0, visible);
    LMRDeleteSourceSetting(type, record);
}

void TestEngineContract::creationPosition()
{
    LMRTextSettings text = textRecord("p");
    QVERIFY(CreateSource(LMR_SOURCE_TEXT, "first", &text, 1, -1) >= 0);
    QVERIFY(CreateSource(LMR_SOURCE_TEXT, "second", &text, 1, -1) >= 0);
    // Position 0 puts the source at the bottom and returns 0; position 100, past the top, is
    // placed on top and returns 3, above the three existing sources.
    QCOMPARE(CreateSource(LMR_SOURCE_TEXT, "bottom", &text, 1, 0), 0);
    QCOMPARE(CreateSource(LMR_SOURCE_TEXT, "far", &text, 1, 100), 3);
    QCOMPARE(sceneNames(), QStringList({"bottom", "first", "second", "far"}));
}

void TestEngineContract::imageSettingsRoundTrip()
{
    LMRImageSettings image = {};
    const QByteArray file = m_image.toUtf8();
    image.file = file.constData();
    image.visible = 1;
    // A bound type other than free must survive creation.
    image.boundType = LMR_BOUND_KEEP_ASPECT;
    QVERIFY(CreateSource(LMR_SOURCE_IMAGE, "img", &image, 1, -1) >= 0);

    int type = -1;
    void *record = nullptr;
    QVERIFY(LMRGetSourceSettingByName("img", &type, &record));
    QCOMPARE(type, int(LMR_SOURCE_IMAGE));
    auto *r = static_cast<LMRImageSettings *>(record);
    QCOMPARE(QString::fromUtf8(r->file), m_image);
    QCOMPARE(int(r->visible), 1);
    QCOMPARE(r->boundType, int(LMR_BOUND_KEEP_ASPECT));
    LMRDeleteSourceSetting(type, record);

    // Bound type 0 at creation means free transform.
    image.boundType = 0;
    QVERIFY(CreateSource(LMR_SOURCE_IMAGE, "img2", &image, 1, -1) >= 0);
    QVERIFY(LMRGetSourceSettingByName("img2", &type, &record));
    QCOMPARE(static_cast<LMRImageSettings *>(record)->boundType, int(LMR_BOUND_FREE));
    LMRDeleteSourceSetting(type, record);
}

void TestEngineContract::textSettingsRoundTrip()
{
    // Every field gets its own value, with a newline and non-ASCII text, so a dropped or swapped
    // field shows in the read-back.
    LMRTextSettings text = textRecord("Line one\n第二行");
    text.face = "DejaVu Serif";
    text.fontSize = 72;
    text.align = "center";
    text.bold = 1;
    text.italic = 0;
    text.underline = 1;
    text.vertical = 0;
    // Distinct bytes in each colour, so a change in channel order would not compare equal.
    text.color = 0x00332211;
    text.opacity = 80;
    text.backgroundColor = 0x00665544;
    text.backgroundOpacity = 30;
    text.outline = 1;
    text.outlineColor = 0x00998877;
    text.outlineSize = 3;
    text.outlineOpacity = 60;
    text.useExtents = 1;
    text.extentsWidth = 500;
    text.extentsHeight = 120;
    text.wrap = 1;
    QVERIFY(CreateSource(LMR_SOURCE_TEXT, "txt", &text, 1, -1) >= 0);

    int type = -1;
    void *record = nullptr;
    QVERIFY(LMRGetSourceSettingByName("txt", &type, &record));
    QCOMPARE(type, int(LMR_SOURCE_TEXT));
    auto *r = static_cast<LMRTextSettings *>(record);
    QCOMPARE(QString::fromUtf8(r->text), QString::fromUtf8("Line one\n第二行"));
    QCOMPARE(QString::fromUtf8(r->face), QString("DejaVu Serif"));
    QCOMPARE(r->fontSize, 72);
    QCOMPARE(QString::fromUtf8(r->align), QString("center"));
    QCOMPARE(int(r->bold), 1);
    QCOMPARE(int(r->italic), 0);
    QCOMPARE(int(r->underline), 1);
    QCOMPARE(int(r->vertical), 0);
    QCOMPARE(uint(r->color), 0x00332211u);
    QCOMPARE(r->opacity, 80);
    QCOMPARE(uint(r->backgroundColor), 0x00665544u);
    QCOMPARE(r->backgroundOpacity, 30);
    QCOMPARE(int(r->outline), 1);
    QCOMPARE(uint(r->outlineColor), 0x00998877u);
    QCOMPARE(r->outlineSize, 3);
    QCOMPARE(r->outlineOpacity, 60);
    QCOMPARE(int(r->useExtents), 1);
    QCOMPARE(r->extentsWidth, 500);
    QCOMPARE(r->extentsHeight, 120);
    QCOMPARE(int(r->wrap), 1);
    QCOMPARE(int(r->visible), 1);
    LMRDeleteSourceSetting(type, record);
}

void TestEngineContract::mediaSettingsRoundTrip()
{
    // A stream nobody serves, on this machine only.
    LMRMediaSettings media = {};
    media.input = "rtmp://127.0.0.1:9/live/none";
    media.isLocalFile = 0;
    media.looping = 0;
    media.restartOnActivate = 1;
    media.visible = 1;
    media.boundType = LMR_BOUND_FREE;
    // Creation must succeed even though the stream's input never connects.
    QVERIFY(CreateSource(LMR_SOURCE_MEDIA, "net", &media, 1, -1) >= 0);

    int type = -1;
    void *record = nullptr;
    QVERIFY(LMRGetSourceSettingByName("net", &type, &record));
    QCOMPARE(type, int(LMR_SOURCE_MEDIA));
    auto *r = static_cast<LMRMediaSettings *>(record);
    QCOMPARE(QString::fromUtf8(r->input), QString("rtmp://127.0.0.1:9/live/none"));
    // Only the input, local-file flag and visibility are read back; looping and restart are not
    // checked.
    QCOMPARE(int(r->isLocalFile), 0);
    QCOMPARE(int(r->visible), 1);
    LMRDeleteSourceSetting(type, record);
}

void TestEngineContract::updateActsOnCurrentSource()
{
    LMRImageSettings image = {};
    const QByteArray file = m_image.toUtf8();
    const QByteArray file2 = m_image2.toUtf8();
    image.file = file.constData();
    image.visible = 1;
    QVERIFY(CreateSource(LMR_SOURCE_IMAGE, "a", &image, 1, -1) >= 0);
    QVERIFY(CreateSource(LMR_SOURCE_IMAGE, "b", &image, 1, -1) >= 0);
    // Makes "a" current; UpdateSourceSetting takes no name and acts on the current source.
    LMRSourcesItemSelectionChanged("a");

    image.file = file2.constData();
    image.boundType = 0; // keep the current bound type
    // "a" was created free, and 0 keeps that bound type.
    QCOMPARE(UpdateSourceSetting(LMR_SOURCE_IMAGE, &image), int(LMR_OK));
    LMRTextSettings text = textRecord("wrong type");
    // The current source is an image, so a text record is refused.
    QCOMPARE(UpdateSourceSetting(LMR_SOURCE_TEXT, &text), int(LMR_ERROR_INVALID_ARGUMENT));

    int type = -1;
    void *record = nullptr;
    QVERIFY(LMRGetSourceSettingByName("a", &type, &record));
    QCOMPARE(QString::fromUtf8(static_cast<LMRImageSettings *>(record)->file), m_image2);
    QCOMPARE(static_cast<LMRImageSettings *>(record)->boundType, int(LMR_BOUND_FREE));
    LMRDeleteSourceSetting(type, record);
    QVERIFY(LMRGetSourceSettingByName("b", &type, &record));
    // "b" still shows the first image: the update touched only the current source.
    QCOMPARE(QString::fromUtf8(static_cast<LMRImageSettings *>(record)->file), m_image);
    LMRDeleteSourceSetting(type, record);

    LMRSourcesItemSelectionChanged(nullptr);
    // With nothing selected there is no source to update.
    QCOMPARE(UpdateSourceSetting(LMR_SOURCE_IMAGE, &image), int(LMR_ERROR_NOT_FOUND));
}

void TestEngineContract::selectionCallbackIsSynchronous()
{
    LMRImageSettings image = {};
    const QByteArray file = m_image.toUtf8();
    image.file = file.constData();
    image.visible = 1;
    LMRTextSettings text = textRecord("words");

    QVERIFY(CreateSource(LMR_SOURCE_IMAGE, "pic", &image, 1, -1) >= 0);
    // Read without waiting: creating a source makes it current and reports it once before
    // CreateSource returns.
    auto s = g_recorder.takeSelections();
    QCOMPARE(int(s.size()), 1);
    QCOMPARE(s[0].name, std::string("pic"));
    QCOMPARE(s[0].type, int(LMR_SOURCE_IMAGE));
    // For an image, the reported text is its file path.
    QCOMPARE(QString::fromStdString(s[0].firstText), m_image);
    QCOMPARE(s[0].visible, 1);

    QVERIFY(CreateSource(LMR_SOURCE_TEXT, "words", &text, 1, -1) >= 0);
    // Drains the report for "words", which is now current.
    g_recorder.takeSelections();

    LMRSourcesItemSelectionChanged("pic");
    s = g_recorder.takeSelections();
    QCOMPARE(int(s.size()), 1);
    QCOMPARE(s[0].name, std::string("pic"));

    LMRSourcesItemSelectionChanged("pic"); // already current: reported again
    QCOMPARE(int(g_recorder.takeSelections().size()), 1);

    LMRSourcesItemSelectionChanged(nullptr);
    s = g_recorder.takeSelections();
    QCOMPARE(int(s.size()), 1);
    QCOMPARE(s[0].name, std::string("<none>"));
    QCOMPARE(s[0].type, -1);

    LMRSourcesItemSelectionChanged("");
    s = g_recorder.takeSelections();
    QCOMPARE(int(s.size()), 1);
    QCOMPARE(s[0].name, std::string("<none>"));

    LMRSourcesItemSelectionChanged("words");
    g_recorder.takeSelections();
    // Renaming the current source reports it again under its new name, with its record (text
    // "words").
    QCOMPARE(LMRRenameSource("renamed", "words"), int(LMR_OK));
    s = g_recorder.takeSelections();
    QCOMPARE(int(s.size()), 1);
    QCOMPARE(s[0].name, std::string("renamed"));
    QCOMPARE(s[0].type, int(LMR_SOURCE_TEXT));
    QCOMPARE(s[0].firstText, std::string("words"));

    // Removing the current source reports no selection and leaves only "pic".
    LMRCurrentSourceRemove();
    s = g_recorder.takeSelections();
    QCOMPARE(int(s.size()), 1);
    QCOMPARE(s[0].name, std::string("<none>"));
    QCOMPARE(sceneNames(), QStringList({"pic"}));

    LMRCurrentSourceRemove(); // nothing selected: nothing happens
    QCOMPARE(sceneNames(), QStringList({"pic"}));
}

void TestEngineContract::previewListsKeepSelection()
{
    LMRTextSettings text = textRecord("edited");
    QVERIFY(CreateSource(LMR_SOURCE_TEXT, "edited", &text, 1, -1) >= 0);
    LMRSourcesItemSelectionChanged("edited");
    g_recorder.takeSelections();

    LMRMonitorList monitors = {};
    QVERIFY(CreateMonitorSource("MonitorSelector", &monitors, 1, -1) >= 0);
    QCOMPARE(CreateMonitorSource("MonitorSelector", &monitors, 1, -1), monitors.count); // reused
    // Released with LMRFreeSourceList of the matching source type.
    LMRFreeSourceList(LMR_SOURCE_MONITOR, &monitors);
    // Value-initialised on the heap; LMRFreeSourceList releases what the engine put into it, and
    // the struct itself is deleted here.
    auto *cameras = new LMRCameraList();
    QVERIFY(CreateCamSourceEx("CameraSelector", cameras, 1, -1) >= 0);
    LMRFreeSourceList(LMR_SOURCE_CAMERA, cameras);
    delete cameras;

    // Creating the selector sources must not move the selection: any report still names "edited"
    // (the loop also passes if none came).
    for (const auto &s : g_recorder.takeSelections())
        QCOMPARE(s.name, std::string("edited"));
    QVERIFY(sceneNames().contains("MonitorSelector"));
    QVERIFY(sceneNames().contains("CameraSelector"));
    text.text = "still edited";
    // The update still reaches "edited", the selection kept through the selector sources.
    QCOMPARE(UpdateSourceSetting(LMR_SOURCE_TEXT, &text), int(LMR_OK));

    // Each selector source is removed by selecting it and removing the current source, leaving
    // only "edited".
    LMRSourcesItemSelectionChanged("MonitorSelector");
    LMRCurrentSourceRemove();
    LMRSourcesItemSelectionChanged("CameraSelector");
    LMRCurrentSourceRemove();
    QCOMPARE(sceneNames(), QStringList({"edited"}));
}

void TestEngineContract::transformsInCanvasPixels()
{
    LMRImageSettings image = {};
    const QByteArray file = m_image.toUtf8();
    image.file = file.constData();
    image.visible = 1;
    QVERIFY(CreateSource(LMR_SOURCE_IMAGE, "img", &image, 1, -1) >= 0);

    // Values are canvas pixels and come back unchanged, although the preview is only 640x360.
    QVERIFY(LMRSetSourceTransformInfo("img", 100, 50, 640, 360));
    int x = -1, y = -1, w = -1, h = -1;
    QVERIFY(LMRGetSourceTransformInfo("img", &x, &y, &w, &h));
    QCOMPARE(QRect(x, y, w, h), QRect(100, 50, 640, 360));

    QVERIFY(LMRSetSourceTransformInfo("img", 0, 0, 1920, 1080));
    QVERIFY(LMRGetSourceTransformInfo("img", &x, &y, &w, &h));
    QCOMPARE(QRect(x, y, w, h), QRect(0, 0, 1920, 1080));

    QVERIFY(!LMRSetSourceTransformInfo("missing", 1, 2, 3, 4));
    QVERIFY(!LMRGetSourceTransformInfo("missing", &x, &y, &w, &h));
    // w and h held 1920 and 1080 before, so all zeros show the getter clears its outputs on a
    // missing source.
    QCOMPARE(QRect(x, y, w, h), QRect(0, 0, 0, 0));
}

void TestEngineContract::visibility()
{
    LMRTextSettings text = textRecord("seen");
    QVERIFY(CreateSource(LMR_SOURCE_TEXT, "t", &text, 1, -1) >= 0);
    // Returns -1 when the source is missing, and releases the record after each read.
    auto visibleFlag = [] {
        int type = -1;
        void *record = nullptr;
        if (!LMRGetSourceSettingByName("t", &type, &record))
            return -1;
        int v = static_cast<LMRTextSettings *>(record)->visible;
        LMRDeleteSourceSetting(type, record);
        return v;
    };
    QCOMPARE(visibleFlag(), 1);
    QCOMPARE(LMRSourcesVisible("t", false), int(LMR_OK));
    QCOMPARE(visibleFlag(), 0);
    QCOMPARE(LMRSourcesVisible("t", true), int(LMR_OK));
    QCOMPARE(visibleFlag(), 1);
    QCOMPARE(LMRSourcesVisible("missing", true), int(LMR_ERROR_NOT_FOUND));
}

void TestEngineContract::orderMoves_data()
{
    QTest::addColumn<QString>("current");
    QTest::addColumn<int>("direction");
    QTest::addColumn<QStringList>("expected"); // bottom to top

    // Start order s0..s3, bottom to top. Up and down swap the current source with its neighbour,
    // so s1 up and s2 down give the same order; top and bottom move it to an end; moving past an
    // edge, or with nothing selected, leaves the order unchanged.
    QTest::newRow("up") << "s1" << int(LMR_MOVE_UP) << QStringList{"s0", "s2", "s1", "s3"};
    QTest::newRow("down") << "s2" << int(LMR_MOVE_DOWN) << QStringList{"s0", "s2", "s1", "s3"};
    QTest::newRow("top") << "s0" << int(LMR_MOVE_TOP) << QStringList{"s1", "s2", "s3", "s0"};
    QTest::newRow("bottom") << "s3" << int(LMR_MOVE_BOTTOM) << QStringList{"s3", "s0", "s1", "s2"};
    QTest::newRow("up at the top") << "s3" << int(LMR_MOVE_UP) << QStringList{"s0", "s1", "s2", "s3"};
    QTest::newRow("down at the bottom") << "s0" << int(LMR_MOVE_DOWN) << QStringList{"s0", "s1", "s2", "s3"};
    QTest::newRow("nothing selected") << "" << int(LMR_MOVE_TOP) << QStringList{"s0", "s1", "s2", "s3"};
}

void TestEngineContract::orderMoves()
{
    QFETCH(QString, current);
    QFETCH(int, direction);
    QFETCH(QStringList, expected);

    LMRTextSettings text = textRecord("o");
    for (const char *name : {"s0", "s1", "s2", "s3"})
        QVERIFY(CreateSource(LMR_SOURCE_TEXT, name, &text, 1, -1) >= 0);
    const QByteArray name = current.toUtf8();
    // An empty row passes null to deselect; otherwise s3, the last created, would stay current.
    LMRSourcesItemSelectionChanged(current.isEmpty() ? nullptr : name.constData());
    LMRCurrentSourceMove(direction);
    QCOMPARE(sceneNames(), expected);
}

void TestEngineContract::filters()
{
    LMRImageSettings image = {};
    const QByteArray file = m_image.toUtf8();
    image.file = file.constData();
    image.visible = 1;
    QVERIFY(CreateSource(LMR_SOURCE_IMAGE, "img", &image, 1, -1) >= 0);
    LMRTextSettings text = textRecord("scrolling");
    QVERIFY(CreateSource(LMR_SOURCE_TEXT, "txt", &text, 1, -1) >= 0); // now current

    LMRColorFilterSettings opaque = {};
    opaque.color = 0xFFFFFF;
    opaque.opacity = 40;
    QCOMPARE(UpdateFilterSetting(LMR_FILTER_COLOR, &opaque, "opaque", "img"), int(LMR_OK));
    LMRScrollFilterSettings scroll = {5, 0};
    // A null source name means the current source, "txt", where the filter is read back below.
    QCOMPARE(UpdateFilterSetting(LMR_FILTER_SCROLL, &scroll, "scroll", nullptr), int(LMR_OK));
    LMRColorFilterSettings color = {};
    color.color = 0xD5F3FF;
    color.opacity = 100;
    color.value1 = 0.08;
    color.value2 = 0.18;
    color.value3 = 0.13;
    // Several filters of the same type live side by side on one source under different names.
    QCOMPARE(UpdateFilterSetting(LMR_FILTER_COLOR, &color, "color", "img"), int(LMR_OK));
    opaque.opacity = 70; // changing an existing filter
    // The same name updates the existing filter instead of adding one: it reads back 70.
    QCOMPARE(UpdateFilterSetting(LMR_FILTER_COLOR, &opaque, "opaque", "img"), int(LMR_OK));

    LMRColorFilterSettings readColor = {};
    QVERIFY(LMRGetFilterSettingByName("opaque", LMR_FILTER_COLOR, &readColor, "img"));
    QCOMPARE(readColor.opacity, 70);
    QVERIFY(LMRGetFilterSettingByName("color", LMR_FILTER_COLOR, &readColor, "img"));
    QCOMPARE(uint(readColor.color), 0xD5F3FFu);
    // Compared within 1e-6, not exactly.
    QVERIFY(qAbs(readColor.value2 - 0.18) < 1e-6);
    LMRScrollFilterSettings readScroll = {};
    QVERIFY(LMRGetFilterSettingByName("scroll", LMR_FILTER_SCROLL, &readScroll, "txt"));
    QCOMPARE(readScroll.horizontalSpeed, 5);
    QCOMPARE(readScroll.verticalSpeed, 0);

    // Filters belong to one source: "scroll" exists only on "txt".
    QVERIFY(!LMRGetFilterSettingByName("scroll", LMR_FILTER_SCROLL, &readScroll, "img"));
    QVERIFY(!LMRGetFilterSettingByName("opaque", LMR_FILTER_COLOR, &readColor, "missing"));
    QCOMPARE(UpdateFilterSetting(LMR_FILTER_COLOR, &opaque, "opaque", "missing"), int(LMR_ERROR_NOT_FOUND));
}

void TestEngineContract::sourceAudio()
{
    LMRMediaSettings media = {};
    media.input = "rtmp://127.0.0.1:9/live/none";
    media.visible = 1;
    QVERIFY(CreateSource(LMR_SOURCE_MEDIA, "m", &media, 1, -1) >= 0);

    QCOMPARE(LMRSetSourceVolLevel("m", 35), int(LMR_OK));
    QCOMPARE(LMRSetSourceMute("m", true), int(LMR_OK));
    int level = -1;
    bool muted = false;
    QVERIFY(LMRGetSourceVolLevel("m", &level, &muted));
    QCOMPARE(level, 35);
    QVERIFY(muted);
    QCOMPARE(LMRMonitorAudio("m", LMR_MONITOR_AND_OUTPUT), int(LMR_OK));
    int monitor = -1;
    bool hasAudio = false;
    // The hasAudio output is not checked.
    QVERIFY(LMRGetSourceMonitorType("m", &monitor, &hasAudio));
    QCOMPARE(monitor, int(LMR_MONITOR_AND_OUTPUT));
    QVERIFY(!LMRGetSourceVolLevel("missing", &level, &muted));
    QCOMPARE(LMRSetSourceVolLevel("missing", 1), int(LMR_ERROR_NOT_FOUND));

    LMRSetOutputVolLevel(42);
    LMRSetOutputMute(false);
    // The output volume and mute setters return nothing; the getter shows they took effect.
    LMRGetCurOutputVolLevel(&level, &muted);
    QCOMPARE(level, 42);
    QVERIFY(!muted);
}

void TestEngineContract::videoInfo()
{
    int cw = 0, ch = 0, ow = 0, oh = 0;
    LMRDisplayVideoInfo(&cw, &ch, &ow, &oh);
    QCOMPARE(QSize(cw, ch), QSize(1920, 1080));
    // Until output settings are given, the output has the canvas size.
    QCOMPARE(QSize(ow, oh), QSize(1920, 1080));

    LMROutputSettings out = {};
    out.resolution = "1280*720";
    out.videoMode = 2;
    out.videoBitrate = 800;
    out.frameRate = "20";
    out.audioBitrate = 64;
    out.audioSampleRate = 44100;
    out.audioChannels = 2;
    out.recordPath = "";
    out.recordMode = 2;
    QCOMPARE(LMRSetNewSettings(LMR_SETTINGS_OUTPUT, &out), int(LMR_OK));
    LMRDisplayVideoInfo(&cw, &ch, &ow, &oh);
    QCOMPARE(QSize(cw, ch), QSize(1920, 1080));
    // The canvas stays 1920x1080 while the output follows the new resolution text.
    QCOMPARE(QSize(ow, oh), QSize(1280, 720));
}

void TestEngineContract::saveAndRestore()
{
    LMRImageSettings image = {};
    const QByteArray file = m_image.toUtf8();
    image.file = file.constData();
    image.visible = 1;
    image.boundType = LMR_BOUND_KEEP_ASPECT;
    LMRTextSettings text = textRecord("kept text");
    const QByteArray fixed = QString::fromUtf8("[全屏]").toUtf8();

    // Created bottom to top; moving "bottom image" to the top below gives the order checked next.
    QVERIFY(CreateSource(LMR_SOURCE_IMAGE, "bottom image", &image, 1, -1) >= 0);
    QVERIFY(CreateSource(LMR_SOURCE_TEXT, fixed.constData(), &text, 1, -1) >= 0);
    QVERIFY(CreateSource(LMR_SOURCE_TEXT, "top text", &text, 1, -1) >= 0);
    QVERIFY(LMRSetSourceTransformInfo("bottom image", 10, 20, 400, 300));
    QVERIFY(LMRSetSourceTransformInfo("top text", 500, 600, 300, 100));
    QCOMPARE(LMRSourcesVisible(fixed.constData(), false), int(LMR_OK));
    LMRScrollFilterSettings scroll = {7, 0};
    QCOMPARE(UpdateFilterSetting(LMR_FILTER_SCROLL, &scroll, "scroll", "top text"), int(LMR_OK));
    QCOMPARE(LMRSetSourceVolLevel("bottom image", 20), int(LMR_OK));
    LMRSourcesItemSelectionChanged("bottom image");
    LMRCurrentSourceMove(LMR_MOVE_TOP);
    const QStringList order = {QString::fromUtf8("[全屏]"), "top text", "bottom image"};
    QCOMPARE(sceneNames(), order);

    // Saved, stopped and started again: everything below is read from what this engine saved into
    // the data folder, which cleanup has not yet emptied.
    QCOMPARE(LMRSave(), int(LMR_OK));
    LMRUnInit();
    QCOMPARE(start(), int(LMR_OK));

    QCOMPARE(sceneNames(), order);
    int x = 0, y = 0, w = 0, h = 0;
    QVERIFY(LMRGetSourceTransformInfo("bottom image", &x, &y, &w, &h));
    QCOMPARE(QRect(x, y, w, h), QRect(10, 20, 400, 300));
    QVERIFY(LMRGetSourceTransformInfo("top text", &x, &y, &w, &h));
    QCOMPARE(QRect(x, y, w, h), QRect(500, 600, 300, 100));

    int type = -1;
    void *record = nullptr;
    QVERIFY(LMRGetSourceSettingByName(fixed.constData(), &type, &record));
    QCOMPARE(type, int(LMR_SOURCE_TEXT));
    // Visibility survives the save and restart, not only the order and position.
    QCOMPARE(int(static_cast<LMRTextSettings *>(record)->visible), 0);
    QCOMPARE(QString::fromUtf8(static_cast<LMRTextSettings *>(record)->text), QString("kept text"));
    LMRDeleteSourceSetting(type, record);
    QVERIFY(LMRGetSourceSettingByName("bottom image", &type, &record));
    QCOMPARE(QString::fromUtf8(static_cast<LMRImageSettings *>(record)->file), m_image);
    QCOMPARE(int(static_cast<LMRImageSettings *>(record)->visible), 1);
    QCOMPARE(static_cast<LMRImageSettings *>(record)->boundType, int(LMR_BOUND_KEEP_ASPECT));
    LMRDeleteSourceSetting(type, record);

    LMRScrollFilterSettings readScroll = {};
    QVERIFY(LMRGetFilterSettingByName("scroll", LMR_FILTER_SCROLL, &readScroll, "top text"));
    QCOMPARE(readScroll.horizontalSpeed, 7);
    int level = -1;
    bool muted = true;
    QVERIFY(LMRGetSourceVolLevel("bottom image", &level, &muted));
    QCOMPARE(level, 20);
}

void TestEngineContract::streamingWithoutServer()
{
    // A port that was free a moment ago: nothing listens there.
    QTcpServer probe;
    // Port 0 lets the system choose a free port; closing the server again leaves nothing
    // listening, so a connection there is refused.
    QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 port = probe.serverPort();
    probe.close();
    const QByteArray server = "rtmp://127.0.0.1:" + QByteArray::number(port) + "/live";
    LMRStreamSettings target = {server.constData(), "contract", 0};
    QCOMPARE(LMRSetNewSettings(LMR_SETTINGS_STREAM, &target), int(LMR_OK));

    // The start itself succeeds; the failure comes later as an event, waited for up to 30 s.
    QCOMPARE(LMRStartStreaming(), int(LMR_OK));
    QVERIFY2(
        waitFor([] { return g_recorder.hasEvent(LMR_EVENT_TYPE_STREAM, LMR_EVENT_CONNECT_FAILED); }, 30000),
        "no connection failure event");
    // No STARTED event came before the failure.
    QVERIFY(!g_recorder.hasEvent(LMR_EVENT_TYPE_STREAM, LMR_EVENT_STARTED));
    LMRStopStreaming();
}

void TestEngineContract::streamingWithEmptyServer()
{
    LMRStreamSettings target = {"", "", 0};
    QCOMPARE(LMRSetNewSettings(LMR_SETTINGS_STREAM, &target), int(LMR_OK));
    // An empty server is refused at start and also reported as an event.
    QCOMPARE(LMRStartStreaming(), int(LMR_ERROR_INVALID_ARGUMENT));
    QVERIFY(waitFor([] { return g_recorder.hasEvent(LMR_EVENT_TYPE_STREAM, LMR_EVENT_INVALID_OUTPUT_PATH); },
                    5000));
    LMRStopStreaming();
}

void TestEngineContract::streamTargetLimits_data()
{
    QTest::addColumn<int>("serverBytes");
    QTest::addColumn<int>("keyBytes");
    QTest::addColumn<int>("result");
    // Exactly the limit is accepted and one byte more is refused, for the server and for the key
    // alike.
    QTest::newRow("longest server") << int(LMR_MAX_STREAM_SERVER_BYTES) << 8 << int(LMR_OK);
    QTest::newRow("server a byte too long")
        << LMR_MAX_STREAM_SERVER_BYTES + 1 << 8 << int(LMR_ERROR_INVALID_ARGUMENT);
    QTest::newRow("longest key") << 32 << int(LMR_MAX_STREAM_KEY_BYTES) << int(LMR_OK);
    QTest::newRow("key a byte too long")
        << 32 << LMR_MAX_STREAM_KEY_BYTES + 1 << int(LMR_ERROR_INVALID_ARGUMENT);
}

// A target that does not fit is refused whole, never cut (a cut address pushes elsewhere), and the
// one before it stays.
void TestEngineContract::streamTargetLimits()
{
    QFETCH(int, serverBytes);
    QFETCH(int, keyBytes);
    QFETCH(int, result);
    LMRStreamSettings empty = {"", "", 0};
    // A known empty target first: a refused target must leave it in force.
    QCOMPARE(LMRSetNewSettings(LMR_SETTINGS_STREAM, &empty), int(LMR_OK));

    QByteArray server = "rtmp://127.0.0.1:1/live/";
    // Padded with 'a' to exactly serverBytes; for the key rows, 32 bytes is the 24-byte prefix
    // plus 8 'a'.
    server += QByteArray(serverBytes - server.size(), 'a');
    const QByteArray key(keyBytes, 'k');
    LMRStreamSettings target = {server.constData(), key.constData(), 0};
    QCOMPARE(LMRSetNewSettings(LMR_SETTINGS_STREAM, &target), result);
    // Accepted targets are not started.
    if (result == LMR_OK)
        return;
    // The refused target did not replace the empty one, so starting fails as for an empty server.
    QCOMPARE(LMRStartStreaming(), int(LMR_ERROR_INVALID_ARGUMENT));
    QVERIFY(waitFor([] { return g_recorder.hasEvent(LMR_EVENT_TYPE_STREAM, LMR_EVENT_INVALID_OUTPUT_PATH); },
                    5000));
    LMRStopStreaming();
}

void TestEngineContract::recordingWithoutFolder_data()
{
    QTest::addColumn<QString>("folder");
    // An empty path, and a path below the red.png file where no folder can be made.
    QTest::newRow("empty") << QString();
    QTest::newRow("below a file") << QStringLiteral("red.png/records");
}

void TestEngineContract::recordingWithoutFolder()
{
    QFETCH(QString, folder);
    const QByteArray missing = folder.isEmpty() ? QByteArray() : m_files.filePath(folder).toUtf8();
    const LMROutputSettings out = recordingProfile(missing.constData());
    QCOMPARE(LMRSetNewSettings(LMR_SETTINGS_OUTPUT, &out), int(LMR_OK));
    // Refused at once and reported as an event as well.
    QCOMPARE(LMRStartRecording(), int(LMR_ERROR_INVALID_ARGUMENT));
    QVERIFY(waitFor([] { return g_recorder.hasEvent(LMR_EVENT_TYPE_RECORD, LMR_EVENT_INVALID_RECORD_PATH); },
                    5000));
    LMRStopRecording();
}

void TestEngineContract::missingRecordFolderIsCreated()
{
    const QString folder = m_files.filePath("new/records");
    const QByteArray path = folder.toUtf8();
    const LMROutputSettings out = recordingProfile(path.constData());
    QCOMPARE(LMRSetNewSettings(LMR_SETTINGS_OUTPUT, &out), int(LMR_OK));
    QCOMPARE(LMRStartRecording(), int(LMR_OK));
    // The folder exists as soon as LMRStartRecording returns.
    QVERIFY(QFileInfo(folder).isDir());
    QVERIFY(!g_recorder.hasEvent(LMR_EVENT_TYPE_RECORD, LMR_EVENT_INVALID_RECORD_PATH));
    LMRStopRecording();
    // Removed because m_files is kept for the whole run.
    QDir(m_files.filePath("new")).removeRecursively();
}

void TestEngineContract::seiNeedsStream()
{
    const char data[] = "{\"k\":1}";
    // sizeof data - 1 leaves out the terminating NUL, 7 bytes here; refused with a state error
    // while no stream runs.
    QCOMPARE(LMRHandleSEI(data, int(sizeof data - 1), 10), int(LMR_ERROR_STATE));
}

void TestEngineContract::outputStatsArguments_data()
{
    QTest::addColumn<int>("output");
    QTest::addColumn<bool>("withRecord");
    QTest::addColumn<int>("result");
    // Only the stream and record output types are valid; 0, 3 and a null record are refused.
    QTest::newRow("stream") << int(LMR_EVENT_TYPE_STREAM) << true << int(LMR_OK);
    QTest::newRow("record") << int(LMR_EVENT_TYPE_RECORD) << true << int(LMR_OK);
    QTest::newRow("no record") << int(LMR_EVENT_TYPE_STREAM) << false << int(LMR_ERROR_INVALID_ARGUMENT);
    QTest::newRow("unknown output") << 0 << true << int(LMR_ERROR_INVALID_ARGUMENT);
    QTest::newRow("another unknown output") << 3 << true << int(LMR_ERROR_INVALID_ARGUMENT);
}

void TestEngineContract::outputStatsArguments()
{
    QFETCH(int, output);
    QFETCH(bool, withRecord);
    QFETCH(int, result);
    LMROutputStats stats;
    // Filled with a non-zero pattern, so every byte must be written by the engine.
    memset(&stats, 0xAB, sizeof stats);
    QCOMPARE(LMRGetOutputStats(output, withRecord ? &stats : nullptr), result);
    if (result == LMR_OK) {
        // An output that does not run reports nothing but its state.
        LMROutputStats zero = {};
        QCOMPARE(stats.state, int(LMR_OUTPUT_STOPPED));
        // The whole record must equal a zeroed one, padding included, so this passes only if
        // LMR_OUTPUT_STOPPED is 0.
        QVERIFY(memcmp(&stats, &zero, sizeof stats) == 0);
    }
}

void TestEngineContract::outputStatsFollowRecording()
{
    const QByteArray folder = m_files.filePath("stats").toUtf8();
    const LMROutputSettings out = recordingProfile(folder.constData());
    QCOMPARE(LMRSetNewSettings(LMR_SETTINGS_OUTPUT, &out), int(LMR_OK));
    QCOMPARE(LMRStartRecording(), int(LMR_OK));
    QVERIFY(waitFor([] { return g_recorder.hasEvent(LMR_EVENT_TYPE_RECORD, LMR_EVENT_STARTED); }, 10000));

    // The figures of a recording that writes: frames and bytes arrive, and they grow.
    LMROutputStats stats = {};
    // Refreshes `stats` in place; each poll below calls it again.
    auto read = [&stats] { return LMRGetOutputStats(LMR_EVENT_TYPE_RECORD, &stats) == LMR_OK; };
    QVERIFY2(waitFor([&] { return read() && stats.framesSent > 0 && stats.bytesSent > 0; }, 20000),
             "no frame reached the recording");
    QCOMPARE(stats.state, int(LMR_OUTPUT_LIVE));
    QCOMPARE(stats.reconnectAttempt, 0);
    QVERIFY(stats.framesRendered > 0);
    QVERIFY(stats.connectedMs > 0);
    QCOMPARE(stats.framesDropped, int64_t(0)); // a file drops nothing
    // The encoder tells the preset it was fitted with, one a streamer can live with.
    QVERIFY2(stats.encoderPreset == LMR_ENCODER_PRESET_VERYFAST ||
                 stats.encoderPreset == LMR_ENCODER_PRESET_SUPERFAST,
             qPrintable(QString::number(stats.encoderPreset)));
    QVERIFY(stats.encoderThreads >= 0);
    // A copy of the first figures; the next wait needs frames, bytes and connected time above it,
    // and a bitrate above zero.
    const LMROutputStats first = stats;
    QVERIFY2(waitFor(
                 [&] {
                     return read() && stats.framesSent > first.framesSent &&
                            stats.bytesSent > first.bytesSent && stats.bitrateKbps > 0;
                 },
                 20000),
             "the recording's figures do not grow");
    QVERIFY(stats.connectedMs > first.connectedMs);
    QVERIFY(stats.framesRendered >= first.framesRendered);

    // The stream output stays stopped while recording.
    QCOMPARE(LMRGetOutputStats(LMR_EVENT_TYPE_STREAM, &stats), int(LMR_OK));
    QCOMPARE(stats.state, int(LMR_OUTPUT_STOPPED));

    LMRStopRecording();
    QVERIFY(waitFor([] { return g_recorder.hasEvent(LMR_EVENT_TYPE_RECORD, LMR_EVENT_STOPPED); }, 10000));
    // After the stop, the record output still answers, with the stopped state.
    QCOMPARE(LMRGetOutputStats(LMR_EVENT_TYPE_RECORD, &stats), int(LMR_OK));
    QCOMPARE(stats.state, int(LMR_OUTPUT_STOPPED));
    QDir(m_files.filePath("stats")).removeRecursively();
}

void TestEngineContract::audioDevices()
{
    LMRAudioDeviceList list;
    memset(&list, 0xAB, sizeof list); // the engine must fill, not trust, the caller's memory
    char *aux = nullptr;
    char *desktop = nullptr;
    // A non-negative result, with both counts within the list's bounds.
    QVERIFY(LMRGetAuxDesktopInfo(&list, &aux, &desktop) >= 0);
    QVERIFY(list.auxCount >= 0 && list.auxCount <= LMR_MAX_LIST_ITEMS);
    QVERIFY(list.desktopCount >= 0 && list.desktopCount <= LMR_MAX_LIST_ITEMS);
    // Only the aux entries are checked for an id and a name.
    for (int i = 0; i < list.auxCount; ++i)
        QVERIFY(list.aux[i].id && list.aux[i].name);
    LMRFreeDeviceList(&list);
    free(aux);
    free(desktop);
    QCOMPARE(LMRSwitchAux("default"), int(LMR_OK));
    QCOMPARE(LMRSwitchDesktopAudio("disabled"), int(LMR_OK));
}

void TestEngineContract::audioLevelsArguments()
{
    // Once started, a null list is refused as an invalid argument.
    QCOMPARE(LMRGetAudioLevels(nullptr), int(LMR_ERROR_INVALID_ARGUMENT));
    QCOMPARE(LMRSwitchAux("default"), int(LMR_OK));
    LMRAudioLevelList list;
    memset(&list, 0xAB, sizeof list); // filled, not trusted
    QCOMPARE(LMRGetAudioLevels(&list), int(LMR_OK));
    QVERIFY(list.count >= 0 && list.count <= LMR_MAX_LIST_ITEMS);
    for (int i = 0; i < list.count; ++i) {
        const LMRAudioLevel &l = list.items[i];
        QVERIFY(l.kind == LMR_LEVEL_AUX || l.kind == LMR_LEVEL_DESKTOP || l.kind == LMR_LEVEL_SOURCE);
        // Each name must end with a NUL inside its array.
        QVERIFY(memchr(l.name, 0, sizeof l.name));
        for (float db : {l.peak, l.rms, l.inputPeak})
            QVERIFY2(db >= LMR_LEVEL_FLOOR_DB && db <= 0.f, qPrintable(QString::number(db)));
        QVERIFY(l.muted == 0 || l.muted == 1);
    }
}

// Disabled devices and sources without sound report nothing.
void TestEngineContract::audioLevelsOnlyForSignals()
{
    QCOMPARE(LMRSwitchAux("disabled"), int(LMR_OK));
    QCOMPARE(LMRSwitchDesktopAudio("disabled"), int(LMR_OK));
    LMRTextSettings text = textRecord("quiet");
    QVERIFY(CreateSource(LMR_SOURCE_TEXT, "quiet", &text, 1, -1) >= 0);
    LMRAudioLevelList list;
    memset(&list, 0xAB, sizeof list);
    QCOMPARE(LMRGetAudioLevels(&list), int(LMR_OK));
    // Both devices disabled and only a text source: no entry at all.
    QCOMPARE(list.count, 0);
}

void TestEngineContract::destinationsArguments_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QByteArray>("server");
    QTest::addColumn<int>("keyBytes");
    QTest::addColumn<bool>("nullList");
    QTest::addColumn<int>("result");
    const QByteArray ok = "rtmp://127.0.0.1:1935/live";
    // A count of 0 with a null list is accepted; more than four entries, a negative count, a null
    // list with entries, a scheme other than rtmp or rtmps, a server with nothing after the scheme
    // and an empty server are each refused. An empty key is accepted, as the rtmps row shows.
    QTest::newRow("none") << 0 << ok << 4 << true << int(LMR_OK);
    QTest::newRow("one") << 1 << ok << 4 << false << int(LMR_OK);
    QTest::newRow("four") << 4 << ok << 4 << false << int(LMR_OK);
    QTest::newRow("rtmps") << 1 << QByteArray("rtmps://127.0.0.1/live") << 0 << false << int(LMR_OK);
    QTest::newRow("five") << 5 << ok << 4 << false << int(LMR_ERROR_INVALID_ARGUMENT);
    QTest::newRow("negative count") << -1 << ok << 4 << false << int(LMR_ERROR_INVALID_ARGUMENT);
    QTest::newRow("no list") << 1 << ok << 4 << true << int(LMR_ERROR_INVALID_ARGUMENT);
    QTest::newRow("http") << 1 << QByteArray("http://127.0.0.1/live") << 4 << false
                          << int(LMR_ERROR_INVALID_ARGUMENT);
    QTest::newRow("scheme only") << 1 << QByteArray("rtmp://") << 4 << false
                                 << int(LMR_ERROR_INVALID_ARGUMENT);
    QTest::newRow("empty server") << 1 << QByteArray() << 4 << false << int(LMR_ERROR_INVALID_ARGUMENT);
    // ok is 26 bytes; adding "/" and LMR_MAX_STREAM_SERVER_BYTES - 27 'a' gives exactly the limit,
    // and the next row's one extra 'a' gives one byte over.
    QTest::newRow("longest server") << 1
                                    << ok + "/" + QByteArray(LMR_MAX_STREAM_SERVER_BYTES - ok.size() - 1, 'a')
                                    << 4 << false << int(LMR_OK);
    QTest::newRow("server a byte too long")
        << 1 << ok + "/" + QByteArray(LMR_MAX_STREAM_SERVER_BYTES - ok.size(), 'a') << 4 << false
        << int(LMR_ERROR_INVALID_ARGUMENT);
    QTest::newRow("longest key") << 1 << ok << int(LMR_MAX_STREAM_KEY_BYTES) << false << int(LMR_OK);
    QTest::newRow("key a byte too long")
        << 1 << ok << LMR_MAX_STREAM_KEY_BYTES + 1 << false << int(LMR_ERROR_INVALID_ARGUMENT);
}

// Every destination of a list is checked before any is taken; one bad entry refuses the list.
void TestEngineContract::destinationsArguments()
{
    QFETCH(int, count);
    QFETCH(QByteArray, server);
    QFETCH(int, keyBytes);
    QFETCH(bool, nullList);
    QFETCH(int, result);
    const QByteArray key(keyBytes, 'k');
    // Six good entries, more than any row's count, so a count of 5 is refused for its number and
    // not for lack of entries.
    std::vector<LMRDestination> list(6, LMRDestination{"rtmp://127.0.0.1/first", "", 1});
    // The entry under test last, behind good ones.
    if (count > 0 && count <= int(list.size()))
        list[count - 1] = LMRDestination{server.isNull() ? nullptr : server.constData(), key.constData(), 1};
    QCOMPARE(LMRSetDestinations(nullList ? nullptr : list.data(), count), result);
}

void TestEngineContract::destinationStatsArguments_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("withRecord");
    QTest::addColumn<int>("result");
    // Any index from 0 to LMR_MAX_DESTINATIONS - 1 is valid, even past the two destinations set.
    QTest::newRow("first") << 0 << true << int(LMR_OK);
    QTest::newRow("last") << LMR_MAX_DESTINATIONS - 1 << true << int(LMR_OK);
    QTest::newRow("one past the last")
        << int(LMR_MAX_DESTINATIONS) << true << int(LMR_ERROR_INVALID_ARGUMENT);
    QTest::newRow("negative") << -1 << true << int(LMR_ERROR_INVALID_ARGUMENT);
    QTest::newRow("no record") << 0 << false << int(LMR_ERROR_INVALID_ARGUMENT);
}

void TestEngineContract::destinationStatsArguments()
{
    QFETCH(int, index);
    QFETCH(bool, withRecord);
    QFETCH(int, result);
    const LMRDestination two[2] = {{"rtmp://127.0.0.1:1/a", "", 1}, {"rtmp://127.0.0.1:1/b", "", 0}};
    QCOMPARE(LMRSetDestinations(two, 2), int(LMR_OK));
    LMROutputStats stats;
    memset(&stats, 0xAB, sizeof stats);
    QCOMPARE(LMRGetDestinationStats(index, withRecord ? &stats : nullptr), result);
    if (result == LMR_OK) {
        // Nothing streams: nothing but the stopped state.
        LMROutputStats zero = {};
        // A destination that does not stream reports an all-zero record.
        QVERIFY(memcmp(&stats, &zero, sizeof stats) == 0);
    }
}

void TestEngineContract::bitrateStatsWhileStopped()
{
    QCOMPARE(LMRGetBitrateStats(nullptr), int(LMR_ERROR_INVALID_ARGUMENT));
    // While stopped, only `enabled` follows the setting; every other byte must be zero.
    for (bool on : {true, false}) {
        QCOMPARE(LMRSetAdaptiveBitrate(on), int(LMR_OK));
        LMRBitrateStats stats;
        memset(&stats, 0xAB, sizeof stats);
        QCOMPARE(LMRGetBitrateStats(&stats), int(LMR_OK));
        LMRBitrateStats expected = {};
        expected.enabled = on ? 1 : 0;
        QVERIFY2(memcmp(&stats, &expected, sizeof stats) == 0, on ? "on" : "off");
    }
}

// The destinations are those of the stream being started: fixed until it has stopped.
void TestEngineContract::destinationsFixedWhileStreaming()
{
    // A server that accepts and never answers keeps the stream connecting.
    QTcpServer silent;
    // Accepts the connection but never answers, so the stream stays connecting.
    QVERIFY(silent.listen(QHostAddress::LocalHost, 0));
    const QByteArray server = "rtmp://127.0.0.1:" + QByteArray::number(silent.serverPort()) + "/live";
    LMRStreamSettings target = {server.constData(), "contract", 0};
    QCOMPARE(LMRSetNewSettings(LMR_SETTINGS_STREAM, &target), int(LMR_OK));
    QCOMPARE(LMRSetAdaptiveBitrate(true), int(LMR_OK));
    const LMRDestination backup = {server.constData(), "backup", 1};
    QCOMPARE(LMRSetDestinations(&backup, 1), int(LMR_OK));
    QCOMPARE(LMRStartStreaming(), int(LMR_OK));

    // While streaming, a change to the destinations is refused with a state error.
    QCOMPARE(LMRSetDestinations(nullptr, 0), int(LMR_ERROR_STATE));
    // Refused arguments are refused first, as while stopped.
    QCOMPARE(LMRSetDestinations(nullptr, 5), int(LMR_ERROR_INVALID_ARGUMENT));
    LMRBitrateStats bitrate = {};
    QCOMPARE(LMRGetBitrateStats(&bitrate), int(LMR_OK));
    QCOMPARE(bitrate.enabled, 1);
    // While connecting, the current bitrate is above zero and no higher than the chosen one.
    QVERIFY(bitrate.currentKbps > 0 && bitrate.currentKbps <= bitrate.chosenKbps);
    LMROutputStats stats = {};
    // Index 1 has no destination here, since only one was set, and reports stopped.
    QCOMPARE(LMRGetDestinationStats(1, &stats), int(LMR_OK));
    QCOMPARE(stats.state, int(LMR_OUTPUT_STOPPED));

    // The server hangs up: the stream ends, whichever way the engine reports it.
    QVERIFY(waitFor([&] { return silent.hasPendingConnections(); }, 10000));
    // Deleting the accepted socket ends that connection, and closing the server stops new ones.
    delete silent.nextPendingConnection();
    silent.close();
    // Stopping as well, so the wait accepts whichever event the engine sends.
    LMRStopStreaming();
    QVERIFY(waitFor(
        [] {
            return g_recorder.hasEvent(LMR_EVENT_TYPE_STREAM, LMR_EVENT_STOPPED) ||
                   g_recorder.hasEvent(LMR_EVENT_TYPE_STREAM, LMR_EVENT_CONNECT_FAILED) ||
                   g_recorder.hasEvent(LMR_EVENT_TYPE_STREAM, LMR_EVENT_CONNECT_ERROR);
        },
        30000));
    // Polled: the destinations may become changeable again only some time after the stream ends.
    QVERIFY(waitFor([] { return LMRSetDestinations(nullptr, 0) == LMR_OK; }, 10000));
    QCOMPARE(LMRGetDestinationStats(0, &stats), int(LMR_OK));
    QCOMPARE(stats.state, int(LMR_OUTPUT_STOPPED));
}

// Creates a full application object, which the preview widget needs.
QTEST_MAIN(TestEngineContract)
#include "tst_contract.moc"
