#pragma once

#include "audiomixer.h"
#include "director.h"
#include "displayeditor.h"
#include "enginecalls.h"
#include "enginestate.h"
#include "outputcontrol.h"
#include "sceneeditor.h"
#include "scenepersistence.h"
#include "sourcelibrary.h"

#include <lmr/lmr.h>
#include <mutex>
#include <string>
#include <utility>

namespace lmr {

// The engine behind the C interface: a facade over its parts. Every entry point holds the one
// lock; callers are expected on one thread, libobs' own threads only read through try-locks.
class Engine
{
public:
    static Engine &instance();
    ~Engine();

    // Life.
    int init(const LMRInitParam *param);
    void uninit();
    int save();
    int setNewSettings(int kind, const void *record);
    int startStreaming();
    void stopStreaming();
    int startRecording();
    void stopRecording();
    int switchScene(int mode, LMRWindowHandle window, int width, int height);
    int handleSei(const char *data, int length, int expirySeconds);

    // Sources.
    int createSource(int type, const char *name, const void *settings, int visible, int position);
    int createCameraList(const char *name, LMRCameraList *list, int visible, int position);
    int createMonitorList(const char *name, LMRMonitorList *list, int visible, int position);
    int createWindowList(int type, const char *name, LMRWindowList *list, int visible, int position);
    int updateSourceSetting(int type, const void *settings);
    bool getSourceSetting(const char *name, int *type, void **settings);
    int renameSource(const char *newName, const char *name);
    int enumSources(char *names[LMR_MAX_LIST_ITEMS], int *count);
    void select(const char *name);
    int setVisible(const char *name, bool visible);
    void moveCurrent(int direction);
    void removeCurrent();
    bool getTransform(const char *name, int *x, int *y, int *w, int *h);
    bool setTransform(const char *name, int x, int y, int w, int h);
    void videoInfo(int *canvasW, int *canvasH, int *outW, int *outH);

    // Current source.
    void rotate(int degrees);
    void flip(bool horizontal);
    void resetFlip();
    void setBoundType(int boundType);
    void stretchToScreen();
    void resumeDisplay();

    // Filters.
    int updateFilter(int kind, const void *record, const char *filterName, const char *sourceName);
    bool getFilter(const char *filterName, int kind, void *record, const char *sourceName);

    // Audio.
    void setOutputLevel(int level);
    void setOutputMute(bool mute);
    void getOutputLevel(int *level, bool *muted);
    void setAuxLevel(int level);
    void setAuxMute(bool mute);
    void getAuxLevel(int *level, bool *muted);
    int setSourceLevel(const char *name, int level);
    bool getSourceLevel(const char *name, int *level, bool *muted);
    int setSourceMute(const char *name, bool mute);
    int setMonitorType(const char *name, int type);
    bool getMonitorType(const char *name, int *type, bool *hasAudio);
    int audioDevices(LMRAudioDeviceList *list, char **aux, char **desktop);
    int switchAux(const char *deviceId);
    int switchDesktop(const char *deviceId);

    // Displays.
    void resizeWindow(int canvasW, int canvasH, int widgetW, int widgetH, int index);
    void displaySwitch(int canvasW, int canvasH, int outW, int outH, int widgetW, int widgetH);
    void mousePress(int x, int y, bool alt);
    void mouseMove(int x, int y, bool control, bool shift);
    void mouseRelease(int x, int y, bool control);

    // Director.
    int createPreview(const char *name, int index, LMRWindowHandle window, int width, int height);
    void destroyPreview(int index);
    int dragToLive(int slot, int x, int y);
    int dragToPreview(int slot, int x, int y);
    void setTemplate(int mode);
    void sync();
    int removeSlot(int slot);
    int slotValidity(const char *name, bool *valid);

    // Data folder and the guard against a scene that kills every start.
    int setDataFolder(const char *folder);
    bool restoreInterrupted();
    int setSceneAside();

    // For the benchmark and diagnostics.
    bool initialized() const { return m_state.initialized; }
    int outputStats(int output, LMROutputStats *stats);
    std::string recordingPath();
    std::string dataFolder() const { return m_persistence.dataFolder(); }
    std::string sceneFilePath() const { return m_persistence.sceneFilePath(); }
    static std::string defaultDataFolder() { return ScenePersistence::defaultDataFolder(); }

private:
    Engine();

    // The opening of every entry point: the lock (alone for the calls that also work while the
    // engine is stopped), then "not initialised" (notRunning) while the
    // engine is stopped; otherwise the work's own answer.
    template <typename Work> auto locked(Work &&work)
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        return work();
    }
    template <typename Work> auto running(decltype(std::declval<Work>()()) notRunning, Work &&work)
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        return m_state.initialized ? work() : notRunning;
    }
    template <typename Work> void running(Work &&work)
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        if (m_state.initialized)
            work();
    }
    // ... and of those on a named source: then "not found".
    template <typename R, typename Work> R onSource(const char *name, R notRunning, R notFound, Work &&work)
    {
        return running(notRunning, [&]() -> R {
            SourceEntry *e = m_state.entry(str(name));
            return e ? work(*e) : notFound;
        });
    }
    // ... and of those on an item of the edited scene.
    template <typename R, typename Work> R onItem(const char *name, R notRunning, R notFound, Work &&work)
    {
        return running(notRunning, [&]() -> R {
            SceneItem *si = m_state.editItem(str(name));
            return si ? work(*si) : notFound;
        });
    }

    static void tick(void *param, float seconds);

    std::recursive_mutex m_mutex;
    EngineState m_state;
    EngineParts m_parts;
    AudioMixer m_mixer;
    SourceLibrary m_library;
    SceneEditor m_editor;
    DisplayEditor m_displays;
    Director m_director;
    ScenePersistence m_persistence;
    OutputControl m_output;
};

} // namespace lmr
