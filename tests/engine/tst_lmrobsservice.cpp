// Engine service: start record, callbacks turned into signals, filters and presets, output
// profile copy and audio devices, against the in-memory engine.
#include "lmr_fake_control.h"
#include "lmrenginestart.h"
#include "lmrobsservice.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <thread>

namespace {
// Slot names are compared one by one against the start record. Each differs from its neighbours,
// so a shifted copy shows.
const QStringList kSlots = {"LMR_PROGRAM_VIDEO_1", "default_image_X2", "default_image_X3",
                            "LMR_PROGRAM_VIDEO_4", "default_image_X5"};

// A normal-mode start with a 1920x1080 canvas, preview window 0x1234 at 800x450, no program window
// or size, template mode 1, live template mode 0 and pixel ratio 1.0. The argument order matches
// the fields checked in startRecordInDirectorMode.
int startNormal(LMROBSService *service)
{
    return service->initEngine(0, 1920, 1080, 0x1234, 800, 450, 0, QSize(), 1, kSlots, 0, 0, 1.0f);
}
} // namespace

class TestLMROBSService : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void startRecordInDirectorMode();
    void startRecordInNormalModeLeavesProgramFieldsZero();
    void starterHandsEverySettingToTheEngine_data();
    void starterHandsEverySettingToTheEngine();
    void secondStartLeavesEngineUntouched();
    void failedStartCanBeRetried();
    void longSlotNamesAreCutToTheirBuffer();
    void interruptedRestoreCanBeSetAside();

    void selectionCallbackStoresRecordFields_data();
    void selectionCallbackStoresRecordFields();
    void emptyNameInSelectionCallbackStillSignals();
    void selectionFromEngineThreadReachesGuiThread();
    void callbacksWithoutUserDataDoNothing();
    void engineEventsBecomeSignals();

    void colorPresets_data();
    void colorPresets();
    void beautyWhiteAndOpacity();
    void emptySourceNameMeansCurrentSource();

    void outputProfileIsCopiedWhole();
    void streamTargetIsNotCopied();
    void audioDevicesAndCurrentIds();
    void switchedDeviceIdsComeBackUnchanged();
    void outputAndAuxLevelsStaySeparate();
    void seiDataIsPassedWhole();

private:
    QTemporaryDir m_data;
};

void TestLMROBSService::initTestCase()
{
    QVERIFY(m_data.isValid());
    // Qt's standard data locations on Linux follow XDG_DATA_HOME, so anything the service stores
    // there lands in the temporary directory.
    qputenv("XDG_DATA_HOME", m_data.path().toUtf8());
}

void TestLMROBSService::init()
{
    // Fresh fake engine for each test; cleanup also destroys the service singleton, so no
    // initialised state carries over.
    lmrfake::reset();
}

void TestLMROBSService::cleanup()
{
    LMROBSService::instance()->uninitEngine();
    LMROBSService::destroyInstance();
}

void TestLMROBSService::startRecordInDirectorMode()
{
    LMROBSService *service = LMROBSService::instance();
    // Arguments map to the record as: scene mode 1, canvas 1920x1080, preview 0x11 at 640x360,
    // program 0x22 at 800x450, template mode 3, slot names, then live template mode 2 and pixel
    // ratio 1.5.
    QCOMPARE(service->initEngine(1, 1920, 1080, 0x11, 640, 360, 0x22, QSize(800, 450), 3, kSlots, 0, 2, 1.5f),
             int(LMR_OK));
    QVERIFY(service->isInitialized());

    const lmrfake::InitRecord record = lmrfake::initRecord();
    const LMRInitParam &p = record.param;
    QCOMPARE(p.previewWindow, LMRWindowHandle(0x11));
    QCOMPARE(p.programWindow, LMRWindowHandle(0x22));
    QCOMPARE(p.canvasWidth, 1920);
    QCOMPARE(p.canvasHeight, 1080);
    QCOMPARE(p.previewWidth, 640);
    QCOMPARE(p.previewHeight, 360);
    QCOMPARE(p.programWidth, 800);
    QCOMPARE(p.programHeight, 450);
    QCOMPARE(p.sceneMode, 1);
    QCOMPARE(p.tpltMode, 3);
    QCOMPARE(p.liveTpltMode, 2);
    QCOMPARE(p.devicePixelRatio, 1.5f);
    // The service passes itself as user data for both callbacks; callbacksWithoutUserDataDoNothing
    // covers a null pointer there.
    QCOMPARE(p.userData, static_cast<void *>(service));
    QVERIFY(p.selectionCallback);
    QVERIFY(p.eventCallback);
    // All eleven reserved ints must be zero.
    for (int i = 0; i < 11; ++i)
        QCOMPARE(p.reserved[i], 0);
    for (int i = 0; i < LMR_SLOT_COUNT; ++i)
        QCOMPARE(QString::fromStdString(record.slotNames[size_t(i)]), kSlots[i]);
}

