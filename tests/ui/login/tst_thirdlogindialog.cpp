// The external sign-in page in a real browser view, against the simulated platform's page.
#include "externalsigninloader.h"
#include "lmralertanswerer.h"
#include "lmrapiservice.h"
#include "lmrplatformsimulator.h"
#include "lmrprivatehome.h"
#include "lmrtestrouting.h"
#include "lmrtestwait.h"
#include "lmrusercontext.h"
#include "lmrwindowtestcontext.h"
#include "logindialog.h"
#include "thirdlogindialog.h"
#include "thirdloginwebpage.h"

#include <QTemporaryFile>
#include <QWebEngineProfile>
#include <cstdio>
#include <unistd.h>

namespace {
// Path of the sign-in page on the simulator. Requests recorded under it show that the page was
// loaded, and their type query item shows which mode asked for it.
const QString PagePath = QStringLiteral("/member/thirdlogin/login");
// Path where the program trades the page's code for a signed-in user. Counting requests here tells
// whether a sign-in got past the page.
const QString ExchangePath = QStringLiteral("/openapi/member/pct_wb_login");
} // namespace

// Each test drives either a ThirdLoginDialog on its own or a LoginDialog that opens one. Before
// each test the simulator is reset and the user context cleared, so request lists start empty and
// no user is signed in.
class TestThirdLoginDialog : public QObject
{
    Q_OBJECT

private:
    LMRWindowTestContext m_app;
    // Plays the whole platform: the API host and the web host both point at it. Its third-login
    // mode decides whether the page answers with a code or with an error.
    LMRPlatformSimulator m_sim;
    // The sign-in dialog gets the page the way the program does: from the library, loaded on demand.
    LMRExternalSignInLoader m_pageLibrary{QStringLiteral(LMR_WEB_SIGNIN_MODULE_PATH)};

    // Gives a LoginDialog the factory for its sign-in page, so the page it opens is the library's
    // class. Every LoginDialog test calls this before the sign-in button is clicked.
    void wire(LoginDialog &login)
    {
        login.setExternalSignIn([this] { return m_pageLibrary.page(); });
    }

private slots:
    void initTestCase()
    {
        lmrFailOnUnroutedReplies();
        QVERIFY(m_sim.start());
        // Both hosts point at the same simulator, so the page address built from the web host and
        // API calls such as the code exchange reach one recording server.
        LMRApiService::instance()->setBaseHost(m_sim.baseUrl());
        LMRApiService::instance()->setWebHost(m_sim.baseUrl());
    }

    void init()
    {
        // Mode, forced answers and recorded requests from one test must not reach the next.
        m_sim.reset();
        LMRUserContext::instance()->clear();
    }

    void pageAddressFollowsTheWebHost()
    {
        const QString webHost = LMRApiService::instance()->webHost();
        // With the web host at the simulator, the expected address is that host, the page path and
        // type=1 for this mode.
        QCOMPARE(ThirdLoginDialog::pageUrl(webHost, ThirdLoginDialog::Weibo),
                 QUrl(m_sim.baseUrl() + QStringLiteral("/member/thirdlogin/login?type=1")));
        // A mode value the dialog does not know, 2 here, gives an empty address instead of a page.
        QVERIFY(ThirdLoginDialog::pageUrl(webHost, 2).isEmpty());
    }

    void grantedCodeAcceptsTheDialog()
    {
        m_sim.setThirdLoginMode(LMRPlatformSimulator::ThirdLoginMode::AutoCode);
        ThirdLoginDialog dialog(LMRApiService::instance()->webHost());
        dialog.setMode(ThirdLoginDialog::Weibo);
        dialog.load();
        // lmrExecWithin runs the dialog's loop with a 60 s limit. In AutoCode mode the simulated
        // page hands over a code, and that accepts the dialog.
        QCOMPARE(lmrExecWithin(dialog, 60000), int(QDialog::Accepted));
        QVERIFY(!dialog.code().isEmpty());
        QVERIFY(dialog.errorCode().isEmpty());
        const QList<LMRSimRequest> pages = m_sim.requests(PagePath);
        QVERIFY(!pages.isEmpty());
        // Only the first page request is checked. Its type item must match the mode set on the
        // dialog.
        QCOMPARE(pages.first().query.queryItemValue(QStringLiteral("type")), QStringLiteral("1"));
        // The address carrying the code is never loaded.
        QVERIFY(m_sim.requests(QStringLiteral("/member/thirdlogin/done")).isEmpty());
    }

