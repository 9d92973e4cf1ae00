// The theme panel against the simulated platform and the engine double: paging and its end, tabs
// held while a page loads, tiles of cached themes, downloads that each update their own tile,
// failures, applying a theme and the maker-only tools.
#include "lmr_fake_control.h"
#include "lmralertanswerer.h"
#include "lmrapiservice.h"
#include "lmrenginehelpers.h"
#include "lmrobsservice.h"
#include "lmrobsthemecontrol.h"
#include "lmrplatformsimulator.h"
#include "lmrservices.h"
#include "lmrthemebrowser.h"
#include "lmrthemeservice.h"
#include "qelabel.h"
#include "themecontrolpanel.h"
#include "themecontrolpanelitemview.h"
#include "themetestzip.h"

#include <QDir>
#include <QListWidget>
#include <QNetworkAccessManager>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The list request path. Tests force results on it and count the requests made to it.
const QString ListPath = QStringLiteral("/openapi/pc_live_tool/template_list");

// Only the maker switch matters to the panel.
class PanelContext : public LMRAppContext
{
public:
    // Returned by maker(); init clears it, so maker mode is off unless a test sets "1".
    QString makerValue;
    QSettings *appSettings() const override { return nullptr; }
    QSettings *sourceSettings() const override { return nullptr; }
    QString dataDirectory() const override { return QString(); }
    QJsonObject liveConfig() const override { return QJsonObject(); }
    // The output is a fixed 1280x720; the out-parameters are left untouched.
    QSize outputResolution(bool *, int *) const override { return QSize(1280, 720); }
    void applyOutputSettings(bool) override {}
    void applyAdvancedOutput() override {}
    int outputVolume(int) override { return 100; }
    void setDesktopAudioEnabled(bool) override {}
    void initAudioDevices() override {}
    bool recordEnabled() const override { return false; }
    bool isAdvancedConfig() const override { return false; }
    QString skipTimer() const override { return QString(); }
    QString advUrl() const override { return QString(); }
    QString maker() const override { return makerValue; }
    bool showLogin() override { return false; }
};

using lmrtest::sceneNames;

} // namespace

class TestThemeControlPanel : public QObject
{
    Q_OBJECT

private:
    // Tabs and the list are found by object name. The three tab names are written exactly as the
    // panel's widgets carry them.
    QPushButton *tab(const char *name) { return m_panel->findChild<QPushButton *>(QLatin1String(name)); }
    QListWidget *list() { return m_panel->findChild<QListWidget *>(QStringLiteral("listWidget")); }
    // Both helpers exist because a mixed state must fail both: tabsDisabled is not simply
    // !tabsEnabled.
    bool tabsEnabled()
    {
        return tab("buttonHorizonal")->isEnabled() && tab("buttonVertical")->isEnabled() &&
               tab("buttonLocal")->isEnabled();
    }
    bool tabsDisabled()
    {
        return !tab("buttonHorizonal")->isEnabled() && !tab("buttonVertical")->isEnabled() &&
               !tab("buttonLocal")->isEnabled();
    }
    // The fourth service is null. An apply delay of zero lets a click apply at once. show() is
    // needed because isVisible is false for every child of a hidden widget, which would hide the
    // difference the maker test checks.
    void openPanel()
    {
        m_panel.reset(new ThemeControlPanel(LMRWindowServices{&m_context, LMROBSService::instance(),
                                                              LMRApiService::instance(), nullptr,
                                                              LMRThemeService::instance()}));
        m_panel->setApplyDelay(0);
        m_panel->show();
    }
    // Spins the event loop until the browser has stopped loading, for at most ten seconds. It
    // returns false on timeout so the caller's QVERIFY fails.
    bool waitForPage()
    {
        return QTest::qWaitFor([this] { return !m_panel->browser()->isLoading(); }, 10000);
    }

