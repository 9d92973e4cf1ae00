// A broadcast's life without any window, against the simulated platform and the engine double:
// going live through the start hooks, the platform ending the broadcast, engine failures and
// resuming an interrupted broadcast.
#include "livesession.h"
#include "lmr_fake_control.h"
#include "lmrapiservice.h"
#include "lmrobsservice.h"
#include "lmrsimfixture.h"
#include "lmrtestappcontext.h"
#include "lmrtestrouting.h"
#include "uplinksettings.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QTcpServer>
#include <QtTest>
#include <memory>

namespace {

// Drives a LiveSession through its start, end and resume paths with every dialog and question
// replaced by a lambda, then checks what reached the simulated platform (counted by request path)
// and what the engine double recorded. The simulator is started once for the suite. init then
// resets it and the engine double, recreates the app context, signs in, initialises the engine and
// builds a new session, so no test sees another's broadcasts, marker or engine calls. cleanup must
// release the session before the engine is uninitialised and the app context it was built from is
// dropped. Results are awaited with QTest::qWaitFor, which keeps the event loop running so
// replies, timers and queued work can be delivered.
const QString StatusPath = QStringLiteral("/openapi/live_v2/get_live_status");
const QString HeartPath = QStringLiteral("/openapi/live_v2/live_on_update_heart");
const QString FinishPath = QStringLiteral("/openapi/live_v2/finish_live_video");
const QString CreatePath = QStringLiteral("/openapi/live_v2/create_live_video");
const QString PermissionPath = QStringLiteral("/openapi/live_v2/member_live_permission");
// Only the custom-push test reads this path, where exactly one request to it and one to
// PermissionPath are expected.
const QString PrevuePath = QStringLiteral("/openapi/live_v2/lastest_prevue");

// What the session had done when it asked for an alert, and whether the platform was told to
// finish while the alert was still open (as a modal alert would be).
struct AlertMoment
{
    QString message;
    // Read from the engine double when the alert is emitted; the end tests require false, meaning
    // the push was already stopped.
    bool streamingWhenShown = true;
    // True only if a finish request reached the simulator within watchAlerts' five-second wait,
    // that is while the alert handler was still running.
    bool finishReachedPlatformWhileOpen = false;
};

} // namespace

// Qt Test runs initTestCase once, then init, each private slot and cleanup in turn; a slot ending
// in _data supplies the rows for the test of the same name.
class TestLiveSession : public QObject
{
    Q_OBJECT

private:
    // Started once in initTestCase and only reset in init, so the simulated server outlives every
    // session.
    LMRSimFixture m_sim;
    std::unique_ptr<LMRTestAppContext> m_app;
    // Built in init from the services of m_app and the engine singleton, so cleanup releases it
    // before either of them.
    std::unique_ptr<LiveSession> m_session;
    // Counts createBroadcast calls, letting tests prove the live configuration dialog ran once or
    // not at all.
    int m_dialogRuns = 0;

    // Whatever scid the session currently holds; tests call it after going live, when it names the
    // broadcast the simulator created.
    QString scidOfLive() const { return m_session->broadcast().scid; }

    // Stands in for the live configuration dialog: the platform creates a broadcast and the dialog
    // hands its data back, as the real one does after "create_live_video_with_category".
    LiveSession::DialogOutcome createBroadcast()
    {
        // Adds a living broadcast for the member account, then parses the simulator's record
        // through LMRBroadcast::fromReply with the second outcome field false.
        ++m_dialogRuns;
        const QString scid = m_sim->addLivingBroadcast(LMRSimFixture::Member);
        QJsonObject live = m_sim->broadcast(scid);
        // Inserted so the parsed broadcast carries the id the simulator knows it by, whatever the
        // stored record holds.
        live.insert(QStringLiteral("scid"), scid);
        return {LMRBroadcast::fromReply(live), false};
    }

    bool goLive()
    {
        // True once the session reports living and the engine double streams; qWaitFor's default
        // limit of five seconds bounds the wait.
        m_session->start();
        return QTest::qWaitFor([this] { return m_session->isLiving() && lmrfake::streaming(); });
    }

    void startEngine()
    {
        // One default image name per slot, numbered from 1 up to LMR_SLOT_COUNT.
        QStringList slotNames;
        for (int n = 1; n <= LMR_SLOT_COUNT; ++n)
            slotNames << QStringLiteral("default_image_X%1").arg(n);
        // QCOMPARE returns only from this helper, so init carries on after a failure, but the test
        // is already marked failed.
        QCOMPARE(LMROBSService::instance()->initEngine(LMR_SCENE_NORMAL, 1920, 1080, 0, 400, 300, 0, QSize(),
                                                       1, slotNames, 0, 0, 1.0f),
                 0);
    }