    void refusalRejectsTheDialog()
    {
        m_sim.setThirdLoginMode(LMRPlatformSimulator::ThirdLoginMode::AutoError);
        ThirdLoginDialog dialog(LMRApiService::instance()->webHost());
        dialog.setMode(ThirdLoginDialog::Weibo);
        dialog.load();
        // In AutoError mode the page hands over an error instead of a code. The dialog is rejected
        // and keeps the error code as text, while code() stays empty.
        QCOMPARE(lmrExecWithin(dialog, 60000), int(QDialog::Rejected));
        QCOMPARE(dialog.errorCode(), QStringLiteral("21330"));
        QVERIFY(dialog.code().isEmpty());
    }

    void closingBeforeAnyRedirectLeavesBothEmpty()
    {
        ThirdLoginDialog dialog(LMRApiService::instance()->webHost());
        dialog.setMode(ThirdLoginDialog::Weibo);
        dialog.load();
        // exec blocks, so the cancel is scheduled 3 s ahead on the dialog's own timer. It closes
        // the dialog before a result arrives, and neither result is set.
        QTimer::singleShot(3000, &dialog, &ThirdLoginDialog::didClickedCancel);
        QCOMPARE(lmrExecWithin(dialog, 60000), int(QDialog::Rejected));
        QVERIFY(dialog.code().isEmpty());
        QVERIFY(dialog.errorCode().isEmpty());
    }

    void signInStartsWithoutRememberedCookies()
    {
        ThirdLoginDialog dialog(LMRApiService::instance()->webHost());
        // The page's profile stores no cookies on disk, so each sign-in starts without cookies
        // kept from an earlier run.
        QCOMPARE(dialog.page()->profile()->persistentCookiesPolicy(), QWebEngineProfile::NoPersistentCookies);
    }

    void loginDialogSignsInThroughThePage()
    {
        m_sim.setQrPollsBeforeConfirm(-1);
        m_sim.setThirdLoginMode(LMRPlatformSimulator::ThirdLoginMode::AutoCode);
        LoginDialog login(m_app.services(LMRUserContext::instance()));
        wire(login);
        // The click is queued with a zero-delay timer, so it runs inside the event loop that
        // lmrExecWithin starts on the next line.
        QTimer::singleShot(0, &login, &LoginDialog::didClickedWBLogin);
        QCOMPARE(lmrExecWithin(login, 60000), int(QDialog::Accepted));
        // Exactly one code exchange is made, and the user context then holds the member the
        // simulator signs in.
        QCOMPARE(m_sim.requests(ExchangePath).size(), 1);
        QVERIFY(LMRUserContext::instance()->user());
        QCOMPARE(LMRUserContext::instance()->user()->memberId(), QStringLiteral("10001"));
    }

