// The engine facade: every entry point opened once (lock, running check, look-up) before its
// part does the work.
#include "engine.h"

#include "bounds.h"
#include "enginecalls.h"
#include "filters.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace lmr {

Engine &Engine::instance()
{
    static Engine engine;
    return engine;
}

Engine::Engine()
    : m_mixer(m_state), m_library(m_state, m_parts), m_editor(m_state, m_parts), m_displays(m_state, m_parts),
      m_director(m_state, m_parts), m_persistence(m_state, m_parts), m_output(m_state, m_parts)
{
    m_parts =
        EngineParts{&m_library, &m_editor, &m_mixer, &m_displays, &m_director, &m_persistence, &m_output};
}

Engine::~Engine()
{
    // Process exit: end the session if the application did not, then libobs itself.
    uninit();
    m_state.runtime.shutdown();
}

// ---------------------------------------------------------------------------------------------
// Life (starting and ending a session: enginesession.cpp)

int Engine::save()
{
    return running(int(LMR_ERROR_NOT_INITIALIZED), [&] { return m_persistence.save(); });
}

int Engine::setNewSettings(int kind, const void *record)
{
    // Kept until the start when the engine is stopped.
    return locked([&] { return m_output.setNewSettings(kind, record); });
}

int Engine::startStreaming()
{
    return running(int(LMR_ERROR_NOT_INITIALIZED), [&] { return m_output.startStreaming(); });
}

void Engine::stopStreaming()
{
    locked([&] { m_output.stopStreaming(); });
}

int Engine::startRecording()
{
    return running(int(LMR_ERROR_NOT_INITIALIZED), [&] { return m_output.startRecording(); });
}

void Engine::stopRecording()
{
    locked([&] { m_output.stopRecording(); });
}

int Engine::outputStats(int output, LMROutputStats *stats)
{
    return running(int(LMR_ERROR_NOT_INITIALIZED), [&] { return m_output.outputStats(output, stats); });
}

std::string Engine::recordingPath()
{
    return locked([&] { return m_output.recordingPath(); });
}

int Engine::handleSei(const char *data, int length, int expirySeconds)
{
    return running(int(LMR_ERROR_NOT_INITIALIZED),
                   [&] { return m_output.handleSei(data, length, expirySeconds); });
}

int Engine::switchScene(int mode, LMRWindowHandle window, int width, int height)
{
    return running(int(LMR_ERROR_NOT_INITIALIZED),
                   [&] { return m_director.switchScene(mode, window, width, height); });
}

// ---------------------------------------------------------------------------------------------
// Sources

int Engine::createSource(int type, const char *name, const void *settings, int visible, int position)
{
    return running(int(LMR_ERROR_NOT_INITIALIZED),
                   [&] { return m_library.createSource(type, str(name), settings, visible, position); });
}

// A list is always left countable, so that releasing it after a failed call is safe.
int Engine::createCameraList(const char *name, LMRCameraList *list, int visible, int position)
{
    if (list)
        std::memset(list, 0, sizeof *list);
    return running(int(LMR_ERROR_NOT_INITIALIZED),
                   [&] { return m_library.createCameraList(str(name), list, visible, position); });
}

int Engine::createMonitorList(const char *name, LMRMonitorList *list, int visible, int position)
{
    if (list)
        std::memset(list, 0, sizeof *list);
    return running(int(LMR_ERROR_NOT_INITIALIZED),
                   [&] { return m_library.createMonitorList(str(name), list, visible, position); });
}

int Engine::createWindowList(int type, const char *name, LMRWindowList *list, int visible, int position)
{
    if (list)
        std::memset(list, 0, sizeof *list);
    return running(int(LMR_ERROR_NOT_INITIALIZED),
                   [&] { return m_library.createWindowList(type, str(name), list, visible, position); });
}

int Engine::updateSourceSetting(int type, const void *settings)
{
    return running(int(LMR_ERROR_NOT_INITIALIZED),
                   [&] { return m_library.updateSourceSetting(type, settings); });
}

bool Engine::getSourceSetting(const char *name, int *type, void **settings)
{
    if (type)
        *type = -1;
    if (settings)
        *settings = nullptr;
    return onSource(name, false, false, [&](SourceEntry &e) {
        m_library.sourceSetting(e, type, settings);
        return true;
    });
}

int Engine::renameSource(const char *newName, const char *name)
{
    return running(int(LMR_ERROR_NOT_INITIALIZED), [&] { return m_library.renameSource(newName, name); });
}

int Engine::enumSources(char *names[LMR_MAX_LIST_ITEMS], int *count)
{
    if (count)
        *count = 0;
    return running(int(LMR_ERROR_NOT_INITIALIZED), [&] { return m_editor.enumSources(names, count); });
}

void Engine::select(const char *name)
{
    running([&] { m_editor.select(str(name)); });
}