    void storeMarker(const QString &scid)
    {
        // Writes the marker as compact JSON holding just the scid, the same shape the tests read
        // back through storedMarker.
        m_app->appSettings()->setValue(
            QStringLiteral("LMRGeneral/LiveSession"),
            QString::fromUtf8(
                QJsonDocument(QJsonObject{{QStringLiteral("scid"), scid}}).toJson(QJsonDocument::Compact)));
        // Written through before the session is asked to look for an interrupted broadcast.
        m_app->appSettings()->sync();
    }

    // Records the session's state at the alert, then keeps the alert "open" until the platform
    // received the finish request or a time limit passes.
    void watchAlerts(QList<AlertMoment> *moments)
    {
        // Both objects live in one thread, so the slot runs inside the alertRequested emission.
        // The nested qWaitFor keeps the emitter blocked, as a modal alert would, while still
        // delivering events.
        connect(m_session.get(), &LiveSession::alertRequested, this,
                [this, moments](const QString &, const QString &message) {
                    AlertMoment moment;
                    moment.message = message;
                    // Sampled before the wait, so it reflects the engine at the moment the alert
                    // was asked for.
                    moment.streamingWhenShown = lmrfake::streaming();
                    moment.finishReachedPlatformWhileOpen =
                        QTest::qWaitFor([this] { return !m_sim->requests(FinishPath).isEmpty(); }, 5000);
                    moments->append(moment);
                });
    }

private slots:
    void initTestCase()
    {
        lmrFailOnUnroutedReplies();
        QVERIFY(m_sim.start());
    }

    void init()
    {
        // Both doubles are cleared first, so request logs, broadcasts and recorded engine calls
        // start empty for each test.
        m_sim->reset();
        lmrfake::reset();
        // Drops the engine singleton so startEngine initialises a fresh instance.
        LMROBSService::destroyInstance();
        m_app = std::make_unique<LMRTestAppContext>();
        m_sim.signIn();
        startEngine();
        m_dialogRuns = 0;
        m_session = std::make_unique<LiveSession>(LMRWindowServices{
            m_app.get(), LMROBSService::instance(), LMRApiService::instance(), LMRUserContext::instance()});
        // goingLivePushesAndPolls compares messageProcess()->program() with this path.
        m_session->setMessageViewerProgram(QStringLiteral("/bin/true"));
        // Default for every test; single tests replace it or add scheduled, custom-push or
        // question hooks.
        m_session->setLiveConfigDialog([this](const QJsonObject &) { return createBroadcast(); });
    }

    void cleanup()
    {
        m_session.reset();
        LMROBSService::instance()->uninitEngine();
        m_app.reset();
    }

    // One full start: one permission request and one dialog run, the engine pushing to the
    // broadcast's address, a marker with the scid, a 30 s status timer, the started signal and the
    // message process. There is no recording because record is left unset.
    void goingLivePushesAndPolls()
    {
        QSignalSpy started(m_session.get(), &LiveSession::started);
        QVERIFY(goLive());
        QCOMPARE(m_dialogRuns, 1);
        QCOMPARE(m_sim->requests(PermissionPath).size(), 1);
        const QString scid = scidOfLive();
        const QString pushUrl = m_sim->broadcast(scid).value(QStringLiteral("rtmpurl")).toString();
        // The engine gets server and key apart; joined as server "/" key (for example S and K give
        // "S/K"), they must equal the broadcast's rtmpurl.
        QCOMPARE(QString::fromStdString(lmrfake::streamServer() + "/" + lmrfake::streamKey()), pushUrl);
        QCOMPARE(QJsonDocument::fromJson(m_app->storedMarker().toUtf8()).object().value("scid").toString(),
                 scid);
        QVERIFY(m_session->statusTimer()->isActive());
        QCOMPARE(m_session->statusTimer()->interval(), 30000);
        QCOMPARE(started.size(), 1);
        QCOMPARE(m_session->messageProcess()->program(), QStringLiteral("/bin/true"));
        QCOMPARE(m_session->messageProcess()->arguments().value(0), QStringLiteral("--url"));
        QCOMPARE(lmrfake::callCount("LMRStartRecording"), 0);
    }

