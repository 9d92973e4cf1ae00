/*
 * Keeps the simulated platform's state (accounts, broadcasts, login codes, queued forced answers
 * and a bounded log of requests) and answers each request handed to handle(). handle() holds
 * m_mutex for the whole answer. It sends /__sim/ paths to routeControl and logs everything else.
 * route() reads the signed form for /openapi/ paths, serves a queued forced answer when one exists
 * for the path, and otherwise calls routeApi or routePage. routeApi checks a request against a
 * fixed table, then calls one api* member, which builds its JSON reply with ok() or fail(). The
 * public setters used by tests take the same mutex.
 */
#include "simplatform.h"

#include "simcontent.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonDocument>
#include <QMutexLocker>
#include <QRegularExpression>

#ifndef LMR_APP_VERSION
// Fallback for builds that define no version; resetLocked puts it in m_version, so check_version
// reports the client's own version by default.
#define LMR_APP_VERSION "2.0.1.1"
#endif

namespace {

// Paths starting with this prefix plus '/' count as API operations; routeApi strips the prefix to
// get the operation key.
const QString kApiPrefix = QStringLiteral("/openapi");

// Success envelope: result 1 with the payload under "data".
QJsonObject ok(const QJsonValue &data)
{
    return QJsonObject{{"result", 1}, {"msg", "success"}, {"data", data}};
}

// Failure envelope. "data" is written only when a value is given, so fail(0, msg) carries just
// result and msg, while fail(501, msg, {scid}) also carries data; result 0 is used for "not
// scanned yet" and is not success.
QJsonObject fail(int result, const QString &msg, const QJsonValue &data = QJsonValue(QJsonValue::Undefined))
{
    QJsonObject reply{{"result", result}, {"msg", msg}};
    if (!data.isUndefined())
        reply.insert("data", data);
    return reply;
}

qint64 now()
{
    return QDateTime::currentSecsSinceEpoch();
}

// Falls back on any text that is not a whole number, including empty text; `valid`, when given,
// tells the caller whether parsing worked, so a real 0 can be told apart from the fallback.
int toInt(const QString &text, int fallback, bool *valid = nullptr)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    if (valid)
        *valid = ok;
    return ok ? value : fallback;
}

// Slices a 1-based page: with 60 items, page 2 and limit 50 give first = 50 and items 50..59, so
// 10 entries. For any page below 1, first is negative, the `i >= 0` test fails at once, and the
// slice is empty.
QJsonArray pageOf(const QJsonArray &all, int page, int limit)
{
    QJsonArray slice;
    const int first = (page - 1) * limit;
    for (int i = first; i >= 0 && i < all.size() && i < first + limit; ++i)
        slice.append(all.at(i));
    return slice;
}

// Built once on first use; prepareFiles writes a package and thumbnail for each entry, and
// apiTemplateList lists the same entries.
const QList<SimContent::ThemeInfo> &themes()
{
    static const QList<SimContent::ThemeInfo> list = {
        {101, QStringLiteral("Sunset Studio"), false, 0, false},
        {102, QStringLiteral("Neon Night"), false, 40, false},
        {103, QStringLiteral("Morning Coffee"), false, 0, true},
        {104, QStringLiteral("Ocean Breeze"), false, 20, false},
        {105, QStringLiteral("Forest Walk"), false, 0, false},
        {106, QStringLiteral("Retro Arcade"), false, 60, false},
        {107, QStringLiteral("Paper Craft"), false, 0, false},
        {108, QStringLiteral("City Lights"), false, 30, false},
        {201, QStringLiteral("Vertical Pop"), true, 0, false},
        {202, QStringLiteral("Mobile Chat"), true, 30, false},
        {203, QStringLiteral("Tall Stories"), true, 0, false},
    };
    return list;
}

// Themes per template_list page. pageOf slices with it, while "count" reports the whole filtered
// list, so a client can tell that further pages exist.
const int kThemePageSize = 6;

} // namespace

// Linear search in the order the fields arrived; the first duplicate wins. An absent key and an
// empty value both give an empty string.
QString LMRSimRequest::rawField(const QString &key) const
{
    for (const auto &field : rawFields) {
        if (field.first == key)
            return field.second;
    }
    return QString();
}

// A reply that is not JSON, or not a JSON object, gives an empty object.
QJsonObject LMRSimRequest::replyObject() const
{
    return QJsonDocument::fromJson(replyBody).object();
}

// No other thread can reach the object yet, so resetLocked runs without taking m_mutex.
SimPlatform::SimPlatform(const LMRPlatformSimulator::Options &options, const QString &dataDir)
    : m_options(options), m_dataDir(dataDir)
{
    resetLocked();
}

// base() and cdnNodes build every address from m_port, so the port must be set before any page or
// reply that contains an address is served.
void SimPlatform::setPort(quint16 port)
{
    QMutexLocker lock(&m_mutex);
    m_port = port;
}

// Reads m_port without locking; the callers shown here run with m_mutex held.
QString SimPlatform::base() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}

// Creates uploads/ and themes/ under m_dataDir, then writes each theme's zip and thumbnail. The
// names match what routePage serves: themes/<id>.zip and themes/<id>-thumb.jpg. Thumbnails are
// 180x320 for portrait themes and 320x180 otherwise. The first failure returns false, and files
// already written stay on disk.
bool SimPlatform::prepareFiles()
{
    QMutexLocker lock(&m_mutex);
    QDir dir(m_dataDir);
    if (!dir.mkpath(QStringLiteral("uploads")) || !dir.mkpath(QStringLiteral("themes")))
        return false;
    for (const SimContent::ThemeInfo &theme : themes()) {
        const QString zipPath = dir.filePath(QStringLiteral("themes/%1.zip").arg(theme.id));
        if (!SimContent::writeThemePackage(theme, zipPath))
            return false;
        QFile thumb(dir.filePath(QStringLiteral("themes/%1-thumb.jpg").arg(theme.id)));
        if (!thumb.open(QIODevice::WriteOnly))
            return false;
        thumb.write(SimContent::picture(QStringLiteral("theme-%1").arg(theme.id), theme.portrait ? 180 : 320,
                                        theme.portrait ? 320 : 180, "jpg"));
    }
    return true;
}

void SimPlatform::reset()
{
    QMutexLocker lock(&m_mutex);
    resetLocked();
}

