#pragma once

#include <QString>
#include <QVector>

// One entry of a device list: the engine's id and what the user reads.
struct LMRDeviceChoice
{
    QString id;
    QString name;

    bool operator==(const LMRDeviceChoice &other) const { return id == other.id && name == other.name; }
};

// The microphone and desktop-audio lists of the settings dialog.
namespace LMRDeviceChoices {

// The engine's devices with the fixed choices always present: "default" first unless the engine
// lists it, "disabled" right after "default" unless listed. Without a sound server the engine lists
// nothing, and the user can still pick or keep one of the two. Names of the fixed choices are empty
// (the dialog shows them translated).
QVector<LMRDeviceChoice> withFixedChoices(const QVector<LMRDeviceChoice> &engineDevices);

// Why the lists hold only the fixed choices, as a source text of the "SettingDialog" context; null
// when the engine listed devices of both kinds.
const char *emptyReason(bool noMicrophones, bool noDesktopDevices);

} // namespace LMRDeviceChoices