    // Lives for the whole test case: it serves as TMPDIR and as the root of the cache.
    QTemporaryDir m_home;
    LMRPlatformSimulator m_sim;
    PanelContext m_context;
    std::unique_ptr<ThemeControlPanel> m_panel;

private slots:
    // One network manager is shared by the api service, the theme service and QELabel, and all
    // point at the simulator. TMPDIR is set before any of them can make temporary files.
    void initTestCase()
    {
        Q_INIT_RESOURCE(lmrresources);
        qputenv("TMPDIR", m_home.path().toUtf8());
        QVERIFY(m_sim.start());
        auto manager = QSharedPointer<QNetworkAccessManager>::create();
        LMRApiService::instance()->setNetworkManager(manager);
        LMRApiService::instance()->setBaseHost(m_sim.baseUrl());
        LMRThemeService::instance()->setNetworkManager(manager);
        LMRThemeService::instance()->setEngine(LMROBSService::instance());
        LMRThemeService::instance()->themeControl()->setCreationWaits(0, 0);
        QELabel::setNetworkManager(manager.data());
    }

    // The simulator is reset, clearing its forced results and request log. The cache is wiped so
    // that a theme downloaded in one test does not show "Apply" in the next.
    void init()
    {
        m_sim.reset();
        lmrfake::reset();
        QCOMPARE(
            LMROBSService::instance()->initEngine(0, 1920, 1080, 1, 800, 450, 0, QSize(), 1, {}, 0, 0, 1.0f),
            int(LMR_OK));
        const QString cache = m_home.filePath(QStringLiteral("cache"));
        QDir(cache).removeRecursively();
        LMRThemeService::instance()->setCacheDirectory(cache);
        m_context.makerValue.clear();
    }

    // The panel is destroyed first, while the engine it was built on is still running.
    void cleanup()
    {
        m_panel.reset();
        LMROBSService::instance()->uninitEngine();
    }

    // The simulator's first landscape page has 6 themes and the next adds 2, making 8. The
    // portrait tab starts again with 3. The list request has to carry a valid signature.
    void opensOnTheFirstLandscapePage()
    {
        openPanel();
        QVERIFY(tab("buttonHorizonal")->isChecked());
        // No tab change while the page is on its way.
        QVERIFY(tabsDisabled());
        QVERIFY(waitForPage());
        QVERIFY(tabsEnabled());
        QCOMPARE(list()->count(), 6);
        const LMRSimRequest request = m_sim.lastRequest(ListPath);
        QVERIFY(request.signatureValid);
        QCOMPARE(m_panel->browser()->requestParameters().value("pageIndex").toInt(), 1);
        QCOMPARE(m_panel->itemView(0)->actionText(), QStringLiteral("Download"));

        // Scrolling to the end loads the next page; the portrait tab starts again at page 1.
        m_panel->browser()->requestNextPage();
        QVERIFY(tabsDisabled());
        QVERIFY(waitForPage());
        QCOMPARE(list()->count(), 8);
        tab("buttonVertical")->click();
        QVERIFY(waitForPage());
        QCOMPARE(list()->count(), 3);
        QCOMPARE(m_panel->browser()->requestParameters().value("screen").toInt(), 1);
    }

    // An empty first page marks the list as ended. A later scroll then sends no request, and the
    // request count stays the same.
    void emptyFirstPageEndsTheList()
    {
        m_sim.forceResult(ListPath, 1, QString(), QJsonObject{{"list", QJsonArray()}});
        openPanel();
        QVERIFY(waitForPage());
        QCOMPARE(list()->count(), 0);
        QVERIFY(m_panel->browser()->requestParameters().value("isEnd").toBool());
        const int requests = m_sim.requests(ListPath).size();
        m_panel->didScrollListWidget();
        QVERIFY(!m_panel->browser()->isLoading());
        QCOMPARE(m_sim.requests(ListPath).size(), requests);
    }

    // A zero row forces a result of 0 with the message "busy"; any other row forces that HTTP
    // status.
    void failedPageGivesTheTabsBack_data()
    {
        QTest::addColumn<int>("httpStatus");
        QTest::newRow("result not 1") << 0;
        QTest::newRow("transport error") << 500;
    }