// Caller must hold m_mutex or be the constructor. Restores the login, layout, version, upload-test
// and figure settings, then the three accounts, and clears broadcasts, codes, forced answers and
// the log. m_nextUpload and m_nextThirdCode are not touched, so upload names and third-party codes
// keep counting across resets.
void SimPlatform::resetLocked()
{
    m_qrPolls = m_options.qrPollsBeforeConfirm;
    m_loginAccount = QStringLiteral("10001");
    m_thirdLoginMode = LMRPlatformSimulator::ThirdLoginMode::Page;
    m_layout = LMRPlatformSimulator::LiveConfigLayout::PerLevel;
    m_version = QJsonObject{{"version", QStringLiteral(LMR_APP_VERSION)},
                            {"force_upgrade", 0},
                            {"url", QString()},
                            {"description", QStringLiteral("You have the latest version.")}};
    m_uploadDelay = 0;
    m_uploadRate = 0;
    m_resultFigures = QJsonObject();

    m_accounts.clear();
    SimAccount demo;
    demo.memberId = QStringLiteral("10001");
    demo.nickname = QStringLiteral("Lumora Demo");
    demo.token = QStringLiteral("tk-demo-10001");
    demo.sentGold = 120;
    demo.receivedGold = 5400;
    demo.following = 37;
    demo.fans = 1288;
    m_accounts.insert(demo.memberId, demo);
    SimAccount viewer;
    viewer.memberId = QStringLiteral("10002");
    viewer.nickname = QStringLiteral("Lumora Viewer");
    viewer.token = QStringLiteral("tk-viewer-10002");
    // Without broadcast permission, both QR login and third-party login answer 505 for this
    // account.
    viewer.mayBroadcast = false;
    viewer.singlePay = viewer.coursePay = viewer.secret = 0;
    viewer.following = 12;
    viewer.fans = 3;
    m_accounts.insert(viewer.memberId, viewer);
    SimAccount unverified;
    unverified.memberId = QStringLiteral("10003");
    unverified.nickname = QStringLiteral("Unverified Streamer");
    unverified.token = QStringLiteral("tk-unverified-10003");
    // Can sign in, but apiCreateLive and apiPrevueStart refuse with 505 because verified is false.
    unverified.verified = false;
    unverified.singlePay = unverified.coursePay = unverified.secret = 0;
    m_accounts.insert(unverified.memberId, unverified);

    m_broadcasts.clear();
    // The first broadcast after a reset gets scid "SC20001" (see newScid).
    m_nextScid = 20001;
    m_qrPollCounts.clear();
    m_qrConfirmed.clear();
    m_thirdCodes.clear();
    m_forced.clear();
    m_forcedLiveStatus.clear();
    m_requests.clear();
    // Zero matches the now empty log; handle() relies on this counter equalling the summed body
    // sizes of m_requests.
    m_keptBodyBytes = 0;
}

// ---- request handling -------------------------------------------------------------------------------

SimHttpResponse SimPlatform::handle(const SimHttpRequest &request)
{
    // The answer is built under m_mutex. onHandled runs after the lock is released, so a callback
    // that calls the locking accessors such as requests() or broadcast() does not run while
    // m_mutex is held.
    SimHttpResponse response;
    {
        QMutexLocker lock(&m_mutex);
        // Control requests return here, so they are neither logged nor reported to onHandled.
        if (request.path.startsWith(QLatin1String("/__sim/")))
            return routeControl(request);

        // The record copies the whole request, body included; route() and readSignedForm then add
        // the parsed form, parts and signature details to it.
        LMRSimRequest record;
        record.method = request.method;
        record.path = request.path;
        record.rawQuery = request.rawQuery;
        record.query = request.query;
        record.headers = request.headers;
        record.body = request.body;
        record.contentType = request.header("content-type");
        response = route(request, record);
        record.httpStatus = response.status;
        record.replyBody = response.body;
        // record.result is set only for replies that are JSON objects with a "result" key; page
        // and file answers keep the default.
        const QJsonDocument reply = QJsonDocument::fromJson(response.body);
        if (reply.isObject() && reply.object().contains(QLatin1String("result")))
            record.result = reply.object().value(QLatin1String("result")).toInt();
        // Both request and reply bodies count towards the byte cap.
        m_keptBodyBytes += record.body.size() + record.replyBody.size();
        m_requests.append(record);
        // Upload tests send megabytes: keep the log bounded in entries and in bytes.
        while (m_requests.size() > maxKeptRequests ||
               (m_requests.size() > 1 && m_keptBodyBytes > maxKeptBodyBytes)) {
            // Subtracting before removal keeps m_keptBodyBytes equal to the sum over the remaining
            // entries. The `size() > 1` test keeps the newest entry even when it alone is larger
            // than maxKeptBodyBytes.
            m_keptBodyBytes -= m_requests.first().body.size() + m_requests.first().replyBody.size();
            m_requests.removeFirst();
        }
    }
    if (onHandled)
        onHandled(request.path);
    return response;
}

// The default check is a bad-request failure, returned as is when the body is empty or the
// multipart parse fails; in those cases the record's signature fields stay unset. For multipart
// bodies, only parts without a file name are signed fields, so uploaded files stay out of the
// signature.
SimSignCheck SimPlatform::readSignedForm(const SimHttpRequest &request, LMRSimRequest &record)
{
    SimSignCheck check;
    check.errorCode = SimSigning::resultBadRequest;
    check.error = QStringLiteral("The request body is not a signed form.");
    if (record.contentType.toLower().startsWith("multipart/form-data")) {
        if (!SimSigning::parseMultipart(record.contentType, request.body, record.parts))
            return check;
        QList<QPair<QByteArray, QByteArray>> fields;
        for (const SimMultipartPart &part : qAsConst(record.parts)) {
            if (part.fileName.isEmpty())
                fields.append({part.name.toUtf8(), part.body});
        }
        check = SimSigning::checkFields(fields, LMRPlatformSimulator::appId, LMRPlatformSimulator::secret);
    } else if (!request.body.isEmpty()) {
        check =
            SimSigning::checkForm(request.body, LMRPlatformSimulator::appId, LMRPlatformSimulator::secret);
    } else {
        return check;
    }
    // A form counts as signed once it carries both time and sign, even when the signature does not
    // match; signatureValid records the match separately.
    record.signedForm = !check.time.isEmpty() && !check.sign.isEmpty();
    record.signatureValid = check.valid;
    record.time = check.time;
    record.sign = check.sign;
    record.fields = check.fields;
    record.signedParams = check.signedParams;
    record.sdkidSigned = check.sdkidSigned;
    record.sdkid = check.sdkid;
    record.rawFields = check.rawFields;
    return check;
}

// readSignedForm runs only for API paths. Forced answers apply to any exact path, pages included,
// and take precedence over the method, body, signature and token checks in routeApi; the record
// still gets the signature fields read above.
SimHttpResponse SimPlatform::route(const SimHttpRequest &request, LMRSimRequest &record)
{
    const bool api = request.path.startsWith(kApiPrefix + QLatin1Char('/'));
    SimSignCheck check;
    if (api)
        check = readSignedForm(request, record);

    auto forced = m_forced.find(request.path);
    if (forced != m_forced.end() && !forced->isEmpty()) {
        // Each request consumes one queued answer, oldest first: after two forced 500s on a path,
        // the next two requests get 500 and the third gets the normal answer. An emptied queue
        // stays in the map and is skipped by the isEmpty() test.
        const SimForcedAnswer answer = forced->takeFirst();
        switch (answer.kind) {
        case SimForcedAnswer::HttpStatus:
            return SimHttpResponse::error(answer.httpStatus, QStringLiteral("Forced HTTP status"));
        case SimForcedAnswer::RawBody:
            return SimHttpResponse::data(answer.body, "application/json; charset=utf-8");
        // A forced result without a message reads "forced result"; data is included only when the
        // forced answer carries one.
        case SimForcedAnswer::Result:
            return SimHttpResponse::json(
                fail(answer.result, answer.msg.isEmpty() ? QStringLiteral("forced result") : answer.msg,
                     answer.data));
        }
    }
    return api ? routeApi(request, record, check) : routePage(request);
}

