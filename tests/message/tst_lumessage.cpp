// The viewer program as the main program starts it: command line, single instance, commands.
#include "lmrcommandchannel.h"
#include "lmrinstancelock.h"
#include "lmrtestprocess.h"
#include "lmrtestwait.h"
#include "xwindows.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// Window titles the tests look windows up by: the viewer started with only --url, the viewer
// started with both --url and --advurl, and the box a second viewer shows.
const QString MessageTitle = QStringLiteral("互动消息");
const QString ConsoleTitle = QStringLiteral("控制面板");
const QString RunningTitle = QStringLiteral("提示");
// Limit in milliseconds for a viewer window to appear. It also bounds the click loop in the last
// test.
const int WindowTimeout = 30000;

// A command link as written inside an HTML attribute, where &amp; stands for &. The test expects
// the data item to arrive percent-decoded.
const char *SeiLink = "lumoratool://main/action?name=push_sei&amp;data=%7B%22sei%22%3A7%7D&amp;expiredin=60";
} // namespace

class TestLuMessage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void noAddressExitsWithMinusOne_data();
    void noAddressExitsWithMinusOne();
    void consoleModeSkipsTheInstanceCheck();
    void secondViewerShowsRunningBox();
    void crashedViewerDoesNotBlockTheNext();
    void viewerOpensWithoutItsMark();
    void commandFromThePageReachesTheMainProgram();

private:
    QProcess *start(const QStringList &arguments);
    QString writePage(const QString &name, const QString &body);
    void closeAndExpectExit(QProcess *process, unsigned long window);

    // Holds the page files and the runtime folder for every test in this run.
    QTemporaryDir m_temp;
    // Owned here. cleanup kills any that still run and deletes them all after each test.
    QList<QProcess *> m_processes;
    QString m_page;
    XWindows m_x;
};

void TestLuMessage::initTestCase()
{
    QVERIFY(m_temp.isValid());
    QVERIFY2(m_x.isOpen(), "needs an X server");
    // The command socket and the running viewer's mark live in the runtime folder; private ones are
    // shared with the viewers started here and nobody else.
    qputenv("TMPDIR", m_temp.path().toUtf8());
    // The runtime folder sits inside the temporary folder, so it disappears with it.
    const QString runtime = m_temp.filePath(QStringLiteral("runtime"));
    QVERIFY(lmrUseRuntimeFolder(runtime));
    // LMR_BIN_DIR must name the folder holding the LuMessage binary. start launches it from the
    // same path.
    QVERIFY(QFile::exists(QString::fromLocal8Bit(qgetenv("LMR_BIN_DIR")) + QStringLiteral("/LuMessage")));
    // The plain page most tests open, as a file URL.
    m_page = writePage(QStringLiteral("plain.html"), QStringLiteral("<p>messages</p>"));
}

void TestLuMessage::cleanup()
{
    // cleanup runs after every test function, including one that stopped at a failed check, so no
    // viewer is left running into the next test.
    for (QProcess *p : qAsConst(m_processes)) {
        if (p->state() != QProcess::NotRunning) {
            // Killed rather than closed, because a failed test may leave viewers in any state.
            p->kill();
            p->waitForFinished(5000);
        }
        delete p;
    }
    m_processes.clear();
}

QString TestLuMessage::writePage(const QString &name, const QString &body)
{
    const QString path = m_temp.filePath(name);
    QFile file(path);
    // Returns an empty string when the file cannot be created.
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    // The utf-8 meta tag makes the viewer decode non-ASCII body text correctly.
    file.write(QStringLiteral("<!DOCTYPE html><html><head><meta charset='utf-8'></head>%1</html>")
                   .arg(body)
                   .toUtf8());
    return QUrl::fromLocalFile(path).toString();
}

QProcess *TestLuMessage::start(const QStringList &arguments)
{
    auto *process = new QProcess;
    // The viewer's stderr shows in the test log, while its stdout stays on the process's read
    // channel.
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->start(QString::fromLocal8Bit(qgetenv("LMR_BIN_DIR")) + QStringLiteral("/LuMessage"), arguments);
    m_processes.append(process);
    return process;
}

