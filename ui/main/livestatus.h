#pragma once

#include <QJsonObject>
#include <QString>

// Decisions of a running broadcast that need no window: what a status reply or an engine
// event means for the broadcast. Messages are English source texts of the "MainDialog"
// translation context; the window translates them when it shows them.
namespace LMRLiveStatus {

// Reads the status of broadcast `scid` from a get_live_status reply: the member of "data"
// named by the scid, an integer or its decimal text. Missing or unreadable counts as 0.
int statusFromReply(const QJsonObject *reply, const QString &scid);

struct StatusOutcome
{
    bool keepPolling = false;
    bool finish = false;
    const char *message = ""; // shown titled "Error" when finish is set
};

// 11 (finished) and negative statuses end the broadcast; every other status keeps it alive.
StatusOutcome outcomeForStatus(int status);

struct EngineEventOutcome
{
    bool handled = false; // unknown codes are ignored
    bool finishWhenLiving = false;
    const char *message = "";
};

EngineEventOutcome outcomeForEngineEvent(int code);

// A stored interrupted broadcast is offered for resumption only while the platform still
// reports it alive and unfinished (10); any other status makes the marker stale.
enum class ResumeAction { Offer, ClearMarker };
ResumeAction resumeActionForStatus(int status);

// A scheduled broadcast ("lastest_prevue" reply) is used when it exists and starts within
// 900 seconds of now, or at any time with `skipTimer`. Fills `liveInfo` when used.
constexpr qint64 ScheduledWindowSeconds = 900;
bool useScheduledBroadcast(int result, const QJsonObject *reply, qint64 nowSecs, bool skipTimer,
                           QJsonObject *liveInfo);

} // namespace LMRLiveStatus
