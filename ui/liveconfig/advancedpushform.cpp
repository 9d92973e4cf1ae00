/*
 * Converts the custom push form to and from the "OutputAdv" settings group and checks it. Encoder
 * parameters stay strings exactly as typed. The output size is stored as one "width*height" string
 * and split back into integers on load. The dialog calls load on opening, then problem, save and
 * broadcast when OK is pressed.
 */
#include "advancedpushform.h"

#include <QCoreApplication>
#include <QSettings>

namespace {
const QString Group = QStringLiteral("OutputAdv");
} // namespace

AdvancedPushForm AdvancedPushForm::load(QSettings &settings, const AdvancedPushForm &defaults)
{
    AdvancedPushForm form;
    // Every value read happens inside the group, and endGroup runs before parsing so the settings
    // object is left at its previous group.
    settings.beginGroup(Group);
    auto text = [&settings](const char *key, const QString &fallback) {
        return settings.value(QLatin1String(key), fallback).toString();
    };
    form.videoBitrate = text("Adv_VBitrate", defaults.videoBitrate);
    form.frameRate = text("Adv_VFPS", defaults.frameRate);
    form.keyframeDistance = text("Adv_VGOP", defaults.keyframeDistance);
    form.audioBitrate = text("Adv_ABitrate", defaults.audioBitrate);
    form.audioSampleRate = text("Adv_ASamplerate", defaults.audioSampleRate);
    form.audioChannels = text("Adv_AChannel", defaults.audioChannels);
    // A default size is formatted the same way as the stored one; for example, width 1280 and
    // height 720 become "1280*720".
    const QString size =
        text("Adv_OutputSize", QStringLiteral("%1*%2").arg(defaults.width).arg(defaults.height));
    settings.endGroup();
    // A missing or non-numeric part becomes 0: "1280" gives width 1280 and height 0, which
    // problem() then rejects.
    const QStringList parts = size.split(QLatin1Char('*'));
    form.width = parts.value(0).trimmed().toInt();
    form.height = parts.value(1).trimmed().toInt();
    return form;
}

const char *AdvancedPushForm::problem() const
{
    if (rtmpUrl.isEmpty() || !rtmpUrl.contains(QLatin1String("rtmp://"), Qt::CaseInsensitive))
        return QT_TRANSLATE_NOOP("AirAdvanceConfigDialog", "Please input rtmp url!");
    const QString parameters[] = {videoBitrate, frameRate,       keyframeDistance,
                                  audioBitrate, audioSampleRate, audioChannels};
    for (const QString &parameter : parameters) {
        // Parameters are only checked for emptiness, not for being numbers.
        if (parameter.isEmpty())
            return QT_TRANSLATE_NOOP("AirAdvanceConfigDialog", "Please check input value!");
    }
    if (width < 1 || height < 1)
        return QT_TRANSLATE_NOOP("AirAdvanceConfigDialog", "Please check input value!");
    return nullptr;
}

void AdvancedPushForm::save(QSettings &settings) const
{
    settings.beginGroup(Group);
    settings.setValue(QStringLiteral("Adv_VBitrate"), videoBitrate);
    settings.setValue(QStringLiteral("Adv_VFPS"), frameRate);
    settings.setValue(QStringLiteral("Adv_VGOP"), keyframeDistance);
    settings.setValue(QStringLiteral("Adv_ABitrate"), audioBitrate);
    settings.setValue(QStringLiteral("Adv_ASamplerate"), audioSampleRate);
    settings.setValue(QStringLiteral("Adv_AChannel"), audioChannels);
    // The size is written in the same "width*height" form that load splits.
    settings.setValue(QStringLiteral("Adv_OutputSize"), QStringLiteral("%1*%2").arg(width).arg(height));
    settings.endGroup();
    // sync writes the group to storage at once instead of waiting for the settings object to
    // flush.
    settings.sync();
}

LMRBroadcast AdvancedPushForm::broadcast() const
{
    return LMRBroadcast::customPush(rtmpUrl, streamKey);
}
