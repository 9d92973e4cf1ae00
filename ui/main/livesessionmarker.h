#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

class QSettings;

// The interrupted-broadcast marker: key "LiveSession" of group "LMRGeneral" in app.ini, the
// compact JSON object {"scid": ...} written while a broadcast runs. The live session writes and
// clears it; the id is kept as the platform sent it (number or text).
class LMRLiveSessionMarker
{
public:
    // Parses a stored value. A value that is not a JSON object means no marker.
    static QJsonObject parse(const QString &stored);
    // The broadcast id as text; the platform may send it as a number or as text.
    static QString scidOf(const QJsonObject &live);

    static QJsonObject read(QSettings &appSettings);
    static QString readScid(QSettings &appSettings);
    static void write(QSettings &appSettings, const QJsonValue &scid);
    static void clear(QSettings &appSettings);
};
