// The program killed (SIGKILL) in the middle of a broadcast, as a crash or a power cut would end it.
// The real executable runs as a child on the test's X server with its own home, signed in through
// a stored session, against the simulated platform and a local RTMP server; the test presses its
// buttons with xdotool. What it recorded stays playable, and its next start offers to resume the
// broadcast it left behind.
#include "lmrbroadcastservers.h"
#include "lmrscreendriver.h"
#include "lmrtestwait.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

namespace {

const QString Member = QStringLiteral("10001");
const QString StatusPath = QStringLiteral("/openapi/live_v2/get_live_status");
const QString CreatePath = QStringLiteral("/openapi/live_v2/create_live_video");
const QString PrevueStartPath = QStringLiteral("/openapi/live_v2/prevue_live_start");
const QString FinishPath = QStringLiteral("/openapi/live_v2/finish_live_video");
// The fill of the start button and of the dialogs' OK and Cancel buttons in the idle state.
const QRgb ButtonFill = qRgb(0xF9, 0x74, 0x3A);

QString onlyFile(const QString &folder)
{
    const QStringList names = QDir(folder).entryList(QDir::Files);
    return names.size() == 1 ? QDir(folder).filePath(names.first()) : QString();
}

} // namespace

class TestKilledLive : public QObject
{
    Q_OBJECT

private:
    LMRBroadcastServers m_servers;
    LMRPlatformSimulator *m_sim = nullptr;
    QTemporaryDir m_home;
    QString m_program;
    QString m_viewerArgs;
    mutable LMRScreenDriver m_screen;

    QString appIni() const { return m_home.filePath(QStringLiteral("data/LMRToolApp/app.ini")); }
    QString videoFolder() const { return m_home.filePath(QStringLiteral("videos")); }

