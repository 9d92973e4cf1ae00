// A scheduled broadcast, end to end: the platform holds a broadcast scheduled to start within 15
// minutes; Start opens the scheduled live dialog filled from it, Save starts it on the platform and
// the stream arrives at the local RTMP server under its push address.
#include "airconfigdialog.h"
#include "liveresultdialog.h"
#include "lmre2efixture.h"
#include "lmrobsservice.h"
#include "lmrusercontext.h"
#include "maindialog.h"
#include "preairconfigdialog.h"
#include "windowdriver.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTextEdit>

namespace {
const QString PrevueStartPath = QStringLiteral("/openapi/live_v2/prevue_live_start");
const QString PermissionPath = QStringLiteral("/openapi/live_v2/member_live_permission");
const QString FinishPath = QStringLiteral("/openapi/live_v2/finish_live_video");
} // namespace

class TestGoScheduled : public QObject
{
    Q_OBJECT

private:
    LMRE2EFixture m_fixture;

private slots:
    void initTestCase()
    {
        QVERIFY2(m_fixture.start(), "the RTMP server or the platform simulator did not start");
    }

    void cleanupTestCase() { m_fixture.cleanup(); }

    void scheduledBroadcastGoesLive()
    {
        LMRExpectedAlerts alerts;
        LMRPlatformSimulator *sim = m_fixture.sim();
        MainDialog *dialog = m_fixture.signInUntilEngineUp();
        QVERIFY(dialog);

        const QString member = LMRUserContext::instance()->user()->memberId();
        // Ten minutes from now lies inside the window in which Start offers the scheduled
        // broadcast; the simulator's scid is kept to match later requests and records.
        const QString scid = sim->addScheduledBroadcast(member, QDateTime::currentSecsSinceEpoch() + 600,
                                                        QStringLiteral("Planned concert"));

        // Made before Start so the engine's stream-started event cannot be missed.
        QSignalSpy events(LMROBSService::instance(), &LMROBSService::obsEventNotify);
        QString shownTitle;
        // If the ordinary live configuration dialog opens, it is rejected; the count checked after
        // Start must stay 0, which proves Start took the scheduled path instead.
        LMRWindowDriver<AirConfigDialog> config([](AirConfigDialog *d) { d->reject(); });
        // Reads the title the scheduled dialog was filled with, then presses Save; the 30-second
        // timer rejects the dialog if it is still open by then, so a failed start ends the wait
        // for living instead of leaving a modal dialog up.
        LMRWindowDriver<PreAirConfigDialog> scheduled([&shownTitle](PreAirConfigDialog *d) {
            shownTitle = d->findChild<QTextEdit *>(QStringLiteral("textEditTitle"))->toPlainText();
            QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("buttonOK")), Qt::LeftButton);
            QTimer::singleShot(30000, d, [d] { d->reject(); });
        });
        QPushButton *start = m_fixture.startButton();
        QTest::mouseClick(start, Qt::LeftButton);
        QVERIFY(lmrWaitFor([dialog] { return dialog->isLiving(); }, 60000));
        QCOMPARE(scheduled.handled(), 1);
        QCOMPARE(config.handled(), 0);
        // Going live through the scheduled broadcast asks no permission question of the platform.
        QVERIFY(sim->requests(PermissionPath).isEmpty());
        QCOMPARE(shownTitle, QStringLiteral("Planned concert"));

        // The platform started the scheduled broadcast; it is the running one, with its title.
        QCOMPARE(sim->lastRequest(PrevueStartPath).signedParams.value(QStringLiteral("scid")), scid);
        // Status 10 is the simulator's running state here; the same field reads 11 once Stop has
        // finished the broadcast.
        const QJsonObject broadcast = sim->broadcast(scid);
        QCOMPARE(broadcast.value(QStringLiteral("status")).toInt(), 10);
        QCOMPARE(broadcast.value(QStringLiteral("title")).toString(), QStringLiteral("Planned concert"));
        // The program's own record of the current broadcast must name the same scid, and its
        // "rtmpurl" is the address the engine pushes to.
        const QVariantMap live = LMRUserContext::instance()->currentLive();
        QCOMPARE(live.value(QStringLiteral("scid")).toString(), scid);
        QVERIFY(dialog->statusTimer()->isActive());

        const QString pushUrl = live.value(QStringLiteral("rtmpurl")).toString();
        QVERIFY(pushUrl.startsWith(m_fixture.rtmpBase() + QLatin1Char('/')));
        QVERIFY(lmrWaitFor(
            [&events] { return lmrSawEngineEvent(events, LMR_EVENT_TYPE_STREAM, LMR_EVENT_STARTED); },
            60000));
        const Probe stream = probe(pushUrl);
        QVERIFY2(stream.ok, qPrintable(stream.error));
        QCOMPARE(stream.videoCodec, QStringLiteral("h264"));

        // Stop finishes it on the platform like any broadcast, and its result is shown.
        LMRWindowDriver<LiveResultDialog> result([](LiveResultDialog *d) { d->reject(); });
        // Stop asks for confirmation first; the expected alert answers it, and allShown at the end
        // checks that it really appeared.
        alerts.expectStopQuestion();
        QTest::mouseClick(start, Qt::LeftButton);
        // The finish request is awaited before the idle state and the result dialog, because the
        // result can only come from the platform's answer.
        QVERIFY(lmrWaitFor([sim] { return !sim->requests(FinishPath).isEmpty(); }, 30000));
        QCOMPARE(sim->lastRequest(FinishPath).signedParams.value(QStringLiteral("scid")), scid);
        QVERIFY(lmrWaitFor([dialog] { return !dialog->isLiving(); }, 30000));
        QVERIFY(lmrWaitFor([&result] { return result.handled() == 1; }, 30000));
        QCOMPARE(sim->broadcast(scid).value(QStringLiteral("status")).toInt(), 11);
        QVERIFY2(alerts.allShown(), qPrintable(alerts.missing()));
    }
};

int main(int argc, char **argv)
{
    return LMRE2EFixture::run<TestGoScheduled>(argc, argv);
}

#include "tst_goscheduled.moc"
