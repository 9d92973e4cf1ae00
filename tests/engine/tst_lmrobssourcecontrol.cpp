// Source control: naming, creation and removal announcements, enumeration, visibility, renaming
// and the rectangle conversions, against the in-memory engine.
#include "lmr_fake_control.h"
#include "lmrobsservice.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>

namespace {
LMRImageSettings imageRecord()
{
    LMRImageSettings image = {};
    image.file = "/tmp/none.png";
    image.visible = 1;
    image.boundType = LMR_BOUND_FREE;
    return image;
}

void setOutput(const char *resolution)
{
    LMROutputSettings out = {};
    out.resolution = resolution;
    out.frameRate = "30";
    LMROBSService::instance()->setNewSettings(LMR_SETTINGS_OUTPUT, &out);
}
} // namespace

class TestLMROBSSourceControl : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void generatedNames_data();
    void generatedNames();
    void kindWordsAreTranslated_data();
    void kindWordsAreTranslated();

    void createAnnouncesOnlySuccess();
    void removingAnnouncesExceptSelectorPreviews_data();
    void removingAnnouncesExceptSelectorPreviews();
    void removingWithoutCurrentSourceAnnouncesNothing();
    void removeAllSourcesEmptiesTheScene();

    void enumerationIsTopMostFirst();
    void enumerationOfEmptySceneLeavesListUnchanged();
    void visibilityFollowsTheEngine();
    void nullNameSelectsNothing();
    void renameKeepsSourceAndSelection();
    void existence();
    void boundTypeIsStored();

    void sourceRectIsInclusive();
    void themeToCanvas_data();
    void themeToCanvas();
    void canvasToOutput_data();
    void canvasToOutput();

    void itemListsAreReleased();

private:
    LMROBSService *service() { return LMROBSService::instance(); }
    QTemporaryDir m_data;
};

void TestLMROBSSourceControl::initTestCase()
{
    QVERIFY(m_data.isValid());
    qputenv("XDG_DATA_HOME", m_data.path().toUtf8());
}

void TestLMROBSSourceControl::init()
{
    lmrfake::reset();
    QCOMPARE(service()->initEngine(0, 1920, 1080, 1, 800, 450, 0, QSize(), 1, {}, 0, 0, 1.0f), int(LMR_OK));
}

void TestLMROBSSourceControl::cleanup()
{
    service()->uninitEngine();
    LMROBSService::destroyInstance();
}

// Each row gives the source type as a plain int (0 media, 1 camera, 2 text, 3 image, 4 monitor, 5
// window, 6 game, 9 mobile) and the name expected for it. That name is the bracketed kind word,
// the bracketed timestamp, a dash, then the item text exactly as given.
void TestLMROBSSourceControl::generatedNames_data()
{
    QTest::addColumn<int>("type");
    // A flag of -1 makes the test pass a null record, so media falls back to the network word and
    // monitor to the full-screen word.
    QTest::addColumn<int>("flag"); // local-file flag (media) or region flag (monitor); -1: no record
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("expected");

    QTest::newRow("local file") << 0 << 1 << "clip.mp4"
                                << "[Local](2024-01-02 03:04:05)-clip.mp4";
    QTest::newRow("stream") << 0 << 0 << "rtmp://h/a"
                            << "[Network](2024-01-02 03:04:05)-rtmp://h/a";
    QTest::newRow("media without record") << 0 << -1 << "x"
                                          << "[Network](2024-01-02 03:04:05)-x";
    QTest::newRow("screen") << 4 << 0 << "Screen 0"
                            << "[Screen](2024-01-02 03:04:05)-Screen 0";
    QTest::newRow("screen region") << 4 << 1 << "Screen 0"
                                   << "[Screen Crop](2024-01-02 03:04:05)-Screen 0";
    QTest::newRow("screen without record") << 4 << -1 << "S"
                                           << "[Screen](2024-01-02 03:04:05)-S";
    QTest::newRow("camera") << 1 << -1 << "USB Cam"
                            << "[Camera](2024-01-02 03:04:05)-USB Cam";
    QTest::newRow("text") << 2 << -1 << "hello"
                          << "[Text](2024-01-02 03:04:05)-hello";
    QTest::newRow("image") << 3 << -1 << "a.png"
                           << "[Image](2024-01-02 03:04:05)-a.png";
    QTest::newRow("window") << 5 << -1 << "Editor"
                            << "[Window](2024-01-02 03:04:05)-Editor";
    QTest::newRow("game") << 6 << -1 << "Game"
                          << "[Game](2024-01-02 03:04:05)-Game";
    // Type 9 has no kind word, so the brackets stay empty rather than the call failing.
    QTest::newRow("mobile has no kind word") << 9 << -1 << "phone"
                                             << "[](2024-01-02 03:04:05)-phone";
    // Guards against the item being run through QString::arg-style substitution: the percent
    // placeholders must come out verbatim.
    QTest::newRow("item with placeholders") << 3 << -1 << "%1 %2.png"
                                            << "[Image](2024-01-02 03:04:05)-%1 %2.png";
}

