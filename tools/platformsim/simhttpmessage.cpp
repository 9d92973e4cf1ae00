/*
 * Factory functions for SimHttpResponse, each filling the status, content type and body for one
 * kind of answer, plus the reason phrase for a status line. Fields a factory leaves alone keep the
 * struct's defaults: status 200 and a JSON content type.
 */
#include "simhttpmessage.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
SimHttpResponse SimHttpResponse::json(const QJsonValue &value)
{
    SimHttpResponse r;
    // Arrays are serialized as arrays; any other value goes through toObject, so a string or
    // number becomes {}.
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

// Keeps the default status 200.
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
    // Location is the only extra header; the body is just a short text.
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

// Codes not listed get the generic phrase "Status", so every status line still has a phrase.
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
