#include "platform.h"

#include <QStandardPaths>

QString lmrUserDataLocation()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

bool lmrGraphicsRuntimeAvailable()
{
    return true;
}

QString lmrGraphicsRuntimeUrl()
{
    return QString();
}