// Checks run in a fixed order: known operation (HTTP 404), POST (HTTP 405), body kind, signature,
// required fields, then token and member. From the body-kind check on, failures are JSON replies
// rather than HTTP errors. Routes without a token check leave call.account null, so their handlers
// must not use it.
SimHttpResponse SimPlatform::routeApi(const SimHttpRequest &request, LMRSimRequest &record,
                                      const SimSignCheck &check)
{
    // Each entry gives the handler, whether a token is needed, the fields that must be present,
    // and whether the body must be multipart; upload_image is the only multipart entry. The
    // course_live_admin_url entry lets the lookup succeed, but its settings are never read because
    // of the early return below.
    static const QMap<QString, ApiRoute> routes = {
        {"/qrcode/check_login", {&SimPlatform::apiCheckQrLogin, false, {"code"}, false}},
        {"/member/pct_wb_login", {&SimPlatform::apiThirdLogin, false, {"code"}, false}},
        {"/live_v2/get_live_config", {&SimPlatform::apiLiveConfig, true, {}, false}},
        {"/member/get_member_info", {&SimPlatform::apiMemberInfo, true, {"memberid"}, false}},
        {"/common/upload_image", {&SimPlatform::apiUploadImage, true, {"memberid"}, true}},
        {"/live_v2/create_live_video", {&SimPlatform::apiCreateLive, true, {"memberid"}, false}},
        {"/live_v2/finish_live_video", {&SimPlatform::apiFinishLive, true, {"memberid", "scid"}, false}},
        {"/live_v2/prevue_live_start", {&SimPlatform::apiPrevueStart, true, {"memberid", "scid"}, false}},
        {"/live_v2/share_weibo_live_video", {&SimPlatform::apiShare, true, {"memberid", "scid"}, false}},
        {"/live_v2/member_live_permission", {&SimPlatform::apiPermission, true, {"memberid"}, false}},
        {"/live_v2/get_live_status", {&SimPlatform::apiLiveStatus, false, {}, false}},
        {"/live_v2/live_on_update_heart", {&SimPlatform::apiHeartbeat, true, {"memberid", "scid"}, false}},
        {"/live_v2/lastest_prevue", {&SimPlatform::apiLatestPrevue, true, {"memberid"}, false}},
        {"/topic/get_rank_topics", {&SimPlatform::apiRankTopics, false, {"memberid"}, false}},
        {"/topic/search_topic_tip", {&SimPlatform::apiSearchTopics, false, {"memberid", "key"}, false}},
        {"/live_v2/course_live_admin_url", {&SimPlatform::apiCourseAdminUrl, false, {}, false}},
        {"/live_v2/member_period_list", {&SimPlatform::apiPeriodList, true, {"memberid"}, false}},
        {"/live_v2/check_period_status",
         {&SimPlatform::apiPeriodStatus, true, {"memberid", "period_id"}, false}},
        {"/live_v2/get_game_category_info", {&SimPlatform::apiGames, false, {"memberid"}, false}},
        {"/pc_live_tool/template_list", {&SimPlatform::apiTemplateList, false, {}, false}},
        {"/pc_live_tool/check_version", {&SimPlatform::apiCheckVersion, false, {}, false}},
    };
    // For "/openapi/live_v2/get_live_status" the operation is "/live_v2/get_live_status"; the
    // lookup is an exact match.
    const QString operation = request.path.mid(kApiPrefix.size());
    const auto found = routes.constFind(operation);
    if (found == routes.constEnd())
        return SimHttpResponse::error(404, QStringLiteral("No such operation: %1").arg(operation));
    if (request.method != "POST")
        return SimHttpResponse::error(405, QStringLiteral("Operations take POST requests."));

    ApiCall call{request, record};
    // The course administration address is the one operation that is not signed.
    if (operation == QLatin1String("/live_v2/course_live_admin_url"))
        return SimHttpResponse::json(apiCourseAdminUrl(call));

    const ApiRoute &route = found.value();
    const bool multipart = record.contentType.toLower().startsWith("multipart/form-data");
    // A form sent to the upload, or a multipart body sent to any other operation, is refused
    // before the signature is looked at.
    if (route.multipart != multipart)
        return SimHttpResponse::json(fail(SimSigning::resultBadRequest,
                                          route.multipart ? QStringLiteral("A multipart upload is expected.")
                                                          : QStringLiteral("A form body is expected.")));
    if (!check.valid)
        return SimHttpResponse::json(fail(check.errorCode, check.error));
    // For example, finish_live_video without scid answers: Missing parameter "scid".
    for (const QString &key : route.required) {
        if (!call.has(key))
            return SimHttpResponse::json(
                fail(SimSigning::resultBadRequest, QStringLiteral("Missing parameter \"%1\".").arg(key)));
    }
    // The token travels as the signed field _accesstoken. When memberid is also sent, it must name
    // the token's own account, so one member's token cannot act for another.
    if (route.needsToken) {
        call.account = accountByToken(call.param(QStringLiteral("_accesstoken")));
        if (!call.account)
            return SimHttpResponse::json(fail(SimSigning::resultBadToken,
                                              QStringLiteral("The access token is invalid or has expired.")));
        if (call.has(QStringLiteral("memberid")) &&
            call.param(QStringLiteral("memberid")) != call.account->memberId)
            return SimHttpResponse::json(fail(SimSigning::resultBadToken,
                                              QStringLiteral("The access token does not belong to member %1.")
                                                  .arg(call.param(QStringLiteral("memberid")))));
    }
    // Calls the handler through its member pointer; every handler returns the JSON envelope, which
    // is sent as is.
    return SimHttpResponse::json((this->*route.handler)(call));
}

// An empty token returns null without scanning. The pointer refers into m_accounts, and callers
// use it within the same locked request.
const SimAccount *SimPlatform::accountByToken(const QString &token) const
{
    if (token.isEmpty())
        return nullptr;
    for (const SimAccount &account : m_accounts) {
        if (account.token == token)
            return &account;
    }
    return nullptr;
}

// Returns the member's first broadcast with status 10; create_live and prevue_live_start use it to
// refuse a second live broadcast.
const SimBroadcast *SimPlatform::livingBroadcastOf(const QString &memberId) const
{
    for (const SimBroadcast &b : m_broadcasts) {
        if (b.memberId == memberId && b.status == 10)
            return &b;
    }
    return nullptr;
}

// Returns the counter, then increments it: SC20001, SC20002, and so on.
QString SimPlatform::newScid()
{
    return QStringLiteral("SC%1").arg(m_nextScid++);
}

// Trailing slashes are stripped so that exactly one joins base and key: a base ending in "/live//"
// and key "sc20001-…" give ".../live/sc20001-…".
QString SimPlatform::rtmpUrl(const SimBroadcast &broadcast) const
{
    QString base = m_options.rtmpBase;
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base + QLatin1Char('/') + broadcast.streamKey;
}

