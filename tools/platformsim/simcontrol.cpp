// Control requests under "/__sim/": how tests and scripts steer a running simulator.
#include "simplatform.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QMutexLocker>
#include <cstring>

namespace {
// Turns one recorded request into the JSON listed by the "requests" control.
QJsonObject requestJson(const LMRSimRequest &r)
{
    // In fields a repeated name keeps only its last value; field_order keeps every name in the
    // order sent, repeats included.
    QJsonObject fields;
    for (const auto &f : r.fields)
        fields.insert(f.first, f.second);
    QJsonArray fieldOrder;
    for (const auto &f : r.fields)
        fieldOrder.append(f.first);
    QJsonObject signedParams;
    for (auto it = r.signedParams.cbegin(); it != r.signedParams.cend(); ++it)
        signedParams.insert(it.key(), it.value());
    // raw_fields keeps each raw pair as a two-element array, in the order recorded.
    QJsonArray raw;
    for (const auto &f : r.rawFields)
        raw.append(QJsonArray{f.first, f.second});
    QJsonArray parts;
    // Multipart parts are described by name, file name and size only; their bodies are left out.
    for (const SimMultipartPart &p : r.parts)
        parts.append(QJsonObject{{"name", p.name}, {"filename", p.fileName}, {"size", p.body.size()}});
    QJsonObject reply = r.replyObject();
    // The body text is included only up to 4096 bytes. Larger bodies show an empty string, while
    // body_size still gives the real length.
    return QJsonObject{{"method", QString::fromLatin1(r.method)},
                       {"path", r.path},
                       {"query", QString::fromUtf8(r.rawQuery)},
                       {"content_type", QString::fromLatin1(r.contentType)},
                       {"body_size", r.body.size()},
                       {"body", r.body.size() <= 4096 ? QString::fromUtf8(r.body) : QString()},
                       {"signed_form", r.signedForm},
                       {"signature_valid", r.signatureValid},
                       {"time", r.time},
                       {"fields", fields},
                       {"field_order", fieldOrder},
                       {"signed_params", signedParams},
                       {"sdkid_signed", r.sdkidSigned},
                       {"raw_fields", raw},
                       {"parts", parts},
                       {"http_status", r.httpStatus},
                       {"result", r.result},
                       {"reply", reply}};
}

// Every control answer is JSON with an "ok" field: status 200 on success, 400 on failure. The "ok"
// value overwrites a key of the same name in extra.
SimHttpResponse answer(bool ok, const QJsonObject &extra = QJsonObject())
{
    QJsonObject body = extra;
    body.insert("ok", ok);
    SimHttpResponse r = SimHttpResponse::json(body);
    r.status = ok ? 200 : 400;
    return r;
}
} // namespace

