/*
 * Shared handling of the platform's answers when a broadcast is started: started turns a
 * successful reply into a broadcast and may share it, askAfterRefusal shows a classified refusal
 * and may return the running broadcast's id, and takeFinished reads the answer to finishing that
 * broadcast. Texts are translated with the caller's context, so each caller must list the same
 * source texts.
 */
#include "livestartreply.h"

#include "createlivereply.h"
#include "livecreateparams.h"
#include "lmralertdialog.h"
#include "lmrapiservice.h"
#include "lmrservices.h"

#include <QApplication>
#include <QSettings>

const char *const LiveStartReply::NotVerifiedText =
    "You're not verified.<br/>Please use mobile app to verify.<br/>Not have app? Please download it from ";

LMRBroadcast LiveStartReply::started(const LMRWindowServices &services, const LMRApiReply &reply,
                                     const QString &memberId)
{
    const QJsonObject data = reply.data();
    if (!reply.succeeded() || data.isEmpty())
        return LMRBroadcast();
    LMRAppContext *app = services.context;
    // ShareSNS counts as on when unset; without a context or settings nothing is shared.
    const bool share =
        app && app->appSettings() && app->appSettings()->value(QStringLiteral("Output/ShareSNS"), 1).toBool();
    if (share && !memberId.isEmpty())
        services.api->shareWeiboLiveVideo(memberId,
                                          LiveCreateParams::valueText(data.value(QLatin1String("scid"))));
    return LMRBroadcast::fromReply(data);
}

QString LiveStartReply::askAfterRefusal(const LMRWindowServices &services, int result,
                                        const QJsonObject &reply, const char *context)
{
    // A success without the broadcast's data cannot be streamed to.
    const int shownResult = result == 1 ? -1 : result;
    // CreateLiveFailure::classify therefore sees -1 rather than 1 for such a reply.
    const CreateLiveFailure failure = CreateLiveFailure::classify(shownResult, reply);
    LMRAlertDialog alert(QApplication::activeWindow());
    alert.setTitle(QCoreApplication::translate(context, "Tips"));
    alert.setTipsIcon(true);
    alert.setCancelVisible(failure.offerCancel);
    switch (failure.kind) {
    case CreateLiveFailure::NotVerified:
        // The host is appended after translation, so it is not part of the translated source text.
        alert.setMessage(QCoreApplication::translate(context, NotVerifiedText) + services.api->webHost());
        break;
    case CreateLiveFailure::AlreadyLiving:
        alert.setMessage(
            QCoreApplication::translate(context, "Current account is living, do you want to stop it?"));
        break;
    case CreateLiveFailure::Failed:
        alert.setMessage(QCoreApplication::translate(context, "Create live failed."));
        break;
    case CreateLiveFailure::Other:
        alert.setMessage(LMRApiService::errorMessage(&reply));
        break;
    }
    // Only an accepted alert for an AlreadyLiving failure yields the running scid; any other
    // outcome gives an empty text.
    if (alert.exec() != QDialog::Accepted || failure.kind != CreateLiveFailure::AlreadyLiving)
        return QString();
    return failure.runningScid;
}

QJsonObject LiveStartReply::takeFinished(const LMRApiReply &reply, QWidget *parent, const char *context,
                                         bool *finished)
{
    *finished = reply.result == 1;
    // finished is set before either return, so the caller can always read it.
    if (*finished)
        return reply.data();
    LMRAlertDialog::alert(parent, QCoreApplication::translate(context, "Error"),
                          LMRApiService::errorMessage(reply.bodyOrNull()));
    return QJsonObject();
}
