// The QR-code sign-in against the simulated platform: polling, renewal, warnings, acceptance.
#include "lmralertanswerer.h"
#include "lmrapiservice.h"
#include "lmrplatformsimulator.h"
#include "lmrprivatehome.h"
#include "lmrtestrouting.h"
#include "lmrtestwait.h"
#include "lmrusercontext.h"
#include "lmrwindowtestcontext.h"
#include "logincode.h"
#include "logindialog.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTcpServer>

namespace {
// Path the simulator records QR polls under; polledCodes, pollCount and the requestHandled hook in
// initTestCase all filter by it.
const QString CheckPath = QStringLiteral("/openapi/qrcode/check_login");
// Path of the external-page code exchange; the external tests count requests here to tell whether
// an exchange was sent at all.
const QString ThirdPath = QStringLiteral("/openapi/member/pct_wb_login");
// Compared verbatim with the alerts in both the QR test and the external-exchange tests, so the
// dialog's wording and this text must change together.
const QString PermissionText =
    QStringLiteral("You don't have authorized to start living.<br/>Please download app to apply.");

// The external sign-in page as the login dialog sees it, without a browser: it answers what it was given.
class StandInSignInPage : public ExternalSignInPage
{
public:
    // Handed back unchanged by every run; each test fills in errorCode and code before the dialog
    // opens the page.
    ExternalSignInResult answer;
    // Host the dialog passed in, later compared with the service's web host.
    QString webHost;
    // Times the dialog opened the page; stays zero when the factory gives the dialog no page.
    int runs = 0;

    // Ignores the parent widget and the int argument, records the call, and returns the prepared
    // answer at once, with no event loop of its own.
    ExternalSignInResult run(QWidget *, const QString &host, int) override
    {
        ++runs;
        webHost = host;
        return answer;
    }
};
} // namespace

// Every slot builds its own LoginDialog against one simulator started in initTestCase and reset by
// init, so request logs, forced results and the signed-in user do not carry over between slots,
// apart from late answers as the closing test notes.
class TestLoginDialog : public QObject
{
    Q_OBJECT

private:
    // Supplies the service bundle each dialog is built with.
    LMRWindowTestContext m_app;
    // Shared simulated platform; most assertions read its request log.
    LMRPlatformSimulator m_sim;
    // Arrival times of the answers to QR polls, on one clock.
    QElapsedTimer m_clock;
    // Filled by the hook connected in initTestCase and emptied in init; each entry is
    // m_clock.elapsed() in milliseconds, so differences between entries give delays between
    // answers.
    QList<qint64> m_pollAnswers;

    // Login codes the dialog sent, in request order, read from the signed parameters of each
    // recorded poll; a poll without a code contributes an empty string.
    QStringList polledCodes() const
    {
        QStringList codes;
        const QList<LMRSimRequest> polls = m_sim.requests(CheckPath);
        for (const LMRSimRequest &poll : polls)
            codes << poll.signedParams.value(QStringLiteral("code"));
        return codes;
    }

    // Number of recorded polls; the waits below use it to let a given number of cycles pass.
    int pollCount() const { return m_sim.requests(CheckPath).size(); }

private slots:
    void initTestCase()
    {
        // Set before any request is sent, so a reply no test routes fails the run.
        lmrFailOnUnroutedReplies();
        QVERIFY(m_sim.start());
        // Both hosts point at the simulator; the unreachable-server test moves the base host and
        // puts it back.
        LMRApiService::instance()->setBaseHost(m_sim.baseUrl());
        LMRApiService::instance()->setWebHost(m_sim.baseUrl());
        // Started before the hook exists, so the first recorded answer already has a valid time.
        m_clock.start();
        // Connected once for the whole run; only QR polls are timed, other paths are ignored.
        connect(&m_sim, &LMRPlatformSimulator::requestHandled, this, [this](const QString &path) {
            if (path == CheckPath)
                m_pollAnswers << m_clock.elapsed();
        });
    }

    void init()
    {
        // Clears the request log and any settings or forced results left by the previous slot.
        m_sim.reset();
        m_pollAnswers.clear();
        // Signs the user out so the null-user checks start from nothing.
        LMRUserContext::instance()->clear();
    }