int Engine::setVisible(const char *name, bool visible)
{
    return onItem(name, int(LMR_ERROR_NOT_INITIALIZED), int(LMR_ERROR_NOT_FOUND),
                  [&](SceneItem &si) { return m_editor.setVisible(si, visible); });
}

void Engine::moveCurrent(int direction)
{
    running([&] { m_editor.moveCurrent(direction); });
}

void Engine::removeCurrent()
{
    running([&] { m_editor.removeCurrent(); });
}

bool Engine::getTransform(const char *name, int *x, int *y, int *w, int *h)
{
    int vals[4] = {0, 0, 0, 0};
    bool found = onItem(name, false, false, [&](SceneItem &si) {
        return m_editor.getTransform(si, &vals[0], &vals[1], &vals[2], &vals[3]);
    });
    for (auto [out, v] : {std::pair{x, vals[0]}, {y, vals[1]}, {w, vals[2]}, {h, vals[3]}})
        if (out)
            *out = v;
    return found;
}

bool Engine::setTransform(const char *name, int x, int y, int w, int h)
{
    return running(false, [&] {
        if (!bounds::transformInRange(x, y, w, h, m_state.canvasW, m_state.canvasH))
            return false;
        SceneItem *si = m_state.editItem(str(name));
        return si && m_editor.setTransform(*si, x, y, w, h);
    });
}

void Engine::videoInfo(int *canvasW, int *canvasH, int *outW, int *outH)
{
    locked([&] { m_output.videoInfo(canvasW, canvasH, outW, outH); });
}

// ---------------------------------------------------------------------------------------------
// Current source

void Engine::rotate(int degrees)
{
    running([&] { m_editor.rotate(degrees); });
}

void Engine::flip(bool horizontal)
{
    running([&] { m_editor.flip(horizontal); });
}

void Engine::resetFlip()
{
    running([&] { m_editor.resetFlip(); });
}

void Engine::setBoundType(int boundType)
{
    running([&] { m_editor.setBoundType(boundType); });
}

void Engine::stretchToScreen()
{
    running([&] { m_editor.stretchToScreen(); });
}

void Engine::resumeDisplay()
{
    running([&] { m_editor.resumeDisplay(); });
}

// ---------------------------------------------------------------------------------------------
// Filters (no source name, or an empty one: the current source)

int Engine::updateFilter(int kind, const void *record, const char *filterName, const char *sourceName)
{
    return running(int(LMR_ERROR_NOT_INITIALIZED), [&] {
        if (!bounds::validName(filterName) || !record || !filters::isKnownKind(kind) ||
            (sourceName && !bounds::validUtf8(sourceName)))
            return int(LMR_ERROR_INVALID_ARGUMENT);
        SourceEntry *e = sourceName && *sourceName ? m_state.entry(sourceName) : m_state.currentEntry();
        return e ? m_library.updateFilter(kind, record, str(filterName), *e) : int(LMR_ERROR_NOT_FOUND);
    });
}

bool Engine::getFilter(const char *filterName, int kind, void *record, const char *sourceName)
{
    return running(false, [&] {
        SourceEntry *e = sourceName && *sourceName ? m_state.entry(sourceName) : m_state.currentEntry();
        return record && e && m_library.getFilter(str(filterName), kind, record, *e);
    });
}

// ---------------------------------------------------------------------------------------------
// Audio (the master and microphone levels are kept while the engine is stopped)

void Engine::setOutputLevel(int level)
{
    locked([&] { m_mixer.setOutputLevel(level); });
}

void Engine::setOutputMute(bool mute)
{
    locked([&] { m_mixer.setOutputMute(mute); });
}

void Engine::getOutputLevel(int *level, bool *muted)
{
    locked([&] { m_mixer.outputLevel(level, muted); });
}

void Engine::setAuxLevel(int level)
{
    locked([&] { m_mixer.setAuxLevel(level); });
}

void Engine::setAuxMute(bool mute)
{
    locked([&] { m_mixer.setAuxMute(mute); });
}

void Engine::getAuxLevel(int *level, bool *muted)
{
    locked([&] { m_mixer.auxLevel(level, muted); });
}

int Engine::setSourceLevel(const char *name, int level)
{
    return onSource(name, int(LMR_ERROR_NOT_INITIALIZED), int(LMR_ERROR_NOT_FOUND),
                    [&](SourceEntry &e) { return m_mixer.setSourceLevel(e, level); });
}

bool Engine::getSourceLevel(const char *name, int *level, bool *muted)
{
    if (level)
        *level = 0;
    if (muted)
        *muted = false;
    return onSource(name, false, false, [&](SourceEntry &e) {
        if (level)
            *level = e.volume;
        if (muted)
            *muted = e.muted;
        return true;
    });
}