    // The uplink settings go to the engine before the stream starts, every destination in its place.
    void uplinkSettingsGoWithTheStream()
    {
        LMRUplinkSettings uplink(m_app->appSettings());
        const LMRDestinationEntry backup{"rtmp://127.0.0.1:1/backup", "bk", true};
        const LMRDestinationEntry off{"rtmp://127.0.0.1:2/off", "", false};
        // store returns an empty string on success; its first argument comes back as
        // lmrfake::adaptiveBitrate, and the disabled entry must still reach the engine in its
        // place.
        QCOMPARE(uplink.store(false, {backup, off}), QString());
        QVERIFY(goLive());
        QVERIFY(!lmrfake::adaptiveBitrate());
        const auto given = lmrfake::destinations();
        QCOMPARE(int(given.size()), 2);
        QCOMPARE(QString::fromStdString(given[0].server), backup.address);
        QCOMPARE(QString::fromStdString(given[0].key), backup.key);
        QVERIFY(given[0].enabled);
        QVERIFY(!given[1].enabled);
        const auto calls = lmrfake::calls();
        // Index of the first logged call to function, or -1, so comparing two positions gives
        // their order.
        auto position = [&](const std::string &function) {
            for (size_t i = 0; i < calls.size(); ++i)
                if (calls[i].function == function)
                    return int(i);
            return -1;
        };
        QVERIFY(position("LMRSetDestinations") >= 0);
        // Also fails if LMRStartStreaming never ran, since SetDestinations' index is then not
        // below -1.
        QVERIFY(position("LMRSetDestinations") < position("LMRStartStreaming"));
        m_session->finish();
    }

    // A destination stored as the broadcast's own push address is left out of it, with a notice;
    // the broadcast itself goes on.
    void destinationAtThePushAddressIsLeftOut()
    {
        // Settings are stored inside the hook because the push address exists only once the
        // broadcast is created; destination 2 copies it.
        m_session->setLiveConfigDialog([this](const QJsonObject &) {
            LiveSession::DialogOutcome created = createBroadcast();
            const QString pushUrl = created.broadcast.pushUrl;
            // Split at the last slash: everything before it is the server and everything after it
            // is the key, the inverse of how the engine's pair is joined above.
            const int slash = pushUrl.lastIndexOf('/');
            const LMRDestinationEntry copy{pushUrl.left(slash), pushUrl.mid(slash + 1), true};
            const LMRDestinationEntry other{"rtmp://127.0.0.1:1/backup", "", true};
            // An empty outcome on a failed store means going live fails instead of silently
            // testing without the copy.
            if (!LMRUplinkSettings(m_app->appSettings()).store(true, {other, copy}).isEmpty())
                return LiveSession::DialogOutcome{};
            return created;
        });
        QStringList notices;
        connect(m_session.get(), &LiveSession::alertRequested, this,
                [&](const QString &, const QString &message) { notices << message; });
        QVERIFY(goLive());
        const auto given = lmrfake::destinations();
        QCOMPARE(int(given.size()), 2);
        QVERIFY(given[0].enabled);
        // The copy keeps its position 2 but reaches the engine disabled, while the other
        // destination is untouched.
        QVERIFY(!given[1].enabled);
        // The notice may arrive after the session is already living, hence the wait.
        QVERIFY(QTest::qWaitFor([&] { return !notices.isEmpty(); }));
        QVERIFY2(notices.first().contains(QStringLiteral("Destination 2 is the platform's own address")),
                 qPrintable(notices.first()));
        QVERIFY(lmrfake::streaming());
    }

    void recordingFollowsTheSetting()
    {
        // With record set, recording starts with the stream, and finish stops both; the marker is
        // cleared afterwards, possibly later, hence the wait.
        m_app->record = true;
        QVERIFY(goLive());
        QCOMPARE(lmrfake::callCount("LMRStartRecording"), 1);
        m_session->finish();
        QCOMPARE(lmrfake::callCount("LMRStopRecording"), 1);
        QVERIFY(!lmrfake::streaming());
        QVERIFY(QTest::qWaitFor([this] { return m_app->storedMarker().isEmpty(); }));
    }

    // The platform ended the broadcast: the push stops and the platform is told before the alert,
    // which no longer holds the stream open while it waits for the user.
    void platformEndFinishesBeforeTheAlert_data()
    {
        // Each row pairs a forced platform status with the alert text the session must show for
        // it.
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::newRow("finished") << 11 << QStringLiteral("It's finished. You can playback it.");
        QTest::newRow("deleted by user") << -2 << QStringLiteral("It's deleted by user.");
        QTest::newRow("deleted by admin") << -1 << QStringLiteral("It's deleted by admin.");
    }

