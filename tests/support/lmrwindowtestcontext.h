#pragma once

// The services a window under test is handed: settings in a private folder, an output volume that
// is remembered and an output size the test sets (it emits appSettingChanged itself), and the
// engine service.
#include "lmrapiservice.h"
#include "lmrobsservice.h"
#include "lmrtestappcontext.h"

class LMRWindowTestContext : public LMRTestAppContext
{
public:
    int volume = 50;
    QSize resolution{1280, 720};
    // The output's orientation as the settings chose it ("Output/Orientation").
    bool portrait = false;
    // Handed to the windows that show themes (the live panel's theme panel); none unless a test sets it.
    LMRThemeService *themes = nullptr;
    // What the window last asked of the desktop sound: -1 nothing yet, 0 off, 1 on.
    int desktopAudio = -1;

    int outputVolume(int newValue = -1) override
    {
        if (newValue >= 0)
            volume = qMin(newValue, 100);
        return volume;
    }
    void setDesktopAudioEnabled(bool enabled) override { desktopAudio = enabled ? 1 : 0; }
    QSize outputResolution(bool *portrait = nullptr, int *frameRate = nullptr) const override
    {
        LMRTestAppContext::outputResolution(portrait, frameRate);
        if (portrait)
            *portrait = this->portrait;
        return resolution;
    }
    // Read at every call: tests make the engine service anew. Windows that show the signed-in user
    // (the main window) are handed the user context too.
    LMRWindowServices services(LMRUserContext *user = nullptr)
    {
        return {this, LMROBSService::instance(), LMRApiService::instance(), user, themes};
    }
};
