#pragma once

#include "audiodevices.h"
#include "outputconfiguration.h"
#include "outputprofile.h"

#include <QString>

// The engine operations the application shell uses, all made through the engine service.
namespace LMRAppEngine {

void switchAux(const QString &deviceId);
void switchDesktopAudio(const QString &deviceId);
void setAuxNoiseSuppression(bool on);
void setOutputVolume(int level);
void setOutputProfile(const LMROutputProfile &profile);
// The output profile the engine was last given.
LMROutputProfile outputProfile();
// False when the engine cannot report its devices (not started).
bool audioDevices(LMRAudioDeviceState *state);
// Stops the engine and destroys the engine service.
void shutdown();

} // namespace LMRAppEngine

// Output settings reach the engine through the engine service.
class LMRAppOutputEngine : public LMROutputEngine
{
public:
    void switchAux(const QString &deviceId) override { LMRAppEngine::switchAux(deviceId); }
    void switchDesktopAudio(const QString &deviceId) override { LMRAppEngine::switchDesktopAudio(deviceId); }
    void setAuxNoiseSuppression(bool on) override { LMRAppEngine::setAuxNoiseSuppression(on); }
    void setOutputVolume(int level) override { LMRAppEngine::setOutputVolume(level); }
    void setOutputProfile(const LMROutputProfile &profile) override
    {
        LMRAppEngine::setOutputProfile(profile);
    }
    LMROutputProfile outputProfile() const override { return LMRAppEngine::outputProfile(); }
    bool audioDevices(LMRAudioDeviceState *state) override { return LMRAppEngine::audioDevices(state); }
};
