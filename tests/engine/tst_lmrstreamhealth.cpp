// Stream health: the mark from readings of the engine's figures, the suggestion after a bad
// spell, and the sampler driven by engine events against the in-memory engine.
#include "lmr_fake_control.h"
#include "lmrhealthsampler.h"
#include "lmrstreamhealth.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QtTest>

namespace {

// A live stream at 30 fps: `second` seconds in, with `lost` dropped and `lagged` frames so far.
LMRHealthSample liveAt(int second, qint64 dropped, qint64 lagged, int state = LMR_OUTPUT_LIVE)
{
    // The engine counters are cumulative: frames sent grow by 30 a second, and rendered frames
    // trail sent by the lagged count. For example, liveAt(60, 18, 0) reads 1800 sent and 18
    // dropped.
    LMRHealthSample s;
    s.atMs = qint64(second) * 1000;
    s.stream.state = state;
    s.stream.framesSent = qint64(second) * 30;
    s.stream.framesRendered = qint64(second) * 30 - lagged;
    s.stream.framesDropped = dropped;
    s.stream.framesLagged = lagged;
    return s;
}

} // namespace

class TestLMRStreamHealth : public QObject
{
    Q_OBJECT

private slots:
    void markFollowsLostShare_data();
    void markFollowsLostShare();
    void oldLossesLeaveTheWindow();
    void reconnectingShowsWhileTheEngineRetries();
    void lowerQualitySuggestedAfterBadSpell();
    void suggestionOnlyWhenAdaptingCannotHelp_data();
    void suggestionOnlyWhenAdaptingCannotHelp();
    void restartedCountersStartAfresh();
    void samplerFollowsTheStream();
};

// The lost share is (dropped + lagged) over the frames due between two readings. The mark turns
// Warning from 1 % and Bad from 5 %. 17/1800 is about 0.94 % (Good), 18/1800 is exactly 1 %,
// 90/1800 is exactly 5 %, and 89/1800 is about 4.94 %.
void TestLMRStreamHealth::markFollowsLostShare_data()
{
    QTest::addColumn<qint64>("dropped");
    QTest::addColumn<qint64>("lagged");
    QTest::addColumn<int>("mark");
    // 60 s at 30 fps: 1800 frames due.
    QTest::newRow("clean") << qint64(0) << qint64(0) << int(LMRStreamHealth::Good);
    QTest::newRow("just under 1 %") << qint64(17) << qint64(0) << int(LMRStreamHealth::Good);
    QTest::newRow("1 % dropped") << qint64(18) << qint64(0) << int(LMRStreamHealth::Warning);
    QTest::newRow("1 % lagged") << qint64(0) << qint64(18) << int(LMRStreamHealth::Warning);
    QTest::newRow("both add up over 5 %") << qint64(45) << qint64(45) << int(LMRStreamHealth::Bad);
    QTest::newRow("just under 5 %") << qint64(89) << qint64(0) << int(LMRStreamHealth::Warning);
    QTest::newRow("most dropped") << qint64(1200) << qint64(0) << int(LMRStreamHealth::Bad);
}

// Only two readings, 60 s apart, so the share is taken over their difference.
void TestLMRStreamHealth::markFollowsLostShare()
{
    QFETCH(qint64, dropped);
    QFETCH(qint64, lagged);
    QFETCH(int, mark);
    LMRStreamHealth health;
    health.addSample(liveAt(0, 0, 0));
    health.addSample(liveAt(60, dropped, lagged));
    QCOMPARE(int(health.mark()), mark);
}

// The dropped counter jumps to 300 at 11 s and then stays there. The loss therefore exists only
// between the 10 s and 11 s readings, and the mark returns to Good once that step ages out of the
// window.
void TestLMRStreamHealth::oldLossesLeaveTheWindow()
{
    LMRStreamHealth health;
    QSignalSpy marks(&health, &LMRStreamHealth::markChanged);
    for (int second = 0; second <= 10; ++second)
        health.addSample(liveAt(second, 0, 0));
    QCOMPARE(health.mark(), LMRStreamHealth::Good);
    // A burst of 300 dropped frames at 11 s, then clean again.
    for (int second = 11; second <= 80; ++second)
        health.addSample(liveAt(second, 300, 0));
    QCOMPARE(health.mark(), LMRStreamHealth::Good);
    QList<int> seen;
    for (const auto &args : marks)
        seen << args.at(0).toInt();
    // The first Good is emitted with the first reading, so markChanged also reports the initial
    // mark.
    QCOMPARE(seen, QList<int>({LMRStreamHealth::Good, LMRStreamHealth::Bad, LMRStreamHealth::Good}));
    QCOMPARE(health.lostShare(), 0.0);
}

