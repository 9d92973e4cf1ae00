/*
 * Tests the local channel that carries lumoratool links to `LMRCommandServer`, and the parsing of
 * those links into a path, a name and query items. Each test gets a fresh server listening in a
 * private runtime folder prepared once in `initTestCase`. `cleanup` deletes whatever `m_server`
 * points to, so tests that delete it make a new one before returning. Raw frames, a big-endian tag
 * and length followed by the payload, check that the server drops malformed, oversized or stalled
 * clients and keeps serving. Two tests that need root run a listener as another user, and check
 * that the sender will not use it and that the server falls back to a name carrying the user id.
 */
#include "lmrcommandchannel.h"
#include "lmrtestprocess.h"
#include "lmrtestwait.h"

#include <QDataStream>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <cstring>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
// The length is written as given rather than taken from the payload, so a frame can claim more or
// fewer bytes than follow. Each `quint32` takes four bytes, giving an eight-byte header.
QByteArray frame(quint32 tag, quint32 length, const QByteArray &payload)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::BigEndian);
    out << tag << length;
    bytes.append(payload);
    return bytes;
}

// Raw client that writes bytes and keeps the connection as a hostile page's helper might.
bool writeRaw(QLocalSocket &socket, const QString &name, const QByteArray &bytes)
{
    // The socket is left connected after writing. The caller decides when it disconnects, which
    // lets a test leave a frame half sent.
    socket.connectToServer(name);
    if (!socket.waitForConnected(2000))
        return false;
    socket.write(bytes);
    // True once the bytes have been written within two seconds. It says nothing about whether the
    // server accepted them.
    return socket.waitForBytesWritten(2000);
}

// The data item is percent-encoded. `parse_data` expects it decoded to `{"q":1}`, with expiredin
// 30.
const char *SeiLink = "lumoratool://main/action?name=push_sei&data=%7B%22q%22%3A1%7D&expiredin=30";
} // namespace

class TestCommandChannel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void commandArrivesOnce();
    void nothingListening();
    void badFramesIgnored_data();
    void badFramesIgnored();
    void stalledClientDoesNotBlockOthers();
    void secondServerDoesNotStealTheName();
    void staleSocketFileIsReplaced();
    void nothingSentToAnotherUsersChannel();
    void untrustedRuntimeFolderFallsBackToANamedSocket();
    void parse_data();
    void parse();

private:
    QTemporaryDir m_temp;
    QString m_runtime;
    QString m_name;
    // Deleted in `cleanup()`, so any test that deletes it must leave a new server in its place.
    LMRCommandServer *m_server = nullptr;
};

void TestCommandChannel::initTestCase()
{
    QVERIFY(m_temp.isValid());
    // The socket lives in the user's runtime folder: a private one keeps parallel tests apart.
    m_runtime = m_temp.filePath(QStringLiteral("runtime"));
    QVERIFY(lmrUseRuntimeFolder(m_runtime));
    // TMPDIR also points inside the temporary folder, so any fallback to the temporary folder
    // stays private to this run.
    qputenv("TMPDIR", QFile::encodeName(m_temp.path()));
    m_name = LMRCommandChannel::defaultName();
    // `init` expects the server's full name to be the runtime folder plus this fixed name.
    QCOMPARE(m_name, QStringLiteral("LumoraAssistant"));
}

void TestCommandChannel::init()
{
    m_server = new LMRCommandServer;
    QVERIFY(m_server->listen());
    QCOMPARE(m_server->fullServerName(), m_runtime + QStringLiteral("/LumoraAssistant"));
}

void TestCommandChannel::cleanup()
{
    delete m_server;
    m_server = nullptr;
}

void TestCommandChannel::commandArrivesOnce()
{
    QSignalSpy received(m_server, &LMRCommandServer::commandReceived);
    const QUrl link(QString::fromLatin1(SeiLink));
    QVERIFY(lmrSendCommand(link));
    QTRY_COMPARE(received.count(), 1);
    const QUrl got = received.first().first().toUrl();
    QCOMPARE(got, link);
    // A quiet 100 ms with no second signal shows the command was delivered once, not repeated.
    lmrWaitNothingMoreArrives(100);
    QCOMPARE(received.count(), 1);

    // Non-ASCII text survives as UTF-8.
    const QUrl chinese(QStringLiteral("lumoratool://main/action?name=push_sei&data=弹幕&expiredin=5"));
    QVERIFY(lmrSendCommand(chinese));
    QTRY_COMPARE(received.count(), 2);
    QCOMPARE(LMRCommand::parse(received.at(1).first().toUrl()).item(QStringLiteral("data")),
             QStringLiteral("弹幕"));
}

