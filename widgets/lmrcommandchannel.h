#pragma once

#include <QObject>
#include <QUrl>
#include <QUrlQuery>

class QLocalServer;
class QLocalSocket;

// Commands from the message viewer to the main window. The main window's title names the channel;
// each command is one frame: tag 0x56, the byte length, then the link's UTF-8 text.
namespace LMRCommandChannel {
const quint32 Tag = 0x56;
const int MaxPayload = 64 * 1024;
const int ClientTimeoutMs = 5000;
const int MaxClients = 16;
QString defaultName(); // "LumoraAssistant"
// The socket of the channel `name` (a path as it is): in the user's runtime folder, so that another user
// of the machine can neither take the name nor receive the commands.
QString location(const QString &name = defaultName());
QByteArray encode(const QUrl &url);

// Reading one frame from the front of the bytes received so far.
enum class FrameStatus {
    Incomplete, // wait for more bytes
    Command,    // `url` holds a well-formed command; `consumed` bytes belong to it
    Skipped,    // a whole frame that is no command (bad UTF-8, not a link); `consumed` bytes to drop
    Broken      // wrong tag or a length over the cap: the client is dropped
};
FrameStatus decodeFrame(const QByteArray &bytes, int *consumed, QUrl *url);
} // namespace LMRCommandChannel

// Sends one command; false, silently, when nothing listens under that name. Nothing is sent to a
// channel another user runs.
bool lmrSendCommand(const QUrl &url, const QString &name = LMRCommandChannel::defaultName(),
                    int timeoutMs = 1000);

// Listens while the main window exists and announces each well-formed command.
class LMRCommandServer : public QObject
{
    Q_OBJECT

public:
    explicit LMRCommandServer(QObject *parent = nullptr);
    ~LMRCommandServer() override;

    // False when another running program already owns the name.
    bool listen(const QString &name = LMRCommandChannel::defaultName());
    void close();
    bool isListening() const;
    QString fullServerName() const;

signals:
    void commandReceived(const QUrl &url);

private slots:
    void acceptClients();

private:
    void readClient(QLocalSocket *socket);
    void drop(QLocalSocket *socket);

    QLocalServer *m_server;
    int m_clients = 0;
};

// A command link taken apart: path, the "name" item and all query items.
struct LMRCommand
{
    QString path;
    QString name;
    QUrlQuery query;

    static LMRCommand parse(const QUrl &url);
    QString item(const QString &key) const;
    bool isPushSei() const;
};
