#include "lmrapiservice.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QJsonDocument>
#include <QMetaMethod>
#include <QMetaObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <memory>

namespace {

const char kReceiverProperty[] = "LMRAPI_RECEIVER";
const char kCallbackProperty[] = "LMRAPI_RECEIVER_CALLBACK";
const char kFormContentType[] = "application/x-www-form-urlencoded";

LMRApiService *g_instance = nullptr;

qint64 nowSeconds()
{
    return QDateTime::currentSecsSinceEpoch();
}

QString md5Hex(const QString &text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

QString joinRaw(const QMap<QString, QString> &params)
{
    QStringList pairs;
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        pairs << it.key() + QLatin1Char('=') + it.value();
    return pairs.join(QLatin1Char('&'));
}

QString trimHost(QString host)
{
    while (host.endsWith(QLatin1Char('/')))
        host.chop(1);
    return host;
}

} // namespace

LMRApiService *LMRApiService::instance()
{
    if (!g_instance)
        g_instance = new LMRApiService();
    return g_instance;
}

LMRApiService::LMRApiService(QObject *parent)
    : QObject(parent), m_appId(QStringLiteral("58261")), m_signSecret(QStringLiteral("q7wd2m0xke")),
      m_baseHost(QStringLiteral("https://openapi.lumora.tv")), m_apiPrefix(QStringLiteral("/openapi")),
      m_webHost(QStringLiteral("https://www.lumora.tv"))
{
    qRegisterMetaType<QMap<QString, QString>>("QMap<QString,QString>");
}

LMRApiService::~LMRApiService()
{
    if (g_instance == this)
        g_instance = nullptr;
}

void LMRApiService::setBaseHost(const QString &host)
{
    if (!host.trimmed().isEmpty())
        m_baseHost = trimHost(host.trimmed());
}

void LMRApiService::setWebHost(const QString &host)
{
    if (!host.trimmed().isEmpty())
        m_webHost = trimHost(host.trimmed());
}

QNetworkAccessManager *LMRApiService::manager()
{
    if (m_manager)
        return m_manager.data();
    // Only reached when nobody handed in the shared manager; requests must still go out.
    if (!m_fallbackManager)
        m_fallbackManager = new QNetworkAccessManager(this);
    return m_fallbackManager;
}

QString LMRApiService::apiUrl(const QString &path) const
{
    return m_baseHost + m_apiPrefix + path;
}

QString LMRApiService::percentEncode(const QString &value)
{
    // Everything but the unreserved characters, as upper-case hex of the UTF-8 bytes.
    return QString::fromLatin1(value.toUtf8().toPercentEncoding());
}

QString LMRApiService::signParams(qint64 time, const QMap<QString, QString> &params) const
{
    const QString t = QString::number(time);
    QString text;
    if (params.isEmpty())
        text = m_signSecret + QLatin1Char('&') + t;
    else
        text = joinRaw(params) + QLatin1Char('&') + m_signSecret + QLatin1Char('&') + t;
    return md5Hex(text);
}

QString LMRApiService::formBody(qint64 time, const QMap<QString, QString> &params) const
{
    QString body = QStringLiteral("time=") + QString::number(time);
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        body += QLatin1Char('&') + it.key() + QLatin1Char('=') + percentEncode(it.value());
    if (!params.contains(QStringLiteral("sdkid")))
        body += QStringLiteral("&sdkid=") + m_appId;
    body += QStringLiteral("&sign=") + signParams(time, params);
    return body;
}

QString LMRApiService::prepareFormRequest(QNetworkRequest &request, const QString &url,
                                          const QMap<QString, QString> &params)
{
    request.setUrl(QUrl(url, QUrl::TolerantMode));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray(kFormContentType));
    request.setTransferTimeout(m_transferTimeoutMs);
    return formBody(nowSeconds(), params);
}

QString LMRApiService::prepareMultipartRequest(QNetworkRequest &request, const QString &url,
                                               const QMap<QString, QString> &params)
{
    const QString body = prepareFormRequest(request, url, params);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("multipart/form-data"));
    return body;
}