void TestCommandChannel::nothingListening()
{
    delete m_server;
    m_server = nullptr;
    QElapsedTimer clock;
    clock.start();
    QVERIFY(!lmrSendCommand(QUrl(QString::fromLatin1(SeiLink))));
    // With no server, the send must fail within 1.5 s.
    QVERIFY(clock.elapsed() < 1500);
    m_server = new LMRCommandServer; // cleanup() deletes one
}

void TestCommandChannel::badFramesIgnored_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray link(SeiLink);
    // Each row breaks one rule: a tag other than 0x56, a declared length over `MaxPayload` or the
    // largest `quint32`, a payload that is not a usable URL or not UTF-8, an empty payload, only
    // two header bytes, or fewer bytes than the declared 500.
    QTest::newRow("wrong tag") << frame(0x57, link.size(), link);
    QTest::newRow("length over the limit")
        << frame(0x56, LMRCommandChannel::MaxPayload + 1, QByteArray(1024, 'a'));
    QTest::newRow("huge length") << frame(0x56, 0xFFFFFFFFu, QByteArray(16, 'a'));
    QTest::newRow("not a url") << frame(0x56, 9, QByteArray("%%%%:%%/ "));
    QTest::newRow("no scheme") << frame(0x56, 7, QByteArray("/action"));
    // The length 24 matches the payload exactly, 18 ASCII characters plus six bytes, so only the
    // encoding is wrong.
    QTest::newRow("invalid utf-8") << frame(0x56, 24,
                                            QByteArray("lumoratool://main/\xff\xfe\xfd\xfc\xfb\xfa"));
    QTest::newRow("empty") << frame(0x56, 0, QByteArray());
    QTest::newRow("truncated header") << QByteArray("\x00\x00", 2);
    QTest::newRow("payload shorter than its length") << frame(0x56, 500, QByteArray(SeiLink));
}

void TestCommandChannel::badFramesIgnored()
{
    QFETCH(QByteArray, bytes);
    QSignalSpy received(m_server, &LMRCommandServer::commandReceived);
    {
        QLocalSocket socket;
        QVERIFY(writeRaw(socket, LMRCommandChannel::location(), bytes));
        lmrWaitNothingMoreArrives(150); // the server reads the frame while the client is still there
        socket.disconnectFromServer();
    }
    lmrWaitNothingMoreArrives(100);
    // No signal may come for any bad frame, even after the server has seen the client go.
    QCOMPARE(received.count(), 0);
    // The server still serves well-formed commands afterwards.
    QVERIFY(lmrSendCommand(QUrl(QString::fromLatin1(SeiLink))));
    QTRY_COMPARE(received.count(), 1);
}

void TestCommandChannel::stalledClientDoesNotBlockOthers()
{
    QSignalSpy received(m_server, &LMRCommandServer::commandReceived);
    QList<QLocalSocket *> stalled;
    for (int i = 0; i < LMRCommandChannel::MaxClients + 4; ++i) {
        auto *socket = new QLocalSocket(this);
        QVERIFY(
            writeRaw(*socket, LMRCommandChannel::location(), frame(0x56, 200, QByteArray("lumoratool://x"))));
        stalled.append(socket);
    }
    lmrLetItRun(200); // the stalled clients take their slots
    // Every slot may be taken now; the stalled clients are dropped after the timeout.
    QElapsedTimer clock;
    clock.start();
    bool sent = false;
    // The good command is retried until `ClientTimeoutMs` plus 3 s have passed. Each try allows
    // 500 ms to send and 300 ms for the signal, so it succeeds once the timeout frees a slot.
    while (!sent && clock.elapsed() < LMRCommandChannel::ClientTimeoutMs + 3000) {
        sent = lmrSendCommand(QUrl(QString::fromLatin1(SeiLink)), m_name, 500) &&
               QTest::qWaitFor([&] { return received.count() > 0; }, 300);
        if (!sent)
            lmrLetItRun(200); // try again a little later
    }
    QVERIFY(sent);
    // The server must disconnect every stalled socket within 2 s past the timeout, and none of
    // their partial frames may count as a command.
    QTRY_VERIFY_WITH_TIMEOUT(
        std::all_of(stalled.cbegin(), stalled.cend(),
                    [](QLocalSocket *s) { return s->state() == QLocalSocket::UnconnectedState; }),
        LMRCommandChannel::ClientTimeoutMs + 2000);
    QCOMPARE(received.count(), 1);
    qDeleteAll(stalled);
}

