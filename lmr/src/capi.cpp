// The C interface: every entry point opens through the engine's guard (the lock, the running
// check, the look-up of a named source) and calls the part that does the work.
#include "bounds.h"
#include "engine.h"
#include "filters.h"
#include "sourcekinds.h"

#include <cstring>
#include <lmr/lmr.h>
#include <utility>

using lmr::Engine;
using lmr::EngineParts;
using lmr::SceneItem;
using lmr::SourceEntry;
using lmr::str;

namespace {

// These are the results an int entry point returns when the engine is stopped and when a named
// source or item is missing; the bool entry points pass false for both.
const int kNotRunning = LMR_ERROR_NOT_INITIALIZED;
const int kNotFound = LMR_ERROR_NOT_FOUND;

// Every entry point goes through this one instance and its wrappers: locked works while stopped,
// running also requires a started engine, and onSource and onItem add the name look-up.
Engine &engine()
{
    return Engine::instance();
}

// A list is always left countable, so that releasing it after a failed call is safe.
template <typename List> void clearList(List *list)
{
    // A null list is accepted. Zeroing sets count to 0 and the item pointers to null.
    if (list)
        std::memset(list, 0, sizeof *list);
}

template <typename T> void put(T *out, T value)
{
    // A null out-parameter is skipped, so callers may ask for any subset of the results.
    if (out)
        *out = value;
}

// Filters name their source, or (no name, or an empty one) mean the current source.
SourceEntry *filterTarget(EngineParts &p, const char *sourceName)
{
    // Callers treat a null result as not found.
    return sourceName && *sourceName ? p.state.entry(sourceName) : p.state.currentEntry();
}

} // namespace

