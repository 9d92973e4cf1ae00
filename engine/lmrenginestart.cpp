/*
 * Turns one LMREngineStartSettings value into the service's initEngine call, in the order of that
 * call's arguments.
 */
#include "lmrenginestart.h"

#include "lmrobsservice.h"

int LMREngineStarter::start(const LMREngineStartSettings &settings) const
{
    // programSize is passed whole so initEngine can drop an invalid program display; the 0 fills
    // the argument initEngine ignores.
    return m_engine->initEngine(settings.sceneMode, settings.canvas.width(), settings.canvas.height(),
                                settings.previewWindow, settings.previewSize.width(),
                                settings.previewSize.height(), settings.programWindow, settings.programSize,
                                settings.templateMode, settings.slotNames, 0, settings.liveTemplateMode,
                                settings.pixelRatio);
}
