#pragma once

#include "simhttpmessage.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <atomic>
#include <functional>

class QTcpServer;
class QTcpSocket;

// A small HTTP/1.1 server on 127.0.0.1: keep-alive, Content-Length and chunked bodies,
// "Expect: 100-continue", delayed answers. Every complete request goes to the handler;
// requests on one connection are answered in order.
class SimHttpServer : public QObject
{
    Q_OBJECT
public:
    using Handler = std::function<SimHttpResponse(const SimHttpRequest &)>;

    explicit SimHttpServer(Handler handler, QObject *parent = nullptr);
    ~SimHttpServer() override;

    // Must run in the server object's thread.
    Q_INVOKABLE bool listen(quint16 port);
    Q_INVOKABLE void close();

    quint16 port() const { return m_port.load(); }

    static constexpr int maxHeaderBytes = 64 * 1024;
    static constexpr qint64 maxBodyBytes = 64 * 1024 * 1024;

private slots:
    void acceptConnections();

private:
    Handler m_handler;
    QTcpServer *m_server = nullptr;
    std::atomic<quint16> m_port{0};
};

// The state of one client connection.
class SimHttpConnection : public QObject
{
    Q_OBJECT
public:
    SimHttpConnection(QTcpSocket *socket, const SimHttpServer::Handler &handler, QObject *parent);

private slots:
    void readAvailable();

private:
    enum class Parse { Incomplete, Complete, Bad, TooLarge };
    Parse parseRequest(SimHttpRequest &request, bool &keepAlive);
    void processBuffer();
    void sendResponse(const SimHttpResponse &response, bool keepAlive, bool headOnly = false);
    void fail(int status);

    QTcpSocket *m_socket;
    SimHttpServer::Handler m_handler;
    QByteArray m_buffer;
    bool m_busy = false;
    bool m_continueSent = false;
    QElapsedTimer m_requestClock; // runs from the first byte of the request being read
};