void TestLMROBSService::startRecordInNormalModeLeavesProgramFieldsZero()
{
    // A program window without a size is not handed over.
    LMROBSService::instance()->initEngine(0, 1920, 1080, 0x11, 640, 360, 0x22, QSize(), 1, kSlots, 0, 0,
                                          1.0f);
    // Window 0x22 was given, but with an invalid QSize the record holds no program window and zero
    // size. Scene mode 0 is passed through unchanged.
    const LMRInitParam p = lmrfake::initRecord().param;
    QCOMPARE(p.programWindow, LMRWindowHandle(0));
    QCOMPARE(p.programWidth, 0);
    QCOMPARE(p.programHeight, 0);
    QCOMPARE(p.sceneMode, 0);
}

// Each field of the start settings lands in its own place of the engine's start record; the values
// differ from each other and from the defaults, so a mixed-up pair shows.
void TestLMROBSService::starterHandsEverySettingToTheEngine_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QSize>("programSize");
    QTest::addColumn<int>("programWindow");
    // Live mode passes no program size, so the program window 0x22 set below must not reach the
    // engine. Director mode passes a size, and the window arrives.
    QTest::newRow("live") << int(LMR_SCENE_NORMAL) << QSize() << 0;
    QTest::newRow("director") << int(LMR_SCENE_DIRECTOR) << QSize(720, 405) << 0x22;
}

void TestLMROBSService::starterHandsEverySettingToTheEngine()
{
    QFETCH(int, mode);
    QFETCH(QSize, programSize);
    QFETCH(int, programWindow);
    LMREngineStartSettings settings;
    settings.sceneMode = mode;
    // A portrait canvas, so a swapped width and height would fail the compare.
    settings.canvas = QSize(1080, 1920);
    settings.previewWindow = 0x11;
    settings.previewSize = QSize(640, 360);
    settings.programWindow = 0x22;
    settings.programSize = programSize;
    settings.templateMode = 3;
    settings.liveTemplateMode = 2;
    settings.slotNames = kSlots;
    settings.pixelRatio = 1.5f;
    // The starter passes the settings through the service; the checks read what the fake engine
    // recorded.
    QCOMPARE(LMREngineStarter(LMROBSService::instance()).start(settings), int(LMR_OK));

    const lmrfake::InitRecord record = lmrfake::initRecord();
    const LMRInitParam &p = record.param;
    QCOMPARE(p.sceneMode, mode);
    QCOMPARE(p.canvasWidth, 1080);
    QCOMPARE(p.canvasHeight, 1920);
    QCOMPARE(p.previewWindow, LMRWindowHandle(0x11));
    QCOMPARE(p.previewWidth, 640);
    QCOMPARE(p.previewHeight, 360);
    // Without a program size the program window is not handed over.
    QCOMPARE(p.programWindow, LMRWindowHandle(programWindow));
    QCOMPARE(p.programWidth, programSize.isValid() ? programSize.width() : 0);
    QCOMPARE(p.programHeight, programSize.isValid() ? programSize.height() : 0);
    QCOMPARE(p.tpltMode, 3);
    QCOMPARE(p.liveTpltMode, 2);
    QCOMPARE(p.devicePixelRatio, 1.5f);
    for (int i = 0; i < LMR_SLOT_COUNT; ++i)
        QCOMPARE(QString::fromStdString(record.slotNames[size_t(i)]), kSlots[i]);
}

