#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

// One broadcast as a start dialog hands it to the live session: a platform broadcast (created,
// started as scheduled or resumed) with its id, push address and the rest of the reply, or a custom
// push with the server and stream key the user typed.
struct LMRBroadcast
{
    // The platform's id as text; empty for a custom push.
    QString scid;
    // "rtmpurl": the platform's push address, server and stream key in one.
    QString pushUrl;
    // "swfurl": where viewers watch the broadcast.
    QString pageUrl;
    // The reply's "data" as it came, with the figures not named above.
    QJsonObject reply;
    // A custom push: the typed server and stream key.
    QString customServer;
    QString customKey;

    bool isCustomPush() const { return m_customPush; }
    // Nothing to push to: no reply data and no custom push.
    bool isNull() const { return !m_customPush && reply.isEmpty(); }

    // From the "data" of a create, scheduled-start or resume reply.
    static LMRBroadcast fromReply(const QJsonObject &data);
    static LMRBroadcast customPush(const QString &server, const QString &key);

    // An id the platform sends as a number or as text, as text: whole numbers without exponent or
    // fraction; empty for anything else.
    static QString idText(const QJsonValue &value);

private:
    bool m_customPush = false;
};
