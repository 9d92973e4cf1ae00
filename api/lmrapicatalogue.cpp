// The platform operations and page addresses of LMRApiService.
#include "lmrapiservice.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace {

const QString kToken = QStringLiteral("_accesstoken");
const QString kMemberId = QStringLiteral("memberid");
const QString kSdkId = QStringLiteral("sdkid");
const QString kCreateLivePath = QStringLiteral("/live_v2/create_live_video");
const QString kFinishLivePath = QStringLiteral("/live_v2/finish_live_video");
const QString kPrevueStartPath = QStringLiteral("/live_v2/prevue_live_start");
const QString kLiveStatusPath = QStringLiteral("/live_v2/get_live_status");

// The category travels outside the signature, after the signed fields.
QString takeCategoryTail(QMap<QString, QString> &params)
{
    return QStringLiteral("&live_category=%1").arg(params.take(QStringLiteral("live_category")));
}

QHttpPart textPart(const QString &name, const QString &value)
{
    QHttpPart part;
    // The header value carries two more header lines of its own.
    part.setRawHeader("Content-Disposition",
                      QStringLiteral("form-data; name=\"%1\";\r\nContent-Type: text/plain; "
                                     "charset=UTF-8\r\nContent-Transfer-Encoding: 8bit")
                          .arg(name)
                          .toUtf8());
    part.setBody(value.toUtf8());
    return part;
}

} // namespace

QMap<QString, QString> LMRApiService::withToken(QMap<QString, QString> params) const
{
    params.insert(kToken, m_accessToken);
    return params;
}

QMap<QString, QString> LMRApiService::withAppId(QMap<QString, QString> params) const
{
    params.insert(kSdkId, m_appId);
    return params;
}

QNetworkReply *LMRApiService::checkQRCodeLogin(const QString &code, QObject *receiver,
                                               const LMRApiCallbacks &callbacks)
{
    return postSigned(QStringLiteral("/qrcode/check_login"), withAppId({{QStringLiteral("code"), code}}),
                      QString(), receiver, callbacks);
}

QNetworkReply *LMRApiService::thirdLogin(const QString &code, QObject *receiver,
                                         const LMRApiCallbacks &callbacks)
{
    return postSigned(QStringLiteral("/member/pct_wb_login"), withAppId({{QStringLiteral("code"), code}}),
                      QString(), receiver, callbacks);
}

QNetworkReply *LMRApiService::getLiveConfig(QObject *receiver, const LMRApiCallbacks &callbacks)
{
    return postSigned(QStringLiteral("/live_v2/get_live_config?version=v1"), withToken({}), QString(),
                      receiver, callbacks);
}

QNetworkReply *LMRApiService::getMemberInfo(const QString &memberId, QObject *receiver,
                                            const LMRApiCallbacks &callbacks)
{
    return postSigned(QStringLiteral("/member/get_member_info"),
                      withAppId(withToken({{kMemberId, memberId}})), QString(), receiver, callbacks);
}

QNetworkReply *LMRApiService::uploadImage(const QString &memberId, const QByteArray &jpegBytes,
                                          QObject *receiver, const LMRApiCallbacks &callbacks)
{
    QNetworkRequest request;
    const QString body = prepareMultipartRequest(request, apiUrl(QStringLiteral("/common/upload_image")),
                                                 withAppId(withToken({{kMemberId, memberId}})));

    auto *multiPart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    const QStringList pieces = body.split(QLatin1Char('&'));
    for (const QString &piece : pieces) {
        const QStringList fields = piece.split(QLatin1Char('='));
        if (fields.size() < 2)
            continue;
        multiPart->append(textPart(fields.at(0), fields.at(1)));
    }
    QHttpPart filePart;
    filePart.setRawHeader("Content-Disposition", "form-data; name=\"content\";filename=\"cover.jpg\";\r\n"
                                                 "Content-Type:application/octet-stream");
    filePart.setBody(jpegBytes);
    multiPart->append(filePart);

    const QString boundary = QStringLiteral("--------%1").arg(QDateTime::currentSecsSinceEpoch());
    multiPart->setBoundary(boundary.toLatin1());
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QStringLiteral("multipart/form-data; boundary=%1").arg(boundary).toLatin1());

    QNetworkReply *reply = manager()->post(request, multiPart);
    // The parts are read while the request is under way; they go when the reply goes.
    multiPart->setParent(reply);
    attachReceiver(reply, true, receiver, callbacks);
    return reply;
}

