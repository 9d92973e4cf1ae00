#pragma once

// The services a window under test is handed: settings in a private folder, an output volume that
// is remembered and an output size the test sets (it emits appSettingChanged itself), and the
// engine service. The program-wide registry stays empty, so a window that fetched its context
// there instead of taking the one it was handed fails the test.
#include "lmrobsservice.h"
#include "lmrtestappcontext.h"

class LMRWindowTestContext : public LMRTestAppContext
{
public:
    LMRWindowTestContext() { LMRServices::setContext(nullptr); }

    int volume = 50;
    QSize resolution{1280, 720};

    int outputVolume(int newValue = -1) override
    {
        if (newValue >= 0)
            volume = qMin(newValue, 100);
        return volume;
    }
    QSize outputResolution(bool *portrait = nullptr, int *frameRate = nullptr) const override
    {
        LMRTestAppContext::outputResolution(portrait, frameRate);
        return resolution;
    }
    // Read at every call: tests make the engine service anew.
    LMRWindowServices services() { return {this, LMROBSService::instance(), nullptr, nullptr}; }
};