void TestCommandChannel::secondServerDoesNotStealTheName()
{
    LMRCommandServer second;
    // While the first server listens, a second `listen()` fails, and sends still reach the first
    // server.
    QVERIFY(!second.listen());
    QSignalSpy received(m_server, &LMRCommandServer::commandReceived);
    QVERIFY(lmrSendCommand(QUrl(QString::fromLatin1(SeiLink))));
    QTRY_COMPARE(received.count(), 1);
}

void TestCommandChannel::staleSocketFileIsReplaced()
{
    delete m_server;
    m_server = nullptr;
    // A bound socket file that nobody serves, as a killed program leaves it.
    const QByteArray path = QFile::encodeName(LMRCommandChannel::location());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    QVERIFY(fd >= 0);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    qstrncpy(address.sun_path, path.constData(), sizeof(address.sun_path));
    // Binding creates the socket file. Closing without listening leaves that file with no server
    // behind it.
    QCOMPARE(::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)), 0);
    ::close(fd);
    QVERIFY(QFile::exists(QFile::decodeName(path)));

    m_server = new LMRCommandServer;
    // `listen` must take over the path even though a file already exists there.
    QVERIFY(m_server->listen());
    QSignalSpy received(m_server, &LMRCommandServer::commandReceived);
    QVERIFY(lmrSendCommand(QUrl(QString::fromLatin1(SeiLink))));
    QTRY_COMPARE(received.count(), 1);
}

// Where there is no runtime folder, the channel lies in the shared temporary folder, and another user
// may have taken its name first: the viewer's commands must not reach that user.
void TestCommandChannel::nothingSentToAnotherUsersChannel()
{
    if (::geteuid() != 0)
        QSKIP("running a listener as another user needs root");
    // A folder like /tmp, which the other user can reach: the test's own temporary folder is private.
    QTemporaryDir shared(QStringLiteral("/tmp/lmr-shared-XXXXXX"));
    QVERIFY(shared.isValid());
    // Mode 01777 makes the folder writable by all, with the sticky bit set.
    QCOMPARE(::chmod(QFile::encodeName(shared.path()).constData(), 01777), 0);
    // The name a sender would use there for uid 0: the default name plus "-0".
    const QByteArray path = QFile::encodeName(shared.filePath(QStringLiteral("LumoraAssistant-0")));

    // `ready` tells the parent that the child is listening. `result` carries the number of bytes
    // the child read, capped at 255.
    int ready[2], result[2];
    QCOMPARE(::pipe(ready), 0);
    QCOMPARE(::pipe(result), 0);
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        // Another user's listener that counts what it is sent. Only async-signal-safe calls here; the
        // alarm ends it if no client comes.
        ::alarm(20);
        // The child drops to group and user 65534 before binding, so the socket belongs to a
        // different user from the root test process.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(2);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
        if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) != 0 ||
            ::listen(fd, 4) != 0)
            ::_exit(3);
        if (::write(ready[1], "r", 1) != 1)
            ::_exit(4);
        const int client = ::accept(fd, nullptr, nullptr);
        char buffer[256];
        int total = 0;
        ssize_t n;
        while (client >= 0 && (n = ::read(client, buffer, sizeof buffer)) > 0)
            total += int(n);
        // Capped to fit the one-byte write. 255 is also the parent's value when nothing is
        // reported.
        const unsigned char count = total > 255 ? 255 : static_cast<unsigned char>(total);
        ::_exit(::write(result[1], &count, 1) == 1 ? 0 : 5);
    }
    ::close(ready[1]);
    ::close(result[1]);
    char signal = 0;
    const bool listening = ::read(ready[0], &signal, 1) == 1;
    // `sent` starts true, so a listener that never started cannot pass the `!sent` check.
    bool sent = true;
    if (listening)
        sent = lmrSendCommand(QUrl(QString::fromLatin1(SeiLink)), QFile::decodeName(path));
    unsigned char received = 255;
    const bool counted = listening && ::read(result[0], &received, 1) == 1;
    // A child that never reported is killed, so `waitpid` below cannot hang.
    if (!counted)
        ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(ready[0]);
    ::close(result[0]);
    QVERIFY2(listening, "the other user's listener did not start");
    QVERIFY(!sent);
    QVERIFY(counted);
    // The sender must fail and the listener must have read zero bytes of the command.
    QCOMPARE(int(received), 0);
}

