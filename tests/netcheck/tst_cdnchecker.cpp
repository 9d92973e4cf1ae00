// The CDN speed test against the simulated vendor service over HTTP on 127.0.0.1: the node list,
// the uploads in order, the measured speeds, progress, failures and cancelling.
#include "lmrapiservice.h"
#include "lmrautoconfig.h"
#include "lmrcdnchecker.h"
#include "lmrplatformsimulator.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QtTest>
#include <atomic>
#include <memory>

namespace {

// Simulator path for node detection; tests force its body or status to steer a run.
const QString DetectPath = QStringLiteral("/wstCeba/cdn/detect!getCdnIp.action");
// Simulator path that receives the speed-test uploads; its request log is how tests count and
// inspect uploads.
const QString UploadPath = QStringLiteral("/chinanetcenter/wangsu_test.flv");

// Builds a compact JSON array of nodes with province, isp "Telecom" and ip. The checker names each
// node by province plus isp, for example "BeijingTelecom".
QByteArray nodeList(const QList<QPair<QString, QString>> &nodes)
{
    QJsonArray list;
    for (const auto &node : nodes)
        list.append(QJsonObject{{"province", node.first}, {"isp", "Telecom"}, {"ip", node.second}});
    return QJsonDocument(list).toJson(QJsonDocument::Compact);
}

} // namespace

class TestCDNChecker : public QObject
{
    Q_OBJECT

private:
    // Serves detection and acts as node A.
    LMRPlatformSimulator m_sim;
    LMRPlatformSimulator m_secondSim; // a second node, told apart by its port

