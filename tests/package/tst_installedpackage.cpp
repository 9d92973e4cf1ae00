// The Debian package as a streamer gets it: installed with dpkg into a scratch root, run from there by a
// normal user (no build tree anywhere on its paths, the web pages' sandbox on) on the test's X server,
// signed in by QR code against the simulated platform, live to a local RTMP server. Removing the package
// leaves the user's data folder as it was.
//
// Needs root (dpkg, running as another user); scripts/package-check.sh builds the package, creates the
// user and runs this. Environment: LMR_PACKAGE_DEB (the .deb), LMR_PACKAGE_USER (a normal user),
// LMR_PACKAGE_SCREENSHOT (optional: a PNG file for the screen while live).
#include "lmrplatformsimulator.h"
#include "lmrscreendriver.h"
#include "lmrtestsupport.h"
#include "lmrtestwait.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>
#include <pwd.h>
#include <signal.h>
#include <unistd.h>

namespace {

const QString Member = QStringLiteral("10001"); // the account the QR code signs in
const QString PrevueStartPath = QStringLiteral("/openapi/live_v2/prevue_live_start");
const QString PrivateDir = QStringLiteral("/usr/lib/x86_64-linux-gnu/lumora-assistant");
// The fill of the start button and of the dialogs' OK and Cancel buttons in the idle state.
const QRgb ButtonFill = qRgb(0xF9, 0x74, 0x3A);

struct Process
{
    qint64 pid = 0;
    uint uid = 0;
    QString exe;
    QStringList arguments;
};

QString statusField(qint64 pid, const QString &field)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return QString();
    for (const QByteArray &line : status.readAll().split('\n')) {
        const QString text = QString::fromLatin1(line);
        if (text.startsWith(field + QLatin1Char(':')))
            return text.mid(field.size() + 1).trimmed();
    }
    return QString();
}

// The real user of a process. Its folder in /proc is not a guide: a process that made itself
// undumpable, as the sandboxed web processes do, shows it as root's.
uint realUserOf(qint64 pid)
{
    return statusField(pid, QStringLiteral("Uid")).section(QLatin1Char('\t'), 0, 0).toUInt();
}

QList<Process> processes()
{
    QList<Process> list;
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList({QStringLiteral("[0-9]*")}, QDir::Dirs);
    for (const QString &pid : pids) {
        const QString dir = QStringLiteral("/proc/") + pid;
        QFile cmdline(dir + QStringLiteral("/cmdline"));
        if (!cmdline.open(QIODevice::ReadOnly))
            continue;
        Process p;
        p.pid = pid.toLongLong();
        p.uid = realUserOf(p.pid);
        p.exe = QFile::symLinkTarget(dir + QStringLiteral("/exe"));
        for (const QByteArray &arg : cmdline.readAll().split('\0'))
            if (!arg.isEmpty())
                p.arguments.append(QString::fromLocal8Bit(arg));
        list.append(p);
    }
    return list;
}

QString namespaceOf(qint64 pid)
{
    return QFile::symLinkTarget(QStringLiteral("/proc/%1/ns/user").arg(pid));
}

// Path -> digest of every file under `folder` (symbolic links by their target).
QMap<QString, QByteArray> snapshot(const QString &folder)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info(path);
        QByteArray digest;
        if (info.isSymLink()) {
            digest = "link:" + info.symLinkTarget().toUtf8();
        } else {
            QFile file(path);
            if (file.open(QIODevice::ReadOnly))
                digest = QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex();
        }
        files.insert(QDir(folder).relativeFilePath(path), digest);
    }
    return files;
}

// Runs a command to its end as root; its exit code (-1: did not start or finish).
int runAsRoot(const QString &program, const QStringList &args, QString *output = nullptr)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    const bool done = p.waitForFinished(120000);
    const QString text = QString::fromLocal8Bit(p.readAll());
    if (output)
        *output = text;
    if (!done || p.exitStatus() != QProcess::NormalExit) {
        qWarning("%s failed: %s", qPrintable(program), qPrintable(text));
        return -1;
    }
    if (p.exitCode() != 0)
        qWarning("%s %s: %s", qPrintable(program), qPrintable(args.join(QLatin1Char(' '))), qPrintable(text));
    return p.exitCode();
}

} // namespace

