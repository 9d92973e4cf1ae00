#include "livesessionmarker.h"

#include "lmrjsonnumber.h"

#include <QJsonDocument>
#include <QJsonValue>
#include <QSettings>

QJsonObject LMRLiveSessionMarker::parse(const QString &stored)
{
    const QJsonDocument doc = QJsonDocument::fromJson(stored.toUtf8());
    return doc.isObject() ? doc.object() : QJsonObject();
}

QString LMRLiveSessionMarker::scidOf(const QJsonObject &live)
{
    const QJsonValue scid = live.value(QStringLiteral("scid"));
    if (scid.isString()) {
        return scid.toString();
    }
    // Ids are integral; print them without exponent or fraction.
    qint64 id = 0;
    return LMRJsonNumber::toInt64(scid, &id) ? QString::number(id) : QString();
}

QJsonObject LMRLiveSessionMarker::read(QSettings &appSettings)
{
    appSettings.beginGroup(QStringLiteral("LMRGeneral"));
    const QString stored = appSettings.value(QStringLiteral("LiveSession")).toString();
    appSettings.endGroup();
    return parse(stored);
}

QString LMRLiveSessionMarker::readScid(QSettings &appSettings)
{
    return scidOf(read(appSettings));
}