QNetworkReply *LMRApiService::getRaw(const QUrl &url, QObject *receiver, const LMRApiCallbacks &callbacks)
{
    QNetworkRequest request(url);
    request.setTransferTimeout(m_transferTimeoutMs);
    QNetworkReply *reply = manager()->get(request);
    attachReceiver(reply, false, receiver, callbacks);
    return reply;
}

QNetworkReply *LMRApiService::postRaw(const QUrl &url, const QByteArray &body, QObject *receiver,
                                      const LMRApiCallbacks &callbacks)
{
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray(kFormContentType));
    request.setTransferTimeout(m_transferTimeoutMs);
    QNetworkReply *reply = manager()->post(request, body);
    attachReceiver(reply, false, receiver, callbacks);
    return reply;
}

QNetworkReply *LMRApiService::sendSigned(const QString &path, const QMap<QString, QString> &params,
                                         const QString &rawTail)
{
    QNetworkRequest request;
    const QString body = prepareFormRequest(request, apiUrl(path), params) + rawTail;
    // The body is ASCII except for raw tails; UTF-8 keeps those intact.
    return manager()->post(request, body.toUtf8());
}

QNetworkReply *LMRApiService::postSigned(const QString &path, const QMap<QString, QString> &params,
                                         const QString &rawTail, QObject *receiver,
                                         const LMRApiCallbacks &callbacks)
{
    QNetworkReply *reply = sendSigned(path, params, rawTail);
    attachReceiver(reply, true, receiver, callbacks);
    return reply;
}

QNetworkReply *LMRApiService::postSigned(const QString &path, const QMap<QString, QString> &params,
                                         const QString &rawTail, QObject *owner, LMRApiReplyHandler handler)
{
    QNetworkReply *reply = sendSigned(path, params, rawTail);
    attachHandler(reply, owner, std::move(handler));
    return reply;
}

void LMRApiService::attachHandler(QNetworkReply *reply, QObject *owner, LMRApiReplyHandler handler)
{
    if (!reply)
        return;
    if (owner)
        reply->setParent(owner);
    // A failed request reports its error and then finishes: the handler runs for whichever comes
    // first and is dropped before it runs, so a handler that opens a modal loop sees no second call.
    auto pending = std::make_shared<LMRApiReplyHandler>(std::move(handler));
    QObject *context = owner ? owner : this;
    const QPointer<QNetworkReply> guarded(reply);
    auto deliver = [pending](const LMRApiReply &answer) {
        if (!*pending)
            return;
        const LMRApiReplyHandler call = std::move(*pending);
        *pending = nullptr;
        call(answer);
    };
    connect(
        reply, &QNetworkReply::errorOccurred, context,
        [guarded, pending, deliver](QNetworkReply::NetworkError error) {
            if (!*pending || !guarded || error == QNetworkReply::NoError)
                return;
            guarded->deleteLater();
            deliver(LMRApiReply());
        },
        Qt::QueuedConnection);
    connect(
        reply, &QNetworkReply::finished, context,
        [guarded, pending, deliver] {
            // A queued finish may outlive its reply.
            if (!*pending || !guarded || !guarded->isFinished())
                return;
            const QByteArray data = guarded->readAll();
            guarded->deleteLater();
            const QJsonDocument doc = QJsonDocument::fromJson(data);
            LMRApiReply answer;
            answer.answered = true;
            answer.body = doc.isObject() ? doc.object() : QJsonObject();
            answer.result = answer.body.value(QStringLiteral("result")).toInt(-1);
            deliver(answer);
        },
        Qt::QueuedConnection);
}

void LMRApiService::attachReceiver(QNetworkReply *reply, bool isApi, QObject *receiver,
                                   const LMRApiCallbacks &callbacks)
{
    // Checked when the request is made, so a wrong name shows even if no reply ever comes.
    LMRApiRoute::check(receiver, callbacks);
    if (!reply)
        return;
    if (receiver)
        reply->setParent(receiver);
    reply->setProperty(kReceiverProperty, QVariant::fromValue<QObject *>(receiver));
    reply->setProperty(kCallbackProperty, QVariant::fromValue(callbacks));

    if (isApi)
        connect(reply, &QNetworkReply::finished, this, &LMRApiService::finishedApiReply,
                Qt::QueuedConnection);
    else
        connect(reply, &QNetworkReply::finished, this, &LMRApiService::finishedReply, Qt::QueuedConnection);
    connect(reply, &QNetworkReply::uploadProgress, this, &LMRApiService::onUploadProgress,
            Qt::QueuedConnection);
    connect(reply, &QNetworkReply::downloadProgress, this, &LMRApiService::onDownloadProgress,
            Qt::QueuedConnection);
    connect(reply, &QNetworkReply::errorOccurred, this, &LMRApiService::errorReply, Qt::QueuedConnection);
}

