/*
 * Implements a minimal HTTP/1.1 endpoint on QTcpServer for tests. Each accepted socket is tracked,
 * and its readyRead signal feeds readFrom(). readFrom() parses as many complete requests as the
 * buffered bytes hold and records them. Unless holding, it answers each request with the
 * configured status and body and then closes the connection. Partial data is carried between reads
 * in a dynamic "buffer" property on the socket. waitForRequests() polls while the event loop runs,
 * and clientsGone() checks the tracked QPointer sockets, whose entries become null once a socket
 * is deleted.
 */
#include "httpcapture.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

bool CapturedRequest::hasHeader(const QByteArray &name) const
{
    for (const auto &h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Header names match case-insensitively and the first matching pair wins; an absent name gives an
// empty array.
QByteArray CapturedRequest::header(const QByteArray &name) const
{
    for (const auto &h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    return QByteArray();
}

HttpCapture::HttpCapture(QObject *parent) : QObject(parent), m_server(new QTcpServer(this))
{
    connect(m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = m_server->nextPendingConnection()) {
            m_sockets << socket;
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readFrom(socket); });
        }
    });
}

HttpCapture::~HttpCapture() = default;

bool HttpCapture::listen()
{
    return m_server->listen(QHostAddress::LocalHost, 0);
}

QString HttpCapture::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_server->serverPort());
}

void HttpCapture::setReply(int status, const QByteArray &body)
{
    m_status = status;
    m_body = body;
}

bool HttpCapture::waitForRequests(int count, int timeoutMs)
{
    // QTRY_LOOP_IMPL processes events in 20 ms steps until the condition holds or time runs out;
    // the macro yields no value, so the condition is checked again for the result.
    QTRY_LOOP_IMPL(m_requests.size() >= count, timeoutMs, 20);
    return m_requests.size() >= count;
}

bool HttpCapture::clientsGone() const
{
    for (const auto &socket : m_sockets)
        if (socket && socket->state() == QAbstractSocket::ConnectedState)
            return false;
    return true;
}

void HttpCapture::readFrom(QTcpSocket *socket)
{
    // Bytes left over from an earlier read that did not complete a request are put in front of the
    // new data.
    QByteArray buffer = socket->property("buffer").toByteArray() + socket->readAll();
    for (;;) {
        const int headerEnd = buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            break;
        CapturedRequest request;
        const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        request.method = first.value(0);
        request.target = first.value(1);
        qint64 length = 0;
        for (int i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines.at(i).trimmed();
            const int colon = line.indexOf(':');
            if (colon < 0)
                continue;
            request.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
            if (line.left(colon).trimmed().compare("Content-Length", Qt::CaseInsensitive) == 0)
                length = line.mid(colon + 1).trimmed().toLongLong();
        }
        // If the whole body has not arrived yet, the request stays in the buffer and is parsed
        // again on the next read; for example, headers ending at offset 100 with Content-Length 20
        // need 124 bytes.
        if (buffer.size() < headerEnd + 4 + length)
            break;
        request.body = buffer.mid(headerEnd + 4, int(length));
        buffer.remove(0, headerEnd + 4 + int(length));
        m_requests << request;
        if (!m_hold) {
            QByteArray reply = "HTTP/1.1 " + QByteArray::number(m_status) + " X\r\n";
            reply += "Content-Type: application/json\r\nConnection: close\r\n";
            reply += "Content-Length: " + QByteArray::number(m_body.size()) + "\r\n\r\n" + m_body;
            socket->write(reply);
            socket->disconnectFromHost();
        }
    }
    socket->setProperty("buffer", buffer);
}
