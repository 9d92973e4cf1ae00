/*
 * Builds broadcast records. fromReply copies the id and both addresses out of a platform reply and
 * keeps the whole reply, customPush makes a record that holds only the typed server and key, and
 * idText turns a numeric or text id into text.
 */
#include "lmrbroadcast.h"

#include "lmrjsonnumber.h"

LMRBroadcast LMRBroadcast::fromReply(const QJsonObject &data)
{
    LMRBroadcast broadcast;
    // A number such as 12345 becomes "12345". A number out of 64-bit range, a missing key or any
    // other type gives an empty id.
    broadcast.scid = idText(data.value(QStringLiteral("scid")));
    broadcast.pushUrl = data.value(QStringLiteral("rtmpurl")).toString();
    broadcast.pageUrl = data.value(QStringLiteral("swfurl")).toString();
    broadcast.reply = data;
    return broadcast;
}

LMRBroadcast LMRBroadcast::customPush(const QString &server, const QString &key)
{
    LMRBroadcast broadcast;
    broadcast.customServer = server;
    broadcast.customKey = key;
    // The flag keeps isNull false even though the reply stays empty.
    broadcast.m_customPush = true;
    return broadcast;
}

QString LMRBroadcast::idText(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    qint64 id = 0;
    return LMRJsonNumber::toInt64(value, &id) ? QString::number(id) : QString();
}
