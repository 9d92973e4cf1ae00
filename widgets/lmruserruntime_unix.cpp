#include "lmruserruntime.h"

#include <QDir>
#include <QStandardPaths>
#include <sys/socket.h>
#include <unistd.h>

QString lmrUserRuntimePath(const QString &stem, const QString &suffix)
{
    // Empty when Qt finds no folder it can trust: another user owns it, or it cannot be made private.
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!runtime.isEmpty())
        return runtime + QLatin1Char('/') + stem + suffix;
    return QDir::tempPath() + QLatin1Char('/') + stem + QLatin1Char('-') + QString::number(getuid()) + suffix;
}

bool lmrPeerIsThisUser(qintptr socketDescriptor)
{
    ucred peer = {};
    socklen_t size = sizeof peer;
    if (::getsockopt(int(socketDescriptor), SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 ||
        size != sizeof peer)
        return false;
    return peer.uid == ::getuid();
}