void TestLMROBSService::secondStartLeavesEngineUntouched()
{
    LMROBSService *service = LMROBSService::instance();
    QCOMPARE(startNormal(service), int(LMR_OK));
    // Every argument differs from the first start, so any field overwritten by the rejected call
    // would show.
    QCOMPARE(service->initEngine(1, 607, 1080, 0x99, 100, 100, 0x98, QSize(10, 10), 4, {}, 0, 4, 2.0f),
             int(LMR_ERROR_STATE));
    // Both counts stay at 1, and the record still holds the first preview window 0x1234.
    QCOMPARE(lmrfake::initCount(), 1);
    QCOMPARE(lmrfake::callCount("LMRInit"), 1);
    QCOMPARE(lmrfake::initRecord().param.previewWindow, LMRWindowHandle(0x1234));
}

void TestLMROBSService::failedStartCanBeRetried()
{
    LMROBSService *service = LMROBSService::instance();
    // Only the next LMRInit returns the failure; later calls succeed.
    lmrfake::failNext("LMRInit", LMR_ERROR_FAILED);
    QCOMPARE(startNormal(service), int(LMR_ERROR_FAILED));
    // A failed start must leave the service uninitialised, or the retry would be refused as a
    // second start.
    QVERIFY(!service->isInitialized());
    QCOMPARE(startNormal(service), int(LMR_OK));
    QVERIFY(service->isInitialized());
    QVERIFY(lmrfake::initialized());
}

void TestLMROBSService::longSlotNamesAreCutToTheirBuffer()
{
    QStringList names = kSlots;
    names[0] = QString(300, QLatin1Char('n'));
    LMROBSService::instance()->initEngine(0, 1920, 1080, 1, 1, 1, 0, QSize(), 1, names, 0, 0, 1.0f);
    // A 300-character name is cut to LMR_SLOT_NAME_SIZE - 1 characters, leaving room for the
    // terminating NUL; the next slot keeps its name.
    QCOMPARE(lmrfake::initRecord().slotNames[0], std::string(LMR_SLOT_NAME_SIZE - 1, 'n'));
    QCOMPARE(lmrfake::initRecord().slotNames[1], std::string("default_image_X2"));
}

void TestLMROBSService::interruptedRestoreCanBeSetAside()
{
    QTemporaryDir folder;
    LMROBSService *service = LMROBSService::instance();
    service->setDataFolder(folder.path());
    // With no leftover files the restore is not seen as interrupted.
    QVERIFY(!service->sceneRestoreInterrupted());
    // What the engine leaves behind when a start dies while restoring its scene.
    for (const char *name : {"lmr-scene.json", "lmr-scene.json.restoring"}) {
        QFile f(folder.filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("{}");
    }
    // The scene file and its .restoring marker together mark an interrupted restore.
    QVERIFY(service->sceneRestoreInterrupted());
    QCOMPARE(service->setSceneAside(), int(LMR_OK));
    QVERIFY(!service->sceneRestoreInterrupted());
    // The scene file is moved aside: the .crashed name exists and the original is gone.
    QVERIFY(QFile::exists(folder.filePath("lmr-scene.json.crashed")));
    QVERIFY(!QFile::exists(folder.filePath("lmr-scene.json")));
    // The engine starts on the same folder, and once it runs the scene can no longer be set aside.
    QCOMPARE(startNormal(service), int(LMR_OK));
    // The folder reaches the engine in the file system encoding given by QFile::encodeName.
    QCOMPARE(lmrfake::calls("LMRSetDataFolder").back().arg(0),
             QFile::encodeName(folder.path()).toStdString());
    // Once the engine runs, setting the scene aside is refused with a state error.
    QCOMPARE(service->setSceneAside(), int(LMR_ERROR_STATE));
}

void TestLMROBSService::selectionCallbackStoresRecordFields_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("boundType");
    QTest::addColumn<bool>("localFile");

    // Only the media record carries the local-file flag. Bound types are 1 or 2, never 0, so a
    // read at a wrong offset, which gives 0, fails.
    QTest::newRow("local file") << int(LMR_SOURCE_MEDIA) << 2 << true;
    QTest::newRow("stream") << int(LMR_SOURCE_MEDIA) << 1 << false;
    QTest::newRow("camera") << int(LMR_SOURCE_CAMERA) << 2 << false;
    QTest::newRow("text") << int(LMR_SOURCE_TEXT) << 1 << false;
    QTest::newRow("image") << int(LMR_SOURCE_IMAGE) << 2 << false;
    QTest::newRow("monitor") << int(LMR_SOURCE_MONITOR) << 2 << false;
    QTest::newRow("window") << int(LMR_SOURCE_WINDOW) << 1 << false;
    QTest::newRow("game") << int(LMR_SOURCE_GAME) << 2 << false;
    QTest::newRow("mobile") << int(LMR_SOURCE_MOBILE) << 2 << false;
}