// Caller must hold m_mutex. The stream key is the lower-cased scid, a hyphen and the first 8 hex
// digits of an MD5 over scid plus secret, so a given scid always gets the same key, even after a
// reset. A start time is recorded only for status 10.
QString SimPlatform::addBroadcastLocked(const QString &memberId, int status)
{
    SimBroadcast b;
    b.scid = newScid();
    b.memberId = memberId;
    b.streamKey =
        b.scid.toLower() + QLatin1Char('-') +
        QString::fromLatin1(QCryptographicHash::hash((b.scid + LMRPlatformSimulator::secret).toUtf8(),
                                                     QCryptographicHash::Md5)
                                .toHex()
                                .left(8));
    b.status = status;
    if (status == 10)
        b.started = now();
    m_broadcasts.insert(b.scid, b);
    return b.scid;
}

// The avatar address points at /static/avatar/<id>.png, which staticPicture draws on request; the
// member id is sent as a number.
QJsonObject SimPlatform::userData(const SimAccount &account) const
{
    return QJsonObject{
        {"login_member_id", account.memberId.toInt()},
        {"login_nickname", account.nickname},
        {"login_avatar", base() + QStringLiteral("/static/avatar/%1.png").arg(account.memberId)},
        {"accesstoken", account.token},
        {"login_level", 12},
        {"login_type", "lumora"}};
}

// width and height appear only when the client signed them at create or prevue start, because only
// those calls copy signed fields into params. swfurl leads to pageLive.
QJsonObject SimPlatform::liveData(const SimBroadcast &b) const
{
    QJsonObject data{{"scid", b.scid},
                     {"rtmpurl", rtmpUrl(b)},
                     {"title", b.title},
                     {"cover", b.cover},
                     {"live_category", b.category},
                     {"memberid", b.memberId},
                     {"status", b.status},
                     {"swfurl", base() + QStringLiteral("/www/live/") + b.scid},
                     {"create_time", b.started}};
    if (b.params.contains(QLatin1String("width")))
        data.insert("width", b.params.value(QLatin1String("width")));
    if (b.params.contains(QLatin1String("height")))
        data.insert("height", b.params.value(QLatin1String("height")));
    return data;
}

// Figures derive from the duration in seconds: 600 s gives goldcoins 1200, incr_fans 11, comments
// 60, max_online 33 and hits 1812. Keys set through setResultFigures then replace or add to these.
QJsonObject SimPlatform::resultFigures(SimBroadcast &b)
{
    const qint64 duration = qMax<qint64>(0, b.finished - b.started);
    QJsonObject figures{{"scid", b.scid},
                        {"duration", duration},
                        {"goldcoins", duration * 2},
                        {"incr_fans", duration / 60 + 1},
                        {"comments", duration / 10},
                        {"max_online", duration / 20 + 3},
                        {"hits", duration * 3 + 12}};
    for (auto it = m_resultFigures.constBegin(); it != m_resultFigures.constEnd(); ++it)
        figures.insert(it.key(), it.value());
    return figures;
}

// ---- API operations -----------------------------------------------------------------------------------

QJsonObject SimPlatform::apiCheckQrLogin(ApiCall &call)
{
    const QString code = call.param(QStringLiteral("code"));
    if (code.isEmpty())
        return fail(SimSigning::resultBadRequest, QStringLiteral("The login code is empty."));
    // The first poll of a code counts as 1.
    const int polls = ++m_qrPollCounts[code];
    QString member = m_qrConfirmed.value(code);
    // Auto-confirmation happens when m_qrPolls is 0 or more and the poll count exceeds it. With
    // m_qrPolls = 2, polls 1 and 2 answer "not scanned" and poll 3 confirms. A negative value
    // leaves confirmQrCode as the only way in. The confirmation is stored, so later polls keep
    // succeeding even if m_loginAccount changes.
    if (member.isEmpty() && m_qrPolls >= 0 && polls > m_qrPolls && m_accounts.contains(m_loginAccount)) {
        member = m_loginAccount;
        m_qrConfirmed.insert(code, member);
    }
    // A code confirmed for a member with no account keeps answering "not scanned".
    if (member.isEmpty() || !m_accounts.contains(member))
        return fail(0, QStringLiteral("The QR code has not been scanned yet."));
    const SimAccount &account = m_accounts[member];
    // An account without permission gets 505 on every poll after confirmation.
    if (!account.mayBroadcast)
        return fail(505, QStringLiteral("This account has no permission to broadcast."));
    return ok(userData(account));
}

QJsonObject SimPlatform::apiThirdLogin(ApiCall &call)
{
    // take() removes the code, so it works once: a second exchange, or a code refused for
    // permission, gets 21327 next time.
    const QString member = m_thirdCodes.take(call.param(QStringLiteral("code")));
    if (member.isEmpty() || !m_accounts.contains(member))
        return fail(21327, QStringLiteral("The sign-in code is invalid or has expired."));
    const SimAccount &account = m_accounts[member];
    if (!account.mayBroadcast)
        return fail(505, QStringLiteral("This account has no permission to broadcast."));
    return ok(userData(account));
}

// Puts one value under each of the three keys, one per orientation named by the parameters.
static QJsonObject perKey(const QJsonValue &landscape, const QJsonValue &landscape43,
                          const QJsonValue &portrait)
{
    return QJsonObject{{"pc_h", landscape}, {"pc_h2", landscape43}, {"ios_v", portrait}};
}

// Builds one quality level; bitrate range, fps, gop and the audio values are the same under all
// three keys, and only the resolution differs.
static QJsonObject level(const QString &h, const QString &h43, const QString &v, int fps, int minRate,
                         int maxRate, int gop, int audioRate, int sampleRate, int channel)
{
    const QJsonObject range{{"min", minRate}, {"max", maxRate}};
    return QJsonObject{
        {"video", QJsonObject{{"encoding_resolution", perKey(h, h43, v)},
                              {"rate_range", perKey(range, range, range)},
                              {"fps", perKey(fps, fps, fps)},
                              {"gop", perKey(gop, gop, gop)}}},
        {"audio", QJsonObject{{"rate", perKey(audioRate, audioRate, audioRate)},
                              {"sampling_rate", perKey(sampleRate, sampleRate, sampleRate)},
                              {"sound_channel", perKey(channel, channel, channel)}}},
    };
}

// The layout set by setLiveConfigLayout picks the shape of "data": Empty gives an empty object;
// Profile gives one video object with three modes and a single audio object; PerLevel, the default
// after reset, gives the levels high, standard and fluent.
QJsonObject SimPlatform::liveConfig() const
{
    switch (m_layout) {
    case LMRPlatformSimulator::LiveConfigLayout::Empty:
        return QJsonObject();
    case LMRPlatformSimulator::LiveConfigLayout::Profile: {
        auto profile = [](const QString &name, int rate, const QString &h, const QString &h43,
                          const QString &v) {
            return QJsonObject{{"name", name},
                               {"rate", rate},
                               {"resolution_h", h},
                               {"resolution_h2", h43},
                               {"resolution_v", v}};
        };
        return QJsonObject{
            {"video",
             QJsonObject{
                 {"frame_rate", 20},
                 {"mode",
                  QJsonArray{profile(QStringLiteral("超清"), 2000, "1920*1080", "1440*1080", "1080*1920"),
                             profile(QStringLiteral("高清"), 1000, "1280*720", "960*720", "720*1280"),
                             profile(QStringLiteral("标清"), 600, "960*540", "720*540", "540*960")}}}},
            {"audio", QJsonObject{{"sampling_rate", 44100}, {"channel", 1}}},
        };
    }
    case LMRPlatformSimulator::LiveConfigLayout::PerLevel:
        break;
    }
    return QJsonObject{
        {"high", level("1920*1080", "1440*1080", "1080*1920", 30, 1500, 2500, 60, 128, 48000, 1)},
        {"standard", level("1280*720", "960*720", "720*1280", 20, 600, 1001, 40, 64, 44100, 1)},
        {"fluent", level("854*480", "640*480", "480*854", 15, 300, 500, 30, 48, 44100, 0)},
    };
}

