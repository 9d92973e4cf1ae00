/*
 * Starts or switches the engine for the live and director layouts. When the engine is not yet
 * running, start settings are built from the stored "LMRGeneral" values plus the displays'
 * windows, sizes and pixel ratio. When it is already running, only the scene is switched. Unless
 * the start failed, both paths finish by setting desktop audio and recording the mode.
 */
#include "enginelauncher.h"

#include "lmrdisplay.h"
#include "lmrobsservice.h"

#include <QSettings>

LMREngineStartSettings LMREngineLauncher::storedSettings(QSettings &settings)
{
    LMREngineStartSettings start;
    settings.beginGroup(QStringLiteral("LMRGeneral"));
    // These defaults apply when a key is absent: template mode 1, live template mode 0, and no
    // source slots.
    start.templateMode = settings.value(QStringLiteral("TpltMode"), 1).toInt();
    start.liveTemplateMode = settings.value(QStringLiteral("LiveTpltMode"), 0).toInt();
    // One bit per director slot: set when the slot holds a source, else its placeholder picture.
    const int sourceSlots = settings.value(QStringLiteral("SourceX"), 0).toInt();
    settings.endGroup();
    // Slot n reads bit n-1. With SourceX = 5 (binary 101) and at least three slots, slots 1 and 3
    // get "LMR_PROGRAM_VIDEO_1" and "LMR_PROGRAM_VIDEO_3", and slot 2 gets "default_image_X2".
    for (int n = 1; n <= LMR_SLOT_COUNT; ++n) {
        start.slotNames << ((sourceSlots & (1 << (n - 1))) ? QStringLiteral("LMR_PROGRAM_VIDEO_%1").arg(n)
                                                           : QStringLiteral("default_image_X%1").arg(n));
    }
    return start;
}

LMREngineLauncher::Result LMREngineLauncher::showLive(LMRDisplay *preview)
{
    Result result = Result::Switched;
    if (m_services.engine->isInitialized()) {
        // The live scene takes no program window, so the handle and size passed are zero.
        m_services.engine->switchScene(LMR_SCENE_NORMAL, 0, 0, 0);
    } else {
        LMREngineStartSettings settings = storedSettings(*m_services.context->appSettings());
        settings.sceneMode = LMR_SCENE_NORMAL;
        settings.canvas = preview->canvasSize();
        settings.previewWindow = static_cast<LMRWindowHandle>(preview->winId());
        settings.previewSize = preview->size();
        settings.pixelRatio = static_cast<float>(preview->devicePixelRatioF());
        result = start(settings);
    }
    // Switched and Started both count as shown. On Failed, the desktop audio and the stored mode
    // stay as they were.
    if (result != Result::Failed)
        finishShowing(true);
    return result;
}

LMREngineLauncher::Result LMREngineLauncher::showDirector(LMRDisplay *preview, LMRDisplay *program)
{
    Result result = Result::Switched;
    if (m_services.engine->isInitialized()) {
        m_services.engine->switchScene(LMR_SCENE_DIRECTOR, static_cast<LMRWindowHandle>(program->winId()),
                                       program->width(), program->height());
    } else {
        LMREngineStartSettings settings = storedSettings(*m_services.context->appSettings());
        settings.sceneMode = LMR_SCENE_DIRECTOR;
        // The program display shows the canvas in director mode.
        settings.canvas = program->canvasSize();
        settings.previewWindow = static_cast<LMRWindowHandle>(preview->winId());
        settings.previewSize = preview->size();
        settings.programWindow = static_cast<LMRWindowHandle>(program->winId());
        settings.programSize = program->size();
        settings.pixelRatio = static_cast<float>(preview->devicePixelRatioF());
        result = start(settings);
    }
    if (result != Result::Failed)
        finishShowing(false);
    return result;
}

LMREngineLauncher::Result LMREngineLauncher::start(const LMREngineStartSettings &settings)
{
    // A negative return from the starter means the start failed. Audio devices and output settings
    // are pushed only after a successful start.
    if (LMREngineStarter(m_services.engine).start(settings) < 0)
        return Result::Failed;
    m_services.context->initAudioDevices();
    m_services.context->applyOutputSettings(false);
    return Result::Started;
}

void LMREngineLauncher::finishShowing(bool live)
{
    // Director mode mixes its own sources: the desktop sound stays out.
    m_services.context->setDesktopAudioEnabled(live);
    QSettings *settings = m_services.context->appSettings();
    settings->setValue(QStringLiteral("LMRGeneral/EditMode"),
                       live ? QStringLiteral("Live") : QStringLiteral("Director"));
    // The mode is written to disk at once instead of waiting for a later QSettings sync.
    settings->sync();
}
