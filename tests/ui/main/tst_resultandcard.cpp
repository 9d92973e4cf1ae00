// The live result dialog and the user card against the simulated platform.
#include "liveresultdialog.h"
#include "lmralertanswerer.h"
#include "lmrapiservice.h"
#include "lmrprivatehome.h"
#include "lmrsimfixture.h"
#include "lmrtestrouting.h"
#include "lmrtestwait.h"
#include "lmrusercontext.h"
#include "lmrwindowtestcontext.h"
#include "usercardwidget.h"
#include "windowdriver.h"

#include <QJsonDocument>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>

namespace {

// Path of the member-info request whose simulated calls the card tests count and inspect.
const QString MemberInfoPath = QStringLiteral("/openapi/member/get_member_info");

// Looks a label up by object name. A missing label gives "<missing>", so a comparison fails
// showing that text instead of dereferencing null.
QString labelText(QWidget *window, const char *name)
{
    auto *label = window->findChild<QLabel *>(QLatin1String(name));
    return label ? label->text() : QStringLiteral("<missing>");
}

} // namespace

class TestResultAndCard : public QObject
{
    Q_OBJECT

private:
    // Supplies the window services; `services()` asks it each time for the current user context.
    LMRWindowTestContext m_app;
    // The simulated platform. It is started and signed in once for the whole class and reset
    // before each test.
    LMRSimFixture m_sim;

    LMRWindowServices services() { return m_app.services(LMRUserContext::instance()); }

    // Waits until exactly `count` member-info requests have arrived, then calls
    // `lmrWaitNothingMoreArrives(100)`. Tests use it after a fill whose reply must change no
    // label, so there is nothing on screen to wait for.
    void waitForMemberInfo(int count)
    {
        QVERIFY(lmrWaitFor([this, count] { return m_sim->requests(MemberInfoPath).size() == count; }));
        lmrWaitNothingMoreArrives(100);
    }

private slots:
    // Unrouted replies are made to fail before the simulation starts, so they count from the first
    // request on. Starting is checked with `QVERIFY`; signing in follows once for all tests.
    void initTestCase()
    {
        lmrFailOnUnroutedReplies();
        QVERIFY(m_sim.start());
        m_sim.signIn();
    }

    // Clears recorded requests and forced results, so `waitForMemberInfo` counts and `lastRequest`
    // only see this test's calls.
    void init() { m_sim->reset(); }

