// The platform stalls during a broadcast: the main window is living on the real engine, pushing to a
// local RTMP server, when the simulated platform stops answering (it still reads every request) right
// after a status poll. The heartbeat for that poll and the next status poll time out; the stream must go
// on without a gap, no alert may show and the broadcast must not be finished; once the platform answers
// again, status polls and heartbeats arrive again.
#include "airconfigdialog.h"
#include "livectrlpanel.h"
#include "liveresultdialog.h"
#include "lmralertanswerer.h"
#include "lmrapiservice.h"
#include "lmrapptest.h"
#include "lmrobsservice.h"
#include "lmrplatformsimulator.h"
#include "lmrtestsupport.h"
#include "lmrtestwait.h"
#include "lmrusercontext.h"
#include "logindialog.h"
#include "maindialog.h"
#include "uiregistration.h"
#include "windowdriver.h"

#include <QDateTime>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTextEdit>
#include <memory>

namespace {

const QString StatusPath = QStringLiteral("/openapi/live_v2/get_live_status");
const QString HeartPath = QStringLiteral("/openapi/live_v2/live_on_update_heart");

// Short enough that a stall of a few seconds makes requests time out, long enough for a loaded machine
// to answer in time when the platform does.
const int TransferTimeoutMs = 3000;
const int StatusIntervalMs = 2000;

bool streamEvent(const QSignalSpy &events, int code)
{
    for (const QList<QVariant> &e : events) {
        if (e.at(0).toInt() == LMR_EVENT_TYPE_STREAM && e.at(1).toInt() == code)
            return true;
    }
    return false;
}

// Packet times (seconds) of the first video stream of a media file, in file order.
QList<double> videoPacketTimes(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("ffprobe"), {"-v", "error", "-select_streams", "v:0", "-show_entries",
                                        "packet=dts_time", "-of", "csv=p=0", path});
    QList<double> times;
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return times;
    const QList<QByteArray> lines = p.readAllStandardOutput().split('\n');
    for (const QByteArray &line : lines) {
        bool ok = false;
        const double t = line.trimmed().toDouble(&ok);
        if (ok)
            times << t;
    }
    return times;
}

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
    RtmpServer m_rtmp;
    std::unique_ptr<LMRPlatformSimulator> m_sim;
    QTemporaryDir m_files;

