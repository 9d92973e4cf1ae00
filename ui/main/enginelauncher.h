#pragma once

#include "lmrenginestart.h"
#include "lmrservices.h"

class LMRDisplay;
class QSettings;

// Puts the engine on the main window's displays: starts it on the first display that is ready, or
// switches the started engine between the live and the director scene, with the stored template
// modes and director slots. After a start it pushes the stored audio devices and output settings;
// after either it sets the desktop audio for the mode and remembers the mode ("EditMode").
class LMREngineLauncher
{
public:
    enum class Result {
        Switched, // the engine was already running
        Started,
        Failed
    };

    explicit LMREngineLauncher(const LMRWindowServices &services) : m_services(services) {}

    // Live mode on the preview display.
    Result showLive(LMRDisplay *preview);
    // Director mode: the preview display and the program display.
    Result showDirector(LMRDisplay *preview, LMRDisplay *program);

    // The template modes and director slot names stored in the settings ("LMRGeneral").
    static LMREngineStartSettings storedSettings(QSettings &settings);

private:
    Result start(const LMREngineStartSettings &settings);
    void finishShowing(bool live);

    LMRWindowServices m_services;
};
