/*
 * Stores the interrupted-broadcast marker in the application settings as a compact JSON text and
 * reads it back. `write` and `clear` sync straight away. `read` and `readScid` pass the stored
 * text through `parse`, so a missing or malformed entry comes back as an empty object.
 */
#include "livesessionmarker.h"

#include "lmrbroadcast.h"

#include <QJsonDocument>
#include <QJsonValue>
#include <QSettings>

namespace {

const QString Key = QStringLiteral("LMRGeneral/LiveSession");

} // namespace

QJsonObject LMRLiveSessionMarker::parse(const QString &stored)
{
    const QJsonDocument doc = QJsonDocument::fromJson(stored.toUtf8());
    // Anything that does not parse as a JSON object gives an empty object, for example an array or
    // plain text.
    return doc.isObject() ? doc.object() : QJsonObject();
}

QString LMRLiveSessionMarker::scidOf(const QJsonObject &live)
{
    return LMRBroadcast::idText(live.value(QStringLiteral("scid")));
}

QJsonObject LMRLiveSessionMarker::read(QSettings &appSettings)
{
    // The group together with this key names the same entry as `Key`, which `write` and `clear`
    // use.
    appSettings.beginGroup(QStringLiteral("LMRGeneral"));
    const QString stored = appSettings.value(QStringLiteral("LiveSession")).toString();
    appSettings.endGroup();
    return parse(stored);
}

QString LMRLiveSessionMarker::readScid(QSettings &appSettings)
{
    return scidOf(read(appSettings));
}

void LMRLiveSessionMarker::write(QSettings &appSettings, const QJsonValue &scid)
{
    const QJsonObject marker{{QStringLiteral("scid"), scid}};
    appSettings.setValue(Key, QString::fromUtf8(QJsonDocument(marker).toJson(QJsonDocument::Compact)));
    // Written at once: the marker is what survives a crash.
    appSettings.sync();
}

void LMRLiveSessionMarker::clear(QSettings &appSettings)
{
    // Synced like `write`, so a removed marker also stays removed after a crash.
    appSettings.remove(Key);
    appSettings.sync();
}