QNetworkReply *LMRApiService::createLiveVideoWithCategory(const QMap<QString, QString> &params,
                                                          QObject *receiver, const LMRApiCallbacks &callbacks)
{
    QMap<QString, QString> signedParams = params;
    const QString tail = takeCategoryTail(signedParams);
    return postSigned(kCreateLivePath, withAppId(withToken(signedParams)), tail, receiver, callbacks);
}

QNetworkReply *LMRApiService::createLiveVideoWithCategory(const QMap<QString, QString> &params,
                                                          QObject *owner, LMRApiReplyHandler handler)
{
    QMap<QString, QString> signedParams = params;
    const QString tail = takeCategoryTail(signedParams);
    return postSigned(kCreateLivePath, withAppId(withToken(signedParams)), tail, owner, std::move(handler));
}

QNetworkReply *LMRApiService::createLiveVideo(const QMap<QString, QString> &params, QObject *receiver,
                                              const LMRApiCallbacks &callbacks)
{
    return postSigned(kCreateLivePath, withAppId(withToken(params)), QString(), receiver, callbacks);
}

QNetworkReply *LMRApiService::createLiveVideo(const QMap<QString, QString> &params, QObject *owner,
                                              LMRApiReplyHandler handler)
{
    return postSigned(kCreateLivePath, withAppId(withToken(params)), QString(), owner, std::move(handler));
}

QNetworkReply *LMRApiService::finishLiveVideo(const QMap<QString, QString> &params, QObject *receiver,
                                              const LMRApiCallbacks &callbacks)
{
    return postSigned(kFinishLivePath, withAppId(withToken(params)), QString(), receiver, callbacks);
}

QNetworkReply *LMRApiService::finishLiveVideo(const QMap<QString, QString> &params, QObject *owner,
                                              LMRApiReplyHandler handler)
{
    return postSigned(kFinishLivePath, withAppId(withToken(params)), QString(), owner, std::move(handler));
}

QNetworkReply *LMRApiService::prevueLiveStart(const QMap<QString, QString> &params, QObject *receiver,
                                              const LMRApiCallbacks &callbacks)
{
    return postSigned(kPrevueStartPath, withAppId(withToken(params)), QString(), receiver, callbacks);
}

QNetworkReply *LMRApiService::prevueLiveStart(const QMap<QString, QString> &params, QObject *owner,
                                              LMRApiReplyHandler handler)
{
    return postSigned(kPrevueStartPath, withAppId(withToken(params)), QString(), owner, std::move(handler));
}

QNetworkReply *LMRApiService::shareWeiboLiveVideo(const QString &memberId, const QString &scid,
                                                  QObject *receiver, const LMRApiCallbacks &callbacks)
{
    return postSigned(QStringLiteral("/live_v2/share_weibo_live_video"),
                      withAppId(withToken({{kMemberId, memberId}, {QStringLiteral("scid"), scid}})),
                      QString(), receiver, callbacks);
}

QNetworkReply *LMRApiService::getMemberLivePermission(const QString &memberId, QObject *receiver,
                                                      const LMRApiCallbacks &callbacks)
{
    return postSigned(QStringLiteral("/live_v2/member_live_permission"), withToken({{kMemberId, memberId}}),
                      QString(), receiver, callbacks);
}

QNetworkReply *LMRApiService::getLiveStatus(const QString &scids, QObject *receiver,
                                            const LMRApiCallbacks &callbacks)
{
    return postSigned(kLiveStatusPath, {}, QStringLiteral("&scids=%1").arg(scids), receiver, callbacks);
}

QNetworkReply *LMRApiService::getLiveStatus(const QString &scids, QObject *owner, LMRApiReplyHandler handler)
{
    return postSigned(kLiveStatusPath, {}, QStringLiteral("&scids=%1").arg(scids), owner, std::move(handler));
}

QNetworkReply *LMRApiService::updateLiveHeart(const QString &memberId, const QString &scid, int status,
                                              QObject *receiver, const LMRApiCallbacks &callbacks)
{
    return postSigned(QStringLiteral("/live_v2/live_on_update_heart"),
                      withAppId(withToken({{kMemberId, memberId}, {QStringLiteral("scid"), scid}})),
                      QString::asprintf("&status=%d", status), receiver, callbacks);
}