QNetworkReply *LMRApiService::replyFromSender() const
{
    auto *reply = qobject_cast<QNetworkReply *>(sender());
    if (!reply)
        return nullptr;
    if (!reply->property(kReceiverProperty).isValid() || !reply->property(kCallbackProperty).isValid())
        return nullptr;
    return reply;
}

LMRApiService::Binding LMRApiService::binding(QNetworkReply *reply)
{
    return {reply->property(kReceiverProperty).value<QObject *>(),
            reply->property(kCallbackProperty).value<LMRApiCallbacks>()};
}

LMRApiService::Binding LMRApiService::takeBinding(QNetworkReply *reply)
{
    // Cleared before the call: a slot that runs a modal loop must not see a second delivery.
    const Binding bound = binding(reply);
    reply->setProperty(kReceiverProperty, QVariant());
    reply->setProperty(kCallbackProperty, QVariant());
    return bound;
}

void LMRApiService::invoke(const Binding &bound, const char *event, QGenericArgument a0, QGenericArgument a1)
{
    const QString method = bound.callbacks.value(QString::fromLatin1(event));
    if (!bound.receiver || method.isEmpty())
        return;
    // A name the receiver lacks was reported when the request was made.
    if (!LMRApiRoute::resolves(bound.receiver->metaObject(), method))
        return;
    QMetaObject::invokeMethod(bound.receiver, method.toLatin1().constData(), a0, a1);
}

void LMRApiService::onUploadProgress(qint64 bytesSent, qint64 bytesTotal)
{
    if (QNetworkReply *reply = replyFromSender())
        invoke(binding(reply), "onApiUploadProgress", Q_ARG(qint64, bytesSent), Q_ARG(qint64, bytesTotal));
}

void LMRApiService::onDownloadProgress(qint64 bytesReceived, qint64 bytesTotal)
{
    if (QNetworkReply *reply = replyFromSender())
        invoke(binding(reply), "onApiDownloadProgress", Q_ARG(qint64, bytesReceived),
               Q_ARG(qint64, bytesTotal));
}

void LMRApiService::finishedReply()
{
    QNetworkReply *reply = replyFromSender();
    // A queued finish may outlive its reply; an address reused by a newer request is not finished yet.
    if (!reply || !reply->isFinished())
        return;
    const QByteArray data = reply->readAll();
    reply->deleteLater();
    invoke(takeBinding(reply), "onApiFinish", Q_ARG(QByteArray, data));
}

void LMRApiService::finishedApiReply()
{
    QNetworkReply *reply = replyFromSender();
    if (!reply || !reply->isFinished())
        return;
    const QByteArray data = reply->readAll();
    reply->deleteLater();
    const QJsonDocument doc = QJsonDocument::fromJson(data);
    QJsonObject object = doc.isObject() ? doc.object() : QJsonObject();
    const int result = object.value(QStringLiteral("result")).toInt(-1);
    invoke(takeBinding(reply), "onApiFinishApi", Q_ARG(int, result), Q_ARG(QJsonObject *, &object));
}

void LMRApiService::errorReply()
{
    QNetworkReply *reply = replyFromSender();
    if (!reply || reply->error() == QNetworkReply::NoError)
        return;
    reply->deleteLater();
    invoke(takeBinding(reply), "onApiError");
}

QString LMRApiService::errorMessage(const QJsonObject *resObject)
{
    if (!resObject)
        return QString();
    const int result = resObject->value(QStringLiteral("result")).toInt(-1);
    return QString::asprintf("(%d) - ", result) + resObject->value(QStringLiteral("msg")).toString();
}
