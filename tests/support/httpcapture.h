#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>

class QTcpServer;
class QTcpSocket;

// One HTTP request as it arrived on the wire.
struct CapturedRequest
{
    QByteArray method;
    QByteArray target;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

    bool hasHeader(const QByteArray &name) const;
    QByteArray header(const QByteArray &name) const;
};

// A tiny HTTP/1.1 server on 127.0.0.1 that records requests and answers each with a fixed reply,
// or holds it unanswered.
class HttpCapture : public QObject
{
    Q_OBJECT

public:
    explicit HttpCapture(QObject *parent = nullptr);
    ~HttpCapture() override;

    bool listen();
    QString baseUrl() const;

    void setReply(int status, const QByteArray &body);
    void setHold(bool hold) { m_hold = hold; }

    QList<CapturedRequest> requests() const { return m_requests; }
    bool waitForRequests(int count, int timeoutMs = 5000);
    // True once every client connection has been closed by the client.
    bool clientsGone() const;

private:
    void readFrom(QTcpSocket *socket);

    QTcpServer *m_server;
    QList<QPointer<QTcpSocket>> m_sockets;
    QList<CapturedRequest> m_requests;
    int m_status = 200;
    QByteArray m_body = "{\"result\":1,\"msg\":\"ok\",\"data\":{}}";
    bool m_hold = false;
};
