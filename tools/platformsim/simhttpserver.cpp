#include "simhttpserver.h"

#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

SimHttpResponse SimHttpResponse::json(const QJsonValue &value)
{
    SimHttpResponse r;
    if (value.isArray())
        r.body = QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    else
        r.body = QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    return r;
}

SimHttpResponse SimHttpResponse::html(const QString &page, int status)
{
    SimHttpResponse r;
    r.status = status;
    r.contentType = "text/html; charset=utf-8";
    r.body = page.toUtf8();
    return r;
}

SimHttpResponse SimHttpResponse::data(const QByteArray &bytes, const QByteArray &contentType)
{
    SimHttpResponse r;
    r.contentType = contentType;
    r.body = bytes;
    return r;
}

SimHttpResponse SimHttpResponse::redirect(const QString &location)
{
    SimHttpResponse r;
    r.status = 302;
    r.contentType = "text/plain; charset=utf-8";
    r.body = "Found";
    r.headers.append({"Location", location.toUtf8()});
    return r;
}

SimHttpResponse SimHttpResponse::error(int status, const QString &text)
{
    SimHttpResponse r;
    r.status = status;
    r.contentType = "text/plain; charset=utf-8";
    r.body = text.toUtf8();
    return r;
}

QByteArray simReasonPhrase(int status)
{
    switch (status) {
    case 100:
        return "Continue";
    case 200:
        return "OK";
    case 204:
        return "No Content";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 413:
        return "Payload Too Large";
    case 431:
        return "Request Header Fields Too Large";
    case 500:
        return "Internal Server Error";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}

SimHttpServer::SimHttpServer(Handler handler, QObject *parent)
    : QObject(parent), m_handler(std::move(handler))
{
}

SimHttpServer::~SimHttpServer() = default;

bool SimHttpServer::listen(quint16 port)
{
    close();
    m_server = new QTcpServer(this);
    if (!m_server->listen(QHostAddress::LocalHost, port)) {
        delete m_server;
        m_server = nullptr;
        return false;
    }
    m_port = m_server->serverPort();
    connect(m_server, &QTcpServer::newConnection, this, &SimHttpServer::acceptConnections);
    return true;
}

void SimHttpServer::close()
{
    if (!m_server)
        return;
    m_server->close();
    // Connections are children of the server object: closing drops them all.
    const auto connections = findChildren<SimHttpConnection *>(QString(), Qt::FindDirectChildrenOnly);
    for (SimHttpConnection *c : connections)
        delete c;
    delete m_server;
    m_server = nullptr;
    m_port = 0;
}

void SimHttpServer::acceptConnections()
{
    while (m_server && m_server->hasPendingConnections()) {
        QTcpSocket *socket = m_server->nextPendingConnection();
        new SimHttpConnection(socket, m_handler, this);
    }
}

SimHttpConnection::SimHttpConnection(QTcpSocket *socket, const SimHttpServer::Handler &handler,
                                     QObject *parent)
    : QObject(parent), m_socket(socket), m_handler(handler)
{
    socket->setParent(this);
    connect(socket, &QTcpSocket::readyRead, this, &SimHttpConnection::readAvailable);
    connect(socket, &QTcpSocket::disconnected, this, &QObject::deleteLater);
    if (socket->bytesAvailable() > 0)
        QTimer::singleShot(0, this, &SimHttpConnection::readAvailable);
}

void SimHttpConnection::readAvailable()
{
    if (m_buffer.isEmpty())
        m_requestClock.start();
    m_buffer.append(m_socket->readAll());
    processBuffer();
}

void SimHttpConnection::processBuffer()
{
    while (!m_busy && !m_buffer.isEmpty()) {
        SimHttpRequest request;
        bool keepAlive = true;
        switch (parseRequest(request, keepAlive)) {
        case Parse::Incomplete:
            return;
        case Parse::Bad:
            fail(400);
            return;
        case Parse::TooLarge:
            fail(request.body.isNull() ? 431 : 413);
            return;
        case Parse::Complete:
            break;
        }
        request.localPort = m_socket->localPort();
        request.receiveMs = m_requestClock.isValid() ? m_requestClock.elapsed() : 0;
        // Pipelined bytes already belong to the next request.
        m_requestClock.start();
        m_continueSent = false;
        const SimHttpResponse response = m_handler(request);
        const bool head = request.method == "HEAD";
        if (response.delayMs > 0) {
            m_busy = true;
            QTimer::singleShot(response.delayMs, this, [this, response, keepAlive, head] {
                m_busy = false;
                sendResponse(response, keepAlive, head);
                if (keepAlive)
                    processBuffer();
            });
            return;
        }
        sendResponse(response, keepAlive, head);
        if (!keepAlive)
            return;
    }
}

static int findHeaderEnd(const QByteArray &buffer)
{
    const int end = buffer.indexOf("\r\n\r\n");
    return end < 0 ? -1 : end + 4;
}

// Decodes a chunked body that starts at `from`. Returns the bytes consumed, 0 when incomplete, -1 when bad.
static qint64 decodeChunked(const QByteArray &buffer, int from, QByteArray &body)
{
    int pos = from;
    body.clear();
    for (;;) {
        const int lineEnd = buffer.indexOf("\r\n", pos);
        if (lineEnd < 0)
            return 0;
        QByteArray sizeText = buffer.mid(pos, lineEnd - pos);
        const int semicolon = sizeText.indexOf(';');
        if (semicolon >= 0)
            sizeText.truncate(semicolon);
        bool ok = false;
        const qint64 size = sizeText.trimmed().toLongLong(&ok, 16);
        if (!ok || size < 0 || size > SimHttpServer::maxBodyBytes)
            return -1;
        pos = lineEnd + 2;
        if (size == 0) {
            // Trailer section ends with an empty line.
            const int trailerEnd = buffer.indexOf("\r\n", pos);
            if (trailerEnd < 0)
                return 0;
            if (trailerEnd == pos)
                return pos + 2 - from;
            const int end = buffer.indexOf("\r\n\r\n", pos);
            return end < 0 ? 0 : end + 4 - from;
        }
        if (buffer.size() < pos + size + 2)
            return 0;
        body.append(buffer.constData() + pos, int(size));
        if (body.size() > SimHttpServer::maxBodyBytes)
            return -1;
        pos += int(size) + 2;
    }
}

SimHttpConnection::Parse SimHttpConnection::parseRequest(SimHttpRequest &request, bool &keepAlive)
{
    const int headerEnd = findHeaderEnd(m_buffer);
    if (headerEnd < 0)
        return m_buffer.size() > SimHttpServer::maxHeaderBytes ? Parse::TooLarge : Parse::Incomplete;

    const QList<QByteArray> lines = m_buffer.left(headerEnd - 4).split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    if (requestLine.size() != 3 || !requestLine.at(2).startsWith("HTTP/1."))
        return Parse::Bad;
    request.method = requestLine.at(0);
    request.target = requestLine.at(1);
    const bool http10 = requestLine.at(2) == "HTTP/1.0";
    for (int i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        if (line.isEmpty())
            continue;
        const int colon = line.indexOf(':');
        if (colon <= 0)
            return Parse::Bad;
        const QByteArray name = line.left(colon).trimmed().toLower();
        const QByteArray value = line.mid(colon + 1).trimmed();
        if (request.headers.contains(name))
            request.headers[name] += ", " + value;
        else
            request.headers.insert(name, value);
    }

    const QByteArray connection = request.header("connection").toLower();
    keepAlive = http10 ? connection.contains("keep-alive") : !connection.contains("close");

    qint64 consumed = headerEnd;
    if (request.header("transfer-encoding").toLower().contains("chunked")) {
        const qint64 used = decodeChunked(m_buffer, headerEnd, request.body);
        if (used < 0) {
            request.body = QByteArray("");
            return Parse::TooLarge;
        }
        if (used == 0)
            return Parse::Incomplete;
        consumed += used;
    } else {
        bool ok = true;
        const QByteArray lengthText = request.header("content-length");
        const qint64 length = lengthText.isEmpty() ? 0 : lengthText.toLongLong(&ok);
        if (!ok || length < 0)
            return Parse::Bad;
        if (length > SimHttpServer::maxBodyBytes) {
            request.body = QByteArray("");
            return Parse::TooLarge;
        }
        if (m_buffer.size() < headerEnd + length) {
            if (!m_continueSent && request.header("expect").toLower() == "100-continue") {
                m_continueSent = true;
                m_socket->write("HTTP/1.1 100 Continue\r\n\r\n");
            }
            return Parse::Incomplete;
        }
        request.body = m_buffer.mid(headerEnd, int(length));
        consumed += length;
    }
    if (request.body.isNull())
        request.body = QByteArray("");
    m_buffer.remove(0, int(consumed));

    QByteArray target = request.target;
    if (target.startsWith("http://") || target.startsWith("https://")) {
        const int slash = target.indexOf('/', target.indexOf("//") + 2);
        target = slash < 0 ? QByteArray("/") : target.mid(slash);
    }
    const int question = target.indexOf('?');
    const QByteArray rawPath = question < 0 ? target : target.left(question);
    request.rawQuery = question < 0 ? QByteArray() : target.mid(question + 1);
    request.path = QUrl::fromPercentEncoding(rawPath);
    request.query.setQuery(QString::fromUtf8(request.rawQuery));
    return Parse::Complete;
}

void SimHttpConnection::sendResponse(const SimHttpResponse &response, bool keepAlive, bool headOnly)
{
    QByteArray head =
        "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + simReasonPhrase(response.status) + "\r\n";
    head += "Content-Type: " + response.contentType + "\r\n";
    head += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    head += "Cache-Control: no-store\r\n";
    head += keepAlive ? "Connection: keep-alive\r\n" : "Connection: close\r\n";
    for (const auto &h : response.headers)
        head += h.first + ": " + h.second + "\r\n";
    head += "\r\n";
    m_socket->write(head);
    if (!headOnly) // a HEAD answer announces the length of the body it leaves out
        m_socket->write(response.body);
    if (!keepAlive)
        m_socket->disconnectFromHost();
}

void SimHttpConnection::fail(int status)
{
    m_buffer.clear();
    sendResponse(SimHttpResponse::error(status, QString::fromLatin1(simReasonPhrase(status))), false);
}
