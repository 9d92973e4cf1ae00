// Sources added through the selectors reach the pushed stream of the real engine: a media file, a
// network stream served by ffmpeg, a region of a painted screen and a phone simulated by ffmpeg pushing
// to the engine's mirroring receiver. Runs under its own X server; network only on 127.0.0.1.
#include "cameraselectordialog.h"
#include "fileselectordialog.h"
#include "freeclipselectordialog.h"
#include "lmrapptest.h"
#include "lmrenginehelpers.h"
#include "lmrobsservice.h"
#include "lmrtestsupport.h"
#include "lmrtestwait.h"
#include "lmrwindowtestcontext.h"
#include "mobileselectordialog.h"
#include "netstreamselectordialog.h"
#include "selectorchoosers.h"
#include "selectorparams.h"
#include "xscreenfixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QScreen>
#include <QSignalSpy>
#include <memory>

namespace {

// ffmpeg sending a clip in a loop, in real time, until the object goes (or the test dies).
class Publisher
{
public:
    // serve: wait for one client on url (an http:// address) instead of pushing to it; a client that
    // stalls for 30 s ends it.
    Publisher(const QString &clip, const QString &url, bool serve = false)
    {
        m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_clock.start();
        QStringList args{"-v", "error", "-re", "-stream_loop", "-1", "-i", clip, "-c", "copy", "-f", "flv"};
        if (serve) {
            args << "-listen"
                 << "1"
                 << "-rw_timeout"
                 << "30000000";
        }
        m_process->start(QStringLiteral("ffmpeg"), args << url);
    }
    ~Publisher()
    {
        m_process->kill();
        m_process->waitForFinished(5000);
    }
    bool running() const { return m_process->state() == QProcess::Running; }
    // Still starting counts as alive: on a loaded machine the exec takes longer than a poll.
    bool ended() const { return m_process->state() == QProcess::NotRunning; }
    // Milliseconds since the start while it still runs; 0 once it ended.
    qint64 runningFor() const { return running() ? m_clock.elapsed() : 0; }

private:
    std::unique_ptr<QProcess> m_process = makeChildProcess();
    QElapsedTimer m_clock;
};

bool near(const QColor &a, const QColor &b)
{
    return lmrtest::near(a, b, 59);
}

using lmrtest::describe;

} // namespace

class TestSelectorsEngine : public QObject
{
    Q_OBJECT

private:
    LMRWindowTestContext m_app;

private:
    QTemporaryDir m_media;
    RtmpServer m_server;
    LMROBSService *m_service = nullptr;

    // Streams the scene for a few seconds to key and returns a frame (RGB) from the last second of
    // what the server received; empty on failure.
    QByteArray pushedFrame(const QString &key, int *width, int *height)
    {
        QSignalSpy events(m_service, &LMROBSService::obsEventNotify);
        if (setStreamTarget(m_server.url(), key.toLatin1()) < 0 || m_service->startStreaming() < 0) {
            return QByteArray();
        }
        const bool started = lmrWaitFor(
            [&events] {
                for (const QList<QVariant> &event : events) {
                    if (event.at(0).toInt() == LMR_EVENT_TYPE_STREAM &&
                        event.at(1).toInt() == LMR_EVENT_STARTED)
                        return true;
                }
                return false;
            },
            20000);
        if (!started)
            qWarning("the stream to %s did not start within 20 s", qPrintable(key));
        // The stream must carry a few seconds of the scene (two keyframes at least): counted in frames
        // the engine sent, since a loaded machine sends its first frame well after the start event.
        const auto framesSent = [] {
            LMROutputStats stats = {};
            return LMRGetOutputStats(LMR_EVENT_TYPE_STREAM, &stats) == LMR_OK ? stats.framesSent : -1LL;
        };
        const long long before = framesSent();
        if (started && !lmrWaitFor([&] { return framesSent() >= before + 4 * 15; }, 60000))
            qWarning("the stream to %s sent too few frames", qPrintable(key));
        m_service->stopStreaming();
        // Stopping ends in the background; the next push may only start once it has.
        if (!lmrWaitFor(
                [] {
                    LMROutputStats stats = {};
                    return LMRGetOutputStats(LMR_EVENT_TYPE_STREAM, &stats) == LMR_OK &&
                           stats.state == LMR_OUTPUT_STOPPED;
                },
                20000))
            qWarning("the stream to %s did not stop within 20 s", qPrintable(key));
        const QString recording = m_server.recordingOf(key);
        // Its length counts from its first video frame, which may come after the file's start.
        const auto videoLength = [&recording] {
            const Probe info = probe(recording);
            return info.ok ? info.duration - info.videoOffset : 0.0;
        };
        if (!lmrWaitFor([&] { return videoLength() > 2; }, 20000)) {
            qWarning("the server's recording of %s: %s, %.1f s of video", qPrintable(key),
                     qPrintable(probe(recording).error), videoLength());
            return QByteArray();
        }
        return grabFrame(recording, videoLength() - 1.0, width, height);
    }