private slots:
    void initTestCase()
    {
        QVERIFY2(m_rtmp.start(), "the local RTMP server (scripts/rtmp-server.sh) did not start");
        LMRPlatformSimulator::Options options;
        options.rtmpBase = QString::fromLatin1(m_rtmp.url());
        options.qrPollsBeforeConfirm = 1;
        m_sim.reset(new LMRPlatformSimulator(options));
        QVERIFY(m_sim->start());
        LMRApiService::instance()->setBaseHost(m_sim->baseUrl());
        LMRApiService::instance()->setWebHost(m_sim->baseUrl());
        lmrRegisterWindows(*LumoraAssistantApp::instance());

        QFile viewer(m_files.filePath(QStringLiteral("viewer.sh")));
        QVERIFY(viewer.open(QIODevice::WriteOnly));
        viewer.write("#!/bin/sh\nexit 0\n");
        viewer.close();
        viewer.setPermissions(viewer.permissions() | QFileDevice::ExeOwner);
    }

    void cleanupTestCase()
    {
        LMRApiService::instance()->setTransferTimeout(LMRApiService::DefaultTransferTimeoutMs);
        if (m_sim)
            m_sim->setPaused(false);
        if (QWidget *window = LumoraAssistantApp::instance()->mainWindow()) {
            delete window;
        }
        LMROBSService::instance()->uninitEngine();
        if (m_sim)
            m_sim->stop();
        m_rtmp.stop();
    }

    void broadcastOutlivesStalledPlatform()
    {
        LMRAlertAnswerer answerer;

        // Signed in by QR code; the main window starts the real engine on its preview.
        LMRWindowDriver<LoginDialog> login([](LoginDialog *) {});
        LumoraAssistantApp::instance()->startUpChain();
        QVERIFY(lmrWaitFor([] { return LumoraAssistantApp::instance()->mainWindow() != nullptr; }, 60000));
        auto *dialog = qobject_cast<MainDialog *>(LumoraAssistantApp::instance()->mainWindow());
        QVERIFY(dialog);
        dialog->setMessageViewerProgram(m_files.filePath(QStringLiteral("viewer.sh")));
        QVERIFY(lmrWaitFor([] { return LMROBSService::instance()->isInitialized(); }, 60000));

        // Start → permission → live configuration.
        QSignalSpy events(LMROBSService::instance(), &LMROBSService::obsEventNotify);
        LMRWindowDriver<AirConfigDialog> config([](AirConfigDialog *d) {
            QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("buttonNormal")), Qt::LeftButton);
            auto *title = d->findChild<QTextEdit *>(QStringLiteral("textEditTitle"));
            title->setFocus();
            QTest::keyClicks(title, QStringLiteral("Stall show"));
            QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("buttonOK")), Qt::LeftButton);
            QTimer::singleShot(30000, d, [d] { d->reject(); });
        });
        auto *start = dialog->liveCtrlPanel()->findChild<QPushButton *>(QStringLiteral("buttonStart"));
        QTest::mouseClick(start, Qt::LeftButton);
        QVERIFY(lmrWaitFor([dialog] { return dialog->isLiving(); }, 60000));
        QVERIFY(lmrWaitFor([&events] { return streamEvent(events, LMR_EVENT_STARTED); }, 60000));
        const QString scid = dialog->liveSession()->broadcast().scid;
        const QString pushUrl = dialog->liveSession()->broadcast().pushUrl;
        const QString key = pushUrl.mid(pushUrl.lastIndexOf(QLatin1Char('/')) + 1);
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
        m_sim->pauseAfterNext(StatusPath);
        QVERIFY(lmrWaitFor([this] { return m_sim->isPaused(); }, 20000));
        const qint64 pausedAfterMs = sinceStreamStart.elapsed();
        // Two failed polls: the stall outlasts a poll that was sent while it already ran.
        QVERIFY(lmrWaitFor(
            [&failedPaths] { return failedPaths.contains(HeartPath) && failedPaths.count(StatusPath) >= 2; },
            8 * TransferTimeoutMs));
        QVERIFY(m_sim->heldRequests() >= 1);

        // Through the stall: still living, nothing said, nothing finished, nothing stopped.
        QVERIFY(dialog->isLiving());
        QVERIFY(dialog->statusTimer()->isActive());
        for (const LMRAlertAnswerer::Seen &seen : answerer.seen())
            QFAIL(qPrintable(QStringLiteral("unexpected alert: %1 %2").arg(seen.title, seen.message)));
        QVERIFY(m_sim->requests(QStringLiteral("/openapi/live_v2/finish_live_video")).isEmpty());
        QVERIFY(!streamEvent(events, LMR_EVENT_STOPPED));

        // The platform answers again: fresh status polls are answered and answered with heartbeats.
        const qint64 resumedAt = QDateTime::currentSecsSinceEpoch();
        m_sim->setPaused(false);
        const qint64 resumedAfterMs = sinceStreamStart.elapsed();
        QVERIFY(lmrWaitFor(
            [this, resumedAt] {
                return answeredSince(*m_sim, StatusPath, resumedAt) >= 1 &&
                       answeredSince(*m_sim, HeartPath, resumedAt) >= 1;
            },
            4 * StatusIntervalMs + 2 * TransferTimeoutMs));
        QVERIFY(dialog->isLiving());
        QVERIFY(answerer.seen().isEmpty());
        QCOMPARE(m_sim->broadcast(scid).value(QStringLiteral("status")).toInt(), 10);

        // Stop as the user does; the platform finishes the broadcast.
        LMRWindowDriver<LiveResultDialog> resultDialog([](LiveResultDialog *d) { d->reject(); });
        QTest::mouseClick(start, Qt::LeftButton);
        QVERIFY(lmrWaitFor([&resultDialog] { return resultDialog.handled() == 1; }, 60000));
        QCOMPARE(answerer.seen().size(), 1); // the stop question
        QVERIFY(lmrWaitFor([&events] { return streamEvent(events, LMR_EVENT_STOPPED); }, 30000));

        // The server's copy spans the stall without a gap in the video.
        QVERIFY(lmrWaitFor([this, &key] { return QFile(m_rtmp.recordingOf(key)).size() > 0; }, 30000));
        const QList<double> times = videoPacketTimes(m_rtmp.recordingOf(key));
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
    Q_INIT_RESOURCE(lmrresources);
    LMRAppTestOptions options;
    // The program's start-up without the network watch: the chain runs from the test.
    options.prepare = [](LumoraAssistantApp &app) {
        app.initialiseNetwork();
        app.initialiseStyleAndLanguage();
        app.openSettings();
    };
    return lmrRunAppTest<TestPlatformStall>(argc, argv, options);
}

#include "tst_platformstall.moc"
