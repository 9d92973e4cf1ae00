/*
 * Checks how the viewer's web view handles link clicks on a local page: command links reach an
 * LMRCommandServer, http and https links go to m_browser through QDesktopServices, and the page
 * itself stays loaded. Before each test, init creates a fresh server and a 400x500 view with the
 * page loaded and empties m_browser.opened; cleanup deletes the view and server. A click that is
 * dropped leaves no trace, so tests click a second, observable link afterwards. Its arrival shows
 * the first click was handled too. The last tests check the view's settings and the LuMessage
 * window's form.
 */
#include "browserhandoff.h"
#include "lmrcommandchannel.h"
#include "lmrtestprocess.h"
#include "lumessage.h"
#include "luwebpage.h"
#include "luwebview.h"
#include "webviewdriver.h"

#include <QDesktopServices>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QWebEngineSettings>
#include <QtTest>

namespace {
// Five links: two command links (one with target=_blank), an https link, an http link and an https
// link with target=_blank. In the attributes, &amp; stands for &.
const char *Page =
    "<!DOCTYPE html><html><body>"
    "<a id='sei' "
    "href='lumoratool://main/action?name=push_sei&amp;data=%7B%22t%22%3A1%7D&amp;expiredin=30'>push</a> "
    "<a id='web' href='https://127.0.0.1:9/elsewhere'>web</a> "
    "<a id='chat' href='http://127.0.0.1:9/chat'>chat</a> "
    "<a id='blank' target='_blank' href='https://127.0.0.1:9/new-window'>new</a> "
    "<a id='blanksei' target='_blank' "
    "href='lumoratool://main/action?name=push_sei&amp;data=b&amp;expiredin=1'>n</a>"
    "</body></html>";
// The "data" item of every command received, in order.
QStringList commandData(const QSignalSpy &received)
{
    // Parses each recorded command URL and collects its data item.
    QStringList data;
    for (const QList<QVariant> &arguments : received)
        data << LMRCommand::parse(arguments.first().toUrl()).item(QStringLiteral("data"));
    return data;
}
} // namespace

class TestLuWebPage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void commandLinkReachesTheMainProgram();
    void commandLinkForANewWindow();
    void otherLinksGoToTheBrowser_data();
    void otherLinksGoToTheBrowser();
    void commandDroppedWhenNothingListens();
    void loadsThatAreNotClicksFollowDefault();
    void scrollBarsOff();
    void windowForm();

private:
    void loadPage();
    void click(const QString &id) { QVERIFY(WebViewDriver(m_view).click(id)); }
    void setMarker() { WebViewDriver(m_view).setMarker(); }
    bool markerStillThere() { return WebViewDriver(m_view).markerStillThere(); }

    QTemporaryDir m_temp;
    QTemporaryDir m_site;
    LuWebView *m_view = nullptr;
    LMRCommandServer *m_server = nullptr;
    BrowserHandOff m_browser;
    QUrl m_pageUrl;
};

void TestLuWebPage::initTestCase()
{
    QVERIFY(m_temp.isValid());
    // The command channel's socket lives in the runtime folder: a private one keeps it to this test.
    qputenv("TMPDIR", m_temp.path().toUtf8());
    const QString runtime = m_temp.filePath(QStringLiteral("runtime"));
    QVERIFY(lmrUseRuntimeFolder(runtime));
    // Both schemes go to m_browser, so no real browser opens.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &m_browser, "open");
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &m_browser, "open");
    // The page is written into its own temporary folder, apart from the runtime folder.
    QFile page(m_site.filePath(QStringLiteral("message.html")));
    QVERIFY(page.open(QIODevice::WriteOnly));
    page.write(Page);
    page.close();
    m_pageUrl = QUrl::fromLocalFile(page.fileName());
}