extern "C" {

// ---------------------------------------------------------------------------------------------
// Life

LMR_EXPORT int LMRInit(const LMRInitParam *param)
{
    // Init and uninit call the engine directly, without the locked or running wrappers the other
    // entry points use.
    return engine().init(param);
}
LMR_EXPORT void LMRUnInit(void)
{
    engine().uninit();
}
// The data folder only changes while the engine is stopped.
LMR_EXPORT int LMRSetDataFolder(const char *folder)
{
    // Returns LMR_ERROR_STATE once initialized; otherwise the folder's own set decides the result.
    return engine().locked(
        [&](EngineParts &p) { return p.state.initialized ? int(LMR_ERROR_STATE) : p.folder.set(folder); });
}
LMR_EXPORT bool LMRSceneRestoreInterrupted(void)
{
    return engine().locked([](EngineParts &p) { return p.persistence.restoreInterrupted(); });
}
LMR_EXPORT int LMRSetSceneAside(void)
{
    // Like the data folder, the scene can be set aside only while the engine is stopped.
    return engine().locked([](EngineParts &p) {
        return p.state.initialized ? int(LMR_ERROR_STATE) : p.persistence.setSceneAside();
    });
}
LMR_EXPORT int LMRSave(void)
{
    // When the engine is stopped, running returns its first argument (here kNotRunning) in place
    // of the lambda's result.
    return engine().running(kNotRunning, [](EngineParts &p) { return p.persistence.save(); });
}
// Settings given while the engine is stopped are kept until its start.
LMR_EXPORT int LMRSetNewSettings(int kind, const void *record)
{
    return engine().locked([&](EngineParts &p) { return p.output.setNewSettings(kind, record); });
}
LMR_EXPORT int LMRStartStreaming(void)
{
    return engine().running(kNotRunning, [](EngineParts &p) { return p.output.startStreaming(); });
}
LMR_EXPORT void LMRStopStreaming(void)
{
    // Uses locked rather than running, so a stop request made while the engine is stopped still
    // reaches the output part.
    engine().locked([](EngineParts &p) { p.output.stopStreaming(); });
}
LMR_EXPORT int LMRStartRecording(void)
{
    return engine().running(kNotRunning, [](EngineParts &p) { return p.output.startRecording(); });
}
LMR_EXPORT void LMRStopRecording(void)
{
    engine().locked([](EngineParts &p) { p.output.stopRecording(); });
}
LMR_EXPORT int LMRGetOutputStats(int output, LMROutputStats *stats)
{
    return engine().running(kNotRunning, [&](EngineParts &p) { return p.output.outputStats(output, stats); });
}
// Adaptive bitrate and extra destinations are settings too: also while stopped.
LMR_EXPORT int LMRSetAdaptiveBitrate(bool on)
{
    return engine().locked([&](EngineParts &p) { return p.output.setAdaptiveBitrate(on); });
}
LMR_EXPORT int LMRGetBitrateStats(LMRBitrateStats *stats)
{
    return engine().running(kNotRunning, [&](EngineParts &p) { return p.output.bitrateStats(stats); });
}
LMR_EXPORT int LMRSetDestinations(const LMRDestination *list, int count)
{
    return engine().locked([&](EngineParts &p) { return p.output.setDestinations(list, count); });
}
LMR_EXPORT int LMRGetDestinationStats(int index, LMROutputStats *stats)
{
    return engine().running(kNotRunning,
                            [&](EngineParts &p) { return p.output.destinationStats(index, stats); });
}
// The window and size pass through unchecked here; switchScene receives them as given.
LMR_EXPORT int LMRSwitchScene(int mode, LMRWindowHandle window, int width, int height)
{
    return engine().running(kNotRunning,
                            [&](EngineParts &p) { return p.flows.switchScene(mode, window, width, height); });
}
LMR_EXPORT int LMRHandleSEI(const char *data, int length, int expirySeconds)
{
    return engine().running(kNotRunning,
                            [&](EngineParts &p) { return p.output.handleSei(data, length, expirySeconds); });
}

// ---------------------------------------------------------------------------------------------
// Sources

LMR_EXPORT int CreateSource(int type, const char *name, const void *settings, int visible, int position)
{
    return engine().running(kNotRunning, [&](EngineParts &p) {
        return p.flows.createSource(type, str(name), settings, visible, position);
    });
}
LMR_EXPORT int CreateCamSourceEx(const char *name, LMRCameraList *list, int visible, int position)
{
    // The list is cleared before the running check, so it is already empty when the call returns
    // kNotRunning.
    clearList(list);
    return engine().running(kNotRunning, [&](EngineParts &p) {
        return p.flows.createCameraList(str(name), list, visible, position);
    });
}
LMR_EXPORT int CreateMonitorSource(const char *name, LMRMonitorList *list, int visible, int position)
{
    clearList(list);
    return engine().running(kNotRunning, [&](EngineParts &p) {
        return p.flows.createMonitorList(str(name), list, visible, position);
    });
}
LMR_EXPORT int CreateWinCapSource(const char *name, LMRWindowList *list, int visible, int position)
{
    clearList(list);
    return engine().running(kNotRunning, [&](EngineParts &p) {
        return p.flows.createWindowList(LMR_SOURCE_WINDOW, str(name), list, visible, position);
    });
}
LMR_EXPORT int CreateGameCapSource(const char *name, LMRWindowList *list, int visible, int position)
{
    clearList(list);
    return engine().running(kNotRunning, [&](EngineParts &p) {
        return p.flows.createWindowList(LMR_SOURCE_GAME, str(name), list, visible, position);
    });
}
LMR_EXPORT int UpdateSourceSetting(int type, const void *settings)
{
    return engine().running(kNotRunning,
                            [&](EngineParts &p) { return p.library.updateSourceSetting(type, settings); });
}
LMR_EXPORT bool LMRGetSourceSettingByName(const char *name, int *type, void **settings)
{
    // Both outputs are given defined values first, so a stopped engine or a missing name (the two
    // false arguments of onSource) leaves -1 and null.
    put(type, -1);
    put(settings, static_cast<void *>(nullptr));
    return engine().onSource(name, false, false, [&](EngineParts &p, SourceEntry &e) {
        p.library.sourceSetting(e, type, settings);
        return true;
    });
}
LMR_EXPORT void LMRDeleteSourceSetting(int type, void *settings)
{
    // Runs without the engine's guard and frees the record whose type the caller passes, typically
    // the one LMRGetSourceSettingByName handed out.
    lmr::kinds::freeRecord(type, settings);
}
LMR_EXPORT int LMRRenameSource(const char *newName, const char *name)
{
    return engine().running(kNotRunning, [&](EngineParts &p) { return p.flows.renameSource(newName, name); });
}
LMR_EXPORT int LMREnumSource(char *names[LMR_MAX_LIST_ITEMS], int *count)
{
    // count reads 0 unless enumSources fills it, including when the engine is stopped.
    put(count, 0);
    return engine().running(kNotRunning, [&](EngineParts &p) { return p.editor.enumSources(names, count); });
}
LMR_EXPORT void LMRSourcesItemSelectionChanged(const char *name)
{
    // The void form of running simply skips the lambda when the engine is stopped.
    engine().running([&](EngineParts &p) { p.editor.select(str(name)); });
}
LMR_EXPORT int LMRSourcesVisible(const char *name, bool visible)
{
    // onItem looks the name up as a scene item rather than a source entry, and returns kNotFound
    // when it is missing.
    return engine().onItem(name, kNotRunning, kNotFound,
                           [&](EngineParts &p, SceneItem &si) { return p.editor.setVisible(si, visible); });
}
LMR_EXPORT void LMRCurrentSourceMove(int direction)
{
    engine().running([&](EngineParts &p) { p.editor.moveCurrent(direction); });
}
LMR_EXPORT void LMRCurrentSourceRemove(void)
{
    engine().running([](EngineParts &p) { p.flows.removeCurrent(); });
}
LMR_EXPORT bool LMRGetSourceTransformInfo(const char *name, int *x, int *y, int *width, int *height)
{
    // The box starts at zeros and is copied out whether or not the item was found, so every
    // non-null output is written.
    int box[4] = {0, 0, 0, 0};
    bool found = engine().onItem(name, false, false, [&](EngineParts &p, SceneItem &si) {
        return p.editor.getTransform(si, &box[0], &box[1], &box[2], &box[3]);
    });
    for (auto [out, v] : {std::pair{x, box[0]}, {y, box[1]}, {width, box[2]}, {height, box[3]}})
        put(out, v);
    return found;
}
LMR_EXPORT bool LMRSetSourceTransformInfo(const char *name, int x, int y, int width, int height)
{
    // The box is checked against the canvas before the item is looked up. An out-of-range box and
    // a missing item both give false without touching anything.
    return engine().running(false, [&](EngineParts &p) {
        if (!lmr::bounds::transformInRange(x, y, width, height, p.state.canvasW, p.state.canvasH))
            return false;
        SceneItem *si = p.state.editItem(str(name));
        return si && p.editor.setTransform(*si, x, y, width, height);
    });
}
LMR_EXPORT void LMRDisplayVideoInfo(int *canvasWidth, int *canvasHeight, int *outputWidth, int *outputHeight)
{
    // locked lets the sizes be read while stopped; which values are filled then is up to
    // videoInfo.
    engine().locked(
        [&](EngineParts &p) { p.output.videoInfo(canvasWidth, canvasHeight, outputWidth, outputHeight); });
}

// ---------------------------------------------------------------------------------------------
// The current source

LMR_EXPORT void LMRRotate90CW(void)
{
    // Rotation steps are +90 for clockwise and -90 for counter-clockwise, applied to the current
    // source.
    engine().running([](EngineParts &p) { p.editor.rotate(90); });
}
LMR_EXPORT void LMRRotate90CCW(void)
{
    engine().running([](EngineParts &p) { p.editor.rotate(-90); });
}
LMR_EXPORT void LMRFlipHorizontal(void)
{
    // true flips horizontally and false flips vertically.
    engine().running([](EngineParts &p) { p.editor.flip(true); });
}
LMR_EXPORT void LMRFlipVertical(void)
{
    engine().running([](EngineParts &p) { p.editor.flip(false); });
}
LMR_EXPORT void LMRResetFlip(void)
{
    engine().running([](EngineParts &p) { p.editor.resetFlip(); });
}
LMR_EXPORT void LMRSetBoundType(int boundType)
{
    engine().running([&](EngineParts &p) { p.editor.setBoundType(boundType); });
}
LMR_EXPORT void LMRStretchToScreen(void)
{
    engine().running([](EngineParts &p) { p.editor.stretchToScreen(); });
}
LMR_EXPORT void LMRResumeDisplay(void)
{
    engine().running([](EngineParts &p) { p.editor.resumeDisplay(); });
}

// ---------------------------------------------------------------------------------------------
// Filters

LMR_EXPORT int UpdateFilterSetting(int kind, const void *record, const char *filterName,
                                   const char *sourceName)
{
    return engine().running(kNotRunning, [&](EngineParts &p) {
        // Arguments are checked before any look-up, so a bad name, a null record, an unknown kind
        // or non-UTF-8 source name gives LMR_ERROR_INVALID_ARGUMENT. A null sourceName passes and
        // selects the current source.
        if (!lmr::bounds::validName(filterName) || !record || !lmr::filters::isKnownKind(kind) ||
            (sourceName && !lmr::bounds::validUtf8(sourceName)))
            return int(LMR_ERROR_INVALID_ARGUMENT);
        SourceEntry *e = filterTarget(p, sourceName);
        // With no matching source, or no current one, the call returns kNotFound.
        return e ? p.library.updateFilter(kind, record, str(filterName), *e) : kNotFound;
    });
}
LMR_EXPORT bool LMRGetFilterSettingByName(const char *filterName, int kind, void *record,
                                          const char *sourceName)
{
    return engine().running(false, [&](EngineParts &p) {
        SourceEntry *e = filterTarget(p, sourceName);
        // A null record, a missing target or a failed read each give false.
        return record && e && p.library.getFilter(str(filterName), kind, record, *e);
    });
}

// ---------------------------------------------------------------------------------------------
// Audio (the master and microphone levels, and the devices, are kept while the engine is stopped)

LMR_EXPORT void LMRSetOutputVolLevel(int level)
{
    // Master levels use locked, so they can be set before start.
    engine().locked([&](EngineParts &p) { p.mixer.setOutputLevel(level); });
}
LMR_EXPORT void LMRSetAuxVolLevel(int level)
{
    engine().locked([&](EngineParts &p) { p.mixer.setAuxLevel(level); });
}
LMR_EXPORT void LMRSetOutputMute(bool mute)
{
    engine().locked([&](EngineParts &p) { p.mixer.setOutputMute(mute); });
}
LMR_EXPORT void LMRSetAuxMute(bool mute)
{
    engine().locked([&](EngineParts &p) { p.mixer.setAuxMute(mute); });
}
LMR_EXPORT void LMRGetCurOutputVolLevel(int *level, bool *muted)
{
    engine().locked([&](EngineParts &p) { p.mixer.outputLevel(level, muted); });
}
LMR_EXPORT void LMRGetCurAuxVolLevel(int *level, bool *muted)
{
    engine().locked([&](EngineParts &p) { p.mixer.auxLevel(level, muted); });
}
LMR_EXPORT int LMRSetSourceVolLevel(const char *name, int level)
{
    // Setting a source's level needs a running engine; a missing name gives kNotFound.
    return engine().onSource(name, kNotRunning, kNotFound, [&](EngineParts &p, SourceEntry &e) {
        return p.mixer.setSourceLevel(e, level);
    });
}
LMR_EXPORT bool LMRGetSourceVolLevel(const char *name, int *level, bool *muted)
{
    // The outputs are reset to 0 and false, so a stopped engine or an unknown name still leaves
    // them defined.
    put(level, 0);
    put(muted, false);
    return engine().onSource(name, false, false, [&](EngineParts &, SourceEntry &e) {
        // The values are read straight from the entry rather than through the mixer.
        put(level, e.volume);
        put(muted, e.muted);
        return true;
    });
}
LMR_EXPORT int LMRSetSourceMute(const char *name, bool mute)
{
    return engine().onSource(name, kNotRunning, kNotFound,
                             [&](EngineParts &p, SourceEntry &e) { return p.mixer.setSourceMute(e, mute); });
}
LMR_EXPORT int LMRMonitorAudio(const char *name, int monitorType)
{
    return engine().running(kNotRunning, [&](EngineParts &p) {
        // monitorType is range-checked before the name look-up, so an out-of-range value returns
        // LMR_ERROR_INVALID_ARGUMENT even for an unknown source.
        if (monitorType < LMR_MONITOR_NONE || monitorType > LMR_MONITOR_AND_OUTPUT)
            return int(LMR_ERROR_INVALID_ARGUMENT);
        SourceEntry *e = p.state.entry(str(name));
        return e ? p.mixer.setMonitorType(*e, monitorType) : kNotFound;
    });
}
LMR_EXPORT bool LMRGetSourceMonitorType(const char *name, int *monitorType, bool *hasAudio)
{
    // The defaults are no monitoring and no audio, kept when the engine is stopped or the source
    // is missing.
    put(monitorType, int(LMR_MONITOR_NONE));
    put(hasAudio, false);
    return engine().onSource(name, false, false, [&](EngineParts &p, SourceEntry &e) {
        p.mixer.monitorType(e, monitorType, hasAudio);
        return true;
    });
}
LMR_EXPORT int LMRGetAuxDesktopInfo(LMRAudioDeviceList *list, char **aux, char **desktop)
{
    // All three outputs are reset before the running check, so a stopped engine leaves null
    // strings and an empty list.
    put(aux, static_cast<char *>(nullptr));
    put(desktop, static_cast<char *>(nullptr));
    clearList(list);
    return engine().running(kNotRunning,
                            [&](EngineParts &p) { return p.mixer.audioDevices(list, aux, desktop); });
}
LMR_EXPORT int LMRSwitchAux(const char *deviceId)
{
    // Returns LMR_OK whatever the engine state or device id. Nothing from chooseAux reaches the
    // caller.
    engine().locked([&](EngineParts &p) { p.mixer.chooseAux(str(deviceId)); });
    return LMR_OK;
}
LMR_EXPORT int LMRSwitchDesktopAudio(const char *deviceId)
{
    engine().locked([&](EngineParts &p) { p.mixer.chooseDesktop(str(deviceId)); });
    return LMR_OK;
}

LMR_EXPORT void LMRSetAuxNoiseSuppression(bool on)
{
    // Noise suppression goes through locked, so it is also set and read while the engine is
    // stopped.
    engine().locked([&](EngineParts &p) { p.mixer.setAuxNoiseSuppression(on); });
}
LMR_EXPORT bool LMRGetAuxNoiseSuppression(void)
{
    return engine().locked([](EngineParts &p) { return p.mixer.auxNoiseSuppression(); });
}

// ---------------------------------------------------------------------------------------------
// Audio levels

LMR_EXPORT int LMRGetAudioLevels(LMRAudioLevelList *list)
{
    // Only count is reset here, not the whole list as clearList would do, and this happens before
    // the running check.
    if (list)
        list->count = 0;
    return engine().running(kNotRunning, [&](EngineParts &p) { return p.levels.read(list); });
}

// ---------------------------------------------------------------------------------------------
// Displays (the canvas sizes callers pass are the engine's own: only widget sizes are taken)

LMR_EXPORT void LMRResizeWindow(int, int, int widgetWidth, int widgetHeight, int index)
{
    // The three leading canvas arguments are ignored; only the widget size and the index reach the
    // displays.
    engine().running([&](EngineParts &p) { p.displays.resizeWindow(widgetWidth, widgetHeight, index); });
}
LMR_EXPORT void LMRDisplaySwitch(int, int, int, int, int widgetWidth, int widgetHeight)
{
    engine().running([&](EngineParts &p) { p.displays.displaySwitch(widgetWidth, widgetHeight); });
}
LMR_EXPORT void LMRMousePressEvent(int x, int y, bool alt)
{
    // Mouse events are dropped silently while the engine is stopped.
    engine().running([&](EngineParts &p) { p.mouse.mousePress(x, y, alt); });
}
LMR_EXPORT void LMRMouseMoveEvent(int x, int y, bool control, bool shift)
{
    engine().running([&](EngineParts &p) { p.mouse.mouseMove(x, y, control, shift); });
}
LMR_EXPORT void LMRMouseReleaseEvent(int x, int y, bool control)
{
    engine().running([&](EngineParts &p) { p.mouse.mouseRelease(x, y, control); });
}

// ---------------------------------------------------------------------------------------------
// Director

LMR_EXPORT int LMRCreatePreview(const char *name, int index, LMRWindowHandle window, int width, int height)
{
    return engine().running(kNotRunning, [&](EngineParts &p) {
        return p.director.createPreview(str(name), index, window, width, height);
    });
}
LMR_EXPORT void LMRDestroyPreview(int index)
{
    engine().running([&](EngineParts &p) { p.director.destroyPreview(index); });
}
LMR_EXPORT int LMRDragSource2Live(int sourceIndex, int x, int y)
{
    // The first dragSlot argument picks the target: true for live and false for preview.
    return engine().running(kNotRunning,
                            [&](EngineParts &p) { return p.director.dragSlot(true, sourceIndex, x, y); });
}
LMR_EXPORT int LMRDragSource2Preview(int sourceIndex, int x, int y)
{
    return engine().running(kNotRunning,
                            [&](EngineParts &p) { return p.director.dragSlot(false, sourceIndex, x, y); });
}
LMR_EXPORT void LMRSetTemplate(int tpltMode)
{
    engine().running([&](EngineParts &p) { p.director.setTemplate(tpltMode); });
}
LMR_EXPORT void LMRSync(void)
{
    engine().running([](EngineParts &p) { p.director.sync(); });
}
LMR_EXPORT int LMRRemoveSourceX(int slot)
{
    // Removing a slot goes through flows rather than the director.
    return engine().running(kNotRunning, [&](EngineParts &p) { return p.flows.removeSlot(slot); });
}
LMR_EXPORT int LMRGetSourceXValidity(const char *name, bool *valid)
{
    // valid stays false when the engine is stopped or the source is missing; otherwise
    // slotValidity sets it and its result is returned.
    put(valid, false);
    return engine().onSource(name, kNotRunning, kNotFound, [&](EngineParts &p, SourceEntry &e) {
        return p.director.slotValidity(e, valid);
    });
}

} // extern "C"