    // With zero polls before confirmation the first poll already confirms, and the dialog must
    // wait about a second after that answer before accepting. Example: answer at 4200 ms, close at
    // 5250 ms gives a delay of 1050, inside [900, 3000).
    void signsInAboutOneSecondAfterTheConfirmation()
    {
        m_sim.setQrPollsBeforeConfirm(0);
        LoginDialog dialog(m_app.services(LMRUserContext::instance()));
        QCOMPARE(lmrExecWithin(dialog, 15000), int(QDialog::Accepted));
        const qint64 closedAt = m_clock.elapsed();

        // Exactly one poll was made, and it carried the dialog's own well-formed code.
        QVERIFY(LoginCode::isWellFormed(dialog.loginCode()));
        QCOMPARE(polledCodes(), QStringList{dialog.loginCode()});
        QCOMPARE(m_pollAnswers.size(), 1);
        const qint64 delay = closedAt - m_pollAnswers.first();
        QVERIFY2(delay >= 900 && delay < 3000, qPrintable(QString::number(delay)));

        // The confirmation signs in the simulator's account 10001 with the token it issued for it.
        LMRUser *user = LMRUserContext::instance()->user();
        QVERIFY(user);
        QCOMPARE(user->memberId(), QStringLiteral("10001"));
        QCOMPARE(LMRUserContext::instance()->accessToken(), m_sim.accessToken(QStringLiteral("10001")));
    }

    // One unconfirmed poll (result 0) and then the confirming one (result 1), spaced by the
    // default interval of about three seconds. Example: answers at 1000 and 4020 ms give a gap of
    // 3020.
    void pollsAgainThreeSecondsAfterEachAnswer()
    {
        m_sim.setQrPollsBeforeConfirm(1);
        LoginDialog dialog(m_app.services(LMRUserContext::instance()));
        QCOMPARE(lmrExecWithin(dialog, 20000), int(QDialog::Accepted));
        QCOMPARE(m_pollAnswers.size(), 2);
        const QList<LMRSimRequest> polls = m_sim.requests(CheckPath);
        QCOMPARE(polls.first().result, 0);
        QCOMPARE(polls.last().result, 1);
        const qint64 gap = m_pollAnswers.at(1) - m_pollAnswers.at(0);
        // Qt's coarse timers may fire up to 5 % early.
        QVERIFY2(gap >= 2850 && gap < 5000, qPrintable(QString::number(gap)));
        // The code does not change by itself.
        QCOMPARE(polledCodes(), QStringList({dialog.loginCode(), dialog.loginCode()}));
    }

    // Account 10002 is confirmed but lacks permission: the dialog warns once, keeps polling the
    // same code without signing in, and warns again only after the code is renewed. The 30 ms
    // interval lets six polls pass quickly.
    void permissionWarningOncePerCode()
    {
        m_sim.setQrPollsBeforeConfirm(0);
        m_sim.setLoginAccount(QStringLiteral("10002"));
        // Created before the dialog so it answers and records every alert the dialog raises.
        LMRAlertAnswerer answerer;
        LoginDialog dialog(m_app.services(LMRUserContext::instance()));
        dialog.setPollInterval(30);
        dialog.show();
        dialog.prepare();
        // Six polls and still one alert shows repeated refusals of the same code are not shown
        // again.
        QVERIFY(lmrWaitFor([&] { return pollCount() >= 6; }));
        QCOMPARE(answerer.seen().size(), 1);
        QCOMPARE(answerer.seen().first().title, QStringLiteral("Warm hint"));
        QCOMPARE(answerer.seen().first().message, PermissionText);
        // The warning offers no cancel button.
        QVERIFY(!answerer.seen().first().cancelVisible);
        QVERIFY(!LMRUserContext::instance()->user());

        const QString firstCode = dialog.loginCode();
        // Clicking the QR picture renews the code.
        dialog.didClickedQRCode();
        QVERIFY(dialog.loginCode() != firstCode);
        const int before = pollCount();
        QVERIFY(lmrWaitFor([&] { return pollCount() >= before + 6; }));
        QCOMPARE(answerer.seen().size(), 2);
        // The newest polls carry the renewed code.
        QVERIFY(polledCodes().last() == dialog.loginCode());
        dialog.didClickedCancel();
    }

