// The RTMP server goes away in the middle of a broadcast and never comes back: the main window on the
// real engine, the simulated platform and a local RTMP server that the test stops for good. After
// about a minute of reconnection attempts the engine gives up; the user is told, the broadcast is
// finished on the platform, and the local recording (which went on through the outage) is closed
// and playable.
#include "airconfigdialog.h"
#include "livectrlpanel.h"
#include "liveresultdialog.h"
#include "lmre2efixture.h"
#include "lmrobsservice.h"
#include "lmrusercontext.h"
#include "maindialog.h"
#include "windowdriver.h"

#include <QDir>
#include <QElapsedTimer>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>

namespace {

const QString FinishPath = QStringLiteral("/openapi/live_v2/finish_live_video");

} // namespace

class TestServerLost : public QObject
{
    Q_OBJECT

private:
    LMRE2EFixture m_fixture;
    MainDialog *m_dialog = nullptr;

    QString videoFolder() const { return m_fixture.filePath(QStringLiteral("videos")); }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_fixture.start(), "the RTMP server or the platform simulator did not start");

        // Signed in before (the start-up finds the stored session), recording into a folder of the test.
        m_fixture.rememberUser();
        QSettings *settings = LumoraAssistantApp::instance()->appSettings();
        settings->setValue(QStringLiteral("Output/Record"), true);
        settings->setValue(QStringLiteral("Output/SavePath"), videoFolder());
        settings->sync();

        m_dialog = m_fixture.signInUntilEngineUp();
        QVERIFY(m_dialog);
        QCOMPARE(m_fixture.loginShown(), 0);
    }

    void cleanupTestCase() { m_fixture.cleanup(); }

    void serverNeverComesBack()
    {
        QSignalSpy events(LMROBSService::instance(), &LMROBSService::obsEventNotify);
        LMRExpectedAlerts alerts;
        LMRPlatformSimulator *sim = m_fixture.sim();
        LMRWindowDriver<LiveResultDialog> result([](LiveResultDialog *d) { d->reject(); });

        // Start → live configuration → streaming and recording.
        LMRWindowDriver<AirConfigDialog> config(
            LMRE2EFixture::liveConfiguration(QStringLiteral("Lost server show")));
        QPushButton *start = m_fixture.startButton();
        QTest::mouseClick(start, Qt::LeftButton);
        QVERIFY(lmrWaitFor([this] { return m_dialog->isLiving(); }, 60000));
        const QString scid = m_dialog->liveSession()->broadcast().scid;
        QVERIFY(!scid.isEmpty());
        QVERIFY(lmrWaitFor(
            [&] { return lmrSawEngineEvent(events, LMR_EVENT_TYPE_STREAM, LMR_EVENT_STARTED); }, 60000));
        QVERIFY(lmrWaitFor(
            [&] { return lmrSawEngineEvent(events, LMR_EVENT_TYPE_RECORD, LMR_EVENT_STARTED); }, 60000));
        QElapsedTimer recorded;
        recorded.start();
        // A few seconds on air before the outage.
        const qint64 sent = liveFramesSent(LMR_EVENT_TYPE_STREAM);
        QVERIFY(sent >= 0);
        QVERIFY(waitForFramesSent(LMR_EVENT_TYPE_STREAM, sent + 60));

        // The server goes away for good; the user is told once the engine gives up.
        alerts.expect("MainDialog", "Error", "Disconnected from server.");
        m_fixture.rtmp().stop();
        QElapsedTimer outage;
        outage.start();

        // The engine retries for about a minute, then reports the connection lost.
        QVERIFY(lmrWaitFor(
            [&] { return lmrSawEngineEvent(events, LMR_EVENT_TYPE_STREAM, LMR_EVENT_DISCONNECTED); },
            120000));
        QVERIFY2(outage.elapsed() > 50000,
                 qPrintable(QStringLiteral("gave up after %1 ms").arg(outage.elapsed())));
        for (const QList<QVariant> &e : events)
            QVERIFY2(e.at(0).toInt() != LMR_EVENT_TYPE_STREAM || e.at(1).toInt() >= 0 ||
                         e.at(1).toInt() == LMR_EVENT_DISCONNECTED,
                     qPrintable(QStringLiteral("stream failure %1 before giving up").arg(e.at(1).toInt())));

        // The user is told.
        QVERIFY2(lmrWaitFor([&alerts] { return alerts.allShown(); }, 10000), qPrintable(alerts.missing()));

        // The broadcast is finished on the platform and locally.
        QVERIFY(lmrWaitFor([this] { return !m_dialog->isLiving(); }, 30000));
        QCOMPARE(sim->requests(FinishPath).size(), 1);
        QCOMPARE(sim->lastRequest(FinishPath).signedParams.value(QStringLiteral("scid")), scid);
        QCOMPARE(sim->lastRequest(FinishPath).signedParams.value(QStringLiteral("memberid")),
                 LMRE2EFixture::Member);
        QCOMPARE(sim->broadcast(scid).value(QStringLiteral("status")).toInt(), 11);
        QVERIFY(lmrWaitFor([&result] { return result.handled() == 1; }, 30000));
        QVERIFY(LMRE2EFixture::storedMarkerScid().isEmpty());
        QVERIFY(!m_dialog->statusTimer()->isActive());
        QCOMPARE(start->text(), QCoreApplication::translate("LiveCtrlPanel", "Start"));

        // The recording ran through the outage until the finish and was closed properly.
        QVERIFY(lmrWaitFor(
            [&] { return lmrSawEngineEvent(events, LMR_EVENT_TYPE_RECORD, LMR_EVENT_STOPPED); }, 30000));
        const double seconds = recorded.elapsed() / 1000.0;
        const QStringList files = QDir(videoFolder()).entryList(QDir::Files);
        QCOMPARE(files.size(), 1);
        const Probe local = probe(QDir(videoFolder()).filePath(files.first()));
        QVERIFY2(local.ok, qPrintable(local.error));
        QCOMPARE(local.videoCodec, QStringLiteral("h264"));
        QCOMPARE(local.audioCodec, QStringLiteral("aac"));
        QVERIFY2(local.duration > seconds - 4.0 && local.duration < seconds + 2.0,
                 qPrintable(QStringLiteral("%1 s recorded of about %2 s").arg(local.duration).arg(seconds)));
    }
};

int main(int argc, char **argv)
{
    return LMRE2EFixture::run<TestServerLost>(argc, argv);
}

#include "tst_serverlost.moc"
