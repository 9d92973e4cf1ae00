/*
 * Builds the device lists so the fixed "default" and "disabled" entries are always present, and
 * picks the translatable text that explains an empty list.
 */
#include "audiodevicechoices.h"

#include <QCoreApplication>

namespace {
const QString Default = QStringLiteral("default");
const QString Disabled = QStringLiteral("disabled");

// A linear search by id alone; -1 means "not listed", and the callers rely on that.
int indexOf(const QVector<LMRDeviceChoice> &choices, const QString &id)
{
    for (int i = 0; i < choices.size(); ++i)
        if (choices.at(i).id == id)
            return i;
    return -1;
}
} // namespace

QVector<LMRDeviceChoice> LMRDeviceChoices::withFixedChoices(const QVector<LMRDeviceChoice> &engineDevices)
{
    QVector<LMRDeviceChoice> choices = engineDevices;
    if (indexOf(choices, Default) < 0)
        choices.prepend({Default, QString()});
    if (indexOf(choices, Disabled) < 0)
        choices.insert(indexOf(choices, Default) + 1, {Disabled, QString()});
    return choices;
}

const char *LMRDeviceChoices::emptyReason(bool noMicrophones, bool noDesktopDevices)
{
    // The combined case is tested first, so having no devices of either kind gives the
    // sound-server text.
    if (noMicrophones && noDesktopDevices)
        return QT_TRANSLATE_NOOP(
            "SettingDialog", "No sound devices found. Is the sound server (PulseAudio or PipeWire) running?");
    if (noMicrophones)
        return QT_TRANSLATE_NOOP("SettingDialog", "No microphone found.");
    if (noDesktopDevices)
        return QT_TRANSLATE_NOOP("SettingDialog", "No desktop audio device found.");
    return nullptr;
}