    // Polls never confirm (-1); renewing while the first poll is in flight must not let the old
    // code come back.
    void renewedCodeIsUsedByTheNextPoll()
    {
        m_sim.setQrPollsBeforeConfirm(-1);
        LoginDialog dialog(m_app.services(LMRUserContext::instance()));
        dialog.setPollInterval(100);
        dialog.prepare();
        const QString first = dialog.loginCode();
        // The first poll is still on its way.
        dialog.didClickedQRCode();
        const QString second = dialog.loginCode();
        QVERIFY(first != second);
        // Three polls: the one already started with the first code, then two with the second.
        QVERIFY(lmrWaitFor([&] { return pollCount() >= 3; }));
        const QStringList codes = polledCodes();
        QCOMPARE(codes.first(), first);
        QCOMPARE(codes.at(1), second);
        QCOMPARE(codes.at(2), second);
        dialog.didClickedCancel();
    }

    // Five extra retries at once must not start parallel poll chains. At 200 ms, 1500 ms leaves
    // room for about seven polls from one chain; the bound of nine allows for timing, while
    // several chains would exceed it.
    void extraRetriesDoNotMultiplyThePolling()
    {
        m_sim.setQrPollsBeforeConfirm(-1);
        LoginDialog dialog(m_app.services(LMRUserContext::instance()));
        dialog.setPollInterval(200);
        dialog.prepare();
        // Failed external exchanges each ask for one more poll while the QR polling runs.
        for (int i = 0; i < 5; ++i)
            dialog.errorCheckLogin();
        // Counting starts at the first recorded poll so start-up time is not measured.
        QVERIFY(lmrWaitFor([&] { return pollCount() >= 1; }));
        const int start = pollCount();
        lmrLetItRun(1500);
        const int polls = pollCount() - start;
        QVERIFY2(polls >= 3 && polls <= 9, qPrintable(QString::number(polls)));
        dialog.didClickedCancel();
    }

    // A poll that would confirm is pending when cancel is pressed; its late answer must neither
    // sign in nor reopen or accept the dialog.
    void closingWhileAPollIsPendingChangesNothing()
    {
        // The pending answer would sign the user in.
        m_sim.setQrPollsBeforeConfirm(0);
        LoginDialog dialog(m_app.services(LMRUserContext::instance()));
        dialog.setPollInterval(50);
        dialog.show();
        dialog.prepare();
        dialog.didClickedCancel();
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        // Gives the pending answer time to arrive and be handled.
        lmrWaitNothingMoreArrives(1500);
        // Only this dialog's code counts: a poll of the previous test may still arrive late.
        QVERIFY(polledCodes().count(dialog.loginCode()) <= 1);
        QVERIFY(!LMRUserContext::instance()->user());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QVERIFY(!dialog.isVisible());
    }

    // As the closing case, but the dialog is deleted while its poll is pending; the answer must
    // reach no deleted object and sign nobody in.
    void destroyingWhileAPollIsPendingChangesNothing()
    {
        m_sim.setQrPollsBeforeConfirm(0);
        auto *dialog = new LoginDialog(m_app.services(LMRUserContext::instance()));
        dialog->prepare();
        delete dialog;
        lmrWaitNothingMoreArrives(1000);
        QVERIFY(!LMRUserContext::instance()->user());
    }

    // The check path is forced to answer result 1 with no data; the dialog must treat that as
    // unconfirmed and go on polling, so at least two polls precede the real sign-in.
    void successWithoutDataIsNotAConfirmation()
    {
        m_sim.setQrPollsBeforeConfirm(0);
        m_sim.forceResult(CheckPath, 1, QString(), QJsonValue());
        LoginDialog dialog(m_app.services(LMRUserContext::instance()));
        dialog.setPollInterval(50);
        QCOMPARE(lmrExecWithin(dialog, 15000), int(QDialog::Accepted));
        QVERIFY(pollCount() >= 2);
        QCOMPARE(LMRUserContext::instance()->user()->memberId(), QStringLiteral("10001"));
    }

    // HTTP 500 with a non-JSON body: the dialog retries without any alert and still ends accepted.
    void transportFailuresKeepPollingSilently()
    {
        m_sim.setQrPollsBeforeConfirm(0);
        m_sim.forceHttpStatus(CheckPath, 500);
        m_sim.forceRawBody(CheckPath, "not json");
        LMRAlertAnswerer answerer;
        LoginDialog dialog(m_app.services(LMRUserContext::instance()));
        dialog.setPollInterval(50);
        QCOMPARE(lmrExecWithin(dialog, 15000), int(QDialog::Accepted));
        QVERIFY(pollCount() >= 3);
        QVERIFY(answerer.seen().isEmpty());
    }

