#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QUrlQuery>

// One HTTP request as the simulator's server received it.
struct SimHttpRequest
{
    QByteArray method;
    QByteArray target;   // request target exactly as sent
    QString path;        // decoded path, without query
    QByteArray rawQuery; // query exactly as sent (no leading "?")
    QUrlQuery query;
    QMap<QByteArray, QByteArray> headers; // names in lower case
    QByteArray body;
    quint16 localPort = 0;
    qint64 receiveMs = 0; // from the end of its headers to the last byte of its body

    QByteArray header(const QByteArray &name) const { return headers.value(name.toLower()); }
};

struct SimHttpResponse
{
    int status = 200;
    QByteArray contentType = "application/json; charset=utf-8";
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers; // extra headers (Location, ...)
    int delayMs = 0;                              // answer only after this many milliseconds

    static SimHttpResponse json(const QJsonValue &value);
    static SimHttpResponse html(const QString &page, int status = 200);
    static SimHttpResponse data(const QByteArray &bytes, const QByteArray &contentType);
    static SimHttpResponse redirect(const QString &location);
    static SimHttpResponse error(int status, const QString &text);
};

QByteArray simReasonPhrase(int status);