void TestLMROBSSourceControl::generatedNames()
{
    QFETCH(int, type);
    QFETCH(int, flag);
    QFETCH(QString, item);
    QFETCH(QString, expected);

    // Both records are built, but only the one matching the type is passed. Every non-media type
    // with a flag of 0 or more gets the monitor record, which only the monitor rows use.
    LMRMediaSettings media = {};
    media.isLocalFile = flag == 1;
    LMRMonitorSettings monitor = {};
    monitor.isCrop = flag == 1;
    const void *record = nullptr;
    if (flag >= 0)
        record = type == LMR_SOURCE_MEDIA ? static_cast<const void *>(&media)
                                          : static_cast<const void *>(&monitor);

    // A fixed timestamp makes the expected strings deterministic; the name embeds it to the
    // second.
    const QDateTime when(QDate(2024, 1, 2), QTime(3, 4, 5));
    QCOMPARE(LMROBSSourceControl::makeSourceName(type, record, item, when), expected);
}

// Each expected string is the kind word in the Chinese translation for that type and flag,
// compared verbatim.
void TestLMROBSSourceControl::kindWordsAreTranslated_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("flag");
    QTest::addColumn<QString>("expected");

    QTest::newRow("screen") << 4 << 0 << QString::fromUtf8("全屏");
    QTest::newRow("screen region") << 4 << 1 << QString::fromUtf8("自由录屏");
    QTest::newRow("local file") << 0 << 1 << QString::fromUtf8("本地文件");
    QTest::newRow("stream") << 0 << 0 << QString::fromUtf8("网络流");
}

void TestLMROBSSourceControl::kindWordsAreTranslated()
{
    QFETCH(int, type);
    QFETCH(int, flag);
    QFETCH(QString, expected);

    // The .qm file is compiled into a resource, which must be registered before QTranslator can
    // open its ":/" path.
    Q_INIT_RESOURCE(lmrresources);
    QTranslator translator;
    QVERIFY(translator.load(":/translation/lumoraassistant_zh.qm"));
    QCoreApplication::installTranslator(&translator);

    LMRMediaSettings media = {};
    media.isLocalFile = flag;
    LMRMonitorSettings monitor = {};
    monitor.isCrop = flag;
    // Here the record is never null, so the kind word always comes from the flag and not from the
    // fallback.
    const void *record = type == LMR_SOURCE_MEDIA ? static_cast<const void *>(&media) : &monitor;
    const QString word = LMROBSSourceControl::kindWord(type, record);
    // The translator is removed before comparing. A failing QCOMPARE returns early, and that would
    // leave this stack object installed in the application after it is destroyed.
    QCoreApplication::removeTranslator(&translator);
    QCOMPARE(word, expected);
}