    // Connection refused: after the third failed poll the dialog says so; the first answer clears it.
    void unreachableServerIsShownAndClearedWhenItAnswers()
    {
        // Finds a free local port by listening on it and closing, so the dialog can poll a port
        // where nothing answers until the simulator starts there.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        LMRPlatformSimulator::Options options;
        options.port = probe.serverPort();
        options.qrPollsBeforeConfirm = -1;
        probe.close();
        // Not started yet, so every poll is refused until sim.start below.
        LMRPlatformSimulator sim(options);
        // Only the base host moves, and it is restored to the shared simulator at the end so later
        // slots are unaffected.
        LMRApiService::instance()->setBaseHost(QStringLiteral("http://127.0.0.1:%1").arg(options.port));
        int answered = 0;
        connect(&sim, &LMRPlatformSimulator::requestHandled, this, [&answered](const QString &path) {
            if (path == CheckPath)
                ++answered;
        });

        LMRAlertAnswerer answerer;
        LoginDialog dialog(m_app.services(LMRUserContext::instance()));
        dialog.setPollInterval(30);
        dialog.prepare();
        // Every failed poll is followed by another: watch the hint across the first three failures.
        QVERIFY(!dialog.isNetworkHintShown());
        // Set if the hint ever appears while fewer than FailedPollsBeforeHint polls have failed;
        // each wait iteration checks it.
        bool shownBeforeThird = false;
        QVERIFY(QTest::qWaitFor(
            [&] {
                if (dialog.failedPolls() < LoginDialog::FailedPollsBeforeHint && dialog.isNetworkHintShown())
                    shownBeforeThird = true;
                return dialog.isNetworkHintShown();
            },
            10000));
        QVERIFY(!shownBeforeThird);
        QVERIFY(dialog.failedPolls() >= LoginDialog::FailedPollsBeforeHint);
        // Failures alone do not close the dialog.
        QVERIFY(!dialog.isClosing());

        // The port was let go for the failures; another program may hold it for a moment.
        QVERIFY(QTest::qWaitFor([&sim] { return sim.start(); }, 10000));
        // Must be the very port the dialog keeps polling.
        QCOMPARE(sim.port(), options.port);
        // The first answered poll resets the failure count and hides the hint, with no alert.
        QVERIFY(QTest::qWaitFor([&] { return answered > 0 && !dialog.isNetworkHintShown(); }, 10000));
        QCOMPARE(dialog.failedPolls(), 0);
        QVERIFY(answerer.seen().isEmpty());
        dialog.reject();
        LMRApiService::instance()->setBaseHost(m_sim.baseUrl());
    }

    // Unlike QR polls, each external exchange for a refused account alerts again, even twice in a
    // row.
    void externalExchangeWarnsEveryTimeWithoutPermission()
    {
        m_sim.setQrPollsBeforeConfirm(-1);
        LMRAlertAnswerer answerer;
        LoginDialog dialog(m_app.services(LMRUserContext::instance()));
        dialog.show();
        dialog.prepare();
        for (int i = 0; i < 2; ++i) {
            const QString code = m_sim.issueThirdLoginCode(QStringLiteral("10002"));
            // Calls the service directly with the dialog as receiver, naming its slots for the
            // finished and error callbacks.
            LMRApiService::instance()->thirdLogin(
                code, &dialog,
                {{QStringLiteral("onApiFinishApi"), QStringLiteral("finishCheckThirdLogin")},
                 {QStringLiteral("onApiError"), QStringLiteral("errorCheckLogin")}});
            // Waits for each alert before issuing the next code so the two exchanges do not
            // overlap.
            QVERIFY(answerer.waitForAlert());
        }
        QCOMPARE(answerer.seen().size(), 2);
        QCOMPARE(answerer.seen().last().message, PermissionText);
        QVERIFY(!LMRUserContext::instance()->user());
        dialog.didClickedCancel();
    }

