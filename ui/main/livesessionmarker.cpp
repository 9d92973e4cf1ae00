#include "livesessionmarker.h"

#include <QJsonDocument>
#include <QJsonValue>
#include <QSettings>
#include <cmath>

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
    if (scid.isDouble()) {
        // Ids are integral; print them without exponent or fraction. A number no 64-bit id can
        // hold names no broadcast (and converting it would be undefined).
        const double number = scid.toDouble();
        if (!std::isfinite(number) || number <= -9.2e18 || number >= 9.2e18)
            return QString();
        return QString::number(static_cast<qint64>(number));
    }
    return QString();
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