// Checks that obsCreatedSource fires once per successful creation, carrying the name as its first
// argument, and never when the engine refuses.
void TestLMROBSSourceControl::createAnnouncesOnlySuccess()
{
    QSignalSpy created(service(), &LMROBSService::obsCreatedSource);
    const LMRImageSettings image = imageRecord();

    // A non-negative result means success; errors are the negative LMR_* codes compared below.
    QVERIFY(service()->createSource(LMR_SOURCE_IMAGE, "[Image](2024-01-02 03:04:05)-a.png", &image, 1, -1) >=
            0);
    QCOMPARE(created.count(), 1);
    QCOMPARE(created.at(0).at(0).toString(), QString("[Image](2024-01-02 03:04:05)-a.png"));

    // Same name again: the engine refuses, nothing is announced.
    QCOMPARE(service()->createSource(LMR_SOURCE_IMAGE, "[Image](2024-01-02 03:04:05)-a.png", &image, 1, -1),
             int(LMR_ERROR_EXISTS));
    // Forces the fake's next CreateSource call to fail, so the error path is exercised with a name
    // that would otherwise be accepted.
    lmrfake::failNext("CreateSource", LMR_ERROR_FAILED);
    QCOMPARE(service()->createSource(LMR_SOURCE_IMAGE, "other", &image, 1, -1), int(LMR_ERROR_FAILED));
    // Still one: neither the duplicate nor the forced failure added a signal.
    QCOMPARE(created.count(), 1);
    QVERIFY(!lmrfake::hasSource("other"));
}

// The three selector-preview names are removed silently. Any other name is announced, including
// one made of a bare bracketed kind word.
void TestLMROBSSourceControl::removingAnnouncesExceptSelectorPreviews_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("announced");

    QTest::newRow("monitor preview") << "MonitorSelector" << false;
    QTest::newRow("window preview") << "WinCapSelector" << false;
    QTest::newRow("game preview") << "GameCapSelector" << false;
    QTest::newRow("ordinary") << "[Image](2024-01-02 03:04:05)-a.png" << true;
    QTest::newRow("fixed name") << QString::fromUtf8("[全屏]") << true;
}

void TestLMROBSSourceControl::removingAnnouncesExceptSelectorPreviews()
{
    QFETCH(QString, name);
    QFETCH(bool, announced);

    const LMRImageSettings image = imageRecord();
    QVERIFY(service()->createSource(LMR_SOURCE_IMAGE, name, &image, 1, -1) >= 0);
    // The source is selected explicitly so removeCurrentSource has a target; the check below
    // proves selection took.
    service()->selectSource(name);
    QCOMPARE(service()->currentSourceName(), name);

    // The spy is created after creation so it counts only the removal.
    QSignalSpy deleted(service(), &LMROBSService::obsDeletedSource);
    service()->removeCurrentSource();
    // The source leaves the fake scene whether or not the removal is announced.
    QVERIFY(!lmrfake::hasSource(name.toStdString()));
    QCOMPARE(deleted.count(), announced ? 1 : 0);
    if (announced)
        QCOMPARE(deleted.at(0).at(0).toString(), name);
}

void TestLMROBSSourceControl::removingWithoutCurrentSourceAnnouncesNothing()
{
    const LMRImageSettings image = imageRecord();
    QVERIFY(service()->createSource(LMR_SOURCE_IMAGE, "a", &image, 1, -1) >= 0);
    // Calling with no name clears the selection, so removeCurrentSource must neither delete "a"
    // nor announce anything.
    service()->selectSource();
    QSignalSpy deleted(service(), &LMROBSService::obsDeletedSource);
    service()->removeCurrentSource();
    QCOMPARE(deleted.count(), 0);
    QVERIFY(lmrfake::hasSource("a"));
}

void TestLMROBSSourceControl::removeAllSourcesEmptiesTheScene()
{
    const LMRImageSettings image = imageRecord();
    for (const char *name : {"a", "b", "c"})
        QVERIFY(service()->createSource(LMR_SOURCE_IMAGE, name, &image, 1, -1) >= 0);
    QSignalSpy deleted(service(), &LMROBSService::obsDeletedSource);
    // Removing all sources announces each one, giving one signal per source (three here).
    service()->removeAllSources();
    QVERIFY(lmrfake::sourceNames().empty());
    QCOMPARE(deleted.count(), 3);
}

