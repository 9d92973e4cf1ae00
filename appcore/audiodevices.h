#pragma once

#include <QString>
#include <QVector>
#include <optional>

struct LMRAudioDeviceItem
{
    QString id;
    QString name;
};

// What the engine reports about audio devices.
struct LMRAudioDeviceState
{
    QVector<LMRAudioDeviceItem> inputs;  // microphones
    QVector<LMRAudioDeviceItem> outputs; // desktop audio
    QString currentInput;
    QString currentOutput;
};

struct LMRAudioDeviceChoice
{
    QString auxId;
    QString desktopId;
};

// The microphone and desktop-audio ids to store, given what is stored (nullopt = key absent) and what
// the engine has. A single microphone always wins, so a stale id never leaves the user without sound.
LMRAudioDeviceChoice lmrChooseAudioDevices(const std::optional<QString> &storedAux,
                                           const std::optional<QString> &storedDesktop,
                                           const LMRAudioDeviceState &info);