QJsonObject SimPlatform::apiLiveConfig(ApiCall &)
{
    return ok(liveConfig());
}

// call.account is non-null here because the route requires a token.
QJsonObject SimPlatform::apiMemberInfo(ApiCall &call)
{
    const SimAccount &a = *call.account;
    return ok(QJsonObject{{"memberid", a.memberId.toInt()},
                          {"nickname", a.nickname},
                          {"avatar", base() + QStringLiteral("/static/avatar/%1.png").arg(a.memberId)},
                          {"sent_goldcoin", a.sentGold},
                          {"receive_goldcoin", a.receivedGold},
                          {"focustotal", a.following},
                          {"fanstotal", a.fans},
                          {"desc", QStringLiteral("Streaming from the Lumora simulator.")}});
}

// When several parts are named "content" with a file name, the last one wins. The bytes must load
// as a QImage; they are stored unchanged under a .jpg name whatever their format. The name matches
// routePage's uploads pattern, so the returned address is served back, and m_nextUpload keeps
// counting across resets.
QJsonObject SimPlatform::apiUploadImage(ApiCall &call)
{
    const SimMultipartPart *file = nullptr;
    for (const SimMultipartPart &part : qAsConst(call.record.parts)) {
        if (part.name == QLatin1String("content") && !part.fileName.isEmpty())
            file = &part;
    }
    if (!file || file->body.isEmpty())
        return fail(SimSigning::resultBadRequest, QStringLiteral("The request carries no image."));
    QImage image;
    if (!image.loadFromData(file->body))
        return fail(SimSigning::resultBadRequest, QStringLiteral("The uploaded file is not an image."));
    const QString name = QStringLiteral("cover-%1.jpg").arg(m_nextUpload++);
    QFile out(QDir(m_dataDir).filePath(QStringLiteral("uploads/") + name));
    if (!out.open(QIODevice::WriteOnly) || out.write(file->body) != file->body.size())
        return fail(500, QStringLiteral("The image could not be stored."));
    return ok(base() + QStringLiteral("/uploads/") + name);
}

// A scid in the request resumes an existing broadcast of the same member. That path skips the
// verified, title and category checks and only needs status 10; each resume adds 1 to
// params["resumed"].
QJsonObject SimPlatform::apiCreateLive(ApiCall &call)
{
    const SimAccount &account = *call.account;
    if (call.has(QStringLiteral("scid"))) {
        // Resuming a broadcast that is still living on the platform.
        const QString scid = call.param(QStringLiteral("scid"));
        auto it = m_broadcasts.find(scid);
        if (it == m_broadcasts.end() || it->memberId != account.memberId)
            return fail(10002, QStringLiteral("Broadcast %1 not found.").arg(scid));
        if (it->status != 10)
            return fail(
                10004,
                QStringLiteral("Broadcast %1 can not be resumed (status %2).").arg(scid).arg(it->status));
        it->params.insert(QStringLiteral("resumed"), it->params.value(QStringLiteral("resumed")).toInt() + 1);
        return ok(liveData(*it));
    }
    // Checks for a new broadcast run in this order: verified, already living (501 with the living
    // scid in data), title, then category.
    if (!account.verified)
        return fail(505, QStringLiteral("This account is not verified."));
    if (const SimBroadcast *living = livingBroadcastOf(account.memberId))
        return fail(501, QStringLiteral("This account is living now."), QJsonObject{{"scid", living->scid}});

    const QString title = call.param(QStringLiteral("title")).trimmed();
    if (title.isEmpty())
        return fail(SimSigning::resultBadRequest, QStringLiteral("A title is required."));
    // An empty live_category selects the game path: cate_id must be "100" and sub_cate_id must
    // equal a game id as text. games() mixes number and text ids, and toVariant().toString() turns
    // both 1 and "2" into "1" and "2".
    const QString category = call.record.rawField(QStringLiteral("live_category"));
    if (category.isEmpty()) {
        if (call.param(QStringLiteral("cate_id")) != QLatin1String("100"))
            return fail(SimSigning::resultBadRequest, QStringLiteral("Unknown live category."));
        const QString game = call.param(QStringLiteral("sub_cate_id"));
        bool known = false;
        for (const QJsonValue &g : games())
            known = known || g.toObject().value(QLatin1String("id")).toVariant().toString() == game;
        if (!known)
            return fail(SimSigning::resultBadRequest, QStringLiteral("Unknown game \"%1\".").arg(game));
    } else if (category == QLatin1String("2")) {
        bool valid = false;
        const int price = toInt(call.param(QStringLiteral("price")), 0, &valid);
        if (!valid || price <= 0)
            return fail(SimSigning::resultBadRequest,
                        QStringLiteral("The price must be a whole number of coins."));
    } else if (category == QLatin1String("3")) {
        bool known = false;
        for (const QJsonValue &c : courses()) {
            const QJsonObject course = c.toObject();
            known = known || (course.value(QLatin1String("course_id")).toVariant().toString() ==
                                  call.param(QStringLiteral("course_id")) &&
                              course.value(QLatin1String("period_id")).toVariant().toString() ==
                                  call.param(QStringLiteral("period_id")));
        }
        if (!known)
            return fail(SimSigning::resultBadRequest, QStringLiteral("Unknown course period."));
    } else if (category != QLatin1String("1")) {
        return fail(SimSigning::resultBadRequest,
                    QStringLiteral("Unknown live category \"%1\".").arg(category));
    }

    const QString scid = addBroadcastLocked(account.memberId, 10);
    SimBroadcast &b = m_broadcasts[scid];
    b.title = title;
    b.cover = call.param(QStringLiteral("cover"));
    // The game path is stored as category "game".
    b.category = category.isEmpty() ? QStringLiteral("game") : category;
    // Every signed field except the token is kept, so liveData can echo width and height and tests
    // can inspect what was sent.
    for (auto it = call.record.signedParams.cbegin(); it != call.record.signedParams.cend(); ++it) {
        if (it.key() != QLatin1String("_accesstoken"))
            b.params.insert(it.key(), it.value());
    }
    return ok(liveData(b));
}

// A second finish of a broadcast that already has a result returns the stored result and adds no
// gold. Otherwise the broadcast becomes status 11 whatever its status was. One that never started
// gets started = finished, so its duration is 0. The goldcoins figure, overrides included, is
// added to the owner's receivedGold.
QJsonObject SimPlatform::apiFinishLive(ApiCall &call)
{
    const QString scid = call.param(QStringLiteral("scid"));
    auto it = m_broadcasts.find(scid);
    if (it == m_broadcasts.end() || it->memberId != call.account->memberId)
        return fail(10002, QStringLiteral("Broadcast %1 not found.").arg(scid));
    if (it->status == 11 && !it->result.isEmpty())
        return ok(it->result);
    it->status = 11;
    it->finished = now();
    if (it->started == 0)
        it->started = it->finished;
    it->result = resultFigures(*it);
    m_accounts[it->memberId].receivedGold += it->result.value(QLatin1String("goldcoins")).toInt();
    return ok(it->result);
}

