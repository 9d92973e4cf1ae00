// A platform reply as the client reads it: the envelope, then every shape a receiver takes from it.
#include "fuzzinput.h"
#include "livesessionmarker.h"
#include "livestatus.h"
#include "lmrapiservice.h"
#include "lmrusercontext.h"
#include "outputprofile.h"

#include <QJsonDocument>
#include <QJsonObject>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QJsonDocument doc = QJsonDocument::fromJson(fuzzBytes(data, size));
    QJsonObject reply = doc.isObject() ? doc.object() : QJsonObject();
    const int result = reply.value(QStringLiteral("result")).toInt(-1);
    (void)LMRApiService::errorMessage(&reply);

    const QJsonObject payload = reply.value(QStringLiteral("data")).toObject();
    (void)LMRLiveStatus::statusFromReply(&reply, QStringLiteral("20001"));
    QJsonObject liveInfo;
    (void)LMRLiveStatus::useScheduledBroadcast(result, &reply, 1700000000, false, &liveInfo);
    (void)LMRLiveStatus::useScheduledBroadcast(result, &reply, 1700000000, true, &liveInfo);
    (void)LMRLiveSessionMarker::scidOf(payload);

    // Sign-in and member replies become the signed-in user.
    LMRUserContext::instance()->setUserInfo(payload);
    LMRUserContext::instance()->clear();

    // The live configuration reply chooses the output profile.
    const LMRQualityLabels labels{QStringLiteral("UHD"), QStringLiteral("HD"), QStringLiteral("SD")};
    for (const QString &quality : {labels.uhd, labels.hd, labels.sd, QStringLiteral("other")}) {
        for (bool portrait : {false, true}) {
            LMROutputChoice choice;
            choice.quality = quality;
            choice.orientation = portrait;
            int frameRate = 0;
            (void)LMROutputProfiles::resolution(payload, choice, labels, &frameRate);
            QString adopted;
            (void)LMROutputProfiles::profile(payload, choice, labels, &adopted);
        }
    }
    return 0;
}
