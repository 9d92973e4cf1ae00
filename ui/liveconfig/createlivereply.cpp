/*
 * Maps the result code of a failed create reply to the way the dialog answers it; only a 501 that
 * carries the running broadcast's scid offers to finish that broadcast, and every other unknown
 * code falls to Other.
 */
#include "createlivereply.h"

#include "livecreateparams.h"

CreateLiveFailure CreateLiveFailure::classify(int result, const QJsonObject &reply)
{
    CreateLiveFailure failure;
    switch (result) {
    case 505:
        failure.kind = NotVerified;
        break;
    case 501:
        failure.runningScid = LiveCreateParams::valueText(
            reply.value(QStringLiteral("data")).toObject().value(QStringLiteral("scid")));
        // Without the running broadcast's id there is nothing to finish: show the platform's message.
        if (failure.runningScid.isEmpty())
            break;
        failure.kind = AlreadyLiving;
        failure.offerCancel = true;
        break;
    case -1:
        failure.kind = Failed;
        break;
    default:
        failure.kind = Other;
        break;
    }
    return failure;
}
