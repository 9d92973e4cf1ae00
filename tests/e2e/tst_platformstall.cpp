// The platform stalls during a broadcast: the main window is living on the real engine, pushing to a
// local RTMP server, when the simulated platform stops answering (it still reads every request) right
// after a status poll. The heartbeat for that poll and the next status poll time out; the stream must go
// on without a gap, no alert may show and the broadcast must not be finished; once the platform answers
// again, status polls and heartbeats arrive again.
#include "airconfigdialog.h"
#include "liveresultdialog.h"
#include "lmrapiservice.h"
#include "lmre2efixture.h"
#include "lmrobsservice.h"
#include "lmrusercontext.h"
#include "maindialog.h"
#include "windowdriver.h"

#include <QDateTime>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>

namespace {

const QString StatusPath = QStringLiteral("/openapi/live_v2/get_live_status");
const QString HeartPath = QStringLiteral("/openapi/live_v2/live_on_update_heart");

// Short enough that a stall of a few seconds makes requests time out, long enough for a loaded machine
// to answer in time when the platform does.
const int TransferTimeoutMs = 3000;
const int StatusIntervalMs = 2000;

// Requests of `path` the platform answered with result 1 whose signed time is at or after `since`.
int answeredSince(const LMRPlatformSimulator &sim, const QString &path, qint64 since)
{
    int count = 0;
    for (const LMRSimRequest &r : sim.requests(path)) {
        if (r.result == 1 && r.time.toLongLong() >= since)
            ++count;
    }
    return count;
}

} // namespace

class TestPlatformStall : public QObject
{
    Q_OBJECT

private:
    LMRE2EFixture m_fixture;

private slots:
    void initTestCase()
    {
        LMRPlatformSimulator::Options options;
        options.qrPollsBeforeConfirm = 1;
        QVERIFY2(m_fixture.start(options), "the RTMP server or the platform simulator did not start");
    }

    void cleanupTestCase()
    {
        LMRApiService::instance()->setTransferTimeout(LMRApiService::DefaultTransferTimeoutMs);
        if (m_fixture.sim())
            m_fixture.sim()->setPaused(false);
        m_fixture.cleanup();
    }

