// A bad uplink and extra destinations on the real engine, with real RTMP servers on 127.0.0.1 behind
// relays that can slow the link or go away: the bitrate follows a throttled link and climbs back
// once it clears; an extra destination gets the same broadcast and its outage never reaches the
// stream.
#include "lmrtestsupport.h"
#include "lmrtestwait.h"
#include "throttledrelay.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QtTest>
#include <algorithm>
#include <memory>

namespace {

constexpr int kChosenKbps = 900;
constexpr int kAudioKbps = 64; // Profile::apply

// Upstream byte counts of a relay sampled often, to tell rates and stalls.
class RelayWatch
{
public:
    explicit RelayWatch(const ThrottledRelay &relay) : m_relay(relay) { m_clock.start(); }
    void sample() { m_samples.append({m_clock.elapsed(), m_relay.upstreamBytes()}); }
    // kbit/s over the last ms milliseconds.
    int recentKbps(int ms) const
    {
        if (m_samples.size() < 2)
            return 0;
        const auto &last = m_samples.last();
        for (int i = m_samples.size() - 2; i >= 0; --i)
            if (last.first - m_samples[i].first >= ms)
                return int((last.second - m_samples[i].second) * 8 / (last.first - m_samples[i].first));
        return 0;
    }
    // kbit/s between two moments (ms since the watch began).
    int kbpsBetween(qint64 fromMs, qint64 toMs) const
    {
        long long a = -1, b = -1;
        for (const auto &s : m_samples) {
            if (a < 0 && s.first >= fromMs)
                a = s.second;
            if (s.first <= toMs)
                b = s.second;
        }
        return a < 0 || b < a ? 0 : int((b - a) * 8 / std::max<qint64>(1, toMs - fromMs));
    }
    // The longest time nothing went through, between two moments.
    qint64 longestStallMs(qint64 fromMs, qint64 toMs) const
    {
        qint64 longest = 0, since = fromMs;
        long long bytes = -1;
        for (const auto &s : m_samples) {
            if (s.first < fromMs || s.first > toMs)
                continue;
            if (s.second != bytes) {
                bytes = s.second;
                since = s.first;
            }
            longest = std::max(longest, s.first - since);
        }
        return longest;
    }
    qint64 now() const { return m_clock.elapsed(); }

private:
    const ThrottledRelay &m_relay;
    QElapsedTimer m_clock;
    QVector<QPair<qint64, long long>> m_samples;
};

QString describe(const LMROutputStats &s, const LMRBitrateStats &b)
{
    return QString("state %1 dropped %2 sent %3 kbit/s %4; encoder %5 of %6 kbit/s, adapting %7, floor %8")
        .arg(s.state)
        .arg(s.framesDropped)
        .arg(s.framesSent)
        .arg(s.bitrateKbps)
        .arg(b.currentKbps)
        .arg(b.chosenKbps)
        .arg(b.adapting)
        .arg(b.atFloor);
}

bool failureEvent()
{
    for (const auto &e : EngineEvents::instance().events())
        if (e.first == LMR_EVENT_TYPE_STREAM && e.second < 0)
            return true;
    return false;
}

} // namespace

class TestLmrUplink : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void bitrateFollowsAThrottledLink();
    void extraDestinationBesideTheStream();

private:
    void startBroadcast(const ThrottledRelay &relay, const QByteArray &key);

    QTemporaryDir m_media;
    QString m_clip;
    std::unique_ptr<QTemporaryDir> m_data;
    std::unique_ptr<EngineSession> m_session;
};

void TestLmrUplink::initTestCase()
{
    QVERIFY(m_media.isValid());
    m_clip = m_media.filePath("clip.mp4");
    QVERIFY(makeClip(m_clip, 4, 640, 360));
}

void TestLmrUplink::init()
{
    EngineEvents::instance().clear();
    m_data.reset(new QTemporaryDir);
    m_session.reset(new EngineSession(m_data->path()));
    QCOMPARE(m_session->result(), int(LMR_OK));
}

void TestLmrUplink::cleanup()
{
    LMRStopStreaming();
    m_session.reset();
    m_data.reset();
}

