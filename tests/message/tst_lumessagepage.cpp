// The viewer on the platform's interactive-message page, as served by the platform simulator.
#include "browserhandoff.h"
#include "lmrapiservice.h"
#include "lmrcommandchannel.h"
#include "lmrplatformsimulator.h"
#include "lmrtestprocess.h"
#include "lumessage.h"
#include "luwebview.h"
#include "webviewdriver.h"

#include <QDesktopServices>
#include <QTemporaryDir>
#include <QtTest>

class TestLuMessagePage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void commandsAndLinksOfTheMessagePage();
    void pageWithAWrongSignatureShowsNoCommands();

private:
    // Its pages and any https links are served from the simulator.
    QTemporaryDir m_temp;
    LMRPlatformSimulator m_sim;
    // Records URLs passed to QDesktopServices::openUrl instead of a browser opening them.
    BrowserHandOff m_browser;
};

void TestLuMessagePage::initTestCase()
{
    QVERIFY(m_temp.isValid());
    // The command channel's socket lives in the runtime folder: a private one keeps it to this test.
    qputenv("TMPDIR", m_temp.path().toUtf8());
    // The runtime folder sits inside the temporary folder.
    const QString runtime = m_temp.filePath(QStringLiteral("runtime"));
    QVERIFY(lmrUseRuntimeFolder(runtime));
    QVERIFY(m_sim.start());
    // Points the API service at the simulator, so liveMessageUrl builds addresses it serves.
    LMRApiService::instance()->setWebHost(m_sim.baseUrl());
    // Routes https URLs opened through QDesktopServices to m_browser's "open" slot.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &m_browser, "open");
}

void TestLuMessagePage::commandsAndLinksOfTheMessagePage()
{
    LMRCommandServer mainProgram;
    QVERIFY(mainProgram.listen());
    QSignalSpy received(&mainProgram, &LMRCommandServer::commandReceived);

    const QString scid = m_sim.addLivingBroadcast(QStringLiteral("10001"));
    LMRApiService::instance()->setAccessToken(QStringLiteral("tk-demo-10001"));
    // The returned address carries a "sign" query item, which the second test replaces.
    const QString page = LMRApiService::instance()->liveMessageUrl(QStringLiteral("10001"), scid);

    LuMessage window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The spy is created before openPage, so the loadFinished signal cannot be missed.
    QSignalSpy loaded(window.webView(), &QWebEngineView::loadFinished);
    // false keeps the message form. windowForm in tst_luwebpage shows that true switches to the
    // console title.
    window.openPage(QUrl(page), false);
    QVERIFY(loaded.wait(30000));
    QVERIFY(loaded.last().first().toBool());

    WebViewDriver driver(window.webView());
    // Marks the loaded document, so markerStillThere can later tell whether a click replaced it.
    driver.setMarker();
    QVERIFY(driver.click(QStringLiteral("link-sei")));
    QTRY_COMPARE_WITH_TIMEOUT(received.count(), 1, 10000);
    const LMRCommand command = LMRCommand::parse(received.first().first().toUrl());
    QVERIFY(command.isPushSei());
    // These values come from the page the simulator serves.
    QCOMPARE(command.item(QStringLiteral("data")), QStringLiteral("vote-1"));
    QCOMPARE(command.item(QStringLiteral("expiredin")), QStringLiteral("10"));

    QVERIFY(driver.click(QStringLiteral("link-https")));
    // The https link goes to the registered handler, and the checks below show the view did not
    // navigate.
    QTRY_COMPARE_WITH_TIMEOUT(m_browser.opened.size(), 1, 10000);
    QCOMPARE(m_browser.opened.first().scheme(), QStringLiteral("https"));
    QVERIFY(driver.markerStillThere());
    QCOMPARE(window.webView()->url(), QUrl(page));
    // The https click added no command.
    QCOMPARE(received.count(), 1);
}

void TestLuMessagePage::pageWithAWrongSignatureShowsNoCommands()
{
    const QString scid = m_sim.addLivingBroadcast(QStringLiteral("10001"));
    LMRApiService::instance()->setAccessToken(QStringLiteral("tk-demo-10001"));
    QUrl page(LMRApiService::instance()->liveMessageUrl(QStringLiteral("10001"), scid));
    QUrlQuery query(page);
    query.removeQueryItem(QStringLiteral("sign"));
    // The sign item is replaced by a fixed hex string the simulator must reject.
    query.addQueryItem(QStringLiteral("sign"), QStringLiteral("0123456789abcdef0123456789abcdef"));
    page.setQuery(query);

    LuMessage window;
    window.show();
    QSignalSpy loaded(window.webView(), &QWebEngineView::loadFinished);
    window.openPage(page, false);
    QVERIFY(loaded.wait(30000));
    // The click fails because the page shows no command link.
    QVERIFY(!WebViewDriver(window.webView()).click(QStringLiteral("link-sei")));
}

QTEST_MAIN(TestLuMessagePage)
#include "tst_lumessagepage.moc"