void TestLMROBSService::selectionCallbackStoresRecordFields()
{
    QFETCH(int, type);
    QFETCH(int, boundType);
    QFETCH(bool, localFile);

    LMROBSService *service = LMROBSService::instance();
    QCOMPARE(startNormal(service), int(LMR_OK));
    QSignalSpy spy(service, &LMROBSService::sourceSelectionChanged);

    // Each record sets its own bound type field; a wrong offset reads 0.
    LMRMediaSettings media = {};
    media.isLocalFile = localFile;
    media.boundType = boundType;
    LMRCameraSettings camera = {};
    camera.boundType = boundType;
    LMRTextSettings text = {};
    text.boundType = boundType;
    LMRImageSettings image = {};
    image.boundType = boundType;
    LMRMonitorSettings monitor = {};
    monitor.boundType = boundType;
    LMRWindowSettings window = {};
    window.boundType = boundType;
    LMRGameSettings game = {};
    game.boundType = boundType;
    LMRMobileSettings mobile = {};
    mobile.boundType = boundType;
    // Indexed directly by the type value, so each row relies on its LMR_SOURCE_ constant matching
    // its position. Positions 7 and 8 hold null, and no row uses them.
    const void *records[] = {&media,  &camera, &text,   &image,  &monitor,
                             &window, &game,   nullptr, nullptr, &mobile};

    // The signal's first argument is the new name and its second the previous name, which is empty
    // at the first selection.
    lmrfake::fireSelection("[Camera](2024-05-06 07:08:09)-Cam", type, records[type]);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toString(), QString("[Camera](2024-05-06 07:08:09)-Cam"));
    QCOMPARE(spy.at(0).at(1).toString(), QString());
    QCOMPARE(service->currentSourceType(), type);
    QCOMPARE(service->currentBoundType(), boundType);
    QCOMPARE(service->isCurrentLocalFile(), localFile);

    // Another type reading the same memory must not take the media flag.
    lmrfake::fireSelection("second", LMR_SOURCE_TEXT, &text);
    // The previous name is now the first selection's name.
    QCOMPARE(spy.at(1).at(1).toString(), QString("[Camera](2024-05-06 07:08:09)-Cam"));
    // The text record has no local-file field, so the flag must read false even after a media row
    // set it.
    QVERIFY(!service->isCurrentLocalFile());
}

void TestLMROBSService::emptyNameInSelectionCallbackStillSignals()
{
    LMROBSService *service = LMROBSService::instance();
    QCOMPARE(startNormal(service), int(LMR_OK));
    LMRImageSettings image = {};
    image.boundType = 2;
    lmrfake::fireSelection("picture", LMR_SOURCE_IMAGE, &image);

    QSignalSpy spy(service, &LMROBSService::sourceSelectionChanged);
    // A null name with type -1 and no record still emits, with an empty name and the previous
    // name. The stored type becomes -1 and the bound type 0.
    lmrfake::fireSelection(nullptr, -1, nullptr);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toString(), QString());
    QCOMPARE(spy.at(0).at(1).toString(), QString("picture"));
    QVERIFY(service->currentSourceName().isEmpty());
    QCOMPARE(service->currentSourceType(), -1);
    QCOMPARE(service->currentBoundType(), 0);
}

