#pragma once

#include <QJsonObject>
#include <QString>

class QSettings;

// The interrupted-broadcast marker: key "LiveSession" of group "LMRGeneral" in app.ini, the
// compact JSON object {"scid": ...} written while a broadcast runs. Only reading lives here;
// writing and clearing go through the application's saveLiveSession so the user context
// follows.
class LMRLiveSessionMarker
{
public:
    // Parses a stored value. A value that is not a JSON object means no marker.
    static QJsonObject parse(const QString &stored);
    // The broadcast id as text; the platform may send it as a number or as text.
    static QString scidOf(const QJsonObject &live);

    static QJsonObject read(QSettings &appSettings);
    static QString readScid(QSettings &appSettings);
};