    // Detection goes to m_sim, and push.example is the push host sent with every request.
    std::unique_ptr<LMRCDNChecker> newChecker()
    {
        auto checker = std::make_unique<LMRCDNChecker>(LMRApiService::instance());
        checker->setHosts({QStringLiteral("127.0.0.1:%1").arg(m_sim.port()), QStringLiteral("push.example")});
        return checker;
    }
    // A node's address is "host:port", placed in the node's "ip" field.
    QString nodeA() const { return QStringLiteral("127.0.0.1:%1").arg(m_sim.port()); }
    QString nodeB() const { return QStringLiteral("127.0.0.1:%1").arg(m_secondSim.port()); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_sim.start());
        QVERIFY(m_secondSim.start());
    }

    // Clears both simulators' forced replies and request logs so each test counts only its own
    // requests.
    void init()
    {
        m_sim.reset();
        m_secondSim.reset();
        m_sim.clearRequests();
        m_secondSim.clearRequests();
    }

    // Three replies that hold no usable node: an empty array, an object and non-JSON text.
    void nodeListWithoutNodesFailsWithoutUpload_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::newRow("empty array") << QByteArray("[]");
        QTest::newRow("not an array") << QByteArray("{\"ip\":\"127.0.0.1\"}");
        QTest::newRow("not JSON") << QByteArray("<html>busy</html>");
    }
    // Such a reply is reported as a finished run that failed, not as an error, and no upload is
    // attempted.
    void nodeListWithoutNodesFailsWithoutUpload()
    {
        QFETCH(QByteArray, reply);
        m_sim.forceRawBody(DetectPath, reply);
        auto checker = newChecker();
        QSignalSpy finished(checker.get(), &LMRCDNChecker::finishedSpeedTest);
        QSignalSpy errors(checker.get(), &LMRCDNChecker::errorSpeedTest);
        checker->startCheck();
        QVERIFY(finished.wait(10000));
        QCOMPARE(finished.first().first().toBool(), false);
        QVERIFY(errors.isEmpty());
        QVERIFY(checker->nodes().isEmpty());
        QVERIFY(m_sim.requests(UploadPath).isEmpty());
        // The detection request names the push domain.
        QCOMPARE(m_sim.lastRequest(DetectPath).query.queryItemValue(QStringLiteral("domain")),
                 QStringLiteral("push.example"));
    }

    // An HTTP failure on detection takes the error path: errorSpeedTest fires and
    // finishedSpeedTest does not.
    void detectionFailureReportsError()
    {
        m_sim.forceHttpStatus(DetectPath, 503);
        auto checker = newChecker();
        QSignalSpy finished(checker.get(), &LMRCDNChecker::finishedSpeedTest);
        QSignalSpy errors(checker.get(), &LMRCDNChecker::errorSpeedTest);
        checker->startCheck();
        QVERIFY(errors.wait(10000));
        QVERIFY(finished.isEmpty());
        QVERIFY(m_sim.requests(UploadPath).isEmpty());
    }

    // Two nodes: three uploads to the first, then three to the second, each timed by the clock.
    void twoNodesAreTestedInOrder()
    {
        m_sim.forceRawBody(DetectPath, nodeList({{"Beijing", nodeA()}, {"Shanghai", nodeB()}}));
        auto checker = newChecker();
        // Every reading of the clock is two seconds after the one before: each upload takes 2000 ms.
        qint64 clock = 1700000000000;
        // Each upload reads the clock at its start and at its end, so it takes 2000 ms: 1048576
        // bytes over 2 s gives 524288 B/s.
        checker->setClock([&clock] { return clock += 2000; });
        QSignalSpy finished(checker.get(), &LMRCDNChecker::finishedSpeedTest);
        QSignalSpy progress(checker.get(), &LMRCDNChecker::speedTestProgress);
        checker->startCheck();
        QVERIFY(finished.wait(30000));
        QCOMPARE(finished.first().first().toBool(), true);

        // Order across both servers, by the start time each upload carries in "v".
        QList<QPair<qint64, QChar>> uploads;
        for (const LMRSimRequest &r : m_sim.requests(UploadPath))
            uploads.append({r.query.queryItemValue(QStringLiteral("v")).toLongLong(), QLatin1Char('A')});
        for (const LMRSimRequest &r : m_secondSim.requests(UploadPath))
            uploads.append({r.query.queryItemValue(QStringLiteral("v")).toLongLong(), QLatin1Char('B')});
        std::sort(uploads.begin(), uploads.end());
        QString order;
        for (const auto &u : uploads)
            order += u.second;
        QCOMPARE(order, QStringLiteral("AAABBB"));

        const LMRSimRequest upload = m_sim.lastRequest(UploadPath);
        QCOMPARE(upload.method, QByteArray("POST"));
        QCOMPARE(upload.query.queryItemValue(QStringLiteral("wsHost")), QStringLiteral("push.example"));
        QCOMPARE(upload.headers.value("content-type"), QByteArray("application/x-www-form-urlencoded"));
        // 1048585 bytes is the 9-byte "fileData=" prefix plus 1048576 payload digits.
        QCOMPARE(upload.body.size(), 1048585);
        QVERIFY(upload.body.startsWith("fileData="));
        QCOMPARE(upload.body.mid(9), LMRCDNChecker::uploadBody(1048576).mid(9));

        QCOMPARE(checker->nodes().size(), 2);
        QCOMPARE(checker->nodes().at(0).name, QStringLiteral("BeijingTelecom"));
        QCOMPARE(checker->nodes().at(1).name, QStringLiteral("ShanghaiTelecom"));
        for (const CDNNode &node : checker->nodes()) {
            QCOMPARE(node.testCount, 3);
            QCOMPARE(node.speeds, (QList<qint32>{524288, 524288, 524288}));
            QCOMPARE(node.averageSpeed(), 524288);
        }

        // Progress never decreases and ends at exactly 100.
        QVERIFY(!progress.isEmpty());
        int last = 0;
        for (const QList<QVariant> &p : progress) {
            QVERIFY2(p.first().toInt() >= last, "progress went back");
            last = p.first().toInt();
        }
        QCOMPARE(last, 100);
    }

    // Each payload digit at index i is what std::rand() % 10 gives right after std::srand(i); the
    // 9 skips the "fileData=" prefix. The indices checked include the first and the last digit.
    void payloadDigitsFollowTheSeededGenerator()
    {
        const QByteArray body = LMRCDNChecker::uploadBody(1048576);
        QCOMPARE(body.size(), 1048585);
        for (int i : {0, 1, 2, 77, 1048575}) {
            std::srand(unsigned(i));
            QCOMPARE(body.at(9 + i), char('0' + std::rand() % 10));
        }
    }

    void uploadProgressWithoutBytesEmitsNothing()
    {
        LMRCDNChecker checker(LMRApiService::instance());
        // Loading the two-node list directly sets up six uploads, three per node, without any
        // network traffic.
        checker.finishedGetCDNIpList(nodeList({{"Beijing", nodeA()}, {"Shanghai", nodeB()}}));
        QSignalSpy progress(&checker, &LMRCDNChecker::speedTestProgress);
        checker.onUploadProgress(0, 1048585);
        QVERIFY(progress.isEmpty());
        // Half of the first of six uploads.
        checker.onUploadProgress(524288, 1048585);
        QCOMPARE(progress.size(), 1);
        QCOMPARE(progress.first().first().toInt(), 8);
    }

    void failedThirdUploadKeepsTheFirstTwoSpeeds()
    {
        // Both entries point at node A, so every upload reaches m_sim and its counter.
        m_sim.forceRawBody(DetectPath, nodeList({{"Beijing", nodeA()}, {"Shanghai", nodeA()}}));
        std::atomic<int> uploads{0};
        LMRPlatformSimulator *sim = &m_sim;
        // With a direct connection the lambda runs in whatever thread emits requestHandled, hence
        // the atomic counter. After the second upload is handled, the third upload is answered
        // with 500.
        connect(
            &m_sim, &LMRPlatformSimulator::requestHandled, this,
            [&uploads, sim](const QString &path) {
                if (path == UploadPath && ++uploads == 2)
                    sim->forceHttpStatus(UploadPath, 500);
            },
            Qt::DirectConnection);
        auto checker = newChecker();
        QSignalSpy finished(checker.get(), &LMRCDNChecker::finishedSpeedTest);
        QSignalSpy errors(checker.get(), &LMRCDNChecker::errorSpeedTest);
        checker->startCheck();
        QVERIFY(errors.wait(30000));
        // The lambda holds a reference to the local counter, so it is disconnected before the test
        // returns.
        disconnect(&m_sim, &LMRPlatformSimulator::requestHandled, this, nullptr);
        QVERIFY(finished.isEmpty());
        // The two finished uploads keep their speeds, the second node is never tested, and the run
        // stops after the failed third upload.
        QCOMPARE(checker->nodes().at(0).testCount, 2);
        QCOMPARE(checker->nodes().at(0).speeds.size(), 2);
        QVERIFY(checker->nodes().at(0).speeds.at(0) > 0);
        QVERIFY(checker->nodes().at(1).speeds.isEmpty());
        QVERIFY(!checker->isRunning());
        QCOMPARE(m_sim.requests(UploadPath).size(), 3);
    }

    void cancelledRunReportsNothing()
    {
        m_sim.forceRawBody(DetectPath, nodeList({{"Beijing", nodeA()}}));
        // A 600 ms delay on the upload answer leaves time to cancel while the upload is still
        // open.
        m_sim.setUploadTestDelay(600);
        auto checker = newChecker();
        QSignalSpy finished(checker.get(), &LMRCDNChecker::finishedSpeedTest);
        QSignalSpy errors(checker.get(), &LMRCDNChecker::errorSpeedTest);
        checker->startCheck();
        // Cancelled while the simulator holds the upload: its answer is due 600 ms after it arrived.
        QVERIFY(QTest::qWaitFor([this] { return !m_sim.requests(UploadPath).isEmpty(); }, 10000));
        QVERIFY(checker->isRunning());
        checker->cancel();
        QVERIFY(!checker->isRunning());
        // The simulator's late answer goes out; nothing of it may reach the checker.
        QVERIFY(QTest::qWaitFor([this] { return m_sim.answersPending(UploadPath) == 0; }, 10000));
        // Delivers anything still queued so that a late reply would show up in the spies before
        // they are checked.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        QVERIFY(finished.isEmpty());
        QVERIFY(errors.isEmpty());
        QVERIFY(checker->nodes().at(0).speeds.isEmpty());
    }

    // averageSpeed uses integer division: an empty list gives 0, and {1, 2} gives 1.
    void averageTruncates()
    {
        CDNNode node;
        QCOMPARE(node.averageSpeed(), 0);
        node.speeds = {1, 2};
        QCOMPARE(node.averageSpeed(), 1);
    }

    // The push host is derived from the API host. A built-in API host maps to its push domain; for
    // a local host, the detection host keeps the port and the push host drops it.
    void hostsFollowTheApiHost()
    {
        const LMRCDNChecker::Hosts builtIn =
            LMRCDNChecker::hostsForApiHost(QStringLiteral("https://openapi.lumora.tv"));
        QCOMPARE(builtIn.pushHost, QStringLiteral("push.lumora.tv"));
        const LMRCDNChecker::Hosts local =
            LMRCDNChecker::hostsForApiHost(QStringLiteral("http://127.0.0.1:8080"));
        QCOMPARE(local.detectionHost, QStringLiteral("127.0.0.1:8080"));
        QCOMPARE(local.pushHost, QStringLiteral("127.0.0.1"));
    }
};

QTEST_GUILESS_MAIN(TestCDNChecker)
#include "tst_cdnchecker.moc"