void TestLuMessage::closeAndExpectExit(QProcess *process, unsigned long window)
{
    // Closes through the window instead of killing the process, so the checks below see how the
    // viewer exits on an ordinary close.
    m_x.requestClose(window);
    QVERIFY(process->waitForFinished(15000));
    QCOMPARE(process->exitStatus(), QProcess::NormalExit);
    QCOMPARE(process->exitCode(), 0);
}

void TestLuMessage::noAddressExitsWithMinusOne_data()
{
    QTest::addColumn<QStringList>("arguments");
    // Three ways to give no address: no options at all, an empty --url, and the single-dash
    // spellings with both values empty. All three must exit the same way.
    QTest::newRow("no options") << QStringList();
    QTest::newRow("empty url") << QStringList{QStringLiteral("--url"), QString()};
    QTest::newRow("empty both") << QStringList{QStringLiteral("-url"), QString(), QStringLiteral("-advurl"),
                                               QString()};
}

void TestLuMessage::noAddressExitsWithMinusOne()
{
    QFETCH(QStringList, arguments);
    QProcess *process = start(arguments);
    // The viewer must quit on its own, without any window.
    QVERIFY(process->waitForFinished(20000));
    QCOMPARE(process->exitStatus(), QProcess::NormalExit);
    QCOMPARE(process->exitCode(), 255); // -1 as an exit status
    // An address-less start must not show a message window, even briefly.
    QVERIFY(m_x.find(MessageTitle).isEmpty());
}

void TestLuMessage::consoleModeSkipsTheInstanceCheck()
{
    // As if a message-mode viewer were running.
    LMRInstanceLock running(QStringLiteral("LUMORA_LU_MESSAGE"));
    // Holding the lock in the test process makes any message-mode viewer believe one is already
    // running.
    QCOMPARE(running.acquire(), LMRInstanceLock::Acquired);

    // Giving both --url and --advurl starts the console form, which the test expects to ignore the
    // lock.
    QProcess *console = start({QStringLiteral("--url"), m_page, QStringLiteral("--advurl"), m_page});
    const unsigned long window = m_x.waitFor(ConsoleTitle, WindowTimeout);
    QVERIFY(window);
    // Neither the running box nor a message window appears, so the held lock had no effect.
    QVERIFY(m_x.find(RunningTitle).isEmpty());
    QVERIFY(m_x.find(MessageTitle).isEmpty());
    closeAndExpectExit(console, window);
}

void TestLuMessage::secondViewerShowsRunningBox()
{
    QProcess *first = start({QStringLiteral("--url"), m_page});
    // This first viewer holds the mark that makes later viewers show the running box.
    const unsigned long firstWindow = m_x.waitFor(MessageTitle, WindowTimeout);
    QVERIFY(firstWindow);

    QProcess *second = start({QStringLiteral("-url"), m_page});
    const unsigned long box = m_x.waitFor(RunningTitle, WindowTimeout);
    QVERIFY(box);
    QCOMPARE(second->state(), QProcess::Running); // waits for the user
    // The second viewer did not open a message window of its own.
    QCOMPARE(m_x.find(MessageTitle).size(), 1);
    closeAndExpectExit(second, box);

    // Closing the second viewer's box leaves the first viewer untouched.
    QCOMPARE(first->state(), QProcess::Running);
    closeAndExpectExit(first, firstWindow);

    // With the first one gone, the next viewer opens normally.
    QProcess *third = start({QStringLiteral("--url"), m_page});
    const unsigned long thirdWindow = m_x.waitFor(MessageTitle, WindowTimeout);
    QVERIFY(thirdWindow);
    // The mark was released when the first viewer closed normally.
    QVERIFY(m_x.find(RunningTitle).isEmpty());
    closeAndExpectExit(third, thirdWindow);
}

