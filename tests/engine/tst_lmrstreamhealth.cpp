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
    void restartedCountersStartAfresh();
    void samplerFollowsTheStream();
};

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
    QCOMPARE(seen, QList<int>({LMRStreamHealth::Good, LMRStreamHealth::Bad, LMRStreamHealth::Good}));
    QCOMPARE(health.lostShare(), 0.0);
}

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
    lmrfake::reset();
    LMRInitParam p = {};
    QCOMPARE(LMRInit(&p), int(LMR_OK));
    LMRHealthSampler sampler;
    sampler.setIntervalMs(20);
    QSignalSpy samples(sampler.health(), &LMRStreamHealth::sampleAdded);

    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    const QByteArray url = "rtmp://127.0.0.1:" + QByteArray::number(server.serverPort()) + "/live";
    LMRStreamSettings target = {url.constData(), "k", 0};
    QCOMPARE(LMRSetNewSettings(LMR_SETTINGS_STREAM, &target), int(LMR_OK));
    QCOMPARE(LMRStartStreaming(), int(LMR_OK));
    QTRY_VERIFY(lmrfake::streaming() && lmrfake::callCount("LMRGetOutputStats") == 0);

    LMROutputStats stats = {};
    stats.state = LMR_OUTPUT_RECONNECTING;
    stats.reconnectAttempt = 2;
    stats.reconnectDelayMs = 2000;
    lmrfake::setOutputStats(LMR_EVENT_TYPE_STREAM, stats);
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
    QTRY_COMPARE(sampler.health()->mark(), LMRStreamHealth::Warning);

    sampler.didEngineEvent(LMR_EVENT_TYPE_STREAM, LMR_EVENT_DISCONNECTED);
    QVERIFY(!sampler.sampling());
    QCOMPARE(sampler.health()->mark(), LMRStreamHealth::Off);
    LMRStopStreaming();
    LMRUnInit();
}

QTEST_GUILESS_MAIN(TestLMRStreamHealth)
#include "tst_lmrstreamhealth.moc"
