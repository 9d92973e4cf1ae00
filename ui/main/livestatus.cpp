/*
 * Turns platform replies and engine event codes into plain decisions. It reads which status a
 * reply holds, decides whether that status keeps polling or ends the broadcast and with which
 * message, and says what an engine code means. It also decides whether a stored broadcast is
 * offered again and whether a scheduled one is used. Every integer read goes through intFromJson,
 * so a number and its decimal text count alike.
 */
#include "livestatus.h"

#include "lmrjsonnumber.h"

#include <QCoreApplication>
#include <QJsonValue>
#include <QtGlobal>

namespace LMRLiveStatus {

namespace {

// Integers arrive either as JSON numbers or as their decimal text.
int intFromJson(const QJsonValue &value, int fallback)
{
    // Numbers go through QJsonValue::toInt. Text is trimmed and parsed in base 10, so " 12 " gives
    // 12 and "12a" gives the fallback. Any other JSON type gives the fallback.
    if (value.isDouble()) {
        return value.toInt(fallback);
    }
    if (value.isString()) {
        bool ok = false;
        const int parsed = value.toString().trimmed().toInt(&ok, 10);
        return ok ? parsed : fallback;
    }
    return fallback;
}

} // namespace

int statusFromReply(const QJsonObject *reply, const QString &scid)
{
    if (!reply || scid.isEmpty()) {
        return 0;
    }
    // A missing or non-object "data" reads as an empty object, so the lookup is undefined and
    // yields 0; e.g. {"data":{"s1":"11"}} with scid "s1" gives 11.
    return intFromJson(reply->value(QStringLiteral("data")).toObject().value(scid), 0);
}

StatusOutcome outcomeForStatus(int status)
{
    StatusOutcome outcome;
    // 0 to 10 and 12 upward keep polling. 11 and all negatives finish, but only -3, -2, -1 and 11
    // have a message, so -4 finishes with the empty text.
    if (status >= 0 && status != 11) {
        outcome.keepPolling = true;
        return outcome;
    }
    outcome.finish = true;
    switch (status) {
    case -3:
        outcome.message = QT_TRANSLATE_NOOP("MainDialog", "It's failed to save.");
        break;
    case -2:
        outcome.message = QT_TRANSLATE_NOOP("MainDialog", "It's deleted by user.");
        break;
    case -1:
        outcome.message = QT_TRANSLATE_NOOP("MainDialog", "It's deleted by admin.");
        break;
    case 11:
        outcome.message = QT_TRANSLATE_NOOP("MainDialog", "It's finished. You can playback it.");
        break;
    default:
        break;
    }
    return outcome;
}

EngineEventOutcome outcomeForEngineEvent(int code)
{
    struct Row
    {
        int code;
        bool finish;
        const char *message;
    };
    // -8 to -6 only report, while -5 to -1 also end a live broadcast. Codes outside -8..-1 match
    // no row and leave handled false.
    static const Row rows[] = {
        {-8, false, QT_TRANSLATE_NOOP("MainDialog", "Invalid record path.")},
        {-7, false, QT_TRANSLATE_NOOP("MainDialog", "No enough space.")},
        {-6, false, QT_TRANSLATE_NOOP("MainDialog", "Unsupported output format.")},
        {-5, true, QT_TRANSLATE_NOOP("MainDialog", "Disconnected from server.")},
        {-4, true, QT_TRANSLATE_NOOP("MainDialog", "Error occured when connecting server.")},
        {-3, true, QT_TRANSLATE_NOOP("MainDialog", "Invalid live stream")},
        {-2, true, QT_TRANSLATE_NOOP("MainDialog", "Failed to connect server.")},
        {-1, true, QT_TRANSLATE_NOOP("MainDialog", "Invalid output path.")},
    };
    EngineEventOutcome outcome;
    for (const Row &row : rows) {
        if (row.code == code) {
            outcome.handled = true;
            outcome.finishWhenLiving = row.finish;
            outcome.message = row.message;
        }
    }
    return outcome;
}

ResumeAction resumeActionForStatus(int status)
{
    return status == 10 ? ResumeAction::Offer : ResumeAction::ClearMarker;
}

bool useScheduledBroadcast(int result, const QJsonObject *reply, qint64 nowSecs, bool skipTimer,
                           QJsonObject *liveInfo)
{
    // Every early false leaves liveInfo untouched. has_prevue counts only when it reads as 1, as a
    // number or as text.
    if (result != 1 || !reply) {
        return false;
    }
    const QJsonObject data = reply->value(QStringLiteral("data")).toObject();
    if (intFromJson(data.value(QStringLiteral("has_prevue")), 0) != 1) {
        return false;
    }
    const QJsonObject info = data.value(QStringLiteral("live_info")).toObject();
    if (info.isEmpty()) {
        return false;
    }
    if (!skipTimer) {
        const QJsonValue start = info.value(QStringLiteral("live_start_time"));
        qint64 startSecs = 0;
        // A number must pass LMRJsonNumber::toInt64. Anything else is read as decimal text, so a
        // missing start time reads as empty text, fails the parse and rejects the broadcast.
        if (start.isDouble()) {
            if (!LMRJsonNumber::toInt64(start, &startSecs)) {
                return false;
            }
        } else {
            bool ok = false;
            startSecs = start.toString().trimmed().toLongLong(&ok);
            if (!ok) {
                return false;
            }
        }
        // Both sides of now count: with nowSecs 1000, starts at 1800 or 200 (800 off) pass, and
        // 2000 (1000 off) fails.
        if (qAbs(startSecs - nowSecs) > ScheduledWindowSeconds) {
            return false;
        }
    }
    if (liveInfo) {
        *liveInfo = info;
    }
    return true;
}

} // namespace LMRLiveStatus
