#include "lmruserruntime.h"

// Not built on Linux. The name as it is (a named pipe's), and the peer is not checked here.

QString lmrUserRuntimePath(const QString &stem, const QString &suffix)
{
    return stem + suffix;
}

bool lmrPeerIsThisUser(qintptr)
{
    return true;
}
