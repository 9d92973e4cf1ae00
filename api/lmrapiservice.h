#pragma once

#include "lmrapireply.h"
#include "lmrapiroute.h"

#include <QJsonObject>
#include <QMap>
#include <QObject>
#include <QSharedPointer>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;

// The only client of the platform's HTTP API. Every reply is parented to the object that asked for
// it, so destroying that object cancels its requests and nothing reaches it afterwards.
class LMRApiService : public QObject
{
    Q_OBJECT

public:
    static LMRApiService *instance();
    ~LMRApiService() override;

    QString accessToken() const { return m_accessToken; }
    void setAccessToken(const QString &token) { m_accessToken = token; }

    QString baseHost() const { return m_baseHost; }
    // Scheme and host, e.g. "http://127.0.0.1:8080"; an empty value keeps the current host.
    void setBaseHost(const QString &host);

    // Scheme and host of the platform's web pages (message page).
    QString webHost() const { return m_webHost; }
    void setWebHost(const QString &host);

    QString appId() const { return m_appId; }
    QString apiPrefix() const { return m_apiPrefix; }

    // A request that exchanges no data for this long ends as a network failure ("onApiError"): a
    // server that accepts and never answers must not leave a window waiting forever.
    static constexpr int DefaultTransferTimeoutMs = 30000;
    int transferTimeout() const { return m_transferTimeoutMs; }
    void setTransferTimeout(int ms) { m_transferTimeoutMs = ms; }

    QSharedPointer<QNetworkAccessManager> networkManager() const { return m_manager; }
    void setNetworkManager(const QSharedPointer<QNetworkAccessManager> &manager) { m_manager = manager; }

    // Unsigned requests; deliver "onApiFinish" with the raw body.
    QNetworkReply *getRaw(const QUrl &url, QObject *receiver, const LMRApiCallbacks &callbacks);
    QNetworkReply *postRaw(const QUrl &url, const QByteArray &body, QObject *receiver,
                           const LMRApiCallbacks &callbacks);

    // Fill `request` for a signed form POST and return the form body (time, parameters, sdkid, sign).
    QString prepareFormRequest(QNetworkRequest &request, const QString &url,
                               const QMap<QString, QString> &params);
    QString prepareMultipartRequest(QNetworkRequest &request, const QString &url,
                                    const QMap<QString, QString> &params);

    // Deterministic pieces of the recipe, for a given clock reading (seconds since 1970, UTC).
    QString formBody(qint64 time, const QMap<QString, QString> &params) const;
    QString signParams(qint64 time, const QMap<QString, QString> &params) const;
    static QString percentEncode(const QString &value);

    void attachReceiver(QNetworkReply *reply, bool isApi, QObject *receiver,
                        const LMRApiCallbacks &callbacks);

    // "(%d) - msg", empty for a null reply object.
    static QString errorMessage(const QJsonObject *resObject);

    // ---- platform operations ----
    QNetworkReply *checkQRCodeLogin(const QString &code, QObject *receiver, const LMRApiCallbacks &callbacks);
    QNetworkReply *thirdLogin(const QString &code, QObject *receiver, const LMRApiCallbacks &callbacks);
    QNetworkReply *getLiveConfig(QObject *receiver, const LMRApiCallbacks &callbacks);
    QNetworkReply *getMemberInfo(const QString &memberId, QObject *receiver,
                                 const LMRApiCallbacks &callbacks);
    QNetworkReply *uploadImage(const QString &memberId, const QByteArray &jpegBytes, QObject *receiver,
                               const LMRApiCallbacks &callbacks);
    QNetworkReply *createLiveVideoWithCategory(const QMap<QString, QString> &params, QObject *receiver,
                                               const LMRApiCallbacks &callbacks);
    QNetworkReply *createLiveVideo(const QMap<QString, QString> &params, QObject *receiver,
                                   const LMRApiCallbacks &callbacks);
    QNetworkReply *finishLiveVideo(const QMap<QString, QString> &params, QObject *receiver,
                                   const LMRApiCallbacks &callbacks);
    QNetworkReply *prevueLiveStart(const QMap<QString, QString> &params, QObject *receiver,
                                   const LMRApiCallbacks &callbacks);
    QNetworkReply *shareWeiboLiveVideo(const QString &memberId, const QString &scid,
                                       QObject *receiver = nullptr, const LMRApiCallbacks &callbacks = {});
    QNetworkReply *getMemberLivePermission(const QString &memberId, QObject *receiver,
                                           const LMRApiCallbacks &callbacks);
    QNetworkReply *getLiveStatus(const QString &scids, QObject *receiver, const LMRApiCallbacks &callbacks);
    QNetworkReply *updateLiveHeart(const QString &memberId, const QString &scid, int status,
                                   QObject *receiver = nullptr, const LMRApiCallbacks &callbacks = {});
    // The broadcast's own requests answer a handler the caller names at the request; destroying
    // `owner` cancels the request and the handler is not called.
    QNetworkReply *createLiveVideoWithCategory(const QMap<QString, QString> &params, QObject *owner,
                                               LMRApiReplyHandler handler);
    QNetworkReply *createLiveVideo(const QMap<QString, QString> &params, QObject *owner,
                                   LMRApiReplyHandler handler);
    QNetworkReply *finishLiveVideo(const QMap<QString, QString> &params, QObject *owner,
                                   LMRApiReplyHandler handler);
    QNetworkReply *prevueLiveStart(const QMap<QString, QString> &params, QObject *owner,
                                   LMRApiReplyHandler handler);
    QNetworkReply *getLiveStatus(const QString &scids, QObject *owner, LMRApiReplyHandler handler);

