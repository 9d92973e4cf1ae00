// The automatic choice of output quality: best node average against the threshold, what is stored
// after a run (and that nothing is stored after a failed one), the orientation choice, and a real
// timed run against the simulator throttled to a slow and a fast link.
#include "lmrapiservice.h"
#include "lmrautoconfig.h"
#include "lmrplatformsimulator.h"
#include "lmrservices.h"

#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

namespace {

// Simulator path that serves the CDN node list; forcing its body decides which nodes a run sees.
const QString DetectPath = QStringLiteral("/wstCeba/cdn/detect!getCdnIp.action");

// Settings in a private file; counts the applications of the output settings.
class TestContext : public LMRAppContext
{
public:
    // INI settings on the given file, so each test reads and writes a store of its own.
    explicit TestContext(const QString &file) : m_settings(file, QSettings::IniFormat) {}
    // The member is mutable so this const accessor can hand out a writable QSettings; stored()
    // reads values back through it.
    QSettings *appSettings() const override { return &m_settings; }
    QSettings *sourceSettings() const override { return nullptr; }
    QString dataDirectory() const override { return QString(); }
    QJsonObject liveConfig() const override { return QJsonObject(); }
    QSize outputResolution(bool *, int *) const override { return QSize(1280, 720); }
    // Records each call's audioOnly flag in call order; tests check both how many calls were made
    // and their values.
    void applyOutputSettings(bool audioOnly) override { applied.append(audioOnly); }
    void applyAdvancedOutput() override {}
    int outputVolume(int) override { return 50; }
    void setDesktopAudioEnabled(bool) override {}
    void initAudioDevices() override {}
    bool recordEnabled() const override { return false; }
    bool isAdvancedConfig() const override { return false; }
    QString skipTimer() const override { return QString(); }
    QString advUrl() const override { return QString(); }
    QString maker() const override { return QString(); }
    bool showLogin() override { return false; }

    QList<bool> applied;

private:
    mutable QSettings m_settings;
};

// testCount follows the number of speeds; for example, {4000000, 2000000} gives testCount 2.
CDNNode nodeWithSpeeds(const QList<qint32> &speeds)
{
    CDNNode node;
    node.speeds = speeds;
    node.testCount = speeds.size();
    return node;
}

} // namespace

// Needed so QList<CDNNode> can be a QTest data column.
Q_DECLARE_METATYPE(QList<CDNNode>)

class TestAutoConfig : public QObject
{
    Q_OBJECT

private:
    LMRPlatformSimulator m_sim;
    QTemporaryDir m_dir;
    std::unique_ptr<TestContext> m_context;

    // Aims the checker's detection at the local simulator's port and names push.example as the
    // push host.
    std::unique_ptr<LMRAutoConfig> newAutoConfig()
    {
        auto config = std::make_unique<LMRAutoConfig>(m_context.get(), LMRApiService::instance());
        config->checker()->setHosts(
            {QStringLiteral("127.0.0.1:%1").arg(m_sim.port()), QStringLiteral("push.example")});
        return config;
    }

    // Syncs before reading so values the config wrote are seen. Keys sit under the "Output/"
    // group, and a missing key comes back as an invalid QVariant.
    QVariant stored(const char *key) const
    {
        m_context->appSettings()->sync();
        return m_context->appSettings()->value(QLatin1String("Output/") + QLatin1String(key));
    }

private slots:
    void initTestCase() { QVERIFY(m_sim.start()); }

    // The ini file is removed before the new context opens it, so each test starts with no keys;
    // noNodesFailsAndWritesNothing relies on this through allKeys().isEmpty().
    void init()
    {
        m_sim.reset();
        QFile::remove(m_dir.filePath(QStringLiteral("app.ini")));
        m_context = std::make_unique<TestContext>(m_dir.filePath(QStringLiteral("app.ini")));
    }

    // The rows fix the threshold: 1048576 gives SD and 1048577 gives HD. Speeds of {4000000,
    // 2000000} average 3000000 and beat a node at 10. Speeds of {2000000, 90000, 90000} average
    // 726666, which is SD. A node with no speeds averages 0.
    void qualityFromTheBestAverage_data()
    {
        QTest::addColumn<QList<CDNNode>>("nodes");
        QTest::addColumn<QString>("quality");
        QTest::newRow("900000 and 1048576")
            << QList<CDNNode>{nodeWithSpeeds({900000}), nodeWithSpeeds({1048576})} << "SD";
        QTest::newRow("1048577") << QList<CDNNode>{nodeWithSpeeds({1048577})} << "HD";
        QTest::newRow("best node wins")
            << QList<CDNNode>{nodeWithSpeeds({4000000, 2000000}), nodeWithSpeeds({10})} << "HD";
        QTest::newRow("average, not the fastest upload")
            << QList<CDNNode>{nodeWithSpeeds({2000000, 90000, 90000})} << "SD";
        QTest::newRow("no speeds") << QList<CDNNode>{CDNNode()} << "SD";
    }
    void qualityFromTheBestAverage()
    {
        QFETCH(QList<CDNNode>, nodes);
        QFETCH(QString, quality);
        // bestSpeed picks the best node average, and qualityForSpeed turns that number into a
        // Latin-1 quality name.
        QCOMPARE(QString::fromLatin1(LMRAutoConfig::qualityForSpeed(LMRAutoConfig::bestSpeed(nodes))),
                 quality);
    }

