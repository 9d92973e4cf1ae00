// Stream health on the real engine: a real RTMP server on 127.0.0.1 behind a relay that can slow
// the uplink or go down. The figures the engine reports match what reached the server; the mark
// follows the link; a dropped connection is retried and resumed while the recording goes on.
#include "lmrstreamhealth.h"
#include "lmrtestsupport.h"
#include "lmrtestwait.h"
#include "throttledrelay.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>
#include <csignal>
#include <memory>

namespace {

QString onlyRecording(const QString &folder)
{
    const QStringList names = QDir(folder).entryList(QDir::Files);
    return names.size() == 1 ? QDir(folder).filePath(names.first()) : QString();
}

QString describe(const LMROutputStats &s)
{
    return QString("state %1 (attempt %8, wait %9 ms) sent %2 dropped %3 lagged %4 rendered %5 bytes %6 "
                   "kbit/s %7")
        .arg(s.state)
        .arg(s.framesSent)
        .arg(s.framesDropped)
        .arg(s.framesLagged)
        .arg(s.framesRendered)
        .arg(s.bytesSent)
        .arg(s.bitrateKbps)
        .arg(s.reconnectAttempt)
        .arg(s.reconnectDelayMs);
}

// A small file system the test can fill, without root: a tmpfs mounted in a user and mount
// namespace of its own, held by a child process and reached through that process's root. It goes
// away with the child (on destruction, or when the test dies and the child's input closes).
class SmallFileSystem
{
public:
    ~SmallFileSystem()
    {
        m_holder.closeWriteChannel();
        if (!m_holder.waitForFinished(5000))
            m_holder.kill();
        m_holder.waitForFinished(5000);
    }

    // Mounts `megabytes` over the (existing) folder; false with error() when it cannot.
    bool mount(const QString &folder, int megabytes)
    {
        m_holder.start("unshare", {"--user", "--map-root-user", "--mount", "sh", "-c",
                                   "mount -t tmpfs -o size=\"$1\"m tmpfs \"$2\" && echo mounted && exec cat",
                                   "sh", QString::number(megabytes), folder});
        QByteArray said;
        while (!said.contains("mounted") && m_holder.waitForReadyRead(10000))
            said += m_holder.readAllStandardOutput();
        if (!said.contains("mounted")) {
            m_error = "no user and mount namespace for a small file system: " +
                      QString::fromLocal8Bit(said + m_holder.readAllStandardError());
            return false;
        }
        m_path = QString("/proc/%1/root%2").arg(m_holder.processId()).arg(folder);
        return true;
    }
    // The mounted file system as this process reaches it.
    QString path() const { return m_path; }
    QString error() const { return m_error; }

private:
    QProcess m_holder;
    QString m_path, m_error;
};

QString markList(const QList<int> &marks)
{
    QStringList out;
    for (int m : marks)
        out << QString::number(m);
    return out.join(',');
}

} // namespace

class TestLmrHealth : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void figuresMatchTheServer();
    void markFollowsTheLink();
    void outageIsBridged();
    void fullRecordFolderKeepsTheStream();

private:
    // Streams the looping clip to the relay (and records when folder is given).
    void startBroadcast(const QByteArray &key, const QString &recordFolder = QString());

    QTemporaryDir m_media;
    QString m_clip;
    std::unique_ptr<QTemporaryDir> m_data;
    std::unique_ptr<EngineSession> m_session;
    std::unique_ptr<RtmpServer> m_server;
    std::unique_ptr<ThrottledRelay> m_relay;
    std::unique_ptr<LMRStreamHealth> m_health;
    QTimer m_sampling;
    QElapsedTimer m_clock;
};

void TestLmrHealth::initTestCase()
{
    QVERIFY(m_media.isValid());
    m_clip = m_media.filePath("clip.mp4");
    QVERIFY(makeClip(m_clip, 4, 640, 360));
}