    // Each row holds a JSON result and the six texts expected, in the order given in the column
    // comment.
    void resultShowsTheFigures_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QStringList>("texts"); // coins, fans, comments, most, views, duration
        // A duration of 3725 s is 1 h 2 min 5 s, shown as 01:02:05.
        QTest::newRow("all figures")
            << QByteArray(
                   R"({"goldcoins":12,"incr_fans":3,"comments":7,"max_online":40,"hits":100,"duration":3725})")
            << QStringList{"12", "3", "7", "40", "100", "01:02:05"};
        // Figures sent as strings show the same way; 59 s becomes 00:00:59.
        QTest::newRow("figures as text")
            << QByteArray(
                   R"({"goldcoins":"12","incr_fans":"3","comments":"7","max_online":"40","hits":"100",)"
                   R"("duration":"59"})")
            << QStringList{"12", "3", "7", "40", "100", "00:00:59"};
        // An empty object leaves every figure label empty rather than showing 0.
        QTest::newRow("missing figures") << QByteArray("{}") << QStringList{"", "", "", "", "", ""};
    }

    // The dialog is filled straight from the JSON object with no request. Nick and id come from
    // the user in the services, not from the data.
    void resultShowsTheFigures()
    {
        QFETCH(QByteArray, data);
        QFETCH(QStringList, texts);
        LiveResultDialog dialog(services().user);
        dialog.fill(QJsonDocument::fromJson(data).object());
        QCOMPARE(labelText(&dialog, "labelReceivedCoins"), texts.at(0));
        QCOMPARE(labelText(&dialog, "labelFansCount"), texts.at(1));
        QCOMPARE(labelText(&dialog, "labelCommentsCount"), texts.at(2));
        QCOMPARE(labelText(&dialog, "labelMostCount"), texts.at(3));
        QCOMPARE(labelText(&dialog, "labelViewsCount"), texts.at(4));
        QCOMPARE(labelText(&dialog, "labelDuration"), texts.at(5));
        QCOMPARE(labelText(&dialog, "labelNick"), QStringLiteral("Demo"));
        QCOMPARE(labelText(&dialog, "labelUid"), QStringLiteral("Lumora ID: 10001"));
    }

    // Each button gets a fresh dialog. Both must hide it with `Rejected` as the result.
    void resultButtonsClose()
    {
        for (const char *name : {"buttonClose", "buttonCancel"}) {
            LiveResultDialog dialog(services().user);
            dialog.show();
            QTest::mouseClick(dialog.findChild<QPushButton *>(QLatin1String(name)), Qt::LeftButton);
            QVERIFY2(!dialog.isVisible(), name);
            QCOMPARE(dialog.result(), int(QDialog::Rejected));
        }
    }

    // Nick and id show right after `fill`, while the counts wait for the member-info reply. The
    // follower count is awaited first, then the other counts are read from the same reply.
    void cardShowsTheMember()
    {
        UserCardWidget card(services());
        card.fill();
        QCOMPARE(labelText(&card, "labelNick"), QStringLiteral("Demo"));
        QCOMPARE(labelText(&card, "labelUid"), QStringLiteral("ID 10001"));
        QVERIFY(
            lmrWaitFor([&card] { return labelText(&card, "labelFollowerCount") == QLatin1String("1288"); }));
        QCOMPARE(labelText(&card, "labelSendCount"), QStringLiteral("120"));
        QCOMPARE(labelText(&card, "labelRecvCount"), QStringLiteral("5400"));
        // The request sent for the card carries the signed-in member's id among its signed
        // parameters.
        QCOMPARE(m_sim->lastRequest(MemberInfoPath).signedParams.value(QStringLiteral("memberid")),
                 QStringLiteral("10001"));
    }

    // The first fill sets the baseline figures (1288 followers, 120 sent, 5400 received) that the
    // following failed and partial replies must keep.
    void cardKeepsFiguresTheReplyLacks()
    {
        UserCardWidget card(services());
        card.fill();
        QVERIFY(
            lmrWaitFor([&card] { return labelText(&card, "labelFollowerCount") == QLatin1String("1288"); }));

        // A failed answer changes nothing.
        m_sim->forceResult(MemberInfoPath, 406, QStringLiteral("token"));
        // The simulation answers this fill with result 406, which is forced just before.
        card.fill();
        // A failed reply changes no label to wait on, so the second request is counted instead.
        waitForMemberInfo(2);
        QCOMPARE(labelText(&card, "labelFollowerCount"), QStringLiteral("1288"));
        QCOMPARE(labelText(&card, "labelSendCount"), QStringLiteral("120"));

        // Null members keep their labels; the others change.
        m_sim->forceResult(
            MemberInfoPath, 1, QString(),
            QJsonObject{{"fanstotal", QJsonValue::Null}, {"focustotal", 5}, {"sent_goldcoin", 9}});
        card.fill();
        // The following count turning to 5 shows the partial reply has been applied before the
        // other labels are checked.
        QVERIFY(
            lmrWaitFor([&card] { return labelText(&card, "labelFollowingCount") == QLatin1String("5"); }));
        // A null `fanstotal` leaves the follower label as it was.
        QCOMPARE(labelText(&card, "labelFollowerCount"), QStringLiteral("1288"));
        QCOMPARE(labelText(&card, "labelSendCount"), QStringLiteral("9"));
        // The reply has no received-coins member at all, and 5400 stays.
        QCOMPARE(labelText(&card, "labelRecvCount"), QStringLiteral("5400"));
    }

    // With the live page marked as not running, Go shows exactly one alert with the "Tips" title.
    // `LMRAlertAnswerer` records and answers it, so the click returns.
    void goButtonNeedsARunningBroadcast()
    {
        UserCardWidget card(services());
        card.setLivePage(false, QUrl(QStringLiteral("http://127.0.0.1/v/1")));
        card.show();
        LMRAlertAnswerer answerer;
        QTest::mouseClick(card.findChild<QPushButton *>(QStringLiteral("buttonGo")), Qt::LeftButton);
        QCOMPARE(answerer.seen().size(), 1);
        QCOMPARE(answerer.seen().first().title, QStringLiteral("Tips"));
        QCOMPARE(answerer.seen().first().message, QStringLiteral("It's not start or already finished."));
    }

    void logoutButtonAsksTheWindow()
    {
        UserCardWidget card(services());
        card.show();
        // The card reports the click through `clickLogout`; the spy checks that it is emitted
        // once.
        QSignalSpy logout(&card, &UserCardWidget::clickLogout);
        QTest::mouseClick(card.findChild<QPushButton *>(QStringLiteral("buttonLogout")), Qt::LeftButton);
        QCOMPARE(logout.count(), 1);
    }
};

LMR_WINDOW_TEST_MAIN(TestResultAndCard)

#include "tst_resultandcard.moc"
