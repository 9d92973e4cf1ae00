// Two copies of the program on one X display: the second shows only the "running" alert and ends,
// the first goes on.
#include "lmrinstancelock.h"
#include "lmrtestprocess.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const char Key[] = "LUMORA_PC_TOOLS";

bool lockHeld()
{
    LMRInstanceLock probe(QString::fromLatin1(Key));
    return probe.acquire() == LMRInstanceLock::AlreadyHeld;
}

} // namespace

class TestSingleInstance : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_home;
    // Accepts connections and never answers, so a started copy waits in its version check.
    QTcpServer m_silent;
    QList<QTcpSocket *> m_clients;
    QString m_program;
    QString m_xdotool;

    void startCopy(QProcess &p)
    {
        p.setProgram(m_program);
        p.setArguments(
            {QStringLiteral("-apihost"), QStringLiteral("http://127.0.0.1:%1").arg(m_silent.serverPort())});
        p.setProcessChannelMode(QProcess::ForwardedChannels);
        p.start();
        QVERIFY2(p.waitForStarted(10000), qPrintable(p.errorString()));
    }

    void stopCopy(QProcess &p)
    {
        if (p.state() != QProcess::NotRunning) {
            p.kill();
            p.waitForFinished(10000);
        }
    }

    // The first visible window of a process, or a null text (looked for once when timeoutMs is 0).
    QString windowOf(qint64 pid, int timeoutMs)
    {
        QString ids;
        const auto found = [&] {
            ids = lmrRunForOutput(m_xdotool, {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                              QStringLiteral("--pid"), QString::number(pid)});
            return !ids.isEmpty();
        };
        if (!found() && !QTest::qWaitFor(found, timeoutMs))
            return QString();
        return ids.split(QLatin1Char('\n')).first();
    }

    // Takes every connection already made to the silent server (they wait in its queue even when
    // their process has ended).
    void acceptWaitingClients()
    {
        while (m_silent.waitForNewConnection(0)) {
        }
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        // Private home, data, temporary and runtime folders (the running copy's mark lives in the
        // last), shared by the copies started below and by this test.
        qputenv("HOME", m_home.path().toUtf8());
        qputenv("XDG_DATA_HOME", (m_home.path() + QStringLiteral("/data")).toUtf8());
        qputenv("XDG_CONFIG_HOME", (m_home.path() + QStringLiteral("/config")).toUtf8());
        QDir().mkpath(m_home.path() + QStringLiteral("/tmp"));
        qputenv("TMPDIR", (m_home.path() + QStringLiteral("/tmp")).toUtf8());
        const QString runtime = m_home.path() + QStringLiteral("/runtime");
        QVERIFY(lmrUseRuntimeFolder(runtime));
        QVERIFY(!qEnvironmentVariableIsEmpty("DISPLAY"));

        m_program = qEnvironmentVariable("LMR_BIN_DIR") + QStringLiteral("/LumoraAssistant");
        QVERIFY2(QFileInfo(m_program).isExecutable(), qPrintable(m_program));
        m_xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
        QVERIFY2(!m_xdotool.isEmpty(), "xdotool is needed (scripts/install-deps.sh installs it)");

        QVERIFY(m_silent.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0));
        connect(&m_silent, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = m_silent.nextPendingConnection())
                m_clients.append(s);
        });
        QVERIFY(!lockHeld());
    }

    void secondCopyOnlyAlerts()
    {
        QProcess first;
        startCopy(first);
        QTRY_VERIFY_WITH_TIMEOUT(lockHeld(), 20000);
        // The first copy is in its start-up chain.
        QTRY_VERIFY_WITH_TIMEOUT(!m_clients.isEmpty(), 20000);
        const int requestsBefore = m_clients.size();

        QProcess second;
        startCopy(second);
        const QString alert = windowOf(second.processId(), 20000);
        QVERIFY2(!alert.isEmpty(), "the second copy showed no window");
        QCOMPARE(second.state(), QProcess::Running); // waits for the alert to be answered
        QCOMPARE(lmrRunForOutput(m_xdotool, {QStringLiteral("getwindowname"), alert}),
                 QString::fromUtf8("提示"));

        // Dismiss the alert from the keyboard.
        lmrRunForOutput(m_xdotool, {QStringLiteral("windowfocus"), QStringLiteral("--sync"), alert});
        lmrRunForOutput(m_xdotool, {QStringLiteral("key"), QStringLiteral("Escape")});
        QVERIFY2(second.waitForFinished(15000), "the second copy did not end after its alert");
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);

        // The second copy never talked to the platform; the first one still runs and holds the lock.
        acceptWaitingClients();
        QCOMPARE(m_clients.size(), requestsBefore);
        QCOMPARE(first.state(), QProcess::Running);
        QVERIFY(lockHeld());

        // A copy that was killed does not keep later copies from starting.
        first.kill();
        QVERIFY(first.waitForFinished(10000));
        QProcess third;
        startCopy(third);
        QTRY_VERIFY_WITH_TIMEOUT(m_clients.size() > requestsBefore, 20000);
        // It got as far as the platform, past where the alert would have held it.
        QVERIFY(windowOf(third.processId(), 0).isEmpty());
        QCOMPARE(third.state(), QProcess::Running);
        stopCopy(third);
    }

    void copyStartsWithoutItsMark()
    {
        // A folder where the mark's file would be: the mark cannot be made, and the copy still goes
        // on to the platform instead of ending without a word.
        const QString mark = LMRInstanceLock::location(QString::fromLatin1(Key));
        // Earlier copies left the mark's (unlocked) file.
        QFile::remove(mark);
        QVERIFY(QDir().mkpath(mark));
        acceptWaitingClients();
        const int requestsBefore = m_clients.size();
        QProcess copy;
        startCopy(copy);
        QTRY_VERIFY_WITH_TIMEOUT(m_clients.size() > requestsBefore || copy.state() == QProcess::NotRunning,
                                 20000);
        const bool running = copy.state() == QProcess::Running;
        stopCopy(copy);
        QVERIFY(QDir().rmdir(mark));
        QVERIFY2(running, "the copy ended");
        QVERIFY(m_clients.size() > requestsBefore);
    }
};

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