void TestLuWebPage::init()
{
    // A new server for each test, so each spy sees only that test's commands.
    m_server = new LMRCommandServer;
    QVERIFY(m_server->listen());
    // opened belongs to the whole test object, so it is emptied before each test.
    m_browser.opened.clear();
    m_view = new LuWebView;
    m_view->resize(400, 500);
    m_view->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_view));
    loadPage();
}

void TestLuWebPage::cleanup()
{
    delete m_view;
    delete m_server;
}

void TestLuWebPage::loadPage()
{
    // The spy is created before load, so the finish signal cannot be missed.
    QSignalSpy loaded(m_view, &QWebEngineView::loadFinished);
    m_view->load(m_pageUrl);
    QVERIFY(loaded.wait(20000));
    QVERIFY(loaded.last().first().toBool());
}

void TestLuWebPage::commandLinkReachesTheMainProgram()
{
    QSignalSpy received(m_server, &LMRCommandServer::commandReceived);
    setMarker();
    click(QStringLiteral("sei"));
    QTRY_COMPARE_WITH_TIMEOUT(received.count(), 1, 10000);
    const LMRCommand command = LMRCommand::parse(received.first().first().toUrl());
    QVERIFY(command.isPushSei());
    QCOMPARE(command.item(QStringLiteral("data")), QStringLiteral("{\"t\":1}"));
    QCOMPARE(command.item(QStringLiteral("expiredin")), QStringLiteral("30"));
    // A second link clicked after it: once its command is in, whatever the first click did is too.
    click(QStringLiteral("blanksei"));
    QTRY_COMPARE_WITH_TIMEOUT(received.count(), 2, 10000);
    // Commands arrive in click order.
    QCOMPARE(commandData(received), (QStringList{QStringLiteral("{\"t\":1}"), QStringLiteral("b")}));
    // The unchanged marker and URL show the command link did not navigate the view. The empty list
    // shows it did not reach the browser.
    QVERIFY(markerStillThere());
    QCOMPARE(m_view->url(), m_pageUrl);
    QVERIFY(m_browser.opened.isEmpty());
}

void TestLuWebPage::commandLinkForANewWindow()
{
    QSignalSpy received(m_server, &LMRCommandServer::commandReceived);
    setMarker();
    // A command link with target=_blank still reaches the server, and no new window or browser
    // opens.
    click(QStringLiteral("blanksei"));
    QTRY_COMPARE_WITH_TIMEOUT(received.count(), 1, 10000);
    QCOMPARE(LMRCommand::parse(received.first().first().toUrl()).item(QStringLiteral("data")),
             QStringLiteral("b"));
    click(QStringLiteral("sei"));
    QTRY_COMPARE_WITH_TIMEOUT(received.count(), 2, 10000);
    QCOMPARE(commandData(received), (QStringList{QStringLiteral("b"), QStringLiteral("{\"t\":1}")}));
    QVERIFY(markerStillThere());
    QVERIFY(m_browser.opened.isEmpty());
}

void TestLuWebPage::otherLinksGoToTheBrowser_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QUrl>("expected");
    QTest::newRow("https") << "web" << QUrl(QStringLiteral("https://127.0.0.1:9/elsewhere"));
    QTest::newRow("http") << "chat" << QUrl(QStringLiteral("http://127.0.0.1:9/chat"));
    // An https link with target=_blank also goes to the browser, not a new view.
    QTest::newRow("new window") << "blank" << QUrl(QStringLiteral("https://127.0.0.1:9/new-window"));
}

void TestLuWebPage::otherLinksGoToTheBrowser()
{
    QFETCH(QString, id);
    QFETCH(QUrl, expected);
    QSignalSpy received(m_server, &LMRCommandServer::commandReceived);
    setMarker();
    click(id);
    QTRY_COMPARE_WITH_TIMEOUT(m_browser.opened.size(), 1, 10000);
    QCOMPARE(m_browser.opened.first(), expected);
    // A command link clicked after it: once its command is in, whatever the first click did is too.
    click(QStringLiteral("sei"));
    QTRY_COMPARE_WITH_TIMEOUT(received.count(), 1, 10000);
    QCOMPARE(commandData(received), QStringList{QStringLiteral("{\"t\":1}")});
    // Exactly one browser hand-off happened: the command link added none.
    QCOMPARE(m_browser.opened, QList<QUrl>{expected});
    QVERIFY(markerStillThere());
    QCOMPARE(m_view->url(), m_pageUrl);
}