// Sources are created bottom first, so "top" is the most recent. enumSources appends names from
// topmost down and keeps entries already in the list.
void TestLMROBSSourceControl::enumerationIsTopMostFirst()
{
    const LMRImageSettings image = imageRecord();
    for (const char *name : {"bottom", "middle", "top"})
        QVERIFY(service()->createSource(LMR_SOURCE_IMAGE, name, &image, 1, -1) >= 0);
    QStringList list{"kept"};
    service()->enumSources(list);
    QCOMPARE(list, QStringList({"kept", "top", "middle", "bottom"}));
}

// enumSources only appends. An empty scene adds nothing, and a refused engine call leaves the
// caller's list as it was.
void TestLMROBSSourceControl::enumerationOfEmptySceneLeavesListUnchanged()
{
    QStringList list{"x", "y"};
    service()->enumSources(list);
    QCOMPARE(list, QStringList({"x", "y"}));

    service()->uninitEngine(); // the engine refuses: still unchanged
    service()->enumSources(list);
    QCOMPARE(list, QStringList({"x", "y"}));
}

void TestLMROBSSourceControl::visibilityFollowsTheEngine()
{
    LMRTextSettings text = {};
    text.text = "t";
    text.visible = 1;
    QVERIFY(service()->createSource(LMR_SOURCE_TEXT, "shown", &text, 1, -1) >= 0);
    text.visible = 0;
    QVERIFY(service()->createSource(LMR_SOURCE_TEXT, "hidden", &text, 1, -1) >= 0);

    // Seeded with 99 so the checks below prove sourceVisible writes the type, for a hidden source
    // as well as a visible one.
    int type = 99;
    QVERIFY(service()->sourceVisible("shown", &type));
    QCOMPARE(type, int(LMR_SOURCE_TEXT));
    QVERIFY(!service()->sourceVisible("hidden", &type));
    QCOMPARE(type, int(LMR_SOURCE_TEXT));

    // Visibility is changed through the engine API directly, bypassing the service. The next check
    // therefore shows the service reads the engine rather than a cached flag.
    QCOMPARE(LMRSourcesVisible("shown", false), int(LMR_OK));
    QVERIFY(!service()->sourceVisible("shown"));

    // An unknown name reports not visible and writes -1 into the type.
    QVERIFY(!service()->sourceVisible("unknown", &type));
    QCOMPARE(type, -1);
}

void TestLMROBSSourceControl::nullNameSelectsNothing()
{
    const LMRImageSettings image = imageRecord();
    QVERIFY(service()->createSource(LMR_SOURCE_IMAGE, "a", &image, 1, -1) >= 0);
    // sourceSelectionChanged carries the new name first and the previous one second. "a" is the
    // previous one because createSource left it selected.
    QSignalSpy spy(service(), &LMROBSService::sourceSelectionChanged);

    service()->selectSource();
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toString(), QString());
    QCOMPARE(spy.at(0).at(1).toString(), QString("a"));
    // Clearing the selection reaches the engine as well: the fake has no current source.
    QVERIFY(lmrfake::currentSource().empty());

    service()->selectSource("a");
    QCOMPARE(spy.at(1).at(0).toString(), QString("a"));
    QCOMPARE(service()->currentSourceType(), int(LMR_SOURCE_IMAGE));
}

void TestLMROBSSourceControl::renameKeepsSourceAndSelection()
{
    const LMRImageSettings image = imageRecord();
    QVERIFY(service()->createSource(LMR_SOURCE_IMAGE, "old", &image, 1, -1) >= 0);
    QCOMPARE(service()->renameSource("old", "new"), int(LMR_OK));
    // The fake records the rename arguments new name first, then old.
    QCOMPARE(lmrfake::lastCall("LMRRenameSource").args, std::vector<std::string>({"new", "old"}));
    QVERIFY(lmrfake::hasSource("new"));
    QVERIFY(!lmrfake::hasSource("old"));
    // The selection follows the source to its new name, so a renamed current source stays current.
    QCOMPARE(service()->currentSourceName(), QString("new"));
    // Renaming a name that does not exist returns a negative error code.
    QVERIFY(service()->renameSource("missing", "x") < 0);
}