    void platformEndFinishesBeforeTheAlert()
    {
        QFETCH(int, status);
        QFETCH(QString, message);
        QList<AlertMoment> moments;
        watchAlerts(&moments);
        QSignalSpy result(m_session.get(), &LiveSession::finishedWithResult);
        QVERIFY(goLive());
        const QString scid = scidOfLive();
        // The simulator now answers with the forced status, and checkLiveStatus asks at once
        // instead of waiting for the 30 s timer.
        m_sim->forceLiveStatus(status, scid);
        m_session->checkLiveStatus();

        QVERIFY(QTest::qWaitFor([&moments] { return !moments.isEmpty(); }));
        QCOMPARE(moments.size(), 1);
        QCOMPARE(moments.first().message, message);
        QVERIFY(!moments.first().streamingWhenShown);
        QVERIFY(moments.first().finishReachedPlatformWhileOpen);
        QCOMPARE(m_sim->lastRequest(FinishPath).signedParams.value(QStringLiteral("scid")), scid);
        QVERIFY(QTest::qWaitFor([this] { return !m_sim->requests(HeartPath).isEmpty(); }));
        // The heartbeat must carry the status the platform reported, compared as the raw field
        // text.
        QCOMPARE(m_sim->lastRequest(HeartPath).rawField(QStringLiteral("status")), QString::number(status));
        // finishedWithResult fires once, after the alert has returned.
        QVERIFY(QTest::qWaitFor([&result] { return result.size() == 1; }));
        QVERIFY(m_app->storedMarker().isEmpty());
        QVERIFY(!m_session->statusTimer()->isActive());
        QVERIFY(!m_session->isLiving());
    }

    void aliveStatusKeepsPolling()
    {
        QVERIFY(goLive());
        m_sim->forceLiveStatus(10, scidOfLive());
        // Stopping the timer first means its later active state proves the check restarted it.
        m_session->statusTimer()->stop();
        m_session->checkLiveStatus();
        QVERIFY(QTest::qWaitFor([this] { return m_session->statusTimer()->isActive(); }));
        // An alive status sends exactly one heartbeat and no finish request.
        QVERIFY(QTest::qWaitFor([this] { return m_sim->requests(HeartPath).size() == 1; }));
        QVERIFY(m_sim->requests(FinishPath).isEmpty());
        QVERIFY(m_session->isLiving());
    }

    void engineFailureFinishesBeforeTheAlert()
    {
        QList<AlertMoment> moments;
        watchAlerts(&moments);
        QVERIFY(goLive());
        // A stream event with code -5 from the engine double; the session must answer it with the
        // disconnect alert after stopping and finishing.
        lmrfake::fireEvent(LMR_EVENT_TYPE_STREAM, -5);
        QVERIFY(QTest::qWaitFor([&moments] { return !moments.isEmpty(); }));
        QCOMPARE(moments.first().message, QStringLiteral("Disconnected from server."));
        QVERIFY(!moments.first().streamingWhenShown);
        QVERIFY(moments.first().finishReachedPlatformWhileOpen);
        QCOMPARE(m_sim->requests(FinishPath).size(), 1);
    }

    void scheduledBroadcastGoesToItsDialog()
    {
        // A scheduled broadcast for the member account, 600 seconds from now.
        m_sim->addScheduledBroadcast(LMRSimFixture::Member, QDateTime::currentSecsSinceEpoch() + 600);
        QJsonObject scheduledInfo;
        m_session->setScheduledLiveDialog([&scheduledInfo](const QJsonObject &info) {
            scheduledInfo = info;
            // An empty outcome, as a closed dialog gives.
            return LiveSession::DialogOutcome();
        });
        QSignalSpy enabled(m_session.get(), &LiveSession::startEnabledChanged);
        m_session->start();
        QVERIFY(QTest::qWaitFor([&scheduledInfo] { return !scheduledInfo.isEmpty(); }));
        // The start action is enabled again after the scheduled dialog returns without a
        // broadcast.
        QCOMPARE(enabled.last().value(0).toBool(), true);
        // Neither the permission request nor the live configuration dialog is reached.
        QVERIFY(m_sim->requests(PermissionPath).isEmpty());
        QCOMPARE(m_dialogRuns, 0);
        QVERIFY(!m_session->isLiving());
    }