// The output state overrides the frame figures: reconnecting and stopped readings show
// Reconnecting and Off even with zero loss.
void TestLMRStreamHealth::reconnectingShowsWhileTheEngineRetries()
{
    LMRStreamHealth health;
    health.addSample(liveAt(0, 0, 0));
    health.addSample(liveAt(5, 0, 0, LMR_OUTPUT_RECONNECTING));
    QCOMPARE(health.mark(), LMRStreamHealth::Reconnecting);
    health.addSample(liveAt(6, 0, 0));
    QCOMPARE(health.mark(), LMRStreamHealth::Good);
    health.addSample(liveAt(7, 0, 0, LMR_OUTPUT_STOPPED));
    QCOMPARE(health.mark(), LMRStreamHealth::Off);
}

// Dropping 15 of every 30 frames is 50 %, Bad from the 1 s reading. The suggestion comes at 31 s,
// 30 s after the spell began.
void TestLMRStreamHealth::lowerQualitySuggestedAfterBadSpell()
{
    LMRStreamHealth health;
    QSignalSpy suggested(&health, &LMRStreamHealth::lowerQualitySuggested);
    health.addSample(liveAt(0, 0, 0));
    // Half the frames dropped from 1 s on: bad at once, suggested once it lasted 30 s.
    for (int second = 1; second <= 30; ++second)
        health.addSample(liveAt(second, second * 15, 0));
    QCOMPARE(health.mark(), LMRStreamHealth::Bad);
    QCOMPARE(suggested.count(), 0);
    health.addSample(liveAt(31, 31 * 15, 0));
    QCOMPARE(suggested.count(), 1);
    for (int second = 32; second <= 90; ++second)
        health.addSample(liveAt(second, second * 15, 0));
    QCOMPARE(suggested.count(), 1); // once per bad spell, not every second
}

// With adaptive bitrate on, the suggestion waits until the encoder sits at its floor; while it can
// still lower the bitrate, nothing is suggested.
void TestLMRStreamHealth::suggestionOnlyWhenAdaptingCannotHelp_data()
{
    QTest::addColumn<bool>("adaptive");
    QTest::addColumn<int>("floorFromSecond"); // -1: never at the floor
    QTest::addColumn<int>("suggestedAt");     // -1: never within 90 s
    QTest::newRow("adaptive off") << false << -1 << 31;
    QTest::newRow("adapting all along") << true << -1 << -1;
    // Bad starts at 1 s, so 30 s of it ends at 31 s. In the last row the floor is reached at 20 s,
    // so the suggestion comes at 20+30=50.
    QTest::newRow("at the floor from the start") << true << 0 << 31;
    // 30 s of red counted from reaching the floor, not from the first red.
    QTest::newRow("floor reached at 20 s") << true << 20 << 50;
}

void TestLMRStreamHealth::suggestionOnlyWhenAdaptingCannotHelp()
{
    QFETCH(bool, adaptive);
    QFETCH(int, floorFromSecond);
    QFETCH(int, suggestedAt);
    LMRStreamHealth health;
    QSignalSpy suggested(&health, &LMRStreamHealth::lowerQualitySuggested);
    int firstSuggestion = -1;
    for (int second = 0; second <= 90; ++second) {
        LMRHealthSample s = liveAt(second, second * 15, 0);
        s.bitrate.enabled = adaptive;
        s.bitrate.chosenKbps = 2000;
        // From 1 s on the bitrate is below the chosen one and adapting, like an encoder reacting
        // to the loss.
        s.bitrate.currentKbps = second > 0 ? 1000 : 2000;
        s.bitrate.adapting = second > 0;
        s.bitrate.atFloor = floorFromSecond >= 0 && second >= floorFromSecond;
        health.addSample(s);
        // lowerQualitySuggested is checked after each addSample, so this records the second of the
        // reading that triggered it.
        if (firstSuggestion < 0 && suggested.count() > 0)
            firstSuggestion = second;
    }
    QCOMPARE(health.mark(), LMRStreamHealth::Bad);
    QCOMPARE(firstSuggestion, suggestedAt);
}

// A reading whose counters fall below the previous ones is treated as a new broadcast. The older
// readings are dropped, so no negative share is computed.
void TestLMRStreamHealth::restartedCountersStartAfresh()
{
    LMRStreamHealth health;
    health.addSample(liveAt(0, 0, 0));
    health.addSample(liveAt(30, 600, 0));
    QCOMPARE(health.mark(), LMRStreamHealth::Bad);
    // A new broadcast's counters begin at zero again: no negative or stale share.
    health.addSample(liveAt(1, 0, 0));
    QCOMPARE(health.mark(), LMRStreamHealth::Good);
    QCOMPARE(health.lostShare(), 0.0);
}