void TestLmrHealth::init()
{
    m_data.reset(new QTemporaryDir);
    m_session.reset(new EngineSession(m_data->path()));
    QCOMPARE(m_session->result(), int(LMR_OK));
    m_server.reset(new RtmpServer);
    QVERIFY(m_server->start());
    m_relay.reset(new ThrottledRelay);
    QVERIFY(m_relay->start(m_server->port()));
    m_health.reset(new LMRStreamHealth);
    // Real-time test: a 30 s window instead of a minute keeps it short.
    m_health->setWindowMs(30000);
    // The engine read once a second, as the engine service does. Rendering lag is left out: the
    // machines running the tests are shared and loaded, and the link is what is tested here.
    m_sampling.setInterval(1000);
    m_clock.start();
    connect(&m_sampling, &QTimer::timeout, this, [this] {
        LMRHealthSample sample;
        sample.atMs = m_clock.elapsed();
        if (LMRGetOutputStats(LMR_EVENT_TYPE_STREAM, &sample.stream) != LMR_OK)
            return;
        sample.stream.framesLagged = 0;
        m_health->addSample(sample);
    });
}

void TestLmrHealth::cleanup()
{
    LMRStopRecording();
    LMRStopStreaming();
    m_sampling.stop();
    m_health.reset();
    m_session.reset();
    m_relay.reset();
    m_server.reset();
    m_data.reset();
}

void TestLmrHealth::startBroadcast(const QByteArray &key, const QString &recordFolder)
{
    QVERIFY(startClipBroadcast(m_clip, m_relay->port(), key, 900, recordFolder));
    m_sampling.start();
}

void TestLmrHealth::figuresMatchTheServer()
{
    startBroadcast("figures");
    lmrLetItRun(10000);
    LMROutputStats stats = {};
    QCOMPARE(LMRGetOutputStats(LMR_EVENT_TYPE_STREAM, &stats), int(LMR_OK));
    const long long relayed = m_relay->upstreamBytes();
    LMRStopStreaming();
    QVERIFY(EngineEvents::instance().waitFor(LMR_EVENT_TYPE_STREAM, LMR_EVENT_STOPPED, 15000));
    m_server->stop();

    QCOMPARE(stats.state, int(LMR_OUTPUT_LIVE));
    // What the engine says it sent is what reached the server (give or take what was in flight).
    QVERIFY2(qAbs(stats.bytesSent - relayed) < relayed * 0.03,
             qPrintable(QString("engine %1, relay %2").arg(stats.bytesSent).arg(relayed)));
    QVERIFY2(stats.bitrateKbps > 900 * 0.7 && stats.bitrateKbps < 900 * 1.3, qPrintable(describe(stats)));
    Probe r = probe(m_server->recordingOf("figures"));
    QVERIFY2(r.ok, qPrintable(r.error));
    QVERIFY2(qAbs(r.duration - stats.connectedMs / 1000.0) < 1.5,
             qPrintable(QString("server %1 s, engine %2 ms").arg(r.duration).arg(stats.connectedMs)));
    // 30 frames a second, nearly all of them sent.
    QVERIFY2(stats.framesSent > stats.connectedMs / 1000.0 * 30 * 0.8, qPrintable(describe(stats)));
    QCOMPARE(stats.framesDropped, 0LL);
}