    // The page's outcome decides what follows: an exchange of the code, a refusal shown, or nothing
    // (closed). A page that cannot be loaded is said so, and the QR code stays.
    void externalPageOutcome_data()
    {
        // Whether the factory hands the dialog a page or nullptr.
        QTest::addColumn<bool>("pageLoads");
        QTest::addColumn<QString>("errorCode");
        // Whether the page's answer carries a code the simulator issued for account 10001.
        QTest::addColumn<bool>("grantsCode");
        // Expected alert text; empty means no alert at all.
        QTest::addColumn<QString>("alert");
        QTest::newRow("granted") << true << QString() << true << QString();
        QTest::newRow("refused") << true << QStringLiteral("21330") << false
                                 << QStringLiteral("User authrorized failed");
        QTest::newRow("closed") << true << QString() << false << QString();
        QTest::newRow("page library missing")
            << false << QString() << false
            << QStringLiteral("The sign-in page cannot be shown: a part of the program is missing. Sign in "
                              "with the QR code, or reinstall the program.");
    }

    // The page runs inside didClickedWBLogin, so runs is checked right after; only a granted code
    // leads to a request on the exchange path and a sign-in, and every other outcome leaves the
    // dialog open with no exchange sent.
    void externalPageOutcome()
    {
        QFETCH(bool, pageLoads);
        QFETCH(QString, errorCode);
        QFETCH(bool, grantsCode);
        QFETCH(QString, alert);
        m_sim.setQrPollsBeforeConfirm(-1);
        StandInSignInPage page;
        page.answer.errorCode = errorCode;
        if (grantsCode)
            page.answer.code = m_sim.issueThirdLoginCode(QStringLiteral("10001"));
        LMRAlertAnswerer answerer;
        LoginDialog dialog(m_app.services(LMRUserContext::instance()));
        // Captures page and pageLoads by reference; both outlive the dialog, which is destroyed
        // first at the end of the slot.
        dialog.setExternalSignIn([&]() -> ExternalSignInPage * { return pageLoads ? &page : nullptr; });
        dialog.show();
        dialog.prepare();
        dialog.didClickedWBLogin();
        QCOMPARE(page.runs, pageLoads ? 1 : 0);
        if (pageLoads)
            QCOMPARE(page.webHost, LMRApiService::instance()->webHost());
        if (grantsCode) {
            QVERIFY(lmrWaitFor([this] { return LMRUserContext::instance()->user() != nullptr; }, 15000));
            QCOMPARE(m_sim.requests(ThirdPath).size(), 1);
            QCOMPARE(m_sim.requests(ThirdPath).first().signedParams.value(QStringLiteral("code")),
                     page.answer.code);
        } else {
            QVERIFY(m_sim.requests(ThirdPath).isEmpty());
            QVERIFY(!LMRUserContext::instance()->user());
            QVERIFY(dialog.isVisible());
        }
        if (alert.isEmpty()) {
            QVERIFY(answerer.seen().isEmpty());
        } else {
            QCOMPARE(answerer.seen().size(), 1);
            QCOMPARE(answerer.seen().first().message, alert);
        }
        dialog.didClickedCancel();
    }

    // lmrExecWithin blocks, so the exchange is started from the dialog's own event loop by a
    // zero-delay timer; with QR polls never confirming, the exchange alone must accept the dialog.
    void externalExchangeSignsIn()
    {
        m_sim.setQrPollsBeforeConfirm(-1);
        LoginDialog dialog(m_app.services(LMRUserContext::instance()));
        const QString code = m_sim.issueThirdLoginCode(QStringLiteral("10001"));
        QTimer::singleShot(0, &dialog, [&] {
            LMRApiService::instance()->thirdLogin(
                code, &dialog,
                {{QStringLiteral("onApiFinishApi"), QStringLiteral("finishCheckThirdLogin")},
                 {QStringLiteral("onApiError"), QStringLiteral("errorCheckLogin")}});
        });
        QCOMPARE(lmrExecWithin(dialog, 15000), int(QDialog::Accepted));
        QCOMPARE(m_sim.requests(ThirdPath).size(), 1);
        QCOMPARE(LMRUserContext::instance()->user()->memberId(), QStringLiteral("10001"));
    }
};

LMR_WINDOW_TEST_MAIN(TestLoginDialog)

#include "tst_logindialog.moc"