void TestLMROBSSourceControl::existence()
{
    const LMRImageSettings image = imageRecord();
    QVERIFY(service()->createSource(LMR_SOURCE_IMAGE, QString::fromUtf8("[全屏]"), &image, 1, -1) >= 0);
    QVERIFY(service()->sourceExists(QString::fromUtf8("[全屏]")));
    // Matching is by exact name: a source named by the translated kind word does not make the
    // English-bracketed name exist.
    QVERIFY(!service()->sourceExists("[Screen]"));
    // Calls are cleared so the count below shows an empty name is rejected without querying the
    // engine.
    lmrfake::clearCalls();
    QVERIFY(!service()->sourceExists(QString()));
    QCOMPARE(lmrfake::callCount("LMRGetSourceSettingByName"), 0);
}

void TestLMROBSSourceControl::boundTypeIsStored()
{
    const LMRImageSettings image = imageRecord();
    QVERIFY(service()->createSource(LMR_SOURCE_IMAGE, "a", &image, 1, -1) >= 0);
    // createSource selected "a", so currentBoundType and setBoundType act on it and start from the
    // record's LMR_BOUND_FREE.
    QCOMPARE(service()->currentBoundType(), int(LMR_BOUND_FREE));
    service()->setBoundType(LMR_BOUND_KEEP_ASPECT);
    QCOMPARE(service()->currentBoundType(), int(LMR_BOUND_KEEP_ASPECT));
    void *record = nullptr;
    int type = -1;
    // The engine allocates the record it returns, so it must be released with
    // LMRDeleteSourceSetting using the type it reported.
    QVERIFY(LMRGetSourceSettingByName("a", &type, &record));
    QCOMPARE(static_cast<LMRImageSettings *>(record)->boundType, int(LMR_BOUND_KEEP_ASPECT));
    LMRDeleteSourceSetting(type, record);
}

// The engine stores x, y, width, height, and sourceRect returns an inclusive QRect. For 10, 20,
// 300, 200 the right edge is 10+300-1=309 and the bottom is 20+200-1=219.
void TestLMROBSSourceControl::sourceRectIsInclusive()
{
    const LMRImageSettings image = imageRecord();
    QVERIFY(service()->createSource(LMR_SOURCE_IMAGE, "a", &image, 1, -1) >= 0);
    QVERIFY(LMRSetSourceTransformInfo("a", 10, 20, 300, 200));
    const QRect rect = service()->sourceRect("a");
    QCOMPARE(rect.left(), 10);
    QCOMPARE(rect.top(), 20);
    QCOMPARE(rect.right(), 309);
    QCOMPARE(rect.bottom(), 219);

    // An unknown name yields a null QRect: left 0, right and bottom -1.
    const QRect unknown = service()->sourceRect("missing");
    QCOMPARE(unknown.left(), 0);
    QCOMPARE(unknown.right(), -1);
    QCOMPARE(unknown.bottom(), -1);
}

// Widths scale by canvas width over theme width and heights by canvas height over theme height,
// truncating, and the result is made inclusive. For the 720p row the factor is 1.5: x=150, y=75,
// width 960 gives right 150+960-1=1109, height 540 gives bottom 75+540-1=614. In the truncation
// row, 3*1.92=5.76 becomes 5, so the right edge is 1+5-1=5. Vertically 3*1.08=3.24 becomes 3, so
// the bottom is 3.
void TestLMROBSSourceControl::themeToCanvas_data()
{
    QTest::addColumn<QString>("output");     // output resolution (canvas is 1080 high)
    QTest::addColumn<QString>("resolution"); // theme resolution
    QTest::addColumn<QRect>("frame");        // x, y, width, height in theme pixels
    QTest::addColumn<QRect>("expected");     // inclusive, canvas pixels

    QTest::newRow("same space") << "1920*1080"
                                << "1920*1080" << QRect(0, 0, 100, 50) << QRect(QPoint(0, 0), QPoint(99, 49));
    QTest::newRow("720p theme") << "1920*1080"
                                << "1280*720" << QRect(100, 50, 640, 360)
                                << QRect(QPoint(150, 75), QPoint(1109, 614));
    QTest::newRow("truncation") << "1920*1080"
                                << "1000*1000" << QRect(1, 1, 3, 3) << QRect(QPoint(1, 1), QPoint(5, 3));
    // An unreadable or zero-width theme resolution returns the frame untouched, not converted to
    // inclusive form.
    QTest::newRow("unreadable resolution") << "1920*1080"
                                           << "wide" << QRect(5, 5, 10, 10) << QRect(5, 5, 10, 10);
    QTest::newRow("zero resolution") << "1920*1080"
                                     << "0*720" << QRect(5, 5, 10, 10) << QRect(5, 5, 10, 10);
}