    // Everything the sign-in flows print (standard output and error, through Qt's handler) is read
    // back: the page addresses are there, the code, token and signature are not.
    void signInPrintsNoSecrets()
    {
        m_sim.setQrPollsBeforeConfirm(-1);
        m_sim.setThirdLoginMode(LMRPlatformSimulator::ThirdLoginMode::AutoCode);
        QTemporaryFile capture;
        QVERIFY(capture.open());
        // Anything still buffered is flushed first, so text printed before the capture does not
        // end up in the file.
        fflush(stdout);
        fflush(stderr);
        // The real descriptors are kept so they can be put back. Then both standard output and
        // error are pointed at the temporary file.
        const int savedOut = dup(STDOUT_FILENO);
        const int savedErr = dup(STDERR_FILENO);
        QVERIFY(dup2(capture.handle(), STDOUT_FILENO) >= 0);
        QVERIFY(dup2(capture.handle(), STDERR_FILENO) >= 0);
        int result = -1;
        {
            LoginDialog login(m_app.services(LMRUserContext::instance()));
            wire(login);
            QTimer::singleShot(0, &login, &LoginDialog::didClickedWBLogin);
            result = lmrExecWithin(login, 60000);
        }
        // Flushed again, then the saved descriptors are restored and closed. This happens before
        // the QCOMPARE below, so a failing check prints to the real terminal again.
        fflush(stdout);
        fflush(stderr);
        dup2(savedOut, STDOUT_FILENO);
        dup2(savedErr, STDERR_FILENO);
        close(savedOut);
        close(savedErr);
        QCOMPARE(result, int(QDialog::Accepted));

        capture.seek(0);
        const QString printed = QString::fromUtf8(capture.readAll());
        // A positive check that the capture worked. Without the page-address message, the absence
        // checks below would prove nothing.
        QVERIFY2(printed.contains(QStringLiteral("Third Login Url Changed")), qPrintable(printed));
        const QList<LMRSimRequest> exchanges = m_sim.requests(ExchangePath);
        QCOMPARE(exchanges.size(), 1);
        // The secrets are taken from what the simulator recorded: the code sent to the exchange,
        // the exchange's signature, and the token issued to the member.
        const QStringList secrets = {exchanges.first().signedParams.value(QStringLiteral("code")),
                                     exchanges.first().sign, m_sim.accessToken(QStringLiteral("10001"))};
        for (const QString &secret : secrets) {
            // Each secret must be non-empty before its absence from the printed text can mean
            // anything.
            QVERIFY(!secret.isEmpty());
            QVERIFY2(!printed.contains(secret), qPrintable(secret));
        }
    }

    void loginDialogReportsARefusal()
    {
        m_sim.setQrPollsBeforeConfirm(-1);
        m_sim.setThirdLoginMode(LMRPlatformSimulator::ThirdLoginMode::AutoError);
        // Collects the alerts raised during the test. seen() lists their titles and messages.
        LMRAlertAnswerer answerer;
        LoginDialog login(m_app.services(LMRUserContext::instance()));
        wire(login);
        login.show();
        // The dialog is shown and prepared by hand instead of running exec. The checks right after
        // didClickedWBLogin rely on that call returning once the page has given its result.
        login.prepare();
        login.didClickedWBLogin();
        QCOMPARE(answerer.seen().size(), 1);
        QCOMPARE(answerer.seen().first().title, QStringLiteral("Error"));
        QCOMPARE(answerer.seen().first().message, QStringLiteral("User authrorized failed"));
        QVERIFY(m_sim.requests(ExchangePath).isEmpty());
        // A refusal leaves the login dialog open for another try. The cancel at the end closes it.
        QVERIFY(login.isVisible());
        login.didClickedCancel();
    }

    void loginDialogIgnoresAClosedPage()
    {
        m_sim.setQrPollsBeforeConfirm(-1);
        LMRAlertAnswerer answerer;
        LoginDialog login(m_app.services(LMRUserContext::instance()));
        wire(login);
        login.show();
        login.prepare();
        // Three seconds after the click, every sign-in page among the login dialog's children is
        // rejected, just as closing its window would.
        QTimer::singleShot(3000, &login, [&login] {
            // The page's class comes from the library, not from this test's copy of it.
            for (QDialog *page : login.findChildren<QDialog *>()) {
                // The match is by class name through inherits() rather than qobject_cast, because
                // qobject_cast would use this test's copy of the type.
                if (page->inherits("ThirdLoginDialog"))
                    page->reject();
            }
        });
        login.didClickedWBLogin();
        // Gives late alerts or requests 200 ms to show up. A closed page must produce neither.
        lmrWaitNothingMoreArrives(200);
        QVERIFY(answerer.seen().isEmpty());
        QVERIFY(m_sim.requests(ExchangePath).isEmpty());
        login.didClickedCancel();
    }
};

int main(int argc, char **argv)
{
    return lmrRunWindowTest<TestThirdLoginDialog>(argc, argv, true);
}

#include "tst_thirdlogindialog.moc"
