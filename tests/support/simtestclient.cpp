/*
 * Sends HTTP requests to a simulator base URL and blocks on each one until it finishes or 10 s
 * pass, returning status, body, Location and Content-Type in a SimTestReply. Signed operations go
 * through call(): it builds a form body with signedBody() from the current Unix time and posts it
 * under "/openapi". The sign is the MD5 hex of the key=value pairs in QMap key order, then the
 * secret, then the time, all joined with '&'.
 */
#include "simtestclient.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QEventLoop>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

QJsonObject SimTestReply::json() const
{
    return QJsonDocument::fromJson(body).object();
}

SimTestClient::SimTestClient(const QString &baseUrl) : m_base(baseUrl)
{
}

QString SimTestClient::md5Hex(const QString &text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

QByteArray SimTestClient::signedBody(qint64 time, const QMap<QString, QString> &params,
                                     const QByteArray &tail)
{
    const QString t = QString::number(time);
    QByteArray body = "time=" + t.toLatin1();
    QStringList signText;
    for (auto it = params.cbegin(); it != params.cend(); ++it) {
        // Keys go in unencoded and values percent-encoded, but the sign text uses the raw values.
        // For example, time 100 and {b:"x y"} give the body
        // "time=100&b=x%20y&sdkid=<appId>&sign=…" and the sign text "b=x y&<secret>&100".
        body += '&' + it.key().toUtf8() + '=' + it.value().toUtf8().toPercentEncoding();
        signText.append(it.key() + QLatin1Char('=') + it.value());
    }
    // sdkid is added only after the loop, so a default one is sent but not signed, while a
    // caller-given sdkid is signed with the other params.
    if (!params.contains(QStringLiteral("sdkid")))
        body += QByteArray("&sdkid=") + appId;
    signText.append(QLatin1String(secret));
    signText.append(t);
    body += "&sign=" + md5Hex(signText.join(QLatin1Char('&'))).toLatin1();
    return body + tail;
}

QString SimTestClient::url(const QString &pathOrUrl) const
{
    // Anything starting with "http" (https too) is used as given; anything else is appended to the
    // base without adding a slash.
    return pathOrUrl.startsWith(QLatin1String("http")) ? pathOrUrl : m_base + pathOrUrl;
}

SimTestReply SimTestClient::wait(QNetworkReply *reply)
{
    // The nested loop ends on finished or after 10 s; on timeout the reply is aborted and the
    // result keeps status 0 and empty fields.
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();
    SimTestReply result;
    if (reply->isFinished()) {
        result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        result.body = reply->readAll();
        result.location = reply->rawHeader("Location");
        result.contentType = reply->rawHeader("Content-Type");
    } else {
        reply->abort();
    }
    // The reply is freed later, once control returns to an event loop.
    reply->deleteLater();
    return result;
}

SimTestReply SimTestClient::get(const QString &pathOrUrl)
{
    QNetworkRequest request{QUrl(url(pathOrUrl))};
    // Redirects are not followed, so tests can read the 3xx status and its Location header.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    return wait(m_manager.get(request));
}

SimTestReply SimTestClient::post(const QString &pathOrUrl, const QByteArray &body,
                                 const QByteArray &contentType)
{
    QNetworkRequest request{QUrl(url(pathOrUrl))};
    if (!contentType.isEmpty())
        request.setRawHeader("Content-Type", contentType);
    return wait(m_manager.post(request, body));
}

SimTestReply SimTestClient::call(const QString &operation, const QMap<QString, QString> &params,
                                 const QByteArray &tail)
{
    // The time is read at each call, so identical params signed in different seconds give
    // different signs.
    return post(QStringLiteral("/openapi") + operation,
                signedBody(QDateTime::currentSecsSinceEpoch(), params, tail));
}