void TestLMROBSSourceControl::themeToCanvas()
{
    QFETCH(QString, output);
    QFETCH(QString, resolution);
    QFETCH(QRect, frame);
    QFETCH(QRect, expected);

    // Every row sets the same output, so only the theme resolution varies between rows.
    setOutput(output.toLatin1().constData());
    QCOMPARE(service()->themeToCanvas(frame, resolution), expected);
}

// The 1920 by 1080 canvas is scaled down to the output size and made inclusive. For 1280 by 720
// the factor is 2/3: 300,150,600,300 becomes 200,100 with width 400 and height 200, so the corners
// are (200,100) and (599,299).
void TestLMROBSSourceControl::canvasToOutput_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<QRect>("rect");
    QTest::addColumn<QRect>("expected");

    QTest::newRow("whole canvas to 720p")
        << "1280*720" << QRect(0, 0, 1920, 1080) << QRect(QPoint(0, 0), QPoint(1279, 719));
    QTest::newRow("part to 720p") << "1280*720" << QRect(300, 150, 600, 300)
                                  << QRect(QPoint(200, 100), QPoint(599, 299));
    // When the output equals the canvas, the rectangle comes back as given, not made inclusive.
    QTest::newRow("same size") << "1920*1080" << QRect(7, 9, 11, 13) << QRect(7, 9, 11, 13);
}

void TestLMROBSSourceControl::canvasToOutput()
{
    QFETCH(QString, output);
    QFETCH(QRect, rect);
    QFETCH(QRect, expected);

    setOutput(output.toLatin1().constData());
    QCOMPARE(service()->canvasToOutput(rect), expected);
}

// Checks that freeSourceList releases the strings the engine put into each kind of item list and
// nulls their pointers. The list structure itself stays owned by the caller.
void TestLMROBSSourceControl::itemListsAreReleased()
{
    auto *cameras = new LMRCameraList;
    // A selector-preview name fills the camera list and returns the number of items, one camera in
    // the fake.
    QCOMPARE(CreateCamSourceEx("CameraSelector", cameras, 1, -1), 1);
    QVERIFY(cameras->items[0].id && cameras->items[0].name);
    LMROBSSourceControl::freeSourceList(LMR_SOURCE_CAMERA, cameras);
    QVERIFY(!cameras->items[0].id && !cameras->items[0].name);
    delete cameras;

    // The fake reports two windows, so the window list gets two items and the call returns 2.
    lmrfake::setWindows({{"0x1", "One"}, {"0x2", "Two"}});
    LMRWindowList windows = {};
    QCOMPARE(CreateWinCapSource("WinCapSelector", &windows, 1, -1), 2);
    LMROBSSourceControl::freeSourceList(LMR_SOURCE_WINDOW, &windows);
    QVERIFY(!windows.items[0].id && !windows.items[1].name);

    LMRMonitorList monitors = {};
    QCOMPARE(CreateMonitorSource("MonitorSelector", &monitors, 1, -1), 1);
    LMROBSSourceControl::freeSourceList(LMR_SOURCE_MONITOR, &monitors);
    QVERIFY(!monitors.items[0].name);
}

QTEST_GUILESS_MAIN(TestLMROBSSourceControl)
#include "tst_lmrobssourcecontrol.moc"