// Refusals run in this order: not found, not scheduled or not owned (10002), unverified (505),
// already living returns its data, another broadcast living (501), and any status other than 0,
// such as a finished 11 (10004). Starting copies the signed fields like apiCreateLive.
QJsonObject SimPlatform::apiPrevueStart(ApiCall &call)
{
    const SimAccount &account = *call.account;
    const QString scid = call.param(QStringLiteral("scid"));
    auto it = m_broadcasts.find(scid);
    if (it == m_broadcasts.end() || it->memberId != account.memberId || !it->scheduled)
        return fail(10002, QStringLiteral("Scheduled broadcast %1 not found.").arg(scid));
    if (!account.verified)
        return fail(505, QStringLiteral("This account is not verified."));
    if (it->status == 10)
        return ok(liveData(*it));
    if (const SimBroadcast *living = livingBroadcastOf(account.memberId))
        return fail(501, QStringLiteral("This account is living now."), QJsonObject{{"scid", living->scid}});
    if (it->status != 0)
        return fail(10004,
                    QStringLiteral("Broadcast %1 can not be started (status %2).").arg(scid).arg(it->status));
    it->status = 10;
    it->started = now();
    for (auto p = call.record.signedParams.cbegin(); p != call.record.signedParams.cend(); ++p) {
        if (p.key() != QLatin1String("_accesstoken"))
            it->params.insert(p.key(), p.value());
    }
    return ok(liveData(*it));
}

// Only sets the flag, whatever the broadcast's status.
QJsonObject SimPlatform::apiShare(ApiCall &call)
{
    const QString scid = call.param(QStringLiteral("scid"));
    auto it = m_broadcasts.find(scid);
    if (it == m_broadcasts.end() || it->memberId != call.account->memberId)
        return fail(10002, QStringLiteral("Broadcast %1 not found.").arg(scid));
    it->shared = true;
    return ok(QJsonObject());
}

// The viewer and unverified accounts have these zeroed in resetLocked; the demo account keeps the
// SimAccount defaults.
QJsonObject SimPlatform::apiPermission(ApiCall &call)
{
    const SimAccount &a = *call.account;
    return ok(QJsonObject{{"single_pay", a.singlePay}, {"course_pay", a.coursePay}, {"secret", a.secret}});
}

// "scids" is a comma list; pieces are trimmed and empty ones dropped, so " SC20001, ,SC20002"
// gives two ids. One forced entry is consumed per call, not per scid. A forced entry with an empty
// scid applies to every requested id; otherwise only the matching id is forced and the rest report
// their real status. Unknown scids are left out of data.
QJsonObject SimPlatform::apiLiveStatus(ApiCall &call)
{
    QStringList scids;
    const QStringList pieces = call.record.rawField(QStringLiteral("scids")).split(QLatin1Char(','));
    for (const QString &piece : pieces) {
        if (!piece.trimmed().isEmpty())
            scids.append(piece.trimmed());
    }
    if (scids.isEmpty())
        return fail(SimSigning::resultBadRequest, QStringLiteral("Missing \"scids\"."));
    QPair<QString, int> forced{QString(), 0};
    const bool isForced = !m_forcedLiveStatus.isEmpty();
    if (isForced)
        forced = m_forcedLiveStatus.takeFirst();
    QJsonObject data;
    for (const QString &scid : qAsConst(scids)) {
        if (isForced && (forced.first.isEmpty() || forced.first == scid))
            data.insert(scid, forced.second);
        else if (m_broadcasts.contains(scid))
            data.insert(scid, m_broadcasts.value(scid).status);
    }
    return ok(data);
}

// status must parse as a whole number. The heartbeat is only recorded with the current time and
// does not change the broadcast's status.
QJsonObject SimPlatform::apiHeartbeat(ApiCall &call)
{
    const QString scid = call.param(QStringLiteral("scid"));
    bool valid = false;
    const int status = toInt(call.record.rawField(QStringLiteral("status")), 0, &valid);
    if (!valid)
        return fail(SimSigning::resultBadRequest, QStringLiteral("Missing or bad \"status\"."));
    auto it = m_broadcasts.find(scid);
    if (it == m_broadcasts.end() || it->memberId != call.account->memberId)
        return fail(10002, QStringLiteral("Broadcast %1 not found.").arg(scid));
    it->heartbeats.append(QJsonObject{{"time", now()}, {"status", status}});
    return ok(QJsonObject());
}

// Picks the member's scheduled broadcast with status 0 and the earliest scheduledStart. The strict
// `<` keeps the first one found in map order on ties.
QJsonObject SimPlatform::apiLatestPrevue(ApiCall &call)
{
    const SimBroadcast *next = nullptr;
    for (const SimBroadcast &b : m_broadcasts) {
        if (b.memberId == call.account->memberId && b.scheduled && b.status == 0 &&
            (!next || b.scheduledStart < next->scheduledStart))
            next = &b;
    }
    if (!next)
        return ok(QJsonObject{{"has_prevue", 0}, {"live_info", QJsonObject()}});
    const QString cover = base() + QStringLiteral("/static/cover/%1.png").arg(next->scid);
    return ok(QJsonObject{
        {"has_prevue", 1},
        {"live_info", QJsonObject{{"scid", next->scid},
                                  {"memberid", next->memberId},
                                  {"title", next->title},
                                  {"covers", QJsonObject{{"s", cover}, {"b", cover}}},
                                  {"live_start_time", next->scheduledStart},
                                  {"subscribe_num", next->subscribeNum},
                                  {"category_list", QJsonArray{QJsonObject{{"id", 3}, {"name", "Music"}},
                                                               QJsonObject{{"id", 7}, {"name", "Chat"}}}}}},
    });
}

// Fifteen names over four rounds give 60 topics with ids 1..60. Round 0 uses the plain name; later
// rounds add " 2" to " 4". hot falls by 7 per id, so id 60 has 580. The list is rebuilt on each
// call.
QJsonArray SimPlatform::topics() const
{
    static const QStringList names = {
        QStringLiteral("Music Night"),  QStringLiteral("Game Time"),     QStringLiteral("Cooking Live"),
        QStringLiteral("Travel Diary"), QStringLiteral("Study With Me"), QStringLiteral("Pet Corner"),
        QStringLiteral("Fitness Club"), QStringLiteral("Tech Talk"),     QStringLiteral("Art Studio"),
        QStringLiteral("Dance Floor"),  QStringLiteral("Outdoor Fun"),   QStringLiteral("Movie Chat"),
        QStringLiteral("音乐现场"),     QStringLiteral("美食日记"),      QStringLiteral("旅行故事"),
    };
    QJsonArray list;
    int id = 1;
    // More than one page of the client's page size (50), so that scrolling loads a second page.
    for (int round = 0; round < 4; ++round) {
        for (const QString &name : names) {
            const QString topic = round == 0 ? name : QStringLiteral("%1 %2").arg(name).arg(round + 1);
            list.append(QJsonObject{{"topic_id", id}, {"topic_name", topic}, {"hot", 1000 - id * 7}});
            ++id;
        }
    }
    return list;
}

