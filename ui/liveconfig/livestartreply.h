#pragma once

#include "lmrapireply.h"
#include "lmrbroadcast.h"
#include "lmrservices.h"

#include <QJsonObject>
#include <QString>

class QWidget;

// How the dialogs that start a broadcast on the platform (the live config dialog creating one, the
// scheduled live dialog starting one) answer the platform's reply. Texts are translated in the
// caller's context, which holds them too.
class LiveStartReply
{
public:
    // Result 1 with the broadcast's data: the broadcast, shared when "ShareSNS" is on. A null broadcast
    // for anything else.
    static LMRBroadcast started(const LMRWindowServices &services, const LMRApiReply &reply,
                                const QString &memberId);

    // The "Tips" alert for a refusal. Returns the id of the broadcast still running on the platform
    // when the user agreed to finish it (result 501), else an empty text.
    static QString askAfterRefusal(const LMRWindowServices &services, int result, const QJsonObject &reply,
                                   const char *context);

    // The answer to finishing the running broadcast: with result 1 the figures are returned
    // (`finished` set), otherwise the platform's message is shown.
    static QJsonObject takeFinished(const LMRApiReply &reply, QWidget *parent, const char *context,
                                    bool *finished);

    // Source texts, kept in each caller's context.
    static const char *const NotVerifiedText;
};
