/*
 * Carries URL commands over a local socket between processes of one user. lmrSendCommand encodes
 * one URL as a frame and writes it to the path that location gives. LMRCommandServer listens on
 * that path and accepts up to MaxClients connections at a time. Whenever bytes arrive it runs
 * decodeFrame on the peeked buffer and emits commandReceived for each well-formed frame. A client
 * is dropped on a broken frame, after ClientTimeoutMs, or on disconnect. LMRCommand::parse splits
 * a received URL into path, query and name.
 */
#include "lmrcommandchannel.h"

#include "lmruserruntime.h"

#include <QDataStream>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QTextCodec>
#include <QTimer>

namespace {
// 4 bytes of tag plus 4 bytes of length, both quint32 as encode writes them.
const int HeaderSize = 8;
// Dynamic property that marks a socket as dropped, so drop runs once and readClient stops even
// when the timer, disconnected and a broken frame all reach the same socket.
const char *DroppedProperty = "lmrDropped";
} // namespace

QString LMRCommandChannel::defaultName()
{
    return QStringLiteral("LumoraAssistant");
}

QString LMRCommandChannel::location(const QString &name)
{
    // Any slash means an explicit path that is used unchanged; a bare name is placed in the user's
    // runtime folder.
    return name.contains(QLatin1Char('/')) ? name : lmrUserRuntimePath(name);
}

QByteArray LMRCommandChannel::encode(const QUrl &url)
{
    const QByteArray text = url.toString(QUrl::FullyEncoded).toUtf8();
    QByteArray frame;
    QDataStream out(&frame, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::BigEndian);
    // Both fields are big-endian quint32, so a 20-byte link gives a 28-byte frame.
    out << Tag << quint32(text.size());
    frame.append(text);
    return frame;
}

bool lmrSendCommand(const QUrl &url, const QString &name, int timeoutMs)
{
    const QByteArray frame = LMRCommandChannel::encode(url);
    // The size is checked before connecting, so an oversized link never opens a connection; the
    // server would treat it as Broken anyway.
    if (frame.size() - HeaderSize > LMRCommandChannel::MaxPayload)
        return false;
    QLocalSocket socket;
    socket.connectToServer(LMRCommandChannel::location(name), QIODevice::WriteOnly);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    // Where the channel lies in the shared temporary folder, another user may be listening on it.
    if (!lmrPeerIsThisUser(socket.socketDescriptor())) {
        socket.abort();
        qWarning("command channel %s: run by another user, nothing sent", qPrintable(socket.serverName()));
        return false;
    }
    socket.write(frame);
    bool ok = true;
    // One wait may flush only part of the frame, so the loop repeats until nothing remains, and
    // the first timeout makes the result false.
    while (ok && socket.bytesToWrite() > 0)
        ok = socket.waitForBytesWritten(timeoutMs);
    socket.disconnectFromServer();
    // The disconnect outcome does not affect the returned value; only the write result does.
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(timeoutMs);
    return ok;
}

LMRCommandServer::LMRCommandServer(QObject *parent) : QObject(parent), m_server(new QLocalServer(this))
{
    // Only the user's own processes may send commands.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    m_server->setMaxPendingConnections(LMRCommandChannel::MaxClients);
    connect(m_server, &QLocalServer::newConnection, this, &LMRCommandServer::acceptClients);
}

LMRCommandServer::~LMRCommandServer()
{
    close();
}

bool LMRCommandServer::listen(const QString &name)
{
    // Closing first lets listen be called again with another name.
    close();
    const QString path = LMRCommandChannel::location(name);
    // Binding with access options replaces an existing socket file, so a running owner has to be
    // asked first; a file nobody answers on is left over from a program that ended abnormally.
    QLocalSocket probe;
    probe.connectToServer(path);
    // Someone answered within 500 ms, so the live owner's socket file is left untouched.
    if (probe.waitForConnected(500)) {
        probe.abort();
        return false;
    }
    // Nobody answered, so the stale file is removed; otherwise listen could not bind to the path.
    QLocalServer::removeServer(path);
    return m_server->listen(path);
}

void LMRCommandServer::close()
{
    if (m_server->isListening())
        m_server->close();
}

bool LMRCommandServer::isListening() const
{
    return m_server->isListening();
}

QString LMRCommandServer::fullServerName() const
{
    return m_server->fullServerName();
}

