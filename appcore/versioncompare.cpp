#include "versioncompare.h"

#include <QStringList>

bool lmrIsNewerVersion(const QString &serverVersion, const QString &localVersion)
{
    const QStringList server = serverVersion.split(QLatin1Char('.'));
    const QStringList local = localVersion.split(QLatin1Char('.'));
    if (server.size() != 4 || local.size() != 4)
        return false;
    // The third part is a build counter that differs between channels; it does not order releases.
    // The first compared part that differs decides, so 1.0.0.9 is older than 2.0.0.1.
    for (int i : {0, 1, 3}) {
        const int s = server.at(i).toInt();
        const int l = local.at(i).toInt();
        if (s != l)
            return s > l;
    }
    return false;
}
