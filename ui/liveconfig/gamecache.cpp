/*
 * Keeps one process-wide list of game objects in a function-local static built on first use;
 * games() returns it by value, and replace() swaps in a whole new list.
 */
#include "gamecache.h"

namespace {
QList<QJsonObject> &cache()
{
    static QList<QJsonObject> games;
    return games;
}
} // namespace

QList<QJsonObject> GameCache::games()
{
    return cache();
}

bool GameCache::replace(const QJsonValue &data)
{
    if (!data.isArray())
        return false;
    // Entries that are not objects are dropped: an array holding 1 and an object keeps only the
    // object.
    QList<QJsonObject> games;
    for (const QJsonValue &game : data.toArray()) {
        if (game.isObject())
            games.append(game.toObject());
    }
    cache() = games;
    return true;
}

void GameCache::clear()
{
    cache().clear();
}