void TestLuWebPage::commandDroppedWhenNothingListens()
{
    // With the server deleted, nothing listens for the command.
    delete m_server;
    m_server = nullptr;
    click(QStringLiteral("sei"));
    // A web link clicked after it: once it reached the browser, the command link's click was handled.
    click(QStringLiteral("web"));
    QTRY_COMPARE_WITH_TIMEOUT(m_browser.opened.size(), 1, 10000);
    QCOMPARE(m_browser.opened.first(), QUrl(QStringLiteral("https://127.0.0.1:9/elsewhere")));
    // The dropped command left the view on its page.
    QCOMPARE(m_view->url(), m_pageUrl);
    // A new, non-listening server, so m_server again points at an object for cleanup to delete.
    m_server = new LMRCommandServer;
}

void TestLuWebPage::loadsThatAreNotClicksFollowDefault()
{
    // A script-driven navigation is not a link click: it loads in the view.
    QSignalSpy loaded(m_view, &QWebEngineView::loadFinished);
    // Navigating to a fragment by script is not a link click, so the view follows it itself.
    m_view->page()->runJavaScript(QStringLiteral("window.location.href = '#moved';"));
    QTRY_VERIFY_WITH_TIMEOUT(m_view->url().fragment() == QLatin1String("moved"), 10000);
    QVERIFY(m_browser.opened.isEmpty());
}

void TestLuWebPage::scrollBarsOff()
{
    // The page's settings turn off scroll bars.
    QVERIFY(!m_view->page()->settings()->testAttribute(QWebEngineSettings::ShowScrollBars));
    QVERIFY(qobject_cast<LuWebPage *>(m_view->page()));
    // The page is parented to the view, so it is deleted with the view.
    QCOMPARE(m_view->page()->parent(), m_view);
}

void TestLuWebPage::windowForm()
{
    LuMessage window;
    QCOMPARE(window.objectName(), QStringLiteral("LuMessage"));
    // The window starts at its minimum size, 400x550, and can grow to at most 600x960.
    QCOMPARE(window.size(), QSize(400, 550));
    QCOMPARE(window.minimumSize(), QSize(400, 550));
    QCOMPARE(window.maximumSize(), QSize(600, 960));
    // Frameless, with its own 37-pixel title bar and close button.
    QVERIFY(window.windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(window.title(), QStringLiteral("互动消息"));
    QCOMPARE(window.webView()->contextMenuPolicy(), Qt::NoContextMenu);
    QCOMPARE(window.webView()->objectName(), QStringLiteral("webEngineView"));
    QCOMPARE(window.findChild<QWidget *>(QStringLiteral("frameTitleBar"))->height(), 37);
    QVERIFY(window.findChild<QPushButton *>(QStringLiteral("buttonClose")));

    window.show();
    // true switches to the console form: a different title, and a maximum size equal to the
    // primary screen's available area.
    window.openPage(QUrl(QStringLiteral("about:blank")), true);
    QCOMPARE(window.title(), QStringLiteral("控制面板"));
    QCOMPARE(window.maximumSize(), QGuiApplication::primaryScreen()->availableSize());

    QTest::mouseClick(window.findChild<QPushButton *>(QStringLiteral("buttonClose")), Qt::LeftButton);
    // The close button hides the window.
    QVERIFY(!window.isVisible());
}

QTEST_MAIN(TestLuWebPage)
#include "tst_luwebpage.moc"