    void noNodesFailsAndWritesNothing()
    {
        // An empty array gives the run no nodes to upload to.
        m_sim.forceRawBody(DetectPath, "[]");
        auto config = newAutoConfig();
        QSignalSpy finished(config.get(), &LMRAutoConfig::finishedTest);
        config->start();
        QVERIFY(finished.wait(10000));
        // The first argument of finishedTest is the success flag.
        QCOMPARE(finished.first().at(0).toBool(), false);
        QVERIFY(m_context->appSettings()->allKeys().isEmpty());
        QVERIFY(m_context->applied.isEmpty());
    }

    void cancelledRunWritesNothing()
    {
        // A 300 ms upload delay keeps the run busy long enough to cancel it after the first
        // progress signal.
        m_sim.setUploadTestDelay(300);
        auto config = newAutoConfig();
        QSignalSpy progress(config.get(), &LMRAutoConfig::testProgressChanged);
        QSignalSpy finished(config.get(), &LMRAutoConfig::finishedTest);
        config->start();
        QVERIFY(progress.wait(10000));
        config->cancel();
        QVERIFY(config->isCancelled());
        // A finish that still comes in counts as a failure.
        emit config->checker()->finishedSpeedTest(true);
        // Only the forced finish arrives, and as a failure; no quality is stored.
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.first().at(0).toBool(), false);
        QVERIFY(!stored("Quality").isValid());
    }

    void portraitAfterSuccessStoresAndApplies()
    {
        // Aspect is preset to 1 so that chooseOrientation can be seen resetting it.
        m_context->appSettings()->setValue(QStringLiteral("Output/Aspect"), 1);
        auto config = newAutoConfig();
        QSignalSpy finished(config.get(), &LMRAutoConfig::finishedTest);
        config->start();
        QVERIFY(finished.wait(30000));
        QCOMPARE(finished.first().at(0).toBool(), true);
        // The second argument of finishedTest is the chosen quality, and the same value is stored;
        // output settings are not applied until an orientation is chosen.
        QCOMPARE(stored("Quality").toString(), finished.first().at(1).toString());
        QVERIFY(m_context->applied.isEmpty());

        // Choosing portrait stores Orientation true, sets Aspect to 0 and applies the output
        // settings once, with audioOnly false.
        config->chooseOrientation(true);
        QCOMPARE(stored("Orientation").toBool(), true);
        QCOMPARE(stored("Aspect").toInt(), 0);
        QCOMPARE(m_context->applied, QList<bool>{false});
    }

    // Real uploads over a throttled link: the measured speed decides.
    void throttledLinkChoosesTheQuality_data()
    {
        // Upload rate in bytes per second. The slow row, 700000, is below the 1048576 threshold;
        // the fast row is 8 * 1048576 = 8388608.
        QTest::addColumn<qint64>("rate");
        QTest::addColumn<QString>("quality");
        QTest::newRow("slow link") << qint64(700000) << "SD";
        QTest::newRow("fast link") << qint64(8 * 1048576) << "HD";
    }
    void throttledLinkChoosesTheQuality()
    {
        QFETCH(qint64, rate);
        QFETCH(QString, quality);
        m_sim.setUploadTestRate(rate);
        auto config = newAutoConfig();
        QSignalSpy finished(config.get(), &LMRAutoConfig::finishedTest);
        config->start();
        QVERIFY(finished.wait(60000));
        QCOMPARE(finished.first().at(0).toBool(), true);
        QCOMPARE(stored("Quality").toString(), quality);
        const qint32 best = LMRAutoConfig::bestSpeed(config->checker()->nodes());
        qInfo("rate %lld B/s measured %d B/s", rate, best);
        // Never faster than the link; not far below it either.
        QVERIFY(best <= rate);
        // For the slow link the measured value must exceed 350000.
        QVERIFY(best > rate / 2);
    }
};

QTEST_GUILESS_MAIN(TestAutoConfig)
#include "tst_autoconfig.moc"