    QNetworkReply *getLastestPrevue(const QString &memberId, QObject *receiver,
                                    const LMRApiCallbacks &callbacks);
    QNetworkReply *getRankTopics(const QString &memberId, int page, int limit, QObject *receiver,
                                 const LMRApiCallbacks &callbacks);
    QNetworkReply *searchTopics(const QString &memberId, const QString &key, int page, int limit,
                                QObject *receiver, const LMRApiCallbacks &callbacks);
    QNetworkReply *getCourseAdminUrl(QObject *receiver, const LMRApiCallbacks &callbacks);
    QNetworkReply *getMemberPeriodList(const QString &memberId, QObject *receiver,
                                       const LMRApiCallbacks &callbacks);
    QNetworkReply *checkPeriodStatus(const QString &memberId, const QString &periodId, QObject *receiver,
                                     const LMRApiCallbacks &callbacks);
    QNetworkReply *getGameCategoryInfo(const QString &memberId, QObject *receiver,
                                       const LMRApiCallbacks &callbacks);
    QNetworkReply *getTemplateList(int page, int screen, QObject *receiver, const LMRApiCallbacks &callbacks);
    QNetworkReply *checkVersion(QObject *receiver, const LMRApiCallbacks &callbacks);

    // ---- page addresses (built, not requested) ----
    QString qrCodeUrl(const QString &code) const;
    QString liveMessageUrl(const QString &memberId, const QString &scid) const;
    QString liveMessageUrl(const QString &memberId, const QString &scid, qint64 time) const;

private Q_SLOTS:
    void onUploadProgress(qint64 bytesSent, qint64 bytesTotal);
    void onDownloadProgress(qint64 bytesReceived, qint64 bytesTotal);
    void finishedReply();
    void finishedApiReply();
    void errorReply();

private:
    int m_transferTimeoutMs = DefaultTransferTimeoutMs;
    explicit LMRApiService(QObject *parent = nullptr);

    QNetworkAccessManager *manager();
    QString apiUrl(const QString &path) const;
    QMap<QString, QString> withToken(QMap<QString, QString> params) const;
    QMap<QString, QString> withAppId(QMap<QString, QString> params) const;
    QNetworkReply *sendSigned(const QString &path, const QMap<QString, QString> &params,
                              const QString &rawTail);
    QNetworkReply *postSigned(const QString &path, const QMap<QString, QString> &params,
                              const QString &rawTail, QObject *receiver, const LMRApiCallbacks &callbacks);
    QNetworkReply *postSigned(const QString &path, const QMap<QString, QString> &params,
                              const QString &rawTail, QObject *owner, LMRApiReplyHandler handler);
    void attachHandler(QNetworkReply *reply, QObject *owner, LMRApiReplyHandler handler);
    struct Binding
    {
        QObject *receiver = nullptr;
        LMRApiCallbacks callbacks;
    };
    QNetworkReply *replyFromSender() const;
    static Binding binding(QNetworkReply *reply);
    static Binding takeBinding(QNetworkReply *reply);
    static void invoke(const Binding &bound, const char *event,
                       QGenericArgument a0 = QGenericArgument(nullptr),
                       QGenericArgument a1 = QGenericArgument());

    QString m_accessToken;
    QString m_appId;
    QString m_signSecret;
    QString m_baseHost;
    QString m_apiPrefix;
    QString m_webHost;
    QSharedPointer<QNetworkAccessManager> m_manager;
    QNetworkAccessManager *m_fallbackManager = nullptr;
};