void TestLmrUplink::startBroadcast(const ThrottledRelay &relay, const QByteArray &key)
{
    QVERIFY(startClipBroadcast(m_clip, relay.port(), key, kChosenKbps));
}

void TestLmrUplink::bitrateFollowsAThrottledLink()
{
    RtmpServer server;
    QVERIFY(server.start());
    ThrottledRelay relay;
    QVERIFY(relay.start(server.port()));
    QCOMPARE(LMRSetAdaptiveBitrate(true), int(LMR_OK));
    startBroadcast(relay, "adaptive");
    RelayWatch watch(relay);
    LMROutputStats stream = {};
    LMRBitrateStats bitrate = {};
    QTimer sampling;
    sampling.setInterval(250);
    connect(&sampling, &QTimer::timeout, this, [&] {
        watch.sample();
        LMRGetOutputStats(LMR_EVENT_TYPE_STREAM, &stream);
        LMRGetBitrateStats(&bitrate);
    });
    sampling.start();
    lmrLetItRun(5000); // settled at the chosen rate
    QCOMPARE(bitrate.currentKbps, kChosenKbps);
    QCOMPARE(bitrate.adapting, 0);

    // Half the chosen bitrate gets through, for a minute.
    const int throttleKbps = kChosenKbps / 2;
    relay.setLimit(throttleKbps * 1000 / 8);
    const qint64 throttled = watch.now();
    QList<int> encoderKbps;
    long long droppedAt20 = -1;
    while (watch.now() - throttled < 60000) {
        lmrLetItRun(1000); // a reading a second
        QVERIFY2(stream.state == LMR_OUTPUT_LIVE && !failureEvent(), qPrintable(describe(stream, bitrate)));
        const qint64 in = watch.now() - throttled;
        if (in >= 20000) {
            if (droppedAt20 < 0)
                droppedAt20 = stream.framesDropped;
            encoderKbps << bitrate.currentKbps + kAudioKbps;
        }
    }
    // Settled under the link from 20 s on: the encoder mostly below it (a probe for more now and then),
    // what arrived below it, and no more frames dropped.
    std::sort(encoderKbps.begin(), encoderKbps.end());
    const int median = encoderKbps.at(encoderKbps.size() / 2);
    QVERIFY2(median < throttleKbps, qPrintable(QString("median %1 kbit/s").arg(median)));
    const int arrived = watch.kbpsBetween(throttled + 20000, throttled + 60000);
    QVERIFY2(arrived <= throttleKbps && arrived > throttleKbps / 2,
             qPrintable(QString("%1 kbit/s").arg(arrived)));
    QVERIFY2(stream.framesDropped == droppedAt20,
             qPrintable(QString("%1 dropped at 20 s; ").arg(droppedAt20) + describe(stream, bitrate)));
    QCOMPARE(bitrate.adapting, 1);

    // The throttle lifted: within a minute the chosen bitrate again, at the server too.
    relay.setLimit(0);
    const qint64 lifted = watch.now();
    QVERIFY2(
        QTest::qWaitFor(
            [&] {
                return bitrate.currentKbps >= kChosenKbps * 0.9 &&
                       watch.recentKbps(5000) >= kChosenKbps * 0.9;
            },
            60000),
        qPrintable(QString("%1 kbit/s arriving; ").arg(watch.recentKbps(5000)) + describe(stream, bitrate)));
    QVERIFY(watch.now() - lifted <= 60000);
    QCOMPARE(stream.state, int(LMR_OUTPUT_LIVE));
    LMRStopStreaming();
    QVERIFY(EngineEvents::instance().waitFor(LMR_EVENT_TYPE_STREAM, LMR_EVENT_STOPPED, 15000));
}