    // A custom push starts like a platform broadcast: scheduled broadcast, then the account's
    // permission, whose "data" the dialog gets. The push then goes where the user typed; nothing is
    // told to the platform or kept for resuming.
    void customPushGoesToTheTypedServer()
    {
        // With advanced set, start takes the custom-push path.
        m_app->advanced = true;
        // The engine double connects: something must listen there while the test waits.
        QTcpServer rtmp;
        // Any free local port; the server address below is built from it.
        QVERIFY(rtmp.listen(QHostAddress::LocalHost));
        const QString server = QStringLiteral("rtmp://127.0.0.1:%1/live").arg(rtmp.serverPort());
        QJsonObject given;
        m_session->setCustomPushDialog([&given, server](const QJsonObject &permissions) {
            given = permissions;
            return LiveSession::DialogOutcome{LMRBroadcast::customPush(server, QStringLiteral("key-1")),
                                              false};
        });
        QVERIFY(goLive());
        QCOMPARE(m_dialogRuns, 0);
        QCOMPARE(m_sim->requests(PrevuePath).size(), 1);
        QCOMPARE(m_sim->requests(PermissionPath).size(), 1);
        // The dialog must receive the permission data, of which course_pay is one key.
        QVERIFY(given.contains(QStringLiteral("course_pay")));
        QCOMPARE(QString::fromStdString(lmrfake::streamServer()), server);
        QCOMPARE(QString::fromStdString(lmrfake::streamKey()), QStringLiteral("key-1"));
        // A custom push leaves no marker and no status polling, and finishing it sends nothing to
        // the platform.
        QVERIFY(m_app->storedMarker().isEmpty());
        QVERIFY(!m_session->statusTimer()->isActive());
        m_session->finish();
        QVERIFY(!m_session->isLiving());
        QVERIFY(m_session->broadcast().isNull());
        QVERIFY(m_sim->requests(FinishPath).isEmpty());
    }

    // The permission refused on the way to a custom push: the platform's text, no dialog, and a
    // refused token (406) signs the user out.
    void customPushNeedsThePermission_data()
    {
        QTest::addColumn<int>("result");
        QTest::addColumn<bool>("signsOut");
        QTest::newRow("token refused") << 406 << true;
        QTest::newRow("not allowed") << 403 << false;
    }
    void customPushNeedsThePermission()
    {
        QFETCH(int, result);
        QFETCH(bool, signsOut);
        m_app->advanced = true;
        int customRuns = 0;
        m_session->setCustomPushDialog([&customRuns](const QJsonObject &) {
            ++customRuns;
            return LiveSession::DialogOutcome();
        });
        const QString message = QStringLiteral("Refused by the platform (%1).").arg(result);
        // The permission reply is forced to this result and message; the alert shows them as
        // "(result) - message", for example "(403) - Refused by the platform (403).".
        m_sim->forceResult(PermissionPath, result, message);
        QSignalSpy alerts(m_session.get(), &LiveSession::alertRequested);
        QSignalSpy signOut(m_session.get(), &LiveSession::signOutRequested);
        QSignalSpy enabled(m_session.get(), &LiveSession::startEnabledChanged);
        m_session->start();
        QVERIFY(QTest::qWaitFor([&alerts] { return !alerts.isEmpty(); }));
        // The alert's first argument, its title.
        QCOMPARE(alerts.first().value(0).toString(), QStringLiteral("Tips"));
        QCOMPARE(alerts.first().value(1).toString(), QStringLiteral("(%1) - %2").arg(result).arg(message));
        QCOMPARE(signOut.size(), signsOut ? 1 : 0);
        // The start action is enabled again after the refusal.
        QCOMPARE(enabled.last().value(0).toBool(), true);
        QCOMPARE(customRuns, 0);
        QVERIFY(!m_session->isLiving());
        QVERIFY(!lmrfake::streaming());
    }

    // A scheduled broadcast due now wins over the custom push, as without the option.
    void customPushOptionStillOffersTheScheduledBroadcast()
    {
        m_app->advanced = true;
        // Due within ten minutes, so it is offered before any custom push.
        m_sim->addScheduledBroadcast(LMRSimFixture::Member, QDateTime::currentSecsSinceEpoch() + 600);
        int customRuns = 0;
        m_session->setCustomPushDialog([&customRuns](const QJsonObject &) {
            ++customRuns;
            return LiveSession::DialogOutcome();
        });
        QJsonObject scheduledInfo;
        m_session->setScheduledLiveDialog([&scheduledInfo](const QJsonObject &info) {
            scheduledInfo = info;
            return LiveSession::DialogOutcome();
        });
        m_session->start();
        QVERIFY(QTest::qWaitFor([&scheduledInfo] { return !scheduledInfo.isEmpty(); }));
        // The custom-push path's permission request never runs.
        QVERIFY(m_sim->requests(PermissionPath).isEmpty());
        QCOMPARE(customRuns, 0);
    }