// page is at least 1 (default 1) and limit is between 1 and 100 (default 20): limit=500 becomes
// 100, limit=0 becomes 1, page=-3 becomes 1.
static void readPaging(const LMRSimRequest &record, int &page, int &limit)
{
    page = qMax(1, toInt(record.rawField(QStringLiteral("page")), 1));
    limit = qBound(1, toInt(record.rawField(QStringLiteral("limit")), 20), 100);
}

QJsonObject SimPlatform::apiRankTopics(ApiCall &call)
{
    int page = 1, limit = 20;
    readPaging(call.record, page, limit);
    // "count" is the number of topics on this page: a page shorter than "limit" is the last one.
    const QJsonArray list = pageOf(topics(), page, limit);
    // With limit 50, page 1 has count 50, page 2 has 10, and page 3 has 0.
    return ok(QJsonObject{{"list", list}, {"page", page}, {"limit", limit}, {"count", list.size()}});
}

QJsonObject SimPlatform::apiSearchTopics(ApiCall &call)
{
    int page = 1, limit = 20;
    readPaging(call.record, page, limit);
    // An empty key matches every topic, because QString::contains of an empty string is true;
    // "music" matches "Music Night" in all four rounds.
    const QString key = call.param(QStringLiteral("key")).trimmed();
    QJsonArray matches;
    for (const QJsonValue &t : topics()) {
        const QString name = t.toObject().value(QLatin1String("topic_name")).toString();
        if (name.contains(key, Qt::CaseInsensitive))
            matches.append(
                QJsonObject{{"topic", name}, {"topic_id", t.toObject().value(QLatin1String("topic_id"))}});
    }
    // Unlike apiRankTopics, "count" is the total number of matches, not the length of this page.
    return ok(QJsonObject{
        {"list", pageOf(matches, page, limit)}, {"page", page}, {"limit", limit}, {"count", matches.size()}});
}

QJsonObject SimPlatform::apiCourseAdminUrl(ApiCall &)
{
    // The catalogue fixes the wire form: "data" is the address itself.
    return ok(base() + QStringLiteral("/www/course/admin"));
}

// Start times are 1 hour, 2 hours and 1 day after now, formatted in local time. Course 502 carries
// its ids and price as text and the others as numbers, so callers compare through
// toVariant().toString().
QJsonArray SimPlatform::courses() const
{
    // Start times are texts, shown as the platform sends them.
    auto at = [](qint64 seconds) {
        return QDateTime::fromSecsSinceEpoch(seconds).toString(QStringLiteral("yyyy-MM-dd hh:mm"));
    };
    const qint64 t = now();
    return QJsonArray{
        QJsonObject{{"course_id", 501},
                    {"period_id", 9001},
                    {"title", QStringLiteral("Live Photography 101: Light")},
                    {"cover", base() + QStringLiteral("/static/course/9001.png")},
                    {"period_start_time", at(t + 3600)},
                    {"price", 30}},
        QJsonObject{{"course_id", "502"},
                    {"period_id", "9002"},
                    {"title", QStringLiteral("Guitar Basics: Chords")},
                    {"cover", base() + QStringLiteral("/static/course/9002.png")},
                    {"period_start_time", at(t + 7200)},
                    {"price", "60"}},
        QJsonObject{{"course_id", 503},
                    {"period_id", 9003},
                    {"title", QStringLiteral("Streaming Setup Clinic")},
                    {"cover", QString()},
                    {"period_start_time", at(t + 86400)},
                    {"price", 0}},
    };
}

QJsonObject SimPlatform::apiPeriodList(ApiCall &)
{
    return ok(QJsonObject{{"list", courses()}});
}

// Any period found in courses() reports status 1; an unknown period gives 10003.
QJsonObject SimPlatform::apiPeriodStatus(ApiCall &call)
{
    const QString period = call.param(QStringLiteral("period_id"));
    for (const QJsonValue &c : courses()) {
        if (c.toObject().value(QLatin1String("period_id")).toVariant().toString() == period)
            return ok(QJsonObject{{"period_id", period}, {"status", 1}});
    }
    return fail(10003, QStringLiteral("Course period %1 not found.").arg(period));
}

// Ids and push_action mix numbers and text; each icon address is drawn by staticPicture with the
// game kind.
QJsonArray SimPlatform::games() const
{
    auto icon = [this](int id) { return base() + QStringLiteral("/static/game/%1.png").arg(id); };
    return QJsonArray{
        QJsonObject{
            {"id", 1}, {"title", QStringLiteral("Lumora Kart")}, {"icon", icon(1)}, {"push_action", 0}},
        QJsonObject{
            {"id", "2"}, {"title", QStringLiteral("Sky Tactics")}, {"icon", icon(2)}, {"push_action", "1"}},
        QJsonObject{
            {"id", 3}, {"title", QStringLiteral("Pixel Farm")}, {"icon", icon(3)}, {"push_action", 2}},
        QJsonObject{
            {"id", 4}, {"title", QStringLiteral("Star Arena")}, {"icon", icon(4)}, {"push_action", 1}},
    };
}

QJsonObject SimPlatform::apiGames(ApiCall &)
{
    return ok(games());
}

QJsonObject SimPlatform::apiTemplateList(ApiCall &call)
{
    const int page = qMax(1, toInt(call.record.rawField(QStringLiteral("page")), 1));
    // screen "1" lists portrait themes; anything else, absent included, lists landscape ones.
    const bool portrait = call.record.rawField(QStringLiteral("screen")) == QLatin1String("1");
    QJsonArray all;
    for (const SimContent::ThemeInfo &theme : themes()) {
        if (theme.portrait != portrait)
            continue;
        // Portrait ids come as decimal text, landscape ids as numbers: the platform sends both.
        const QJsonValue id = portrait ? QJsonValue(QString::number(theme.id)) : QJsonValue(theme.id);
        // Both addresses match routePage's theme patterns and lead to the files written by
        // prepareFiles.
        all.append(QJsonObject{{"id", id},
                               {"name", theme.name},
                               {"cover", base() + QStringLiteral("/themes/%1/thumb.jpg").arg(theme.id)},
                               {"file_url", base() + QStringLiteral("/themes/%1.zip").arg(theme.id)}});
    }
    return ok(QJsonObject{{"list", pageOf(all, page, kThemePageSize)},
                          {"page", page},
                          {"screen", portrait ? 1 : 0},
                          {"count", all.size()}});
}

QJsonObject SimPlatform::apiCheckVersion(ApiCall &)
{
    // A stored empty url is replaced by the download page at answer time, so it follows the
    // current port while m_version keeps the empty value.
    QJsonObject data = m_version;
    if (data.value(QLatin1String("url")).toString().isEmpty())
        data.insert("url", base() + QStringLiteral("/www/download"));
    return ok(data);
}

// ---- state for tests ------------------------------------------------------------------------------------

void SimPlatform::force(const QString &path, const SimForcedAnswer &answer)
{
    // Answers queue per exact request path, /openapi prefix included for API operations, and
    // route() uses them oldest first.
    QMutexLocker lock(&m_mutex);
    m_forced[path].append(answer);
}