void TestLmrUplink::extraDestinationBesideTheStream()
{
    RtmpServer mainServer, extraServer;
    QVERIFY(mainServer.start());
    QVERIFY(extraServer.start());
    ThrottledRelay mainRelay, extraRelay;
    QVERIFY(mainRelay.start(mainServer.port()));
    QVERIFY(extraRelay.start(extraServer.port()));
    const QByteArray extraUrl = "rtmp://127.0.0.1:" + QByteArray::number(extraRelay.port()) + "/live";
    // A second destination that nothing answers: it only ever retries.
    const QByteArray nowhere = "rtmp://127.0.0.1:" + QByteArray::number(freeTcpPort()) + "/live";
    const LMRDestination destinations[3] = {
        {extraUrl.constData(), "extra", 1}, {nowhere.constData(), "", 1}, {extraUrl.constData(), "off", 0}};
    QCOMPARE(LMRSetDestinations(destinations, 3), int(LMR_OK));
    startBroadcast(mainRelay, "main");
    RelayWatch mainWatch(mainRelay);
    QTimer sampling;
    sampling.setInterval(100);
    connect(&sampling, &QTimer::timeout, this, [&] { mainWatch.sample(); });
    sampling.start();

    LMROutputStats extra = {}, unreachable = {}, disabled = {};
    auto read = [&] {
        LMRGetDestinationStats(0, &extra);
        LMRGetDestinationStats(1, &unreachable);
        LMRGetDestinationStats(2, &disabled);
    };
    QVERIFY(QTest::qWaitFor(
        [&] {
            read();
            return extra.state == LMR_OUTPUT_LIVE && extra.bytesSent > 100 * 1000;
        },
        20000));
    QCOMPARE(unreachable.state, int(LMR_OUTPUT_RECONNECTING));
    QVERIFY(unreachable.reconnectAttempt >= 1);
    QCOMPARE(disabled.state, int(LMR_OUTPUT_STOPPED));

    // The extra server goes away for 10 s: the stream goes on without a stall.
    const qint64 outage = mainWatch.now();
    const int extraConnections = extraRelay.connections();
    extraRelay.setDown(true);
    QVERIFY(QTest::qWaitFor(
        [&] {
            read();
            return extra.state == LMR_OUTPUT_RECONNECTING;
        },
        10000));
    lmrLetItRun(10000); // the extra destination stays out of reach
    extraRelay.setDown(false);
    QVERIFY2(QTest::qWaitFor(
                 [&] {
                     read();
                     return extra.state == LMR_OUTPUT_LIVE && extraRelay.connections() > extraConnections;
                 },
                 15000),
             qPrintable(QString("extra state %1 attempt %2").arg(extra.state).arg(extra.reconnectAttempt)));
    lmrLetItRun(3000); // the main stream goes on beside the returned one
    const qint64 stall = mainWatch.longestStallMs(outage, mainWatch.now());
    QVERIFY2(stall < 1000, qPrintable(QString("the stream stalled %1 ms").arg(stall)));
    LMROutputStats mainStats = {};
    QCOMPARE(LMRGetOutputStats(LMR_EVENT_TYPE_STREAM, &mainStats), int(LMR_OK));
    QCOMPARE(mainStats.state, int(LMR_OUTPUT_LIVE));
    QCOMPARE(mainStats.framesDropped, 0LL);
    QCOMPARE(mainRelay.connections(), 1);
    QVERIFY(!failureEvent());

    LMRStopStreaming();
    QVERIFY(EngineEvents::instance().waitFor(LMR_EVENT_TYPE_STREAM, LMR_EVENT_STOPPED, 15000));
    read();
    QCOMPARE(extra.state, int(LMR_OUTPUT_STOPPED));
    QCOMPARE(unreachable.state, int(LMR_OUTPUT_STOPPED));
    mainServer.stop();
    extraServer.stop();
    // Both servers got the same broadcast.
    const Probe a = probe(mainServer.recordingOf("main"));
    const Probe b = probe(extraServer.recordingOf("extra"));
    QVERIFY2(a.ok, qPrintable(a.error));
    QVERIFY2(b.ok, qPrintable(b.error));
    QCOMPARE(QSize(b.width, b.height), QSize(a.width, a.height));
    QCOMPARE(QSize(a.width, a.height), QSize(640, 360));
    QCOMPARE(b.videoCodec, a.videoCodec);
    QCOMPARE(b.audioCodec, a.audioCodec);
    QVERIFY(b.duration > 2.0);
}

QTEST_GUILESS_MAIN(TestLmrUplink)
#include "tst_lmruplink.moc"
