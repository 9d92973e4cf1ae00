#pragma once

#include "obsruntime.h"
#include "outputs.h"
#include "scene.h"
#include "sourcekinds.h"

#include <array>
#include <lmr/lmr.h>
#include <map>
#include <memory>
#include <mutex>
#include <obs.hpp>
#include <string>
#include <vector>

namespace lmr {

struct FilterState
{
    std::string name;
    int kind = 0;
    OBSData record; // the caller's record, field by field
    OBSSource filter;
};

struct SourceEntry
{
    std::string name;
    int type = -1;
    OBSData config;
    OBSSource source;
    OBSSource textBox; // text sources only
    std::vector<FilterState> filters;
    int volume = 100;
    bool muted = false;
    int monitorType = LMR_MONITOR_NONE;
};

// Output profile as the engine holds it (the last values given; unset fields keep defaults).
struct OutputProfile
{
    int width = 0, height = 0; // 0: follow the canvas
    int fpsNum = 20, fpsDen = 1;
    AudioFormat audio;
    EncodeSettings encode;
};

class Display;

// The engine behind the C interface. Every public call locks the engine; callers are expected on
// one thread, libobs' own threads only read through try-locks.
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
    bool initialized() const { return m_initialized; }
    int outputStats(int output, LMROutputStats *stats);
    std::string recordingPath();
    std::string dataFolder() const;
    std::string sceneFilePath() const;
    static std::string defaultDataFolder();

private:
    Engine() = default;

    // Scene helpers (lock held).
    SourceEntry *entry(const std::string &name);
    int ensureListSource(int type, const char *name, int visible, int position, SourceEntry **out);
    SourceEntry *currentEntry();
    // The scene calls act on: the normal scene, or the director's preview.
    Scene &editScene() { return m_mode == LMR_SCENE_DIRECTOR ? m_dirPreview : m_normal; }
    Scene &outputScene() { return m_mode == LMR_SCENE_DIRECTOR ? m_dirProgram : m_normal; }
    std::array<Scene *, 3> scenes() { return {&m_normal, &m_dirPreview, &m_dirProgram}; }
    SceneItem *editItem(const std::string &name);
    void refreshSelectionFrame();
    OBSSource makeObsSource(int type, const std::string &name, obs_data_t *config);
    void applyConfig(SourceEntry &e);
    void applyTransform(SceneItem &si);
    void applyAllTransforms();
    void refreshNaturalSize(SceneItem &si, int type);
    void placeNew(SceneItem &si, int type, int boundType);
    void notifySelection();
    void destroyEntry(const std::string &name);
    void applyVolume(SourceEntry &e);
    void applyAudioDevice(bool aux);
    SourceEntry *createEntry(int type, const std::string &name, obs_data_t *config);
    int addSource(int type, const std::string &name, obs_data_t *config, bool visible, int position,
                  int boundType, bool select);
    FilterState *findFilter(SourceEntry &e, const std::string &name);
    void applyFilter(SourceEntry &e, FilterState &f);

    // ---- director ---- (declarations owned by the director code; edit freely between the markers)
    // Director mode (director.cpp).
    static bool slotOf(const std::string &name, int *slot, bool *video);
    std::string slotContent(int slot);
    std::string placeholderFolder() const;
    bool isEnginePlaceholder(const SourceEntry &e) const;
    SourceEntry *makeEnginePlaceholder(int slot);
    void ensurePlaceholders();
    int createPlaceholder(int slot, int type, const void *settings);
    bool isLayoutItem(const std::string &name) const;
    void relayout(bool program);
    void relayoutDirector();
    void copyScene(Scene &from, Scene &to);
    void routeScenes();
    int templateCellAt(int tpl, double cx, double cy) const;
    int dragSlot(bool program, int slot, int x, int y);
    void releaseSlotPreview(int index);
    int showSlotPreview(int index, const std::string &name, LMRWindowHandle window, int width, int height);
    // ---- end director ----

    // Output profile.
    VideoFormat wantedVideo() const;
    bool applyPendingProfile();
    void canvasFromOutput();

    // Persistence.
    OBSData serializeScene();
    static OBSData sourceData(const SourceEntry &e);
    static void itemData(obs_data_t *s, const SceneItem &si);
    void restoreScene(obs_data_t *data);
    bool restorable(const std::string &name, int type);
    OBSData restoredConfig(const std::string &name, int type, obs_data_t *s);
    void setSceneFileAside(const std::string &path, const char *why);
    std::string restoreMarkerPath() const;
    void beginRestoreWatch();
    void endRestoreWatch();
    void restoreSourceState(SourceEntry &e, obs_data_t *s);
    void restoreItems(Scene &scene, obs_data_array_t *items);
    void loadSavedScene();

    static void tick(void *param, float seconds);
    void emitEvent(int type, int code);

    std::recursive_mutex m_mutex;
    bool m_initialized = false;
    ObsRuntime m_runtime;
    std::unique_ptr<Outputs> m_outputs;
    std::map<std::string, std::unique_ptr<SourceEntry>> m_sources;
    Scene m_normal;
    std::string m_current;

    LMRSelectionCallback m_selectionCb = nullptr;
    LMREventCallback m_eventCb = nullptr;
    void *m_user = nullptr;

    int m_canvasW = 1920, m_canvasH = 1080;
    OutputProfile m_profile;
    bool m_profileDirty = false;

    int m_outputLevel = 100;
    bool m_outputMuted = false;
    int m_auxLevel = 100;
    bool m_auxMuted = false;
    std::string m_auxId;     // empty until chosen
    std::string m_desktopId; // empty until chosen
    OBSSource m_auxSource, m_desktopSource;

    // ---- director ---- (members owned by the director code)
    int m_mode = LMR_SCENE_NORMAL;
    Scene m_dirPreview, m_dirProgram;
    int m_previewTpl = 1, m_programTpl = 1;
    std::array<int, 4> m_previewCells{{0, 1, 2, 3}}, m_programCells{{0, 1, 2, 3}};
    bool m_previewShowing = false; // the director preview scene counts as shown while displayed
    struct SlotPreview
    {
        std::unique_ptr<Display> display;
        OBSSource source; // kept showing while previewed
        std::string name;
        LMRWindowHandle window = 0;
        int width = 0, height = 0;
    };
    std::array<SlotPreview, LMR_SLOT_COUNT> m_slotPreviews;
    // ---- end director ----

    std::unique_ptr<Display> m_previewDisplay, m_programDisplay;
    float m_pixelRatio = 1.f;

    // Mouse editing on the preview display.
    enum class DragMode { None, Move, Resize, Crop };
    struct Drag
    {
        DragMode mode = DragMode::None;
        int handle = 0;
        double startX = 0, startY = 0; // canvas pixels
        Transform start;
        std::string name;
        bool shift = false; // the last move's Shift (a release carries no Shift)
    };
    Drag m_drag;
    std::string m_dataDir; // empty: defaultDataFolder()
    bool m_restoreWatch = false;
    uint32_t m_restoreFramesFrom = 0;
};

} // namespace lmr