SimHttpResponse SimPlatform::routeControl(const SimHttpRequest &request)
{
    // The command is the path after "/__sim/": "/__sim/qr/confirm" gives "qr/confirm".
    const QString command = request.path.mid(int(strlen("/__sim/")));
    // Values come from the query, or from a form body for POSTs.
    QUrlQuery values = request.query;
    // Form fields are appended after the query's items. queryItemValue returns the first match, so
    // a key given in both places takes the query's value.
    if (request.header("content-type").startsWith("application/x-www-form-urlencoded"))
        for (const auto &item : QUrlQuery(QString::fromUtf8(request.body)).queryItems(QUrl::FullyDecoded))
            values.addQueryItem(item.first, item.second);
    auto value = [&values](const char *key) {
        return values.queryItemValue(QLatin1String(key), QUrl::FullyDecoded);
    };
    auto has = [&values](const char *key) { return values.hasQueryItem(QLatin1String(key)); };
    // valid comes back false both for a missing key and for text that is not an integer.
    auto number = [&value](const char *key, bool *valid) { return value(key).toInt(valid); };

    // Snapshot of the whole simulator: accounts, broadcasts and, for each QR code, its poll count
    // and the member recorded as confirming it.
    if (command == QLatin1String("state")) {
        QJsonArray broadcasts;
        for (const SimBroadcast &b : qAsConst(m_broadcasts))
            broadcasts.append(broadcast(b.scid));
        QJsonArray accounts;
        for (const SimAccount &a : qAsConst(m_accounts))
            accounts.append(QJsonObject{{"memberid", a.memberId},
                                        {"nickname", a.nickname},
                                        {"token", a.token},
                                        {"may_broadcast", a.mayBroadcast},
                                        {"verified", a.verified}});
        QJsonObject qr;
        for (auto it = m_qrPollCounts.cbegin(); it != m_qrPollCounts.cend(); ++it)
            qr.insert(it.key(),
                      QJsonObject{{"polls", it.value()}, {"confirmed_by", m_qrConfirmed.value(it.key())}});
        // paused reads false when no isPaused callback is set.
        return answer(true, QJsonObject{{"port", m_port},
                                        {"paused", isPaused && isPaused()},
                                        {"rtmp_base", m_options.rtmpBase},
                                        {"qr_polls_before_confirm", m_qrPolls},
                                        {"login_account", m_loginAccount},
                                        {"accounts", accounts},
                                        {"broadcasts", broadcasts},
                                        {"qr_codes", qr}});
    }
    // Both commands act only through onPause. Without that callback nothing changes, and the reply
    // reports the current state.
    if (command == QLatin1String("pause") || command == QLatin1String("resume")) {
        // A stalled platform: requests are read but not answered until "/__sim/resume".
        if (onPause)
            onPause(command == QLatin1String("pause"));
        return answer(true, QJsonObject{{"paused", isPaused && isPaused()}});
    }
    // Lists the recorded requests selected by path, each built by requestJson.
    if (command == QLatin1String("requests")) {
        const QString path = value("path");
        QJsonArray list;
        for (const LMRSimRequest &r : requests(path))
            list.append(requestJson(r));
        return answer(true, QJsonObject{{"requests", list}});
    }
    if (command == QLatin1String("requests/clear")) {
        clearRequests();
        return answer(true);
    }
    if (command == QLatin1String("reset")) {
        resetLocked();
        return answer(true);
    }
    // One kind of forced answer is taken, by precedence: http, then raw, then result with optional
    // msg and data. http and result must parse as integers; raw is accepted even when empty.
    if (command == QLatin1String("force")) {
        const QString path = value("path");
        if (path.isEmpty())
            return answer(false, QJsonObject{{"error", "path is required"}});
        SimForcedAnswer forced;
        bool valid = false;
        if (has("http")) {
            forced.kind = SimForcedAnswer::HttpStatus;
            forced.httpStatus = number("http", &valid);
        } else if (has("raw")) {
            forced.kind = SimForcedAnswer::RawBody;
            forced.body = value("raw").toUtf8();
            valid = true;
        } else {
            forced.result = number("result", &valid);
            forced.msg = value("msg");
            if (has("data")) {
                QJsonParseError error;
                // data must be valid JSON; an array is stored as an array, and anything else is
                // stored as an object.
                const QJsonDocument doc = QJsonDocument::fromJson(value("data").toUtf8(), &error);
                if (error.error != QJsonParseError::NoError)
                    return answer(false, QJsonObject{{"error", "data is not JSON"}});
                forced.data = doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object());
            }
        }
        // Reached when neither http nor result parsed as an integer.
        if (!valid)
            return answer(false, QJsonObject{{"error", "result, http or raw is required"}});
        force(path, forced);
        return answer(true);
    }
    // live_status requires an scid that is already known, while force_live_status passes status
    // and scid on without checking the scid.
    if (command == QLatin1String("live_status") || command == QLatin1String("force_live_status")) {
        bool valid = false;
        const int status = number("status", &valid);
        if (!valid)
            return answer(false, QJsonObject{{"error", "status is required"}});
        if (command == QLatin1String("force_live_status")) {
            forceLiveStatus(status, value("scid"));
            return answer(true);
        }
        if (!m_broadcasts.contains(value("scid")))
            return answer(false, QJsonObject{{"error", "unknown scid"}});
        setBroadcastStatus(value("scid"), status);
        return answer(true);
    }
    // Only code is required; member is passed on even when it is absent.
    if (command == QLatin1String("qr/confirm")) {
        if (value("code").isEmpty())
            return answer(false, QJsonObject{{"error", "code is required"}});
        confirmQrCode(value("code"), value("member"));
        return answer(true);
    }
    if (command == QLatin1String("qr/polls")) {
        bool valid = false;
        const int polls = number("n", &valid);
        if (!valid)
            return answer(false, QJsonObject{{"error", "n is required"}});
        setQrPollsBeforeConfirm(polls);
        return answer(true);
    }
    // Only a member present in m_accounts can become the login account.
    if (command == QLatin1String("login_account")) {
        if (!m_accounts.contains(value("member")))
            return answer(false, QJsonObject{{"error", "unknown member"}});
        setLoginAccount(value("member"));
        return answer(true);
    }
    // Maps page, code and error to the three third-login modes; any other value is refused.
    if (command == QLatin1String("third_login")) {
        const QString mode = value("mode");
        if (mode == QLatin1String("page"))
            setThirdLoginMode(LMRPlatformSimulator::ThirdLoginMode::Page);
        else if (mode == QLatin1String("code"))
            setThirdLoginMode(LMRPlatformSimulator::ThirdLoginMode::AutoCode);
        else if (mode == QLatin1String("error"))
            setThirdLoginMode(LMRPlatformSimulator::ThirdLoginMode::AutoError);
        else
            return answer(false, QJsonObject{{"error", "mode is page, code or error"}});
        return answer(true);
    }
    // Without a member value, member 10001 is used, and it must exist too. The reply carries the
    // new broadcast's scid.
    if (command == QLatin1String("living")) {
        const QString member = has("member") ? value("member") : QStringLiteral("10001");
        if (!m_accounts.contains(member))
            return answer(false, QJsonObject{{"error", "unknown member"}});
        return answer(true, QJsonObject{{"scid", addLivingBroadcast(member)}});
    }
    if (command == QLatin1String("prevue")) {
        const QString member = has("member") ? value("member") : QStringLiteral("10001");
        if (!m_accounts.contains(member))
            return answer(false, QJsonObject{{"error", "unknown member"}});
        bool valid = false;
        // in is seconds from now. A missing or non-numeric in schedules the broadcast 300 s ahead,
        // and a missing title gets a default.
        const int in = number("in", &valid);
        const QString title = has("title") ? value("title") : QStringLiteral("Scheduled demo");
        const QString scid =
            addScheduledBroadcast(member, QDateTime::currentSecsSinceEpoch() + (valid ? in : 300), title);
        return answer(true, QJsonObject{{"scid", scid}});
    }
    // Maps level, profile and empty to the three live-config layouts; any other value is refused.
    if (command == QLatin1String("live_config")) {
        const QString layout = value("layout");
        if (layout == QLatin1String("level"))
            setLiveConfigLayout(LMRPlatformSimulator::LiveConfigLayout::PerLevel);
        else if (layout == QLatin1String("profile"))
            setLiveConfigLayout(LMRPlatformSimulator::LiveConfigLayout::Profile);
        else if (layout == QLatin1String("empty"))
            setLiveConfigLayout(LMRPlatformSimulator::LiveConfigLayout::Empty);
        else
            return answer(false, QJsonObject{{"error", "layout is level, profile or empty"}});
        return answer(true);
    }
    // The version is required; force defaults to 0 when missing or not an integer, and url and
    // description may be empty.
    if (command == QLatin1String("version")) {
        if (value("version").isEmpty())
            return answer(false, QJsonObject{{"error", "version is required"}});
        bool valid = false;
        const int forceUpgrade = number("force", &valid);
        setVersionInfo(value("version"), valid ? forceUpgrade : 0, value("url"), value("description"));
        return answer(true);
    }
    // ms must parse as an integer before it is passed on.
    if (command == QLatin1String("upload_delay")) {
        bool valid = false;
        const int ms = number("ms", &valid);
        if (!valid)
            return answer(false, QJsonObject{{"error", "ms is required"}});
        setUploadTestDelay(ms);
        return answer(true);
    }
    // bps must parse as an integer before it is passed on.
    if (command == QLatin1String("upload_rate")) {
        bool valid = false;
        const int rate = number("bps", &valid);
        if (!valid)
            return answer(false, QJsonObject{{"error", "bps is required"}});
        setUploadTestRate(rate);
        return answer(true);
    }
    if (command == QLatin1String("push_url")) {
        // Plain text, so that shell scripts can pick up the stream without a JSON parser.
        const SimBroadcast *newest = nullptr;
        // Picks the broadcast with status 10 and the latest started value. Because of >=, a later
        // entry in iteration order wins a tie.
        for (const SimBroadcast &b : qAsConst(m_broadcasts)) {
            if (b.status == 10 && (!newest || b.started >= newest->started))
                newest = &b;
        }
        if (!newest)
            return SimHttpResponse::error(404, QStringLiteral("No broadcast is living."));
        // A trailing newline ends the URL line for line-based readers.
        return SimHttpResponse::data(rtmpUrl(*newest).toUtf8() + '\n', "text/plain; charset=utf-8");
    }
    // ok is false when the scid is unknown (an empty object), but the "broadcast" key is present
    // either way.
    if (command == QLatin1String("broadcast")) {
        const QJsonObject b = broadcast(value("scid"));
        return answer(!b.isEmpty(), QJsonObject{{"broadcast", b}});
    }
    // Unknown commands get 404 rather than 400, so a bad command name can be told apart from bad
    // arguments.
    SimHttpResponse unknown =
        answer(false, QJsonObject{{"error", QStringLiteral("unknown control %1").arg(command)}});
    unknown.status = 404;
    return unknown;
}
