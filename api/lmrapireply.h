#pragma once

#include <QJsonObject>
#include <functional>

// The answer to a signed request, parsed once. `answered` is false when none came (network or HTTP
// failure, time-out); otherwise `result` is the reply's "result" (1: done; -1 when the body is not a
// JSON object) and `body` the whole reply.
struct LMRApiReply
{
    bool answered = false;
    int result = -1;
    QJsonObject body;

    bool succeeded() const { return answered && result == 1; }
    // The reply's "data" object; empty when there is none.
    QJsonObject data() const { return body.value(QStringLiteral("data")).toObject(); }
    // The reply as the request's caller gets it: null when no answer came.
    const QJsonObject *bodyOrNull() const { return answered ? &body : nullptr; }
};

// Called once with the answer, on the thread of the request's owner.
using LMRApiReplyHandler = std::function<void(const LMRApiReply &reply)>;