void TestLMROBSService::selectionFromEngineThreadReachesGuiThread()
{
    LMROBSService *service = LMROBSService::instance();
    QCOMPARE(startNormal(service), int(LMR_OK));
    QSignalSpy spy(service, &LMROBSService::sourceSelectionChanged);
    QThread *guiThread = QThread::currentThread();
    QThread *emittedIn = nullptr;
    // A direct connection runs the lambda in whichever thread emits, so it records the emitting
    // thread.
    connect(
        service, &LMROBSService::sourceSelectionChanged, service,
        [&emittedIn] { emittedIn = QThread::currentThread(); }, Qt::DirectConnection);

    LMRTextSettings text = {};
    text.boundType = 2;
    // The callback fires from a thread other than the GUI thread. Joining first makes sure the
    // callback has returned before the wait.
    std::thread engineThread([&text] { lmrfake::fireSelection("from engine", LMR_SOURCE_TEXT, &text); });
    engineThread.join();

    // wait spins the GUI event loop, so a delivery forwarded to this thread can be emitted here.
    QVERIFY(spy.wait(2000));
    QCOMPARE(spy.at(0).at(0).toString(), QString("from engine"));
    // Emission took place in the GUI thread even though the callback ran elsewhere.
    QCOMPARE(emittedIn, guiThread);
    QCOMPARE(service->currentSourceName(), QString("from engine"));
    QCOMPARE(service->currentBoundType(), 2);
}

void TestLMROBSService::callbacksWithoutUserDataDoNothing()
{
    LMROBSService *service = LMROBSService::instance();
    QCOMPARE(startNormal(service), int(LMR_OK));
    const LMRInitParam p = lmrfake::initRecord().param;
    QSignalSpy selection(service, &LMROBSService::sourceSelectionChanged);
    QSignalSpy events(service, &LMROBSService::obsEventNotify);

    LMRTextSettings text = {};
    // Calls the recorded function pointers directly with null user data; the callbacks must ignore
    // such calls.
    p.selectionCallback(nullptr, "x", LMR_SOURCE_TEXT, &text);
    p.eventCallback(nullptr, LMR_EVENT_TYPE_STREAM, LMR_EVENT_DISCONNECTED);
    // Flushes anything queued, so a signal posted by the callbacks would be counted.
    QCoreApplication::processEvents();

    QCOMPARE(selection.count(), 0);
    QCOMPARE(events.count(), 0);
    QVERIFY(service->currentSourceName().isEmpty());
}

void TestLMROBSService::engineEventsBecomeSignals()
{
    LMROBSService *service = LMROBSService::instance();
    QCOMPARE(startNormal(service), int(LMR_OK));
    QSignalSpy spy(service, &LMROBSService::obsEventNotify);

    lmrfake::fireEvent(LMR_EVENT_TYPE_RECORD, LMR_EVENT_INVALID_RECORD_PATH);
    // The second event comes from another thread. It is counted right after join without waiting,
    // so its signal must already have been emitted by then.
    std::thread engineThread([] { lmrfake::fireEvent(LMR_EVENT_TYPE_STREAM, LMR_EVENT_DISCONNECTED); });
    engineThread.join();

    QCOMPARE(spy.count(), 2);
    QCOMPARE(spy.at(0).at(0).toInt(), int(LMR_EVENT_TYPE_RECORD));
    // The event code arrives in the signal as its plain int value.
    QCOMPARE(spy.at(0).at(1).toInt(), -8);
    QCOMPARE(spy.at(1).at(0).toInt(), int(LMR_EVENT_TYPE_STREAM));
    QCOMPARE(spy.at(1).at(1).toInt(), -5);
}

void TestLMROBSService::colorPresets_data()
{
    QTest::addColumn<int>("preset");
    QTest::addColumn<double>("value1");
    QTest::addColumn<double>("value2");
    QTest::addColumn<double>("value3");
    QTest::addColumn<uint>("color");

    // Presets 1 to 8 each set three values and a colour. The last row keeps a colour above
    // 0xFFFFFF without masking it.
    QTest::newRow("first") << 1 << 0.08 << 0.18 << 0.13 << 0xD5F3FFu;
    QTest::newRow("sixth") << 6 << 0.36 << 0.03 << 0.10 << 0xCCC8C4u;
    QTest::newRow("last, colour wider than 24 bits") << 8 << 0.28 << 0.00 << 0.22 << 0x1C2CAE5u;
    // Presets 0, 9 and -1 fall outside the table and give the neutral filter: all values 0 and
    // white, while the call still returns LMR_OK.
    QTest::newRow("none") << 0 << 0.0 << 0.0 << 0.0 << 0xFFFFFFu;
    QTest::newRow("past the end") << 9 << 0.0 << 0.0 << 0.0 << 0xFFFFFFu;
    QTest::newRow("negative") << -1 << 0.0 << 0.0 << 0.0 << 0xFFFFFFu;
}