void TestLmrHealth::markFollowsTheLink()
{
    LMRStreamHealth *health = m_health.get();
    QList<int> marks;
    connect(health, &LMRStreamHealth::markChanged, this, [&](int mark) { marks << mark; });
    startBroadcast("link");
    QVERIFY(QTest::qWaitFor([&] { return health->hasSample(); }, 3000));
    lmrLetItRun(5000); // an open link stays green
    QCOMPARE(health->mark(), LMRStreamHealth::Good);

    // A third of the stream's rate gets through: frames are dropped and the mark worsens to red
    // (through yellow when the drops come gradually; libobs drops up to the next keyframe at once,
    // so a young broadcast can go straight to red).
    m_relay->setLimit(300 * 1000 / 8);
    QVERIFY2(QTest::qWaitFor([&] { return health->mark() == LMRStreamHealth::Bad; }, 30000),
             qPrintable(describe(health->latest().stream)));
    QVERIFY(health->latest().stream.framesDropped > 0);
    QVERIFY(health->lostShare() >= LMRStreamHealth::kBadShare);
    QList<int> worsening = {LMRStreamHealth::Good, LMRStreamHealth::Warning, LMRStreamHealth::Bad};
    QVERIFY2(marks == worsening || marks == QList<int>({LMRStreamHealth::Good, LMRStreamHealth::Bad}),
             qPrintable(QString("marks %1").arg(markList(marks))));

    // The limit lifted: once the losses have left the window it is green again.
    m_relay->setLimit(0);
    QVERIFY2(QTest::qWaitFor([&] { return health->mark() == LMRStreamHealth::Good; }, 45000),
             qPrintable(describe(health->latest().stream)));
}

void TestLmrHealth::outageIsBridged()
{
    const QString folder = m_data->path() + "/rec";
    LMRStreamHealth *health = m_health.get();
    startBroadcast("outage", folder);
    QElapsedTimer broadcast;
    broadcast.start();
    lmrLetItRun(3000);
    const int connections = m_relay->connections();

    // The server is out of reach for 20 s: the engine retries, the mark says so.
    m_relay->setDown(true);
    QVERIFY(QTest::qWaitFor([&] { return health->mark() == LMRStreamHealth::Reconnecting; }, 10000));
    lmrLetItRun(17000); // the outage lasts its 20 s
    LMROutputStats stats = {};
    QCOMPARE(LMRGetOutputStats(LMR_EVENT_TYPE_STREAM, &stats), int(LMR_OK));
    QCOMPARE(stats.state, int(LMR_OUTPUT_RECONNECTING));
    QVERIFY2(stats.reconnectAttempt >= 3 && stats.reconnectDelayMs <= 5000, qPrintable(describe(stats)));
    QCOMPARE(LMRGetOutputStats(LMR_EVENT_TYPE_RECORD, &stats), int(LMR_OK));
    QCOMPARE(stats.state, int(LMR_OUTPUT_LIVE));

    // Back: the stream resumes on its own (within the longest wait), no event tells the application.
    const long long before = m_relay->upstreamBytes();
    m_relay->setDown(false);
    QVERIFY(QTest::qWaitFor(
        [&] { return health->mark() == LMRStreamHealth::Good || health->mark() == LMRStreamHealth::Warning; },
        10000));
    QVERIFY(QTest::qWaitFor([&] { return m_relay->upstreamBytes() > before + 100 * 1000; }, 10000));
    QVERIFY(m_relay->connections() > connections);
    lmrLetItRun(3000); // the resumed stream makes a file of its own on the server
    for (const auto &e : EngineEvents::instance().events())
        QVERIFY2(e.second >= 0, qPrintable(QString("failure event %1 %2").arg(e.first).arg(e.second)));
    QCOMPARE(EngineEvents::instance().events().count(
                 qMakePair(int(LMR_EVENT_TYPE_STREAM), int(LMR_EVENT_STARTED))),
             1);

    LMRStopRecording();
    LMRStopStreaming();
    QVERIFY(EngineEvents::instance().waitFor(LMR_EVENT_TYPE_STREAM, LMR_EVENT_STOPPED, 15000));
    QVERIFY(EngineEvents::instance().waitFor(LMR_EVENT_TYPE_RECORD, LMR_EVENT_STOPPED, 15000));
    const double seconds = broadcast.elapsed() / 1000.0;
    m_server->stop();
    // The recording went on through the outage: one file as long as the broadcast, its video
    // without a gap.
    const QString file = onlyRecording(folder);
    QVERIFY(!file.isEmpty());
    Probe r = probe(file);
    QVERIFY2(r.ok, qPrintable(r.error));
    QVERIFY2(r.duration > seconds - 2.5, qPrintable(QString("%1 s of %2 s").arg(r.duration).arg(seconds)));
    const QList<double> times = videoPacketTimes(file);
    QVERIFY2(times.size() > 10, "no video in the recording");
    const double gap = largestVideoGap(times);
    QVERIFY2(gap < 1.0, qPrintable(QString("the recording's video stops for %1 s").arg(gap)));
    // And the server received the resumed stream.
    Probe s = probe(m_server->recordingOf("outage"));
    QVERIFY2(s.ok && s.duration > 2.0, qPrintable(s.error));
}

