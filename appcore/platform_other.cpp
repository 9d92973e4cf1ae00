#include "platform.h"

#include <QStandardPaths>

#ifdef __GLIBC__
#include <malloc.h>
#endif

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

void lmrTuneMemory()
{
#ifdef __GLIBC__
    // A fixed threshold: glibc otherwise raises it to the largest block freed so far (the engine frees
    // full-canvas textures when the output size changes), and from then on keeps every frame-sized
    // block in the heap, where it stays resident after it is freed. About 10 MB less, at rest and live.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
}