    void broadcastOutlivesStalledPlatform()
    {
        // Nothing may be said through the stall; the stop question is expected at the end.
        LMRExpectedAlerts alerts;
        LMRPlatformSimulator *sim = m_fixture.sim();

        // Signed in by QR code; the main window starts the real engine on its preview.
        MainDialog *dialog = m_fixture.signInUntilEngineUp();
        QVERIFY(dialog);

        // Start → permission → live configuration.
        QSignalSpy events(LMROBSService::instance(), &LMROBSService::obsEventNotify);
        LMRWindowDriver<AirConfigDialog> config(
            LMRE2EFixture::liveConfiguration(QStringLiteral("Stall show")));
        QPushButton *start = m_fixture.startButton();
        QTest::mouseClick(start, Qt::LeftButton);
        QVERIFY(lmrWaitFor([dialog] { return dialog->isLiving(); }, 60000));
        QVERIFY(lmrWaitFor(
            [&events] { return lmrSawEngineEvent(events, LMR_EVENT_TYPE_STREAM, LMR_EVENT_STARTED); },
            60000));
        const QString scid =
            LMRUserContext::instance()->currentLive().value(QStringLiteral("scid")).toString();
        const QString pushUrl =
            LMRUserContext::instance()->currentLive().value(QStringLiteral("rtmpurl")).toString();
        const QString key = lmrStreamKeyOf(pushUrl);
        QVERIFY(!scid.isEmpty());
        QElapsedTimer sinceStreamStart;
        sinceStreamStart.start();

        // Every failed platform request, by path, as the program's network client saw it.
        QStringList failedPaths;
        QObject::connect(LMRApiService::instance()->networkManager().data(), &QNetworkAccessManager::finished,
                         this, [&failedPaths](QNetworkReply *reply) {
                             if (reply->error() != QNetworkReply::NoError)
                                 failedPaths << reply->url().path();
                         });

        // Short time-outs only from here on: sign-in and start-up keep the program's own on a loaded machine.
        LMRApiService::instance()->setTransferTimeout(TransferTimeoutMs);
        // Poll often, and let the platform stall right after answering the next status poll: the
        // heartbeat for it and the polls after it find no answer.
        dialog->statusTimer()->start(StatusIntervalMs);
        sim->pauseAfterNext(StatusPath);
        QVERIFY(lmrWaitFor([sim] { return sim->isPaused(); }, 20000));
        const qint64 pausedAfterMs = sinceStreamStart.elapsed();
        // Two failed polls: the stall outlasts a poll that was sent while it already ran.
        QVERIFY(lmrWaitFor(
            [&failedPaths] { return failedPaths.contains(HeartPath) && failedPaths.count(StatusPath) >= 2; },
            8 * TransferTimeoutMs));
        QVERIFY(sim->heldRequests() >= 1);

        // Through the stall: still living, nothing said, nothing finished, nothing stopped.
        QVERIFY(dialog->isLiving());
        QVERIFY(dialog->statusTimer()->isActive());
        QVERIFY(alerts.seen().isEmpty());
        QVERIFY(sim->requests(QStringLiteral("/openapi/live_v2/finish_live_video")).isEmpty());
        QVERIFY(!lmrSawEngineEvent(events, LMR_EVENT_TYPE_STREAM, LMR_EVENT_STOPPED));

        // The platform answers again: fresh status polls are answered and answered with heartbeats.
        const qint64 resumedAt = QDateTime::currentSecsSinceEpoch();
        sim->setPaused(false);
        const qint64 resumedAfterMs = sinceStreamStart.elapsed();
        QVERIFY(lmrWaitFor(
            [sim, resumedAt] {
                return answeredSince(*sim, StatusPath, resumedAt) >= 1 &&
                       answeredSince(*sim, HeartPath, resumedAt) >= 1;
            },
            4 * StatusIntervalMs + 2 * TransferTimeoutMs));
        QVERIFY(dialog->isLiving());
        QVERIFY(alerts.seen().isEmpty());
        QCOMPARE(sim->broadcast(scid).value(QStringLiteral("status")).toInt(), 10);

        // Stop as the user does; the platform finishes the broadcast.
        LMRWindowDriver<LiveResultDialog> resultDialog([](LiveResultDialog *d) { d->reject(); });
        alerts.expectStopQuestion();
        QTest::mouseClick(start, Qt::LeftButton);
        QVERIFY(lmrWaitFor([&resultDialog] { return resultDialog.handled() == 1; }, 60000));
        QVERIFY2(alerts.allShown(), qPrintable(alerts.missing()));
        QVERIFY(lmrWaitFor(
            [&events] { return lmrSawEngineEvent(events, LMR_EVENT_TYPE_STREAM, LMR_EVENT_STOPPED); },
            30000));

        // The server's copy spans the stall without a gap in the video.
        QVERIFY(lmrWaitFor([this, &key] { return QFile(m_fixture.receivedOf(key)).size() > 0; }, 30000));
        const QList<double> times = videoPacketTimes(m_fixture.receivedOf(key));
        QVERIFY2(times.size() > 10, "no video in the server's copy");
        double largestGap = 0;
        for (int i = 1; i < times.size(); ++i)
            largestGap = qMax(largestGap, times.at(i) - times.at(i - 1));
        QVERIFY2(largestGap < 1.0, qPrintable(QStringLiteral("the video stops for %1 s").arg(largestGap)));
        const double span = times.last() - times.first();
        QVERIFY2(span * 1000 > resumedAfterMs - 1000,
                 qPrintable(QStringLiteral("the stream spans %1 s; the stall was from %2 s to %3 s")
                                .arg(span)
                                .arg(pausedAfterMs / 1000.0)
                                .arg(resumedAfterMs / 1000.0)));
    }
};

int main(int argc, char **argv)
{
    return LMRE2EFixture::run<TestPlatformStall>(argc, argv);
}

#include "tst_platformstall.moc"
