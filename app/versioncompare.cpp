/*
 * Compares two dotted version strings to decide whether the update check should fire.
 */
#include "versioncompare.h"

#include <QStringList>

bool lmrIsNewerVersion(const QString &serverVersion, const QString &localVersion)
{
    const QStringList server = serverVersion.split(QLatin1Char('.'));
    const QStringList local = localVersion.split(QLatin1Char('.'));
    if (server.size() != 4 || local.size() != 4)
        return false;
    // Non-numeric parts read as 0, since toInt returns 0 on failure.
    for (int i : {0, 1, 3}) {
        if (server.at(i).toInt() > local.at(i).toInt())
            return true;
    }
    return false;
}