void SimPlatform::forceLiveStatus(int status, const QString &scid)
{
    QMutexLocker lock(&m_mutex);
    // Queues one entry for the next get_live_status call; an empty scid forces every id in that
    // call.
    m_forcedLiveStatus.append({scid, status});
}

void SimPlatform::setBroadcastStatus(const QString &scid, int status)
{
    // An unknown scid is ignored. Setting status 10 records a start time only when none exists, so
    // a later finish gets a real duration.
    QMutexLocker lock(&m_mutex);
    auto it = m_broadcasts.find(scid);
    if (it == m_broadcasts.end())
        return;
    it->status = status;
    if (status == 10 && it->started == 0)
        it->started = now();
}

void SimPlatform::setQrPollsBeforeConfirm(int polls)
{
    QMutexLocker lock(&m_mutex);
    // A negative value disables auto-confirmation. Poll counts already kept per code are not
    // reset, so a lower value can confirm a code on its next poll.
    m_qrPolls = polls;
}

void SimPlatform::setLoginAccount(const QString &memberId)
{
    QMutexLocker lock(&m_mutex);
    m_loginAccount = memberId;
}

void SimPlatform::confirmQrCode(const QString &code, const QString &memberId)
{
    QMutexLocker lock(&m_mutex);
    // An empty memberId uses the login account in force at the moment of this call.
    m_qrConfirmed.insert(code, memberId.isEmpty() ? m_loginAccount : memberId);
}

void SimPlatform::setThirdLoginMode(LMRPlatformSimulator::ThirdLoginMode mode)
{
    QMutexLocker lock(&m_mutex);
    m_thirdLoginMode = mode;
}

QString SimPlatform::issueThirdLoginCode(const QString &memberId)
{
    QMutexLocker lock(&m_mutex);
    // The code is the first 24 hex digits of an MD5 over member, counter and current second; the
    // counter keeps codes issued in the same second distinct.
    const QString code = QString::fromLatin1(
        QCryptographicHash::hash(
            QStringLiteral("%1/%2/%3").arg(memberId).arg(m_nextThirdCode++).arg(now()).toUtf8(),
            QCryptographicHash::Md5)
            .toHex()
            .left(24));
    // The code stays valid until apiThirdLogin exchanges it or a reset clears it.
    m_thirdCodes.insert(code, memberId);
    return code;
}

QString SimPlatform::addLivingBroadcast(const QString &memberId)
{
    QMutexLocker lock(&m_mutex);
    // Gives tests a living broadcast with category "1" and no signed params, so its live data
    // carries no width or height.
    const QString scid = addBroadcastLocked(memberId, 10);
    m_broadcasts[scid].title = QStringLiteral("Broadcast left running");
    m_broadcasts[scid].category = QStringLiteral("1");
    return scid;
}

QString SimPlatform::addScheduledBroadcast(const QString &memberId, qint64 startTime, const QString &title)
{
    QMutexLocker lock(&m_mutex);
    // Status 0 together with scheduled = true is what apiLatestPrevue and apiPrevueStart look for.
    const QString scid = addBroadcastLocked(memberId, 0);
    SimBroadcast &b = m_broadcasts[scid];
    b.scheduled = true;
    b.scheduledStart = startTime;
    b.title = title;
    b.subscribeNum = 26;
    b.category = QStringLiteral("1");
    return scid;
}

void SimPlatform::setLiveConfigLayout(LMRPlatformSimulator::LiveConfigLayout layout)
{
    QMutexLocker lock(&m_mutex);
    m_layout = layout;
}

void SimPlatform::setVersionInfo(const QString &version, int forceUpgrade, const QString &url,
                                 const QString &description)
{
    QMutexLocker lock(&m_mutex);
    // An empty url here makes apiCheckVersion answer with the download page address.
    m_version = QJsonObject{
        {"version", version}, {"force_upgrade", forceUpgrade}, {"url", url}, {"description", description}};
}

void SimPlatform::setUploadTestDelay(int ms)
{
    QMutexLocker lock(&m_mutex);
    // Negative delays are clamped to 0.
    m_uploadDelay = qMax(0, ms);
}

void SimPlatform::setUploadTestRate(qint64 bytesPerSecond)
{
    QMutexLocker lock(&m_mutex);
    // 0 or less turns off the rate-based wait, since routePage only applies it when the rate is
    // above 0.
    m_uploadRate = qMax<qint64>(0, bytesPerSecond);
}

void SimPlatform::setResultFigures(const QJsonObject &figures)
{
    QMutexLocker lock(&m_mutex);
    // Applies to broadcasts finished afterwards; those already finished keep their stored result.
    m_resultFigures = figures;
}

QJsonObject SimPlatform::broadcast(const QString &scid) const
{
    // A snapshot for tests with internal fields such as stream_key and heartbeats; an unknown scid
    // gives an empty object.
    QMutexLocker lock(&m_mutex);
    const auto it = m_broadcasts.constFind(scid);
    if (it == m_broadcasts.constEnd())
        return QJsonObject();
    return QJsonObject{{"scid", it->scid},
                       {"member_id", it->memberId},
                       {"title", it->title},
                       {"cover", it->cover},
                       {"live_category", it->category},
                       {"rtmpurl", rtmpUrl(*it)},
                       {"stream_key", it->streamKey},
                       {"status", it->status},
                       {"scheduled", it->scheduled},
                       {"live_start_time", it->scheduledStart},
                       {"started", it->started},
                       {"finished", it->finished},
                       {"shared", it->shared},
                       {"params", it->params},
                       {"heartbeats", it->heartbeats},
                       {"result", it->result}};
}

QByteArray SimPlatform::uploadedFile(const QString &url) const
{
    QMutexLocker lock(&m_mutex);
    // Only addresses built from the current base() are accepted, so an address issued before a
    // port change no longer matches.
    const QString prefix = base() + QStringLiteral("/uploads/");
    if (!url.startsWith(prefix))
        return QByteArray();
    const QString name = url.mid(prefix.size());
    // A name containing '/' or starting with '.' gives an empty result, which keeps the lookup
    // inside uploads/; a missing file also gives empty bytes.
    if (name.contains(QLatin1Char('/')) || name.startsWith(QLatin1Char('.')))
        return QByteArray();
    QFile file(QDir(m_dataDir).filePath(QStringLiteral("uploads/") + name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString SimPlatform::accessToken(const QString &memberId) const
{
    QMutexLocker lock(&m_mutex);
    // An unknown member returns the token of a default-constructed SimAccount.
    return m_accounts.value(memberId).token;
}

QList<LMRSimRequest> SimPlatform::requests(const QString &path) const
{
    QMutexLocker lock(&m_mutex);
    // An empty path returns the whole log; otherwise entries with exactly that path, oldest first.
    if (path.isEmpty())
        return m_requests;
    QList<LMRSimRequest> matching;
    for (const LMRSimRequest &r : m_requests) {
        if (r.path == path)
            matching.append(r);
    }
    return matching;
}

void SimPlatform::clearRequests()
{
    QMutexLocker lock(&m_mutex);
    m_requests.clear();
    // The byte counter is reset with the log so that handle()'s trimming stays in step.
    m_keptBodyBytes = 0;
}