void LMRCommandServer::acceptClients()
{
    // One newConnection signal can stand for several queued clients, so the loop takes all of
    // them.
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        // A client over the cap is rejected before m_clients is counted up, so drop must not be
        // called for it.
        if (m_clients >= LMRCommandChannel::MaxClients) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        ++m_clients;
        // 8 + 65536 = 65544 bytes, enough for peek to see one whole frame of the largest allowed
        // size.
        socket->setReadBufferSize(HeaderSize + LMRCommandChannel::MaxPayload);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readClient(socket); });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
            // The final bytes can arrive together with the close, so they are read before the
            // drop.
            readClient(socket);
            drop(socket);
        });
        // A client that stops half-way is not waited for.
        QPointer<QLocalSocket> guard(socket);
        QTimer::singleShot(LMRCommandChannel::ClientTimeoutMs, this, [this, guard] {
            if (guard)
                drop(guard);
        });
        // Bytes that arrived before the signals were connected raise no new readyRead, so they are
        // read now.
        readClient(socket);
    }
}

void LMRCommandServer::drop(QLocalSocket *socket)
{
    if (socket->property(DroppedProperty).toBool())
        return;
    socket->setProperty(DroppedProperty, true);
    --m_clients;
    // Cutting every connection to this server first keeps the disconnected signal from abort out
    // of readClient and drop.
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
}

// consumed stays 0 unless a whole frame is present. For example, a header with length 10 and 15
// bytes on hand gives Incomplete; with 20 bytes it gives consumed 18, and the last 2 bytes start
// the next frame.
LMRCommandChannel::FrameStatus LMRCommandChannel::decodeFrame(const QByteArray &bytes, int *consumed,
                                                              QUrl *url)
{
    *consumed = 0;
    if (bytes.size() < HeaderSize)
        return FrameStatus::Incomplete;
    QDataStream in(bytes.left(HeaderSize));
    in.setByteOrder(QDataStream::BigEndian);
    quint32 tag = 0;
    quint32 length = 0;
    in >> tag >> length;
    // An over-cap length is Broken rather than Incomplete, because such a frame could never fit in
    // the read buffer.
    if (tag != Tag || length > quint32(MaxPayload))
        return FrameStatus::Broken;
    if (bytes.size() - HeaderSize < qint64(length))
        return FrameStatus::Incomplete;
    *consumed = HeaderSize + int(length);
    const QByteArray payload = bytes.mid(HeaderSize, int(length));

    // ConverterState counts malformed sequences, so bad UTF-8 is skipped instead of being replaced
    // with substitute characters.
    QTextCodec::ConverterState state;
    const QString text =
        QTextCodec::codecForName("UTF-8")->toUnicode(payload.constData(), payload.size(), &state);
    if (state.invalidChars > 0 || text.isEmpty())
        return FrameStatus::Skipped;
    const QUrl parsed(text, QUrl::StrictMode);
    // Text without a scheme, such as a bare relative path, is not taken as a command.
    if (!parsed.isValid() || parsed.scheme().isEmpty())
        return FrameStatus::Skipped;
    *url = parsed;
    return FrameStatus::Command;
}

void LMRCommandServer::readClient(QLocalSocket *socket)
{
    while (!socket->property(DroppedProperty).toBool()) {
        int consumed = 0;
        QUrl url;
        const auto status = LMRCommandChannel::decodeFrame(
            socket->peek(HeaderSize + LMRCommandChannel::MaxPayload), &consumed, &url);
        if (status == LMRCommandChannel::FrameStatus::Incomplete)
            return;
        if (status == LMRCommandChannel::FrameStatus::Broken) {
            drop(socket);
            return;
        }
        // A skipped frame is removed as well, so one bad frame does not stall the frames after it.
        socket->read(consumed);
        if (status == LMRCommandChannel::FrameStatus::Command)
            emit commandReceived(url);
    }
}

LMRCommand LMRCommand::parse(const QUrl &url)
{
    LMRCommand command;
    command.path = url.path();
    command.query = QUrlQuery(url);
    command.name = command.item(QStringLiteral("name"));
    return command;
}

QString LMRCommand::item(const QString &key) const
{
    // The value comes back percent-decoded; a missing key gives an empty string.
    return query.queryItemValue(key, QUrl::FullyDecoded);
}

bool LMRCommand::isPushSei() const
{
    // Both must match, as in "scheme:/action?name=push_sei"; the same name under another path does
    // not count.
    return path == QLatin1String("/action") && name == QLatin1String("push_sei");
}