    // The colour at the centre of pushedFrame.
    QColor pushedCentre(const QString &key)
    {
        int width = 0;
        int height = 0;
        const QByteArray rgb = pushedFrame(key, &width, &height);
        return rgb.isEmpty() ? QColor() : pixelAt(rgb, width, width / 2, height / 2);
    }

    // The selectors' source fills the canvas, so the centre of the output shows it.
    void stretchCurrent() { m_service->stretchToScreen(); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_server.start());
        m_service = LMROBSService::instance();
        QCOMPARE(m_service->initEngine(0, 1920, 1080, 0, 0, 0, 0, QSize(), 1, {}, 0, 0, 1.0f), 0);
        Profile profile;
        QVERIFY(profile.apply() >= 0);
    }

    void cleanupTestCase()
    {
        m_service->uninitEngine();
        LMROBSService::destroyInstance();
        m_server.stop();
    }

    void cleanup()
    {
        LMRSelectorChoosers::setFileChooser({});
        m_service->removeAllSources();
    }

    // This machine has no camera: the engine's V4L2 list is empty and the dialog says so.
    void withoutACameraTheCameraDialogSaysSo()
    {
        if (!QDir(QStringLiteral("/dev")).entryList({QStringLiteral("video*")}, QDir::System).isEmpty()) {
            QSKIP("this machine has a camera");
        }
        CameraSelectorDialog dialog(m_app.services());
        dialog.open(QString());
        QVERIFY(!dialog.hasCamera());
        QVERIFY(dialog.findChild<QLabel *>(QStringLiteral("labelNoCamera"))->isVisibleTo(&dialog));
        dialog.didClickedOK();
        QStringList names;
        m_service->enumSources(names);
        QVERIFY2(names.isEmpty(), qPrintable(names.join(QLatin1Char(','))));
    }

    void aFileAddedThroughItsSelectorIsPushed()
    {
        const QString clip = m_media.filePath(QStringLiteral("red.mp4"));
        QVERIFY(makeColourClip(clip, QStringLiteral("0xFF0000"), 4));
        LMRSelectorChoosers::setFileChooser([clip](const QString &, const QStringList &, QString &chosen) {
            chosen = clip;
            return int(QDialog::Accepted);
        });
        FileSelectorDialog dialog(m_app.services());
        QVERIFY(dialog.open(QString()));
        dialog.didClickedOK();
        QCOMPARE(m_service->currentSourceName(), dialog.sourceName());
        stretchCurrent();
        const QColor centre = pushedCentre(QStringLiteral("file"));
        QVERIFY2(near(centre, Qt::red), qPrintable(describe(centre)));
    }

    void aNetworkStreamAddedThroughItsSelectorIsPushed()
    {
        const QString clip = m_media.filePath(QStringLiteral("green.mp4"));
        QVERIFY(makeColourClip(clip, QStringLiteral("0x00FF00"), 4));
        // ffmpeg serves the clip over HTTP to the one client that connects: the engine's player. A
        // port taken in between ends it; another one is tried.
        std::unique_ptr<Publisher> server;
        QString source;
        for (int attempt = 0; attempt < 5 && !server; ++attempt) {
            const int port = freeTcpPort();
            source = QStringLiteral("http://127.0.0.1:%1/live.flv").arg(port);
            server = std::make_unique<Publisher>(clip, source, true);
            if (!lmrWaitFor([&] { return server->ended() || isListening(port); }, 30000) || server->ended())
                server.reset();
        }
        QVERIFY2(server, "ffmpeg did not listen");

        NetStreamSelectorDialog dialog(m_app.services());
        dialog.open(QString());
        // Written in capitals: the check and the player still take it.
        dialog.findChild<QPlainTextEdit *>(QStringLiteral("plainTextEditUrl"))
            ->setPlainText(QString(source).replace(QStringLiteral("http://"), QStringLiteral("HTTP://")));
        dialog.didClickedOK();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        stretchCurrent();
        lmrLetItRun(2000); // the engine's player connects and buffers
        const QColor centre = pushedCentre(QStringLiteral("netstream"));
        QVERIFY2(near(centre, Qt::green), qPrintable(describe(centre)));
    }

    void aScreenRegionIsCroppedToItsSize()
    {
        // A blue box on a grey screen (the root window's own picture, which no window manager or
        // late paint can hide); the region is exactly that box.
        const QRect region(300, 200, 640, 360);
        XScreenFixture screen;
        QVERIFY(screen.paintRoot(QColor(0x80, 0x80, 0x80), {{region, QColor(0, 0, 0xFF)}}));

        FreeClipSelectorDialog dialog(m_app.services());
        dialog.open(QString());
        QVERIFY(
            dialog.confirmRegion(region.translated(QGuiApplication::primaryScreen()->geometry().topLeft())));
        QCOMPARE(m_service->currentSourceName(), FreeClipSelectorDialog::fixedSourceName());
        // At its natural size the source is as large as the region.
        lmrWaitFor(
            [&] {
                m_service->resumeDisplay();
                return m_service->sourceRect(FreeClipSelectorDialog::fixedSourceName()).size() ==
                       region.size();
            },
            5000);
        QCOMPARE(m_service->sourceRect(FreeClipSelectorDialog::fixedSourceName()).size(), region.size());
        stretchCurrent();
        // Blue up to the output's edges: a region off by a few dozen pixels shows the grey there.
        int width = 0;
        int height = 0;
        const QByteArray frame = pushedFrame(QStringLiteral("region"), &width, &height);
        QVERIFY(!frame.isEmpty());
        for (const QPointF &at : {QPointF(0.5, 0.5), QPointF(0.04, 0.05), QPointF(0.96, 0.05),
                                  QPointF(0.04, 0.95), QPointF(0.96, 0.95)}) {
            const QColor shown = pixelAt(frame, width, int(at.x() * width), int(at.y() * height));
            QVERIFY2(near(shown, Qt::blue), qPrintable(QStringLiteral("at (%1, %2) of the output: %3")
                                                           .arg(at.x())
                                                           .arg(at.y())
                                                           .arg(describe(shown))));
        }
    }

    void aPhonePushingToTheReceiverIsShown()
    {
        const QString clip = m_media.filePath(QStringLiteral("yellow.mp4"));
        QVERIFY(makeColourClip(clip, QStringLiteral("0xFFFF00"), 4));
        MobileSelectorDialog dialog(m_app.services());
        dialog.open(QString());
        dialog.didClickedOK();
        QCOMPARE(m_service->currentSourceName(), MobileSelectorDialog::fixedSourceName());
        stretchCurrent();
        // The receiver starts listening in the engine's own time; a push before that is refused
        // and tried again (probing the port instead would break the receiver's handshake).
        std::unique_ptr<Publisher> phone;
        QVERIFY(lmrWaitFor(
            [&] {
                if (phone && phone->runningFor() > 3000)
                    return true;
                if (!phone || phone->ended())
                    phone.reset(new Publisher(clip, LMRMobileReceiver::pushUrl(QStringLiteral("127.0.0.1"))));
                return false;
            },
            20000));
        const QColor centre = pushedCentre(QStringLiteral("phone"));
        QVERIFY2(near(centre, Qt::yellow), qPrintable(describe(centre)));
    }
};

int main(int argc, char **argv)
{
    return lmrRunAppTest<TestSelectorsEngine>(argc, argv);
}

#include "tst_selectors_engine.moc"