    // A start dialog that finished a broadcast still running on the platform: the marker of an
    // interrupted broadcast no longer names one to resume, whether or not a new one starts.
    void finishedRunningBroadcastForgetsTheMarker_data()
    {
        QTest::addColumn<bool>("startsNew");
        QTest::newRow("dialog cancelled afterwards") << false;
        QTest::newRow("new broadcast started") << true;
    }

    void finishedRunningBroadcastForgetsTheMarker()
    {
        QFETCH(bool, startsNew);
        // The marker names an interrupted broadcast before start, so each row shows whether it is
        // replaced or cleared.
        storeMarker(QStringLiteral("interrupted-1"));
        bool ran = false;
        m_session->setLiveConfigDialog([this, startsNew, &ran](const QJsonObject &) {
            ran = true;
            // Cancelled rows return an empty outcome, but both report that a running broadcast was
            // finished.
            LiveSession::DialogOutcome outcome = startsNew ? createBroadcast() : LiveSession::DialogOutcome();
            outcome.finishedRunningBroadcast = true;
            return outcome;
        });
        m_session->start();
        QVERIFY(QTest::qWaitFor([&ran] { return ran; }));
        QCOMPARE(m_session->isLiving(), startsNew);
        const QString marker =
            QJsonDocument::fromJson(m_app->storedMarker().toUtf8()).object().value("scid").toString();
        // An empty or scid-less marker parses to an empty string, which the cancelled row expects;
        // otherwise the marker names the new broadcast.
        QCOMPARE(marker, startsNew ? scidOfLive() : QString());
    }

    void interruptedBroadcast_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("accept");
        QTest::addColumn<int>("questions");
        QTest::addColumn<bool>("resumed");
        QTest::addColumn<bool>("markerKept");
        // Status 10 asks once and keeps the marker whatever the answer; status 11 asks nothing and
        // clears it.
        QTest::newRow("alive, continued") << 10 << true << 1 << true << true;
        QTest::newRow("alive, declined") << 10 << false << 1 << false << true;
        QTest::newRow("finished") << 11 << true << 0 << false << false;
    }

    void interruptedBroadcast()
    {
        QFETCH(int, status);
        QFETCH(bool, accept);
        QFETCH(int, questions);
        QFETCH(bool, resumed);
        QFETCH(bool, markerKept);
        const QString scid = m_sim->addLivingBroadcast(LMRSimFixture::Member);
        m_sim->setBroadcastStatus(scid, status);
        storeMarker(scid);
        int asked = 0;
        // Counts 1 for the resume question and 100 for any other, so a stray question makes asked
        // miss the expected count.
        m_session->setQuestionHook([&asked, accept](LiveSession::Question question) {
            asked += question == LiveSession::Question::ResumeLastLive ? 1 : 100;
            return accept;
        });
        // Looks up the marker's broadcast on the platform without going through start().
        m_session->checkLastLiveStatus();
        QVERIFY(QTest::qWaitFor([this] { return !m_sim->requests(StatusPath).isEmpty(); }));
        if (resumed) {
            QVERIFY(QTest::qWaitFor([this] { return m_session->isLiving() && lmrfake::streaming(); }));
            // Resuming sends the create request with the old scid instead of creating a new
            // broadcast.
            QCOMPARE(m_sim->lastRequest(CreatePath).signedParams.value(QStringLiteral("scid")), scid);
        } else {
            // Waits on both the answer count and the marker state, since the marker may change
            // after the question is answered.
            QVERIFY(QTest::qWaitFor([this, &asked, questions, markerKept] {
                return asked == questions && m_app->storedMarker().isEmpty() != markerKept;
            }));
            QVERIFY(m_sim->requests(CreatePath).isEmpty());
            QVERIFY(!m_session->isLiving());
        }
        QCOMPARE(asked, questions);
        QCOMPARE(!m_app->storedMarker().isEmpty(), markerKept);
    }
};

// QTEST_GUILESS_MAIN runs the suite on a QCoreApplication, so no widget is ever created.
QTEST_GUILESS_MAIN(TestLiveSession)
#include "tst_livesession.moc"