    // A failed page does not mark the end, so the tabs come back and a scroll asks again. The
    // retry gets the normal 6 themes.
    void failedPageGivesTheTabsBack()
    {
        QFETCH(int, httpStatus);
        if (httpStatus)
            m_sim.forceHttpStatus(ListPath, httpStatus);
        else
            m_sim.forceResult(ListPath, 0, QStringLiteral("busy"));
        openPanel();
        QVERIFY(waitForPage());
        QVERIFY(tabsEnabled());
        QCOMPARE(list()->count(), 0);
        QVERIFY(!m_panel->browser()->requestParameters().value("isEnd").toBool());
        // Scrolling tries again.
        m_panel->browser()->requestNextPage();
        QVERIFY(waitForPage());
        QCOMPARE(list()->count(), 6);
    }

    // A cache folder named by a theme's id with a description in it marks that theme as local.
    // Here that is the second tile, id 102, which shows "Apply" and has its cover pointed at the
    // cached thumb.jpg.
    void cachedThemeShowsApply()
    {
        QVERIFY(QDir().mkpath(m_home.filePath("cache/102")));
        QFile description(m_home.filePath("cache/102/theme.lthm"));
        QVERIFY(description.open(QIODevice::WriteOnly));
        description.write(minimalDescription("Neon Night"));
        description.close();
        openPanel();
        QVERIFY(waitForPage());
        ThemeControlPanelItemView *cached = m_panel->itemView(1);
        QCOMPARE(cached->actionText(), QStringLiteral("Apply"));
        QCOMPARE(cached->state(), int(ThemeControlPanelItemView::LocalState));
        QCOMPARE(m_panel->browser()->theme(1).value("cover").toString(),
                 QDir(m_home.filePath("cache")).absoluteFilePath("102/thumb.jpg"));
        QCOMPARE(m_panel->itemView(0)->actionText(), QStringLiteral("Download"));
    }

    // Two downloads run at once. Every progress signal's first argument is a tile row, and only
    // rows 2 and 4 may appear. Afterwards exactly those two tiles show "Apply", and the local list
    // holds two themes.
    void twoDownloadsUpdateTheirOwnTiles()
    {
        openPanel();
        QVERIFY(waitForPage());
        QSignalSpy progress(m_panel->browser(), &LMRThemeBrowser::downloadProgressChanged);
        QSignalSpy finished(m_panel->browser(), &LMRThemeBrowser::downloadFinished);
        m_panel->itemView(2)->didClickedDownloadButton();
        m_panel->itemView(4)->didClickedDownloadButton();
        QVERIFY(m_panel->itemView(2)->isDownloading());
        QVERIFY(m_panel->itemView(4)->isDownloading());
        QVERIFY(!m_panel->itemView(3)->isDownloading());
        QVERIFY(QTest::qWaitFor([&] { return finished.size() == 2; }, 20000));
        for (const QList<QVariant> &args : progress)
            QVERIFY2(args.at(0).toInt() == 2 || args.at(0).toInt() == 4, "progress reached another tile");
        for (int row = 0; row < list()->count(); ++row) {
            const bool downloaded = row == 2 || row == 4;
            QCOMPARE(m_panel->itemView(row)->actionText(),
                     downloaded ? QStringLiteral("Apply") : QStringLiteral("Download"));
            QVERIFY(!m_panel->itemView(row)->isDownloading());
        }
        QCOMPARE(LMRThemeService::instance()->localThemeList(false).size(), 2);
    }

    // The first tile's zip answers 404. The tile goes back to "Download" with no spinner, and no
    // cache folder is left for theme 101.
    void failedDownloadAlertsAndKeepsDownload()
    {
        openPanel();
        QVERIFY(waitForPage());
        m_sim.forceHttpStatus(QStringLiteral("/themes/101.zip"), 404);
        // Created before the click so it is ready to answer the alert the failed download raises.
        LMRAlertAnswerer answerer;
        m_panel->itemView(0)->didClickedDownloadButton();
        QVERIFY(answerer.waitForAlert(20000));
        QCOMPARE(answerer.seen().first().title, QStringLiteral("Tips"));
        QCOMPARE(answerer.seen().first().message, QStringLiteral("Download failed or theme broken."));
        QCOMPARE(m_panel->itemView(0)->actionText(), QStringLiteral("Download"));
        QVERIFY(!m_panel->itemView(0)->isDownloading());
        QVERIFY(!QFileInfo::exists(m_home.filePath("cache/101")));
    }