class TestInstalledPackage : public QObject
{
    Q_OBJECT

private:
    QString m_deb;
    QString m_user;
    uint m_uid = 0;
    uint m_gid = 0;
    QTemporaryDir m_work;
    QString m_root;
    QString m_home;
    RtmpServer m_rtmp;
    std::unique_ptr<LMRPlatformSimulator> m_sim;
    LMRScreenDriver m_screen;
    QProcess m_program;
    QMap<QString, QByteArray> m_installed;

    QString dataFolder() const { return m_home + QStringLiteral("/.local/share/LMRToolApp"); }

    int dpkg(const QStringList &args)
    {
        return runAsRoot(QStringLiteral("dpkg"), QStringList{QStringLiteral("--root=") + m_root} + args);
    }

    // The user's processes: all of them are this test's, the user exists for it.
    QList<Process> userProcesses() const
    {
        QList<Process> mine;
        for (const Process &p : processes())
            if (p.uid == m_uid)
                mine.append(p);
        return mine;
    }

    void stopProgram()
    {
        for (int round = 0; round < 2; ++round) {
            for (const Process &p : userProcesses())
                ::kill(static_cast<pid_t>(p.pid), round == 0 ? SIGTERM : SIGKILL);
            if (QTest::qWaitFor([this] { return userProcesses().isEmpty(); }, 15000))
                break;
        }
        m_program.waitForFinished(15000);
    }

private slots:
    void initTestCase()
    {
        QCOMPARE(geteuid(), 0u);
        m_deb = qEnvironmentVariable("LMR_PACKAGE_DEB");
        m_user = qEnvironmentVariable("LMR_PACKAGE_USER");
        QVERIFY2(QFileInfo(m_deb).isFile(), "LMR_PACKAGE_DEB names no package (scripts/package-check.sh)");
        const passwd *account = getpwnam(m_user.toLocal8Bit().constData());
        QVERIFY2(account, "LMR_PACKAGE_USER names no user (scripts/package-check.sh)");
        QVERIFY2(account->pw_uid != 0, "the program must run as a normal user");
        m_uid = account->pw_uid;
        m_gid = account->pw_gid;
        QVERIFY2(userProcesses().isEmpty(), "the user already runs processes");
        QVERIFY(m_screen.init());
        QVERIFY(!qEnvironmentVariableIsEmpty("DISPLAY"));

        // A scratch root with an empty package database: the package's dependencies are this system's.
        QVERIFY(m_work.isValid());
        QVERIFY(QFile::setPermissions(m_work.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                         QFile::ReadOther | QFile::ExeOther |
                                                         QFile::ReadGroup | QFile::ExeGroup));
        m_root = m_work.filePath(QStringLiteral("root"));
        for (const char *dir : {"var/lib/dpkg/info", "var/lib/dpkg/updates", "var/lib/dpkg/triggers"})
            QVERIFY(QDir().mkpath(m_root + QLatin1Char('/') + QLatin1String(dir)));
        QFile status(m_root + QStringLiteral("/var/lib/dpkg/status"));
        QVERIFY(status.open(QIODevice::WriteOnly));
        status.close();
        QCOMPARE(dpkg({QStringLiteral("--force-depends"), QStringLiteral("--install"), m_deb}), 0);
        QVERIFY(QFileInfo(m_root + QStringLiteral("/usr/bin/lumora-assistant")).isExecutable());
        m_installed = snapshot(m_root + QStringLiteral("/usr"));

        m_home = m_work.filePath(QStringLiteral("home"));
        QVERIFY(QDir().mkpath(m_home + QStringLiteral("/tmp")));
        QCOMPARE(runAsRoot(QStringLiteral("chown"),
                           {QStringLiteral("-R"), QStringLiteral("%1:%2").arg(m_uid).arg(m_gid), m_home}),
                 0);

        QVERIFY2(m_rtmp.start(), "the local RTMP server (scripts/rtmp-server.sh) did not start");
        LMRPlatformSimulator::Options options;
        options.rtmpBase = QString::fromLatin1(m_rtmp.url());
        options.qrPollsBeforeConfirm = 2;
        m_sim.reset(new LMRPlatformSimulator(options));
        QVERIFY(m_sim->start());
    }