void TestLuMessage::crashedViewerDoesNotBlockTheNext()
{
    QProcess *first = start({QStringLiteral("--url"), m_page});
    QVERIFY(m_x.waitFor(MessageTitle, WindowTimeout));
    // On Unix, kill sends SIGKILL, so the viewer gets no chance to release its mark itself.
    first->kill();
    QVERIFY(first->waitForFinished(10000));
    // Waits until the dead viewer's window is gone, so waitFor below cannot find it instead of the
    // new one.
    QTRY_VERIFY_WITH_TIMEOUT(m_x.find(MessageTitle).isEmpty(), 10000);

    QProcess *next = start({QStringLiteral("--url"), m_page});
    const unsigned long window = m_x.waitFor(MessageTitle, WindowTimeout);
    QVERIFY(window);
    QVERIFY(m_x.find(RunningTitle).isEmpty());
    closeAndExpectExit(next, window);
}

void TestLuMessage::viewerOpensWithoutItsMark()
{
    // A folder where the mark's file would be: the mark cannot be made, the viewer is still wanted.
    const QString mark = LMRInstanceLock::location(QStringLiteral("LUMORA_LU_MESSAGE"));
    // Earlier copies left the mark's (unlocked) file.
    QFile::remove(mark);
    // A folder at the mark's path makes creating the mark's file fail.
    QVERIFY(QDir().mkpath(mark));
    QProcess *viewer = start({QStringLiteral("--url"), m_page});
    const unsigned long window = m_x.waitFor(MessageTitle, WindowTimeout);
    // Removed before checking the window, so a missing window does not leave the folder behind for
    // later tests.
    QVERIFY(QDir().rmdir(mark));
    QVERIFY(window);
    closeAndExpectExit(viewer, window);
}

void TestLuMessage::commandFromThePageReachesTheMainProgram()
{
    // Receives the viewer's commands over the socket in the runtime folder set up by initTestCase.
    LMRCommandServer mainProgram;
    QVERIFY(mainProgram.listen());
    // Each received command's URL is the first argument of one recorded signal.
    QSignalSpy received(&mainProgram, &LMRCommandServer::commandReceived);

    // The link fills the page, so a click anywhere in the web area hits it.
    const QString page = writePage(
        QStringLiteral("sei.html"),
        QStringLiteral("<body style='margin:0'><a id='sei' href='%1' style='position:fixed;left:0;top:0;"
                       "width:100%;height:100%;display:block'>push</a></body>")
            .arg(QLatin1String(SeiLink)));
    QProcess *viewer = start({QStringLiteral("--url"), page});
    const unsigned long window = m_x.waitFor(MessageTitle, WindowTimeout);
    QVERIFY(window);
    // Clicks before the page has loaded hit nothing; click until one arrives.
    QElapsedTimer clock;
    clock.start();
    // Stops at the first command or after WindowTimeout, whichever comes first.
    while (received.isEmpty() && clock.elapsed() < WindowTimeout) {
        // The point (200, 300) lies inside the 400x550 viewer, where the full-page link covers the
        // web area.
        QVERIFY(m_x.click(window, 200, 300));
        (void)QTest::qWaitFor([&] { return !received.isEmpty(); }, 1500); // else click again
    }
    // Exactly one command must arrive, although the link may have been clicked several times.
    QCOMPARE(received.count(), 1);
    const LMRCommand command = LMRCommand::parse(received.first().first().toUrl());
    QVERIFY(command.isPushSei());
    // The data item arrives percent-decoded.
    QCOMPARE(command.item(QStringLiteral("data")), QStringLiteral("{\"sei\":7}"));
    QCOMPARE(command.item(QStringLiteral("expiredin")), QStringLiteral("60"));
    // A late command from an earlier click would show up during this pause and raise the count.
    lmrWaitNothingMoreArrives(1000);
    QCOMPARE(received.count(), 1);
    closeAndExpectExit(viewer, window);
}

QTEST_MAIN(TestLuMessage)
#include "tst_lumessage.moc"