    // An existing source "old" must be gone after applying. Once downloaded, the same button
    // applies the theme, and the scene becomes the theme's three sources with an image first.
    void applyReplacesTheScene()
    {
        LMRImageSettings old{};
        old.file = "/nowhere.png";
        old.visible = 1;
        QVERIFY(LMROBSService::instance()->createSource(LMR_SOURCE_IMAGE, "old", &old, 1, -1) >= 0);
        openPanel();
        QVERIFY(waitForPage());
        QSignalSpy finished(m_panel->browser(), &LMRThemeBrowser::downloadFinished);
        m_panel->itemView(0)->didClickedDownloadButton();
        QVERIFY(finished.wait(20000));
        m_panel->itemView(0)->didClickedDownloadButton(); // now "Apply"
        QVERIFY(QTest::qWaitFor([] { return sceneNames().size() == 3; }, 5000));
        QVERIFY(!sceneNames().contains("old"));
        QVERIFY(sceneNames().first().startsWith("[Image]"));
    }

    // The theme is listed while its description is still valid, then the file is broken before the
    // click. Applying reports the reader's error, and the old scene stays as it was.
    void brokenLocalThemeKeepsTheScene()
    {
        LMRImageSettings old{};
        old.file = "/nowhere.png";
        old.visible = 1;
        QVERIFY(LMROBSService::instance()->createSource(LMR_SOURCE_IMAGE, "old", &old, 1, -1) >= 0);
        QVERIFY(QDir().mkpath(m_home.filePath("cache/7")));
        QFile description(m_home.filePath("cache/7/theme.lthm"));
        QVERIFY(description.open(QIODevice::WriteOnly));
        description.write(minimalDescription("Seven"));
        description.close();
        // Reads the cache after the description has been written, so the local tab lists the
        // theme.
        LMRThemeService::instance()->localThemeList(true);
        openPanel();
        QVERIFY(waitForPage());
        tab("buttonLocal")->click();
        QCOMPARE(list()->count(), 1);
        // The file breaks after it was listed.
        QVERIFY(description.open(QIODevice::WriteOnly));
        description.write("{ broken");
        description.close();
        LMRAlertAnswerer answerer;
        // The alert is modal: it has been answered once the click returns.
        m_panel->itemView(0)->didClickedDownloadButton();
        QCOMPARE(answerer.seen().size(), 1);
        QVERIFY(answerer.seen().first().message.contains("not valid JSON"));
        QCOMPARE(sceneNames(), QStringList({"old"}));
    }

    // Only the value "1" turns on maker mode; an absent value or "0" keeps the tools hidden.
    void makerToolsOnlyInMakerMode_data()
    {
        QTest::addColumn<QString>("maker");
        QTest::addColumn<bool>("shown");
        QTest::newRow("absent") << QString() << false;
        QTest::newRow("zero") << "0" << false;
        QTest::newRow("one") << "1" << true;
    }

    // The show/hide label is visible in every mode, and clicking it emits clickedHideOnPanel once.
    // The final wait lets the first page finish before cleanup destroys the panel.
    void makerToolsOnlyInMakerMode()
    {
        QFETCH(QString, maker);
        QFETCH(bool, shown);
        m_context.makerValue = maker;
        openPanel();
        for (const char *name : {"labelLoad", "labelSave", "labelClear"})
            QCOMPARE(m_panel->findChild<QWidget *>(QLatin1String(name))->isVisible(), shown);
        QVERIFY(m_panel->findChild<QWidget *>(QStringLiteral("labelShowHide"))->isVisible());
        QSignalSpy hide(m_panel.get(), &ThemeControlPanel::clickedHideOnPanel);
        m_panel->didClickedHideLabel();
        QCOMPARE(hide.size(), 1);
        QVERIFY(waitForPage());
    }

    // Stops the theme service once all tests are done.
    void cleanupTestCase() { LMRThemeService::shutdown(); }
};

// The panel is a widget, so a full application object is needed.
QTEST_MAIN(TestThemeControlPanel)
#include "tst_themecontrolpanel.moc"
