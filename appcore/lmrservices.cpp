/*
 * Holds one process-wide application context behind a QPointer, so a deleted context reads back as
 * null.
 */
#include "lmrservices.h"

#include <QPointer>

namespace {
QPointer<LMRAppContext> &registeredContext()
{
    static QPointer<LMRAppContext> context;
    return context;
}
} // namespace

LMRAppContext *LMRServices::context()
{
    return registeredContext();
}

void LMRServices::setContext(LMRAppContext *context)
{
    registeredContext() = context;
}
