#pragma once

#include <QJsonObject>
#include <QString>

// How the config dialog answers a create reply that is not a success.
struct CreateLiveFailure
{
    enum Kind {
        NotVerified,   // 505
        AlreadyLiving, // 501: offer to finish the running broadcast
        Failed,        // -1: no envelope
        Other,         // the platform's own message
    };
    Kind kind = Other;
    bool offerCancel = false;
    QString runningScid; // 501: the broadcast still running on the platform

    static CreateLiveFailure classify(int result, const QJsonObject &reply);
};