// With no runtime folder the user can trust (none given, and the one Qt would make in the temporary
// folder taken by another user), the channel takes the user's id in its name instead.
void TestCommandChannel::untrustedRuntimeFolderFallsBackToANamedSocket()
{
    if (::geteuid() != 0)
        QSKIP("giving a folder to another user needs root");
    delete m_server;
    m_server = nullptr;
    const passwd *user = ::getpwuid(::getuid());
    QVERIFY(user);
    const QString taken =
        QDir::tempPath() + QStringLiteral("/runtime-") + QString::fromLocal8Bit(user->pw_name);
    QVERIFY(QDir().mkpath(taken));
    // Giving the folder to uid 65534 is what makes it untrusted for this user.
    QCOMPARE(::chown(QFile::encodeName(taken).constData(), 65534, 65534), 0);
    // With XDG_RUNTIME_DIR unset, `location()` can only consider the taken folder. `expected` is
    // the temporary folder with the default name and the real uid appended.
    qunsetenv("XDG_RUNTIME_DIR");
    const QString expected =
        QDir::tempPath() + QStringLiteral("/LumoraAssistant-") + QString::number(::getuid());
    const QString location = LMRCommandChannel::location();

    // Results are captured before any check, because a failing `QCOMPARE` returns at once. The
    // folder, XDG_RUNTIME_DIR and `m_server` must be restored first for the tests that follow.
    LMRCommandServer server;
    const bool listening = server.listen();
    QSignalSpy received(&server, &LMRCommandServer::commandReceived);
    const bool sent = lmrSendCommand(QUrl(QString::fromLatin1(SeiLink)));
    const bool arrived = sent && QTest::qWaitFor([&] { return received.count() == 1; }, 5000);
    const QString serverName = server.fullServerName();
    server.close();
    QDir(taken).removeRecursively();
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime));
    m_server = new LMRCommandServer; // cleanup() deletes one
    QCOMPARE(location, expected);
    QVERIFY(listening);
    QCOMPARE(serverName, expected);
    QVERIFY(arrived);
}

void TestCommandChannel::parse_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("data");
    QTest::addColumn<QString>("expiredin");
    QTest::addColumn<bool>("pushSei");
    // Only the first row expects `isPushSei`. The same name on another path, or another name on
    // /action, does not count. Items missing from the query come back as null strings.
    QTest::newRow("push sei") << QString::fromLatin1(SeiLink) << "/action"
                              << "push_sei" << QStringLiteral("{\"q\":1}") << "30" << true;
    QTest::newRow("other action") << "lumoratool://main/action?name=open"
                                  << "/action"
                                  << "open" << QString() << QString() << false;
    QTest::newRow("other path") << "lumoratool://main/other?name=push_sei&data=x"
                                << "/other"
                                << "push_sei"
                                << "x" << QString() << false;
    QTest::newRow("no query") << "lumoratool://main/action"
                              << "/action" << QString() << QString() << QString() << false;
}

void TestCommandChannel::parse()
{
    QFETCH(QString, link);
    QFETCH(QString, path);
    QFETCH(QString, name);
    QFETCH(QString, data);
    QFETCH(QString, expiredin);
    QFETCH(bool, pushSei);
    const LMRCommand command = LMRCommand::parse(QUrl(link));
    QCOMPARE(command.path, path);
    QCOMPARE(command.name, name);
    QCOMPARE(command.item(QStringLiteral("data")), data);
    QCOMPARE(command.item(QStringLiteral("expiredin")), expiredin);
    QCOMPARE(command.isPushSei(), pushSei);
}

QTEST_GUILESS_MAIN(TestCommandChannel)
#include "tst_commandchannel.moc"