void TestLMROBSService::colorPresets()
{
    QFETCH(int, preset);
    QFETCH(double, value1);
    QFETCH(double, value2);
    QFETCH(double, value3);
    QFETCH(uint, color);

    LMROBSService *service = LMROBSService::instance();
    QCOMPARE(startNormal(service), int(LMR_OK));
    LMRCameraSettings camera = {};
    camera.deviceId = "cam";
    camera.visible = 1;
    // Creates the camera source that the preset and the filter lookup below act on.
    QVERIFY(service->createSource(LMR_SOURCE_CAMERA, "cam", &camera, 1, -1) >= 0);

    QCOMPARE(service->applyColorPreset(preset), int(LMR_OK));
    LMRColorFilterSettings stored = {};
    // The preset is stored as a colour filter named "color" on the source "cam".
    QVERIFY(service->getFilterSettingByName(LMR_FILTER_COLOR, "color", &stored, "cam"));
    QCOMPARE(stored.value1, value1);
    QCOMPARE(stored.value2, value2);
    QCOMPARE(stored.value3, value3);
    QCOMPARE(uint(stored.color), color);
    // Opacity stays 100 and reserved stays 0 for every preset.
    QCOMPARE(stored.opacity, 100);
    QCOMPARE(stored.reserved, 0);
}

void TestLMROBSService::beautyWhiteAndOpacity()
{
    LMROBSService *service = LMROBSService::instance();
    QCOMPARE(startNormal(service), int(LMR_OK));
    LMRImageSettings image = {};
    image.file = "/nowhere.png";
    image.visible = 1;
    QVERIFY(service->createSource(LMR_SOURCE_IMAGE, "img", &image, 1, -1) >= 0);

    QCOMPARE(service->setBeautyWhite(37), int(LMR_OK));
    QCOMPARE(service->setOpacity(40), int(LMR_OK));

    LMRColorFilterSettings white = {};
    QVERIFY(service->getFilterSettingByName(LMR_FILTER_COLOR, "beautyWhite", &white, "img"));
    // The level is halved and scaled into float: 37 * 0.5 / 100 = 0.185 as a float, then widened.
    // The compare therefore expects float rounding rather than the double 0.185.
    QCOMPARE(white.value2, double(37.0f * 0.5f / 100.0f));
    QCOMPARE(white.value1, 0.0);
    QCOMPARE(white.value3, 0.0);
    QCOMPARE(uint(white.color), 0xFFFFFFu);
    QCOMPARE(white.opacity, 100);

    LMRColorFilterSettings opaque = {};
    QVERIFY(service->getFilterSettingByName(LMR_FILTER_COLOR, "opaque", &opaque, "img"));
    // Opacity has its own filter named "opaque", apart from the beauty-white one, with a white
    // colour and zero values.
    QCOMPARE(opaque.opacity, 40);
    QCOMPARE(uint(opaque.color), 0xFFFFFFu);
    QCOMPARE(opaque.value2, 0.0);
}