void TestLMRStreamHealth::samplerFollowsTheStream()
{
    // This test drives the engine directly, so the fake is reset here rather than by a fixture.
    lmrfake::reset();
    LMRInitParam p = {};
    QCOMPARE(LMRInit(&p), int(LMR_OK));
    LMRHealthSampler sampler;
    // A 20 ms interval lets the QTRY loops below see several readings within their timeout.
    sampler.setIntervalMs(20);
    QSignalSpy samples(sampler.health(), &LMRStreamHealth::sampleAdded);

    // The stream target points at a local port that is listening, chosen by the system.
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    const QByteArray url = "rtmp://127.0.0.1:" + QByteArray::number(server.serverPort()) + "/live";
    LMRStreamSettings target = {url.constData(), "k", 0};
    QCOMPARE(LMRSetNewSettings(LMR_SETTINGS_STREAM, &target), int(LMR_OK));
    QCOMPARE(LMRStartStreaming(), int(LMR_OK));
    // While streaming, the sampler must not read stats until it gets the started event.
    QTRY_VERIFY(lmrfake::streaming() && lmrfake::callCount("LMRGetOutputStats") == 0);

    LMROutputStats stats = {};
    stats.state = LMR_OUTPUT_RECONNECTING;
    stats.reconnectAttempt = 2;
    stats.reconnectDelayMs = 2000;
    lmrfake::setOutputStats(LMR_EVENT_TYPE_STREAM, stats);
    // The started event begins periodic sampling; each reading adds one sample to health().
    sampler.didEngineEvent(LMR_EVENT_TYPE_STREAM, LMR_EVENT_STARTED);
    QVERIFY(sampler.sampling());
    QTRY_VERIFY(samples.count() >= 3);
    QCOMPARE(sampler.health()->mark(), LMRStreamHealth::Reconnecting);
    QCOMPARE(sampler.health()->latest().stream.reconnectAttempt, 2);

    stats.state = LMR_OUTPUT_LIVE;
    stats.framesSent = 1000;
    stats.framesRendered = 1000;
    stats.framesDropped = 30;
    lmrfake::setOutputStats(LMR_EVENT_TYPE_STREAM, stats);
    // The jump from 0 to 1000 frames with 30 dropped is a 3 % share, between the Warning and Bad
    // thresholds.
    QTRY_COMPARE(sampler.health()->mark(), LMRStreamHealth::Warning);

    // The bitrate and the extra destinations come with each reading.
    LMRBitrateStats bitrate = {};
    bitrate.enabled = 1;
    bitrate.chosenKbps = 2000;
    bitrate.currentKbps = 1200;
    bitrate.adapting = 1;
    lmrfake::setBitrateStats(bitrate);
    const LMRDestination destinations[2] = {{"rtmp://127.0.0.1:1/a", "", 1}, {"rtmp://127.0.0.1:1/b", "", 1}};
    // Streaming is stopped before the destination list changes and restarted afterwards.
    LMRStopStreaming();
    QCOMPARE(LMRSetDestinations(destinations, 2), int(LMR_OK));
    QCOMPARE(LMRStartStreaming(), int(LMR_OK));
    LMROutputStats second = {};
    second.state = LMR_OUTPUT_RECONNECTING;
    second.reconnectAttempt = 4;
    // Only destination 1 gets reconnecting stats; the wait below proves readings include
    // per-destination figures.
    lmrfake::setDestinationStats(1, second);
    QTRY_VERIFY(sampler.health()->latest().destinations[1].reconnectAttempt == 4);
    const LMRHealthSample &latest = sampler.health()->latest();
    QCOMPARE(latest.bitrate.currentKbps, 1200);
    QCOMPARE(latest.bitrate.adapting, 1);
    // Destination 0 may still be connecting when read, so either state passes.
    QVERIFY(latest.destinations[0].state == LMR_OUTPUT_CONNECTING ||
            latest.destinations[0].state == LMR_OUTPUT_LIVE);
    QCOMPARE(latest.destinations[1].state, int(LMR_OUTPUT_RECONNECTING));
    QCOMPARE(latest.destinations[2].state, int(LMR_OUTPUT_STOPPED));

    // The disconnected event stops sampling and turns the mark Off at once, without waiting for
    // another reading.
    sampler.didEngineEvent(LMR_EVENT_TYPE_STREAM, LMR_EVENT_DISCONNECTED);
    QVERIFY(!sampler.sampling());
    QCOMPARE(sampler.health()->mark(), LMRStreamHealth::Off);
    LMRStopStreaming();
    LMRUnInit();
}

QTEST_GUILESS_MAIN(TestLMRStreamHealth)
#include "tst_lmrstreamhealth.moc"
