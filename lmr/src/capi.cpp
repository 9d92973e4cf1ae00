// The C interface: every function forwards to the engine.
#include "engine.h"
#include "sourcekinds.h"

#include <lmr/lmr.h>

using lmr::Engine;

extern "C" {

LMR_EXPORT int LMRInit(const LMRInitParam *param)
{
    return Engine::instance().init(param);
}
LMR_EXPORT int LMRSetDataFolder(const char *folder)
{
    return Engine::instance().setDataFolder(folder);
}
LMR_EXPORT bool LMRSceneRestoreInterrupted(void)
{
    return Engine::instance().restoreInterrupted();
}
LMR_EXPORT int LMRSetSceneAside(void)
{
    return Engine::instance().setSceneAside();
}
LMR_EXPORT void LMRUnInit(void)
{
    Engine::instance().uninit();
}
LMR_EXPORT int LMRSave(void)
{
    return Engine::instance().save();
}
LMR_EXPORT int LMRSetNewSettings(int kind, const void *record)
{
    return Engine::instance().setNewSettings(kind, record);
}
LMR_EXPORT int LMRStartStreaming(void)
{
    return Engine::instance().startStreaming();
}
LMR_EXPORT void LMRStopStreaming(void)
{
    Engine::instance().stopStreaming();
}
LMR_EXPORT int LMRStartRecording(void)
{
    return Engine::instance().startRecording();
}
LMR_EXPORT void LMRStopRecording(void)
{
    Engine::instance().stopRecording();
}
LMR_EXPORT int LMRGetOutputStats(int output, LMROutputStats *stats)
{
    return Engine::instance().outputStats(output, stats);
}
LMR_EXPORT int LMRSwitchScene(int mode, LMRWindowHandle window, int width, int height)
{
    return Engine::instance().switchScene(mode, window, width, height);
}
LMR_EXPORT int LMRHandleSEI(const char *data, int length, int expirySeconds)
{
    return Engine::instance().handleSei(data, length, expirySeconds);
}

LMR_EXPORT int CreateSource(int type, const char *name, const void *settings, int visible, int position)
{
    return Engine::instance().createSource(type, name, settings, visible, position);
}
LMR_EXPORT int CreateCamSourceEx(const char *name, LMRCameraList *list, int visible, int position)
{
    return Engine::instance().createCameraList(name, list, visible, position);
}
LMR_EXPORT int CreateMonitorSource(const char *name, LMRMonitorList *list, int visible, int position)
{
    return Engine::instance().createMonitorList(name, list, visible, position);
}
LMR_EXPORT int CreateWinCapSource(const char *name, LMRWindowList *list, int visible, int position)
{
    return Engine::instance().createWindowList(LMR_SOURCE_WINDOW, name, list, visible, position);
}
LMR_EXPORT int CreateGameCapSource(const char *name, LMRWindowList *list, int visible, int position)
{
    return Engine::instance().createWindowList(LMR_SOURCE_GAME, name, list, visible, position);
}
LMR_EXPORT int UpdateSourceSetting(int type, const void *settings)
{
    return Engine::instance().updateSourceSetting(type, settings);
}
LMR_EXPORT bool LMRGetSourceSettingByName(const char *name, int *type, void **settings)
{
    return Engine::instance().getSourceSetting(name, type, settings);
}
LMR_EXPORT void LMRDeleteSourceSetting(int type, void *settings)
{
    lmr::kinds::freeRecord(type, settings);
}
LMR_EXPORT int LMRRenameSource(const char *newName, const char *name)
{
    return Engine::instance().renameSource(newName, name);
}
LMR_EXPORT int LMREnumSource(char *names[LMR_MAX_LIST_ITEMS], int *count)
{
    return Engine::instance().enumSources(names, count);
}
LMR_EXPORT void LMRSourcesItemSelectionChanged(const char *name)
{
    Engine::instance().select(name);
}
LMR_EXPORT int LMRSourcesVisible(const char *name, bool visible)
{
    return Engine::instance().setVisible(name, visible);
}
LMR_EXPORT void LMRCurrentSourceMove(int direction)
{
    Engine::instance().moveCurrent(direction);
}
LMR_EXPORT void LMRCurrentSourceRemove(void)
{
    Engine::instance().removeCurrent();
}
LMR_EXPORT bool LMRGetSourceTransformInfo(const char *name, int *x, int *y, int *width, int *height)
{
    return Engine::instance().getTransform(name, x, y, width, height);
}
LMR_EXPORT bool LMRSetSourceTransformInfo(const char *name, int x, int y, int width, int height)
{
    return Engine::instance().setTransform(name, x, y, width, height);
}
LMR_EXPORT void LMRDisplayVideoInfo(int *canvasWidth, int *canvasHeight, int *outputWidth, int *outputHeight)
{
    Engine::instance().videoInfo(canvasWidth, canvasHeight, outputWidth, outputHeight);
}

LMR_EXPORT void LMRRotate90CW(void)
{
    Engine::instance().rotate(90);
}
LMR_EXPORT void LMRRotate90CCW(void)
{
    Engine::instance().rotate(-90);
}
LMR_EXPORT void LMRFlipHorizontal(void)
{
    Engine::instance().flip(true);
}
LMR_EXPORT void LMRFlipVertical(void)
{
    Engine::instance().flip(false);
}
LMR_EXPORT void LMRResetFlip(void)
{
    Engine::instance().resetFlip();
}
LMR_EXPORT void LMRSetBoundType(int boundType)
{
    Engine::instance().setBoundType(boundType);
}
LMR_EXPORT void LMRStretchToScreen(void)
{
    Engine::instance().stretchToScreen();
}
LMR_EXPORT void LMRResumeDisplay(void)
{
    Engine::instance().resumeDisplay();
}

LMR_EXPORT int UpdateFilterSetting(int kind, const void *record, const char *filterName,
                                   const char *sourceName)
{
    return Engine::instance().updateFilter(kind, record, filterName, sourceName);
}
LMR_EXPORT bool LMRGetFilterSettingByName(const char *filterName, int kind, void *record,
                                          const char *sourceName)
{
    return Engine::instance().getFilter(filterName, kind, record, sourceName);
}

LMR_EXPORT void LMRSetOutputVolLevel(int level)
{
    Engine::instance().setOutputLevel(level);
}
LMR_EXPORT void LMRSetAuxVolLevel(int level)
{
    Engine::instance().setAuxLevel(level);
}
LMR_EXPORT void LMRSetOutputMute(bool mute)
{
    Engine::instance().setOutputMute(mute);
}
LMR_EXPORT void LMRSetAuxMute(bool mute)
{
    Engine::instance().setAuxMute(mute);
}
LMR_EXPORT void LMRGetCurOutputVolLevel(int *level, bool *muted)
{
    Engine::instance().getOutputLevel(level, muted);
}
LMR_EXPORT void LMRGetCurAuxVolLevel(int *level, bool *muted)
{
    Engine::instance().getAuxLevel(level, muted);
}
LMR_EXPORT int LMRSetSourceVolLevel(const char *name, int level)
{
    return Engine::instance().setSourceLevel(name, level);
}
LMR_EXPORT bool LMRGetSourceVolLevel(const char *name, int *level, bool *muted)
{
    return Engine::instance().getSourceLevel(name, level, muted);
}
LMR_EXPORT int LMRSetSourceMute(const char *name, bool mute)
{
    return Engine::instance().setSourceMute(name, mute);
}
LMR_EXPORT int LMRMonitorAudio(const char *name, int monitorType)
{
    return Engine::instance().setMonitorType(name, monitorType);
}
LMR_EXPORT bool LMRGetSourceMonitorType(const char *name, int *monitorType, bool *hasAudio)
{
    return Engine::instance().getMonitorType(name, monitorType, hasAudio);
}
LMR_EXPORT int LMRGetAuxDesktopInfo(LMRAudioDeviceList *list, char **aux, char **desktop)
{
    return Engine::instance().audioDevices(list, aux, desktop);
}
LMR_EXPORT int LMRSwitchAux(const char *deviceId)
{
    return Engine::instance().switchAux(deviceId);
}
LMR_EXPORT int LMRSwitchDesktopAudio(const char *deviceId)
{
    return Engine::instance().switchDesktop(deviceId);
}

LMR_EXPORT void LMRResizeWindow(int canvasWidth, int canvasHeight, int widgetWidth, int widgetHeight,
                                int index)
{
    Engine::instance().resizeWindow(canvasWidth, canvasHeight, widgetWidth, widgetHeight, index);
}
LMR_EXPORT void LMRDisplaySwitch(int canvasWidth, int canvasHeight, int outputWidth, int outputHeight,
                                 int widgetWidth, int widgetHeight)
{
    Engine::instance().displaySwitch(canvasWidth, canvasHeight, outputWidth, outputHeight, widgetWidth,
                                     widgetHeight);
}
LMR_EXPORT void LMRMousePressEvent(int x, int y, bool alt)
{
    Engine::instance().mousePress(x, y, alt);
}
LMR_EXPORT void LMRMouseMoveEvent(int x, int y, bool control, bool shift)
{
    Engine::instance().mouseMove(x, y, control, shift);
}
LMR_EXPORT void LMRMouseReleaseEvent(int x, int y, bool control)
{
    Engine::instance().mouseRelease(x, y, control);
}

LMR_EXPORT int LMRCreatePreview(const char *name, int index, LMRWindowHandle window, int width, int height)
{
    return Engine::instance().createPreview(name, index, window, width, height);
}
LMR_EXPORT void LMRDestroyPreview(int index)
{
    Engine::instance().destroyPreview(index);
}
LMR_EXPORT int LMRDragSource2Live(int sourceIndex, int x, int y)
{
    return Engine::instance().dragToLive(sourceIndex, x, y);
}
LMR_EXPORT int LMRDragSource2Preview(int sourceIndex, int x, int y)
{
    return Engine::instance().dragToPreview(sourceIndex, x, y);
}
LMR_EXPORT void LMRSetTemplate(int tpltMode)
{
    Engine::instance().setTemplate(tpltMode);
}
LMR_EXPORT void LMRSync(void)
{
    Engine::instance().sync();
}
LMR_EXPORT int LMRRemoveSourceX(int slot)
{
    return Engine::instance().removeSlot(slot);
}
LMR_EXPORT int LMRGetSourceXValidity(const char *name, bool *valid)
{
    return Engine::instance().slotValidity(name, valid);
}

} // extern "C"