int Engine::setSourceMute(const char *name, bool mute)
{
    return onSource(name, int(LMR_ERROR_NOT_INITIALIZED), int(LMR_ERROR_NOT_FOUND),
                    [&](SourceEntry &e) { return m_mixer.setSourceMute(e, mute); });
}

int Engine::setMonitorType(const char *name, int type)
{
    return running(int(LMR_ERROR_NOT_INITIALIZED), [&] {
        if (type < LMR_MONITOR_NONE || type > LMR_MONITOR_AND_OUTPUT)
            return int(LMR_ERROR_INVALID_ARGUMENT);
        SourceEntry *e = m_state.entry(str(name));
        return e ? m_mixer.setMonitorType(*e, type) : int(LMR_ERROR_NOT_FOUND);
    });
}

bool Engine::getMonitorType(const char *name, int *type, bool *hasAudio)
{
    if (type)
        *type = LMR_MONITOR_NONE;
    if (hasAudio)
        *hasAudio = false;
    return onSource(name, false, false, [&](SourceEntry &e) {
        m_mixer.monitorType(e, type, hasAudio);
        return true;
    });
}

int Engine::audioDevices(LMRAudioDeviceList *list, char **aux, char **desktop)
{
    if (aux)
        *aux = nullptr;
    if (desktop)
        *desktop = nullptr;
    if (list)
        std::memset(list, 0, sizeof *list);
    return running(int(LMR_ERROR_NOT_INITIALIZED), [&] { return m_mixer.audioDevices(list, aux, desktop); });
}

int Engine::switchAux(const char *deviceId)
{
    // A device chosen while the engine is stopped is taken at its start.
    locked([&] { m_mixer.chooseAux(str(deviceId)); });
    return LMR_OK;
}

int Engine::switchDesktop(const char *deviceId)
{
    locked([&] { m_mixer.chooseDesktop(str(deviceId)); });
    return LMR_OK;
}

// ---------------------------------------------------------------------------------------------
// Displays

void Engine::resizeWindow(int, int, int widgetW, int widgetH, int index)
{
    running([&] { m_displays.resizeWindow(widgetW, widgetH, index); });
}

void Engine::displaySwitch(int, int, int, int, int widgetW, int widgetH)
{
    running([&] { m_displays.displaySwitch(widgetW, widgetH); });
}

void Engine::mousePress(int x, int y, bool alt)
{
    running([&] { m_displays.mousePress(x, y, alt); });
}

void Engine::mouseMove(int x, int y, bool control, bool shift)
{
    running([&] { m_displays.mouseMove(x, y, control, shift); });
}

void Engine::mouseRelease(int x, int y, bool control)
{
    running([&] { m_displays.mouseRelease(x, y, control); });
}

// ---------------------------------------------------------------------------------------------
// Director

int Engine::createPreview(const char *name, int index, LMRWindowHandle window, int width, int height)
{
    return running(int(LMR_ERROR_NOT_INITIALIZED),
                   [&] { return m_director.createPreview(str(name), index, window, width, height); });
}

void Engine::destroyPreview(int index)
{
    running([&] { m_director.destroyPreview(index); });
}

int Engine::dragToLive(int slot, int x, int y)
{
    return running(int(LMR_ERROR_NOT_INITIALIZED), [&] { return m_director.dragSlot(true, slot, x, y); });
}

int Engine::dragToPreview(int slot, int x, int y)
{
    return running(int(LMR_ERROR_NOT_INITIALIZED), [&] { return m_director.dragSlot(false, slot, x, y); });
}

void Engine::setTemplate(int tpl)
{
    running([&] { m_director.setTemplate(tpl); });
}

void Engine::sync()
{
    running([&] { m_director.sync(); });
}

int Engine::removeSlot(int slot)
{
    return running(int(LMR_ERROR_NOT_INITIALIZED), [&] { return m_director.removeSlot(slot); });
}

int Engine::slotValidity(const char *name, bool *valid)
{
    if (valid)
        *valid = false;
    return onSource(name, int(LMR_ERROR_NOT_INITIALIZED), int(LMR_ERROR_NOT_FOUND),
                    [&](SourceEntry &e) { return m_director.slotValidity(e, valid); });
}

// ---------------------------------------------------------------------------------------------
// Data folder (only while the engine is stopped)

int Engine::setDataFolder(const char *folder)
{
    return locked(
        [&] { return m_state.initialized ? int(LMR_ERROR_STATE) : m_persistence.setDataFolder(folder); });
}

bool Engine::restoreInterrupted()
{
    return locked([&] { return m_persistence.restoreInterrupted(); });
}

int Engine::setSceneAside()
{
    return locked([&] { return m_state.initialized ? int(LMR_ERROR_STATE) : m_persistence.setSceneAside(); });
}

} // namespace lmr
