// What the program reads back from its own files at start: the remembered user ("UserSession"),
// the interrupted-broadcast marker ("LiveSession"), live_config.json and the custom push settings.
#include "fuzzinput.h"
#include "livesessionmarker.h"
#include "lmrusercontext.h"
#include "outputprofile.h"

#include <QJsonDocument>
#include <QJsonObject>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = fuzzBytes(data, size);
    const QString text = QString::fromUtf8(bytes);

    const QJsonObject marker = LMRLiveSessionMarker::parse(text);
    (void)LMRLiveSessionMarker::scidOf(marker);

    const QJsonObject stored = QJsonDocument::fromJson(bytes).object();
    if (!stored.isEmpty())
        LMRUserContext::instance()->setUserInfo(stored);
    LMRUserContext::instance()->clear();

    const LMRQualityLabels labels{QStringLiteral("UHD"), QStringLiteral("HD"), QStringLiteral("SD")};
    LMROutputChoice choice;
    choice.quality = labels.hd;
    const LMROutputProfile current = LMROutputProfiles::profile(stored, choice, labels);

    // The custom push group is free text: every field takes the input in turn.
    const QStringList fields = text.split(QLatin1Char('\n'));
    LMRAdvancedOutput adv;
    adv.videoBitrate = fields.value(0);
    adv.frameRate = fields.value(1);
    adv.keyframeDistance = fields.value(2);
    adv.audioBitrate = fields.value(3);
    adv.audioSampleRate = fields.value(4);
    adv.audioChannels = fields.value(5);
    adv.outputSize = fields.value(6, text);
    (void)LMROutputProfiles::advanced(current, adv);
    (void)LMROutputProfiles::parseResolution(text);
    return 0;
}
