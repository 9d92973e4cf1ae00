#pragma once

#include "audiodevices.h"
#include "outputprofile.h"

#include <QString>

// The engine operations the application shell uses, all made through the engine service.
namespace LMRAppEngine {

void switchAux(const QString &deviceId);
void switchDesktopAudio(const QString &deviceId);
void setOutputVolume(int level);
void setOutputProfile(const LMROutputProfile &profile);
// The output profile the engine was last given.
LMROutputProfile outputProfile();
// False when the engine cannot report its devices (not started).
bool audioDevices(LMRAudioDeviceState *state);
// Stops the engine and destroys the engine service.
void shutdown();

} // namespace LMRAppEngine