void TestLMROBSService::emptySourceNameMeansCurrentSource()
{
    LMROBSService *service = LMROBSService::instance();
    QCOMPARE(startNormal(service), int(LMR_OK));
    LMRTextSettings text = {};
    text.text = "hello";
    text.visible = 1;
    QVERIFY(service->createSource(LMR_SOURCE_TEXT, "first", &text, 1, -1) >= 0);
    QVERIFY(service->createSource(LMR_SOURCE_TEXT, "second", &text, 1, -1) >= 0);
    // Selecting "first" makes it the current source.
    service->selectSource("first");

    LMRScrollFilterSettings scroll = {5, 0};
    // An empty source name sends the update to the current source, "first".
    QCOMPARE(service->updateFilterSetting(LMR_FILTER_SCROLL, "scroll", &scroll, QString("")), int(LMR_OK));

    LMRScrollFilterSettings read = {};
    QVERIFY(service->getFilterSettingByName(LMR_FILTER_SCROLL, "scroll", &read, "first"));
    QCOMPARE(read.horizontalSpeed, 5);
    // The second source has no scroll filter, so the lookup fails.
    QVERIFY(!service->getFilterSettingByName(LMR_FILTER_SCROLL, "scroll", &read, "second"));
    // Without a source name the lookup also uses the current source.
    QVERIFY(service->getFilterSettingByName(LMR_FILTER_SCROLL, "scroll", &read));
}

void TestLMROBSService::outputProfileIsCopiedWhole()
{
    LMROBSService *service = LMROBSService::instance();
    QCOMPARE(startNormal(service), int(LMR_OK));
    // Longer than the fixed fields the engine's own copy once had: nothing may be cut.
    const QByteArray path = "/home/user/" + QByteArray(300, 'v') + "/录像";
    const QByteArray resolution = "1920*1080";
    LMROutputSettings out = {};
    out.resolution = resolution.constData();
    out.videoMode = 2;
    out.videoBitrate = 1500;
    out.frameRate = "30";
    out.keyframeInterval = 2;
    out.audioBitrate = 64;
    out.audioSampleRate = 44100;
    out.audioChannels = 2;
    out.recordPath = path.constData();
    out.recordMode = 2;
    // Passes the settings to the engine and keeps a copy in the service.
    QCOMPARE(service->setNewSettings(LMR_SETTINGS_OUTPUT, &out), int(LMR_OK));

    const LMROutputProfileCopy &copy = service->outputProfile();
    QCOMPARE(copy.resolution, resolution);
    QCOMPARE(copy.videoMode, 2);
    QCOMPARE(copy.videoBitrate, 1500);
    QCOMPARE(copy.frameRate, QByteArray("30"));
    QCOMPARE(copy.keyframeInterval, 2);
    QCOMPARE(copy.audioBitrate, 64);
    QCOMPARE(copy.audioSampleRate, 44100);
    QCOMPARE(copy.audioChannels, 2);
    // The full path, over 300 bytes with multibyte UTF-8 characters at the end, is kept without
    // being cut.
    QCOMPARE(copy.recordPath, path);
    QCOMPARE(copy.recordMode, 2);
    QCOMPARE(service->outputResolution(), QString("1920*1080"));
    // The fake engine received the same full path.
    QCOMPARE(lmrfake::outputSettings().recordPath, path.toStdString());

    int cw = 0, ch = 0, ow = 0, oh = 0;
    // Only the output size is checked; it matches the resolution text "1920*1080" set above.
    LMRDisplayVideoInfo(&cw, &ch, &ow, &oh);
    QCOMPARE(QSize(ow, oh), QSize(1920, 1080));
}

void TestLMROBSService::streamTargetIsNotCopied()
{
    LMROBSService *service = LMROBSService::instance();
    QCOMPARE(startNormal(service), int(LMR_OK));
    LMRStreamSettings target = {"rtmp://127.0.0.1:1/live", "key", 0};
    QCOMPARE(service->setNewSettings(LMR_SETTINGS_STREAM, &target), int(LMR_OK));
    QCOMPARE(lmrfake::streamServer(), std::string("rtmp://127.0.0.1:1/live"));
    QCOMPARE(lmrfake::streamKey(), std::string("key"));
    // Stream settings reach the engine but leave the output profile copy empty.
    QVERIFY(service->outputProfile().resolution.isEmpty());
}

