#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QList>

// The games last received from the platform, shared by every game picker of the process so that a
// picker shows them at once; emptied when the user signs out. GUI thread only.
class GameCache
{
public:
    static QList<QJsonObject> games();
    // Replaces the cache by the objects of a reply's "data" array, in order; false (cache kept) for
    // anything that is not an array.
    static bool replace(const QJsonValue &data);
    static void clear();
};
