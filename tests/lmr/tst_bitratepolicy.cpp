// The bitrate choice on a simulated link: data the policy's bitrate produces waits in a send queue
// that the link drains at its own rate, and frames are dropped once more than a few seconds wait.
#include "bitratepolicy.h"

#include <QtTest>
#include <algorithm>
#include <functional>

using lmr::BitratePolicy;

namespace {

struct SimulatedLink
{
    static constexpr int kTickMs = 250;
    static constexpr int kDropAfterMs = 2700; // socket buffer plus the output's own queue

    BitratePolicy policy;
    int audioKbps = 64;
    long long nowMs = 0;
    double backlogBits = 0;
    long long onWireBytes = 0;
    long long dropped = 0;

    explicit SimulatedLink(int chosenKbps) { policy.reset(chosenKbps, audioKbps); }

    int producedKbps() const { return policy.current() + audioKbps; }
    int backlogMs() const { return int(backlogBits / producedKbps()); }

    // Runs for ms with the link carrying linkKbps (0: unlimited).
    void run(int ms, int linkKbps, const std::function<void()> &eachTick = nullptr)
    {
        for (int t = 0; t < ms; t += kTickMs) {
            nowMs += kTickMs;
            backlogBits += producedKbps() * double(kTickMs);
            const double canSend = linkKbps > 0 ? linkKbps * double(kTickMs) : backlogBits;
            const double sent = std::min(canSend, backlogBits);
            backlogBits -= sent;
            onWireBytes += static_cast<long long>(sent / 8);
            if (backlogMs() > kDropAfterMs) {
                // The output drops a second of video at once, up to the next keyframe.
                dropped += 30;
                backlogBits = std::max(0.0, backlogBits - policy.current() * 1000.0);
            }
            BitratePolicy::Reading r;
            r.atMs = nowMs;
            r.backlogMs = backlogMs();
            r.dropped = dropped;
            r.bytesOnWire = onWireBytes;
            policy.update(r);
            if (eachTick)
                eachTick();
        }
    }
};

} // namespace

class TestBitratePolicy : public QObject
{
    Q_OBJECT

private slots:
    void followsAThrottledLink_data();
    void followsAThrottledLink();
    void steadyLinkKeepsTheChosenBitrate();
    void dropsAloneStepDown();
    void linkBelowTheFloorStopsAtTheFloor();
    void newConnectionCountsFromZero();
};

void TestBitratePolicy::followsAThrottledLink_data()
{
    QTest::addColumn<int>("chosenKbps");
    QTest::addColumn<int>("linkKbps");
    QTest::newRow("half of 900") << 900 << 450;
    QTest::newRow("half of 2500") << 2500 << 1250;
    QTest::newRow("two thirds of 1500") << 1500 << 1000;
    QTest::newRow("a quarter of 4000") << 4000 << 1000;
}

// The link throttled for 60 s: under the link within 20 s, no drops after that, and within 60 s of
// the throttle lifting the chosen bitrate again (within 10 %).
void TestBitratePolicy::followsAThrottledLink()
{
    QFETCH(int, chosenKbps);
    QFETCH(int, linkKbps);
    SimulatedLink link(chosenKbps);
    link.run(5000, 0);
    QCOMPARE(link.policy.current(), chosenKbps);

    link.run(20000, linkKbps);
    QVERIFY2(link.producedKbps() < linkKbps, qPrintable(QString("%1 kbit/s").arg(link.producedKbps())));
    QVERIFY(link.policy.adapting());
    const long long droppedAt20 = link.dropped;
    int highest = 0;
    link.run(40000, linkKbps, [&] { highest = std::max(highest, link.producedKbps()); });
    QCOMPARE(link.dropped, droppedAt20);
    // It probes for more now and then, but stays near what the link carries.
    QVERIFY2(highest < linkKbps * 1.25, qPrintable(QString("up to %1 kbit/s").arg(highest)));

    int backAfterMs = -1;
    int elapsed = 0;
    link.run(60000, 0, [&] {
        elapsed += SimulatedLink::kTickMs;
        if (backAfterMs < 0 && link.policy.current() >= chosenKbps * 0.9)
            backAfterMs = elapsed;
    });
    QVERIFY2(backAfterMs >= 0 && backAfterMs <= 60000, qPrintable(QString("after %1 ms").arg(backAfterMs)));
    QCOMPARE(link.policy.current(), chosenKbps);
    QVERIFY(!link.policy.adapting());
}

void TestBitratePolicy::steadyLinkKeepsTheChosenBitrate()
{
    // A link with a little room to spare never makes it adapt.
    SimulatedLink link(900);
    link.run(120000, 1100, [&] { QCOMPARE(link.policy.current(), 900); });
    QCOMPARE(link.dropped, 0LL);
}

void TestBitratePolicy::dropsAloneStepDown()
{
    // Frames dropped with no backlog in sight (the output drops before its queue shows it).
    BitratePolicy policy;
    policy.reset(1000, 64);
    BitratePolicy::Reading r;
    for (int i = 1; i <= 8; ++i) {
        r.atMs = i * 250;
        r.bytesOnWire = i * 30000;
        policy.update(r);
    }
    QCOMPARE(policy.current(), 1000);
    r.atMs += 250;
    r.dropped = 12;
    QVERIFY(policy.update(r) < 1000);
    QVERIFY(policy.adapting());
}

void TestBitratePolicy::linkBelowTheFloorStopsAtTheFloor()
{
    SimulatedLink link(1000);
    link.run(30000, 120);
    QCOMPARE(link.policy.current(), BitratePolicy::floorFor(1000));
    QVERIFY(link.policy.atFloor());
    link.run(60000, 0);
    QVERIFY(!link.policy.atFloor());
}

void TestBitratePolicy::newConnectionCountsFromZero()
{
    // After a reconnection the byte count starts again; that is no link of negative speed.
    BitratePolicy policy;
    policy.reset(800, 64);
    BitratePolicy::Reading r;
    for (int i = 1; i <= 8; ++i) {
        r.atMs = i * 250;
        r.bytesOnWire = 1000000 + i * 25000;
        policy.update(r);
    }
    r.atMs += 250;
    r.bytesOnWire = 1000;
    r.backlogMs = 400;
    const int next = policy.update(r);
    QVERIFY(next > 0 && next < 800);
    QVERIFY(next >= BitratePolicy::floorFor(800));
}

QTEST_GUILESS_MAIN(TestBitratePolicy)
#include "tst_bitratepolicy.moc"