void TestLmrHealth::fullRecordFolderKeepsTheStream()
{
    // A small file system of its own that the test can fill.
    const QString mountPoint = m_data->path() + "/small";
    QVERIFY(QDir().mkpath(mountPoint));
    SmallFileSystem small;
    QVERIFY2(small.mount(mountPoint, 40), qPrintable(small.error()));
    const QString folder = small.path();

    // As in the program: QtTest reports SIGPIPE as a crash, the program leaves it at its default,
    // which the engine replaces.
    std::signal(SIGPIPE, SIG_DFL);
    startBroadcast("full", folder);
    QVERIFY(EngineEvents::instance().waitFor(LMR_EVENT_TYPE_RECORD, LMR_EVENT_STARTED, 15000));
    lmrLetItRun(3000);
    // Fill the file system but for about a second of the recording.
    QCOMPARE(QProcess::execute("sh", {"-c", QString("dd if=/dev/zero of='%1/filler' bs=64k 2>/dev/null; "
                                                    "truncate -s -160K '%1/filler'")
                                                .arg(folder)}),
             0);
    // A full disk, and nothing else, is what the application is told.
    auto recordFailures = [] {
        QList<int> codes;
        for (const auto &e : EngineEvents::instance().events())
            if (e.first == LMR_EVENT_TYPE_RECORD && e.second < 0)
                codes << e.second;
        return codes;
    };
    QVERIFY2(QTest::qWaitFor([&] { return !recordFailures().isEmpty(); }, 30000),
             "no recording failure reported");
    QCOMPARE(recordFailures(), QList<int>{LMR_EVENT_NO_SPACE});

    // The stream goes on; what was recorded stays readable.
    lmrLetItRun(2000);
    LMROutputStats stats = {};
    QCOMPARE(LMRGetOutputStats(LMR_EVENT_TYPE_STREAM, &stats), int(LMR_OK));
    QCOMPARE(stats.state, int(LMR_OUTPUT_LIVE));
    QCOMPARE(LMRGetOutputStats(LMR_EVENT_TYPE_RECORD, &stats), int(LMR_OK));
    QCOMPARE(stats.state, int(LMR_OUTPUT_STOPPED));
    for (const auto &e : EngineEvents::instance().events())
        QVERIFY2(e.first != LMR_EVENT_TYPE_STREAM || e.second >= 0, "the stream failed");
    LMRStopStreaming();
    QVERIFY(EngineEvents::instance().waitFor(LMR_EVENT_TYPE_STREAM, LMR_EVENT_STOPPED, 15000));
    QFile::remove(folder + "/filler");
    QStringList files = QDir(folder).entryList(QDir::Files);
    QCOMPARE(files.size(), 1);
    Probe r = probe(folder + "/" + files.first());
    QVERIFY2(r.ok, qPrintable(r.error));
    // The file's header could not be completed on the full disk, but the first seconds are there.
    int w = 0, h = 0;
    QVERIFY(!grabFrame(folder + "/" + files.first(), 2.0, &w, &h).isEmpty());
    QCOMPARE(QSize(w, h), QSize(640, 360));
}

QTEST_GUILESS_MAIN(TestLmrHealth)
#include "tst_lmrhealth.moc"
