#include "lmrnetworkchecker.h"
#include "lmrtestwait.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QtTest>

using State = LMRNetworkChecker::InterfaceState;
// Registers QVector<State> as a metatype so it can serve as a QTest data column in
// connectedTest_data.
Q_DECLARE_METATYPE(QVector<State>)

namespace {
// Builds one interface state from its four fields; for example, iface(true, true, false, 1) is an
// up, running, non-loopback interface with one address.
State iface(bool up, bool running, bool loopback, int addresses)
{
    State s;
    s.up = up;
    s.running = running;
    s.loopback = loopback;
    s.addressCount = addresses;
    return s;
}

// Turns each emission's first argument into an int, in emission order, so a whole history such as
// {1, 0, 1} can be compared at once.
QList<int> statuses(const QSignalSpy &spy)
{
    QList<int> list;
    for (const QList<QVariant> &args : spy)
        list.append(args.at(0).toInt());
    return list;
}
} // namespace

class TestNetworkChecker : public QObject
{
    Q_OBJECT

private slots:
    // Each row breaks one condition at a time. The rows show that an interface counts only when it
    // is up, running, not loopback and has at least one address, and that one such interface among
    // bad ones is enough.
    void connectedTest_data()
    {
        QTest::addColumn<QVector<State>>("interfaces");
        QTest::addColumn<bool>("connected");

        QTest::newRow("no interfaces") << QVector<State>{} << false;
        QTest::newRow("working interface") << QVector<State>{iface(true, true, false, 1)} << true;
        QTest::newRow("up and running but no address")
            << QVector<State>{iface(true, true, false, 0)} << false;
        QTest::newRow("loopback only") << QVector<State>{iface(true, true, true, 2)} << false;
        QTest::newRow("up, not running (cable out)") << QVector<State>{iface(true, false, false, 1)} << false;
        QTest::newRow("down") << QVector<State>{iface(false, false, false, 1)} << false;
        QTest::newRow("one good among bad")
            << QVector<State>{iface(true, true, true, 1), iface(true, false, false, 1),
                              iface(true, true, false, 3)}
            << true;
    }

    void connectedTest()
    {
        QFETCH(QVector<State>, interfaces);
        QTEST(LMRNetworkChecker::isConnected(interfaces), "connected");
    }

    // A status is emitted once when the probe first succeeds, once when it starts failing and once
    // when it succeeds again, with no repeats while nothing changes.
    void reportsEachChangeOnce()
    {
        QTcpServer server;
        // Port 0 lets the system pick a free port; that port is then reused for the later listen
        // so the checker's probe target stays the same.
        QVERIFY(server.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0));
        const quint16 port = server.serverPort();

        LMRNetworkChecker checker;
        checker.setInterval(100);
        checker.setProbeHost(QStringLiteral("127.0.0.1"), port);
        QSignalSpy spy(&checker, &LMRNetworkChecker::networkCheckerNotifyChanged);
        checker.start();

        QVERIFY(spy.wait(5000));
        QCOMPARE(statuses(spy), QList<int>{1});

        server.close();
        // QTRY polls because the checker only notices the closed port on one of its later 100 ms
        // checks.
        QTRY_COMPARE_WITH_TIMEOUT(statuses(spy), (QList<int>{1, 0}), 5000);

        // Back on the same port; another program may hold it for a moment meanwhile.
        QVERIFY(QTest::qWaitFor(
            [&server, port] { return server.listen(QHostAddress(QStringLiteral("127.0.0.1")), port); },
            10000));
        QTRY_COMPARE_WITH_TIMEOUT(statuses(spy), (QList<int>{1, 0, 1}), 5000);

        // Several more checks with nothing changed: no further report.
        lmrWaitNothingMoreArrives(600);
        QCOMPARE(statuses(spy), (QList<int>{1, 0, 1}));

        checker.requestInterruption();
        QVERIFY(checker.wait(5000));
    }

    // Closing the server right after it picks a port leaves a port with nothing listening, so the
    // first probe fails and must still report 0.
    void firstReportWhenUnreachable()
    {
        // The first check always reports, also when it finds nothing.
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0));
        const quint16 port = server.serverPort();
        server.close();

        LMRNetworkChecker checker;
        checker.setInterval(100);
        checker.setProbeHost(QStringLiteral("127.0.0.1"), port);
        QSignalSpy spy(&checker, &LMRNetworkChecker::networkCheckerNotifyChanged);
        checker.start();
        QVERIFY(spy.wait(5000));
        QCOMPARE(statuses(spy), QList<int>{0});
        checker.requestInterruption();
        QVERIFY(checker.wait(5000));
    }

    void interruptionDuringSleepEndsThread()
    {
        LMRNetworkChecker checker;
        // An hour-long interval keeps the thread asleep after its start, so the test only passes
        // if interruption also ends that sleep.
        checker.setInterval(60 * 60 * 1000);
        checker.setProbeHost(QStringLiteral("127.0.0.1"), 9);
        QSignalSpy spy(&checker, &LMRNetworkChecker::networkCheckerNotifyChanged);
        checker.start();
        lmrLetItRun(50); // into its sleep
        checker.requestInterruption();
        checker.quit();
        // Stopping must not wait for the hour-long sleep to end.
        QVERIFY(checker.wait(5000));
        // No status is expected to reach the spy before the thread is stopped.
        QCOMPARE(spy.count(), 0);
    }
};

QTEST_GUILESS_MAIN(TestNetworkChecker)
#include "tst_networkchecker.moc"
