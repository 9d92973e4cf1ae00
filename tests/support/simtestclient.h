#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QMap>
#include <QNetworkAccessManager>
#include <QString>

// Blocking HTTP helper for the simulator's tests, with its own signing of form bodies
// (kept apart from the simulator's checker so that one cannot hide a fault of the other).
struct SimTestReply
{
    int status = 0; // HTTP status, 0 when the request failed at transport level
    QByteArray body;
    QByteArray location;
    QByteArray contentType;

    QJsonObject json() const;
    int result() const { return json().value(QLatin1String("result")).toInt(-1); }
    QJsonValue data() const { return json().value(QLatin1String("data")); }
};

class SimTestClient
{
public:
    explicit SimTestClient(const QString &baseUrl);

    static constexpr const char *appId = "58261";
    static constexpr const char *secret = "q7wd2m0xke";

    // time=t, params in key order (values percent-encoded), sdkid appended unsigned when absent, sign, tail.
    static QByteArray signedBody(qint64 time, const QMap<QString, QString> &params,
                                 const QByteArray &tail = {});
    static QString md5Hex(const QString &text);

    SimTestReply get(const QString &pathOrUrl);
    SimTestReply post(const QString &pathOrUrl, const QByteArray &body,
                      const QByteArray &contentType = "application/x-www-form-urlencoded");
    // A signed operation: POST base + "/openapi" + operation.
    SimTestReply call(const QString &operation, const QMap<QString, QString> &params,
                      const QByteArray &tail = {});

    QString url(const QString &pathOrUrl) const;

private:
    SimTestReply wait(class QNetworkReply *reply);

    QString m_base;
    QNetworkAccessManager m_manager;
};