QNetworkReply *LMRApiService::getLastestPrevue(const QString &memberId, QObject *receiver,
                                               const LMRApiCallbacks &callbacks)
{
    // The platform spells the path this way.
    return postSigned(QStringLiteral("/live_v2/lastest_prevue"),
                      withAppId(withToken({{kMemberId, memberId}})), QString(), receiver, callbacks);
}

QNetworkReply *LMRApiService::getRankTopics(const QString &memberId, int page, int limit, QObject *receiver,
                                            const LMRApiCallbacks &callbacks)
{
    return postSigned(QStringLiteral("/topic/get_rank_topics"), {{kMemberId, memberId}},
                      QString::asprintf("&page=%d&limit=%d", page, limit), receiver, callbacks);
}

QNetworkReply *LMRApiService::searchTopics(const QString &memberId, const QString &key, int page, int limit,
                                           QObject *receiver, const LMRApiCallbacks &callbacks)
{
    return postSigned(QStringLiteral("/topic/search_topic_tip"),
                      {{QStringLiteral("key"), key}, {kMemberId, memberId}},
                      QString::asprintf("&page=%d&limit=%d", page, limit), receiver, callbacks);
}

QNetworkReply *LMRApiService::getCourseAdminUrl(QObject *receiver, const LMRApiCallbacks &callbacks)
{
    // Neither signed nor typed: an empty POST.
    QNetworkRequest request(
        QUrl(apiUrl(QStringLiteral("/live_v2/course_live_admin_url")), QUrl::TolerantMode));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setHeader(QNetworkRequest::ContentLengthHeader, 0);
    request.setTransferTimeout(m_transferTimeoutMs);
    QNetworkReply *reply = manager()->sendCustomRequest(request, "POST");
    attachReceiver(reply, true, receiver, callbacks);
    return reply;
}

QNetworkReply *LMRApiService::getMemberPeriodList(const QString &memberId, QObject *receiver,
                                                  const LMRApiCallbacks &callbacks)
{
    return postSigned(QStringLiteral("/live_v2/member_period_list"), withToken({{kMemberId, memberId}}),
                      QString(), receiver, callbacks);
}

QNetworkReply *LMRApiService::checkPeriodStatus(const QString &memberId, const QString &periodId,
                                                QObject *receiver, const LMRApiCallbacks &callbacks)
{
    return postSigned(QStringLiteral("/live_v2/check_period_status"),
                      withToken({{kMemberId, memberId}, {QStringLiteral("period_id"), periodId}}), QString(),
                      receiver, callbacks);
}

QNetworkReply *LMRApiService::getGameCategoryInfo(const QString &memberId, QObject *receiver,
                                                  const LMRApiCallbacks &callbacks)
{
    return postSigned(QStringLiteral("/live_v2/get_game_category_info"), {{kMemberId, memberId}}, QString(),
                      receiver, callbacks);
}

QNetworkReply *LMRApiService::getTemplateList(int page, int screen, QObject *receiver,
                                              const LMRApiCallbacks &callbacks)
{
    return postSigned(QStringLiteral("/pc_live_tool/template_list"), withAppId({}),
                      QString::asprintf("&page=%d&screen=%d", page, screen), receiver, callbacks);
}

QNetworkReply *LMRApiService::checkVersion(QObject *receiver, const LMRApiCallbacks &callbacks)
{
    return postSigned(QStringLiteral("/pc_live_tool/check_version"), withAppId({}), QString(), receiver,
                      callbacks);
}

QString LMRApiService::qrCodeUrl(const QString &code) const
{
    return m_baseHost + QStringLiteral("/www/qrcode/qrpng?code=") + code;
}

QString LMRApiService::liveMessageUrl(const QString &memberId, const QString &scid) const
{
    return liveMessageUrl(memberId, scid, QDateTime::currentSecsSinceEpoch());
}

QString LMRApiService::liveMessageUrl(const QString &memberId, const QString &scid, qint64 time) const
{
    const QString t = QString::number(time);
    const QString query = QStringLiteral("memberid=%1&scid=%2&token=%3").arg(memberId, scid, m_accessToken);
    const QString sign = QString::fromLatin1(
        QCryptographicHash::hash((query + QLatin1Char('&') + m_signSecret + QLatin1Char('&') + t).toUtf8(),
                                 QCryptographicHash::Md5)
            .toHex());
    return m_webHost + QStringLiteral("/www/web_live/live_message?") + query + QStringLiteral("&time=") + t +
           QStringLiteral("&sign=") + sign;
}