    void cleanupTestCase()
    {
        stopProgram();
        if (m_sim)
            m_sim->stop();
        m_rtmp.stop();
    }

    void installedProgramSignsInAndGoesLiveAsANormalUser()
    {
        // A broadcast scheduled for now: Start leads to a dialog whose Save starts it.
        const QString scid = m_sim->addScheduledBroadcast(Member, QDateTime::currentSecsSinceEpoch(),
                                                          QStringLiteral("Installed show"));

        // As the user starts it from a terminal: the command on the PATH, nothing else of ours around.
        const QString root = m_root;
        m_program.setProcessChannelMode(QProcess::ForwardedChannels);
        m_program.start(
            QStringLiteral("runuser"),
            {QStringLiteral("-u"), m_user, QStringLiteral("--"), QStringLiteral("env"), QStringLiteral("-i"),
             QStringLiteral("HOME=") + m_home, QStringLiteral("USER=") + m_user,
             QStringLiteral("LOGNAME=") + m_user, QStringLiteral("PATH=%1/usr/bin:/usr/bin:/bin").arg(root),
             QStringLiteral("DISPLAY=") + qEnvironmentVariable("DISPLAY"), QStringLiteral("LANG=C.UTF-8"),
             QStringLiteral("TMPDIR=") + m_home + QStringLiteral("/tmp"), QStringLiteral("lumora-assistant"),
             QStringLiteral("--apihost"), m_sim->baseUrl()});
        QVERIFY2(m_program.waitForStarted(10000), qPrintable(m_program.errorString()));

        // The QR code confirms itself; the main window follows.
        const QString mainWindow = m_screen.waitForWindow(QStringLiteral("LumoraAssistant"), 180000);
        if (mainWindow.isEmpty())
            m_screen.saveScreen(QStringLiteral("main.png"));
        QVERIFY2(!mainWindow.isEmpty(), "the main window did not appear");
        const QString assistant = PrivateDir + QStringLiteral("/LumoraAssistant");
        bool fromScratchRoot = false;
        for (const Process &p : userProcesses())
            fromScratchRoot |= p.exe == m_root + assistant;
        QVERIFY2(fromScratchRoot, "the user's program is not the installed one");

        const QRect mainArea = m_screen.geometry(mainWindow);
        const QList<QRect> start = m_screen.waitForButtons(mainArea, ButtonFill, QSize(60, 20), 1, 60000);
        if (start.size() != 1)
            m_screen.saveScreen(QStringLiteral("start.png"));
        QCOMPARE(start.size(), 1);
        m_screen.click(start.first().center());
        QList<QRect> saveCancel;
        QVERIFY(QTest::qWaitFor(
            [&] {
                saveCancel = m_screen.buttons(QRect(0, 0, 4000, 4000), ButtonFill, QSize(60, 20));
                saveCancel.removeAll(start.first());
                return saveCancel.size() == 2;
            },
            60000));
        m_screen.click(saveCancel.first().center());

        // Live: the platform started the broadcast and the RTMP server receives it.
        QVERIFY(QTest::qWaitFor([&] { return !m_sim->requests(PrevueStartPath).isEmpty(); }, 60000));
        const QString pushUrl = m_sim->broadcast(scid).value(QStringLiteral("rtmpurl")).toString();
        const QString key = pushUrl.mid(pushUrl.lastIndexOf(QLatin1Char('/')) + 1);
        QVERIFY(!key.isEmpty());
        const QString received = m_rtmp.recordingOf(key);
        QVERIFY(QTest::qWaitFor([&] { return QFileInfo(received).size() > 0; }, 60000));
        QElapsedTimer onAir;
        onAir.start();

        // The message viewer opens beside it and shows its page; the page's renderer (forked by
        // Chromium's zygote, so it carries the zygote's arguments) runs sandboxed: in a user namespace
        // of its own, under a seccomp filter, and no web process was told to run without the sandbox.
        const QString viewer = m_root + PrivateDir + QStringLiteral("/LuMessage");
        Process viewerProcess;
        QList<Process> webProcesses;
        QList<Process> sandboxedRenderers;
        const bool rendering = QTest::qWaitFor(
            [&] {
                webProcesses.clear();
                sandboxedRenderers.clear();
                for (const Process &p : userProcesses()) {
                    if (p.exe == viewer)
                        viewerProcess = p;
                    if (!p.exe.endsWith(QStringLiteral("/QtWebEngineProcess")))
                        continue;
                    webProcesses.append(p);
                    if (statusField(p.pid, QStringLiteral("Seccomp")) == QStringLiteral("2"))
                        sandboxedRenderers.append(p);
                }
                return viewerProcess.pid && !sandboxedRenderers.isEmpty();
            },
            120000);
        if (!rendering)
            m_screen.saveScreen(QStringLiteral("viewer.png"));
        QVERIFY2(viewerProcess.pid, "the message viewer did not start from the installed folder");
        QVERIFY2(!sandboxedRenderers.isEmpty(), "no web page renders in a sandbox");
        for (const Process &web : webProcesses)
            QVERIFY2(!web.arguments.contains(QStringLiteral("--no-sandbox")),
                     qPrintable(web.arguments.join(QLatin1Char(' '))));
        for (const Process &renderer : sandboxedRenderers)
            QVERIFY(namespaceOf(renderer.pid) != namespaceOf(viewerProcess.pid));

        // A few seconds on air, then the program ends and the server closes what it received.
        lmrLetItRun(int(qMax<qint64>(0, 10000 - onAir.elapsed())));
        const QString shot = qEnvironmentVariable("LMR_PACKAGE_SCREENSHOT");
        if (!shot.isEmpty())
            QVERIFY(m_screen.screen().save(shot));
        stopProgram();
        qint64 size = -1;
        QVERIFY(QTest::qWaitFor(
            [&] {
                const qint64 now = QFileInfo(received).size();
                const bool stable = now == size && now > 0;
                size = now;
                return stable;
            },
            20000));
        const Probe pushed = probe(received);
        QVERIFY2(pushed.ok, qPrintable(pushed.error));
        QCOMPARE(pushed.videoCodec, QStringLiteral("h264"));
        QCOMPARE(pushed.audioCodec, QStringLiteral("aac"));
        QVERIFY2(pushed.duration > 5.0, qPrintable(QString::number(pushed.duration)));

        // Everything it wrote is the user's: the installation is as dpkg left it, the engine's plugin
        // configuration is in the user's data folder.
        QCOMPARE(snapshot(m_root + QStringLiteral("/usr")), m_installed);
        QVERIFY(QFileInfo(dataFolder() + QStringLiteral("/module-config")).isDir());
        QVERIFY(QFileInfo(dataFolder() + QStringLiteral("/app.ini")).isFile());
        QDirIterator written(m_home, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                             QDirIterator::Subdirectories);
        while (written.hasNext())
            QCOMPARE(QFileInfo(written.next()).ownerId(), m_uid);
    }

    void removingThePackageLeavesTheUserDataAlone()
    {
        const QMap<QString, QByteArray> before = snapshot(dataFolder());
        QVERIFY(before.contains(QStringLiteral("app.ini")));
        QCOMPARE(dpkg({QStringLiteral("--remove"), QStringLiteral("lumora-assistant")}), 0);
        QVERIFY(!QFileInfo::exists(m_root + QStringLiteral("/usr/bin/lumora-assistant")));
        QVERIFY(!QFileInfo::exists(m_root + PrivateDir));
        QCOMPARE(dpkg({QStringLiteral("--purge"), QStringLiteral("lumora-assistant")}), 0);
        QCOMPARE(snapshot(dataFolder()), before);
    }
};

QTEST_GUILESS_MAIN(TestInstalledPackage)
#include "tst_installedpackage.moc"