    // The program as the user starts it, against the simulator, with the test's home and X server; it
    // dies with the test.
    void startProgram(QProcess &program)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), m_home.path());
        env.insert(QStringLiteral("XDG_DATA_HOME"), m_home.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), m_home.filePath(QStringLiteral("cache")));
        // The running copy's mark lives in the runtime folder: a private one keeps other copies of the
        // program (other tests) out of this test's way.
        env.insert(QStringLiteral("TMPDIR"), m_home.filePath(QStringLiteral("tmp")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_home.filePath(QStringLiteral("runtime")));
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        program.setProcessEnvironment(env);
        program.setProcessChannelMode(QProcess::ForwardedChannels);
        program.start(m_program, {QStringLiteral("-apihost"), m_sim->baseUrl()});
        QVERIFY2(program.waitForStarted(10000), qPrintable(program.errorString()));
    }

    static void killProgram(QProcess &program)
    {
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished(15000);
        }
    }

    QString storedMarkerScid() const
    {
        QSettings settings(appIni(), QSettings::IniFormat);
        const QString stored = settings.value(QStringLiteral("LMRGeneral/LiveSession")).toString();
        return QJsonDocument::fromJson(stored.toUtf8()).object().value(QStringLiteral("scid")).toString();
    }

    // Requests of `path` about broadcast `scid` (status checks name theirs in "scids").
    int requestsFor(const QString &path, const QString &scid) const
    {
        int n = 0;
        for (const LMRSimRequest &r : m_sim->requests(path)) {
            const bool about = r.signedParams.value(QStringLiteral("scid")) == scid ||
                               r.rawField(QStringLiteral("scids")).split(QLatin1Char(',')).contains(scid);
            n += about ? 1 : 0;
        }
        return n;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        QVERIFY2(m_screen.init(), "xdotool and ImageMagick's import are needed (scripts/install-deps.sh)");
        QVERIFY(!qEnvironmentVariableIsEmpty("DISPLAY"));
        QVERIFY2(m_servers.start(), "the RTMP server or the platform simulator did not start");
        m_sim = m_servers.sim();

        // A copy of the program in a folder of its own, with a stand-in for the message viewer beside
        // it: the real viewer would outlive the killed program.
        const QString built = qEnvironmentVariable("LMR_BIN_DIR") + QStringLiteral("/LumoraAssistant");
        QVERIFY2(QFileInfo(built).isExecutable(), qPrintable(built));
        QVERIFY(QDir().mkpath(m_home.filePath(QStringLiteral("bin"))));
        m_program = m_home.filePath(QStringLiteral("bin/LumoraAssistant"));
        QVERIFY(QFile::copy(built, m_program));
        const QString viewer = m_home.filePath(QStringLiteral("bin/LuMessage"));
        QVERIFY(LMRBroadcastServers::writeViewerStub(viewer));
        m_viewerArgs = viewer + QStringLiteral(".args");
        QVERIFY(QDir().mkpath(m_home.filePath(QStringLiteral("tmp"))));
        const QString runtime = m_home.filePath(QStringLiteral("runtime"));
        QVERIFY(lmrMakeRuntimeFolder(runtime));
        QVERIFY(QDir().mkpath(videoFolder()));

        // Signed in before (the stored session the program checks at start), recording on.
        QVERIFY(QDir().mkpath(QFileInfo(appIni()).path()));
        QSettings settings(appIni(), QSettings::IniFormat);
        const QJsonObject session{{QStringLiteral("login_member_id"), Member.toInt()},
                                  {QStringLiteral("login_nickname"), QStringLiteral("Demo")},
                                  {QStringLiteral("login_avatar"), QString()},
                                  {QStringLiteral("accesstoken"), m_sim->accessToken(Member)}};
        settings.setValue(QStringLiteral("LMRGeneral/UserSession"),
                          QString::fromUtf8(QJsonDocument(session).toJson(QJsonDocument::Compact)));
        settings.setValue(QStringLiteral("Output/Record"), true);
        settings.setValue(QStringLiteral("Output/SavePath"), videoFolder());
        settings.sync();
        QCOMPARE(settings.status(), QSettings::NoError);
    }

    void cleanupTestCase() { m_servers.stop(); }

    void killedWhileLiveKeepsRecordingAndOffersResume()
    {
        // A broadcast scheduled for now: Start leads to the one-button question "start it now?".
        const QString scid = m_sim->addScheduledBroadcast(Member, QDateTime::currentSecsSinceEpoch(),
                                                          QStringLiteral("Crash show"));

        QVERIFY(storedMarkerScid().isEmpty());
        const std::unique_ptr<QProcess> firstCopy = makeChildProcess();
        QProcess &first = *firstCopy;
        startProgram(first);
        const QString mainWindow =
            m_screen.waitForWindow(QStringLiteral("LumoraAssistant"), 90000, first.processId());
        if (mainWindow.isEmpty())
            m_screen.saveScreen(QStringLiteral("main.png"));
        QVERIFY2(!mainWindow.isEmpty(),
                 qPrintable(QStringLiteral("the main window did not appear (program %1, exit code %2)")
                                .arg(first.state() == QProcess::Running ? QStringLiteral("running")
                                                                        : QStringLiteral("ended"))
                                .arg(first.exitCode())));
        const QRect mainArea = m_screen.geometry(mainWindow);
        QVERIFY(mainArea.isValid());

        // Start (the one button of that fill in the main window, once painted).
        const QList<QRect> start = m_screen.waitForButtons(mainArea, ButtonFill, QSize(60, 20), 1, 60000);
        if (start.size() != 1)
            m_screen.saveScreen(QStringLiteral("start.png"));
        QCOMPARE(start.size(), 1);
        m_screen.click(start.first().center());

        // The scheduled broadcast's dialog: Save (left) and Cancel.
        QList<QRect> saveCancel;
        QVERIFY(QTest::qWaitFor(
            [&] {
                saveCancel = m_screen.buttons(QRect(0, 0, 4000, 4000), ButtonFill, QSize(60, 20));
                saveCancel.removeAll(start.first());
                return saveCancel.size() == 2;
            },
            60000));
        m_screen.click(saveCancel.first().center());

        // Live: the platform started the broadcast, the server receives it, the recording grows.
        QVERIFY(QTest::qWaitFor([&] { return requestsFor(PrevueStartPath, scid) == 1; }, 30000));
        const QString pushUrl = m_sim->broadcast(scid).value(QStringLiteral("rtmpurl")).toString();
        const QString key = pushUrl.mid(pushUrl.lastIndexOf(QLatin1Char('/')) + 1);
        QVERIFY(!key.isEmpty());
        QVERIFY(QTest::qWaitFor([&] { return QFileInfo(m_servers.receivedOf(key)).size() > 0; }, 60000));
        QString recording;
        QVERIFY(QTest::qWaitFor(
            [&] {
                recording = onlyFile(videoFolder());
                return !recording.isEmpty() && QFileInfo(recording).size() > 0;
            },
            30000));
        QElapsedTimer recorded;
        recorded.start();
        QCOMPARE(storedMarkerScid(), scid);

        // About ten seconds on air, then the process dies without a chance to clean up.
        lmrLetItRun(10000);
        const double seconds = recorded.elapsed() / 1000.0;
        first.kill();
        QVERIFY(first.waitForFinished(15000));
        QCOMPARE(first.exitStatus(), QProcess::CrashExit);

        // The muxer helper notices its writer is gone and ends; wait until the file stops growing.
        qint64 size = -1;
        QVERIFY(QTest::qWaitFor(
            [&] {
                const qint64 now = QFileInfo(recording).size();
                const bool stable = now == size && now > 0;
                size = now;
                return stable;
            },
            20000));
        const Probe local = probe(recording);
        QVERIFY2(local.ok, qPrintable(local.error));
        QCOMPARE(local.videoCodec, QStringLiteral("h264"));
        QCOMPARE(local.audioCodec, QStringLiteral("aac"));
        QVERIFY2(local.duration > seconds - 3.0 && local.duration < seconds + 3.0,
                 qPrintable(QStringLiteral("%1 s recorded of about %2 s").arg(local.duration).arg(seconds)));

        // Nobody told the platform; the marker of the broadcast stayed behind.
        QCOMPARE(requestsFor(FinishPath, scid), 0);
        QCOMPARE(storedMarkerScid(), scid);

        // The next start asks about it: answering yes resumes that very broadcast.
        const int statusChecks = requestsFor(StatusPath, scid);
        const int requestsBefore = m_sim->requests().size();
        const std::unique_ptr<QProcess> secondCopy = makeChildProcess();
        QProcess &second = *secondCopy;
        startProgram(second);
        // It asks the platform about the broadcast it finds in the marker, then the user.
        const bool asked =
            QTest::qWaitFor([&] { return requestsFor(StatusPath, scid) > statusChecks; }, 90000);
        if (!asked) {
            m_screen.saveScreen(QStringLiteral("second.png"));
            qWarning("windows of the second copy: %s",
                     qPrintable(m_screen.titles(second.processId()).join(QStringLiteral(" | "))));
            QStringList paths;
            for (const LMRSimRequest &r : m_sim->requests().mid(requestsBefore))
                paths.append(r.path);
            qWarning("its requests: %s", qPrintable(paths.join(QStringLiteral(", "))));
        }
        QVERIFY2(asked, second.state() == QProcess::Running ? "the second copy runs but did not ask"
                                                            : "the second copy ended without asking");
        const QString question = m_screen.waitForWindow(QString::fromUtf8("提示"), 90000, second.processId());
        if (question.isEmpty())
            m_screen.saveScreen(QStringLiteral("question.png"));
        QVERIFY2(!question.isEmpty(), "no question at the next start");
        QCOMPARE(requestsFor(CreatePath, scid), 0);
        const QList<QRect> okCancel =
            m_screen.waitForButtons(m_screen.geometry(question), ButtonFill, QSize(40, 20), 2, 30000);
        QCOMPARE(okCancel.size(), 2);
        m_screen.click(okCancel.first().center());
        QVERIFY(QTest::qWaitFor([&] { return requestsFor(CreatePath, scid) == 1; }, 30000));
        QCOMPARE(m_sim->lastRequest(CreatePath).signedParams.value(QStringLiteral("memberid")), Member);
        // On air again: a second recording starts beside the first.
        QVERIFY(QTest::qWaitFor([this] { return QDir(videoFolder()).entryList(QDir::Files).size() == 2; },
                                60000));
        QCOMPARE(storedMarkerScid(), scid);
        killProgram(second);
    }
};

QTEST_GUILESS_MAIN(TestKilledLive)
#include "tst_killedlive.moc"