void TestLMROBSService::audioDevicesAndCurrentIds()
{
    LMROBSService *service = LMROBSService::instance();
    QCOMPARE(startNormal(service), int(LMR_OK));
    // Two aux devices and one desktop device, with "mic-2" and "out-1" current; the non-ASCII
    // names check UTF-8 handling.
    lmrfake::setAudioDevices({{"mic-1", "麦克风 1"}, {"mic-2", "Mic 2"}}, {{"out-1", "扬声器"}}, "mic-2",
                             "out-1");

    LMRAudioDeviceList list = {};
    QString aux = "unchanged", desktop = "unchanged";
    // Fills the list and writes the current ids into both strings, replacing "unchanged".
    QCOMPARE(service->getAuxDesktopInfo(&list, &aux, &desktop), int(LMR_OK));
    QCOMPARE(aux, QString("mic-2"));
    QCOMPARE(desktop, QString("out-1"));
    QCOMPARE(list.auxCount, 2);
    QCOMPARE(QString::fromUtf8(list.aux[0].name), QString("麦克风 1"));
    QCOMPARE(list.desktopCount, 1);

    // Frees the texts inside the list and resets it: counts go to 0 and the id and name pointers
    // to null.
    LMROBSService::freeDeviceList(&list);
    QCOMPARE(list.auxCount, 0);
    QCOMPARE(list.desktopCount, 0);
    QVERIFY(!list.aux[0].id && !list.aux[0].name && !list.aux[1].id && !list.desktop[0].name);

    // Without texts from the engine the callers' texts stay as they were.
    LMROBSService::instance()->uninitEngine();
    aux = "kept";
    // With the engine stopped the call returns a negative code and leaves aux as it was; a null
    // desktop pointer is accepted.
    QVERIFY(service->getAuxDesktopInfo(&list, &aux, nullptr) < 0);
    QCOMPARE(aux, QString("kept"));
}

void TestLMROBSService::switchedDeviceIdsComeBackUnchanged()
{
    LMROBSService *service = LMROBSService::instance();
    QCOMPARE(startNormal(service), int(LMR_OK));
    // Device ids on Linux may carry any UTF-8 text.
    const QString mic = QStringLiteral("alsa_input.usb-麦克风-00.analog-stereo");
    QCOMPARE(service->switchAux(mic), int(LMR_OK));
    // "disabled" is accepted as a desktop id like any other text.
    QCOMPARE(service->switchDesktopAudio(QStringLiteral("disabled")), int(LMR_OK));

    LMRAudioDeviceList list = {};
    QString aux, desktop;
    QCOMPARE(service->getAuxDesktopInfo(&list, &aux, &desktop), int(LMR_OK));
    // Freeing the list before the compare is fine, because aux and desktop are QStrings holding
    // their own text.
    LMROBSService::freeDeviceList(&list);
    QCOMPARE(aux, mic);
    QCOMPARE(desktop, QStringLiteral("disabled"));
}

void TestLMROBSService::outputAndAuxLevelsStaySeparate()
{
    LMROBSService *service = LMROBSService::instance();
    QCOMPARE(startNormal(service), int(LMR_OK));
    service->setOutputVolLevel(30);
    service->setOutputMute(true);
    service->setAuxVolLevel(80);
    service->setAuxMute(false);

    // Starts at -1, so an untouched value would show.
    int level = -1;
    bool muted = false;
    service->getCurOutputVolLevel(&level, &muted);
    QCOMPARE(level, 30);
    QVERIFY(muted);
    // The output's 30 and muted must not leak into the aux reading of 80 and unmuted.
    service->getCurAuxVolLevel(&level, &muted);
    QCOMPARE(level, 80);
    QVERIFY(!muted);
}

void TestLMROBSService::seiDataIsPassedWhole()
{
    LMROBSService *service = LMROBSService::instance();
    QCOMPARE(startNormal(service), int(LMR_OK));
    // Binary payloads hold NUL bytes; the engine must get every byte, not a C string.
    const QByteArray data("ab\0cd\0", 6);
    service->handleSEI(data, 5);
    const lmrfake::Call call = lmrfake::lastCall("LMRHandleSEI");
    // Argument 0 holds all six bytes, both NULs included, and the length is 6 from the byte array
    // rather than the C-string length of 2.
    QCOMPARE(call.arg(0), std::string(data.constData(), 6));
    QCOMPARE(call.intArg(1), 6);
    // The second value, 5, is passed through unchanged.
    QCOMPARE(call.intArg(2), 5);
}

// The GUI-less main still provides a QCoreApplication event loop, which spy.wait needs.
QTEST_GUILESS_MAIN(TestLMROBSService)
#include "tst_lmrobsservice.moc"
