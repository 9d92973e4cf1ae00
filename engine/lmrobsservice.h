#pragma once

#include "lmraudiolevels.h"
#include "lmrhealthsampler.h"
#include "lmrobssourcecontrol.h"

#include <QByteArray>
#include <QObject>
#include <QSize>
#include <QStringList>
#include <lmr/lmr.h>

// What the service keeps of the last output profile handed to the engine (kind 2).
struct LMROutputProfileCopy
{
    QByteArray resolution; // "W*H"
    int videoMode = 0;
    int videoBitrate = 0;
    QByteArray frameRate;
    int keyframeInterval = 0;
    int audioBitrate = 0;
    int audioSampleRate = 0;
    int audioChannels = 0;
    QByteArray recordPath; // UTF-8
    int recordMode = 0;
};

// The one object through which the application talks to the engine: starts it once, keeps the
// output profile last given to it, turns its callbacks into signals and wraps filters, presets,
// audio devices and the scene's sources.
class LMROBSService : public QObject, public LMROBSSourceControl
{
    Q_OBJECT

public:
    static LMROBSService *instance();
    // Deletes the instance (the application calls LMRUnInit first); the next instance() makes a new one.
    static void destroyInstance();

    bool isInitialized() const { return m_initialized; }

    // Starts the engine once. secondWindow / secondSize: the program display in director mode
    // (an invalid secondSize leaves the program fields 0). Returns the engine's result; a later
    // call does nothing and returns LMR_ERROR_STATE. A failed start may be retried.
    int initEngine(int mode, int canvasWidth, int canvasHeight, LMRWindowHandle window, int width, int height,
                   LMRWindowHandle secondWindow, const QSize &secondSize, int tpltMode,
                   const QStringList &slotNames, int ignored, int liveTpltMode, float pixelRatio);
    // LMRUnInit when started; clears the started flag.
    void uninitEngine();

    // The engine's data folder (scene file, its backups, plugin settings); given to the engine
    // before every start. Default: the generic data location + "/LMRToolApp".
    void setDataFolder(const QString &folder) { m_dataFolder = folder; }
    QString dataFolder() const;
    // Before the start: the previous start died while the engine restored its scene.
    bool sceneRestoreInterrupted();
    // Before the start: keep the scene file as a backup beside it and start with an empty scene.
    int setSceneAside();

    // A native window is about to be destroyed. The engine must let go of it first: the renderer
    // cannot survive drawing into (or tearing down a display on) a window that is gone. The preview
    // window stops the engine; the program window switches it back to normal mode. Other windows,
    // or no service instance, change nothing.
    static void windowAboutToBeDestroyed(LMRWindowHandle window);

    // LMRSetNewSettings; kind 2 also updates the output profile copy.
    int setNewSettings(int kind, const void *record);
    const LMROutputProfileCopy &outputProfile() const { return m_output; }
    // The resolution text of the last output profile ("W*H"), empty before one was given.
    QString outputResolution() const { return QString::fromLatin1(m_output.resolution); }

    // Audio devices: fills list and converts the current device ids; engine texts of the ids are freed.
    int getAuxDesktopInfo(LMRAudioDeviceList *list, QString *aux, QString *desktop);
    static void freeDeviceList(LMRAudioDeviceList *list);

    // Audio devices and levels (levels 0..100); device ids as the engine lists them.
    int switchAux(const QString &deviceId);
    int switchDesktopAudio(const QString &deviceId);
    void setOutputVolLevel(int level);
    void setOutputMute(bool mute);
    void setAuxVolLevel(int level);
    void setAuxMute(bool mute);
    void setAuxNoiseSuppression(bool on);
    void getCurOutputVolLevel(int *level, bool *muted);
    void getCurAuxVolLevel(int *level, bool *muted);

    // Outputs and scene. handleSEI: the whole byte array (it may hold NULs), expiry in seconds.
    int startStreaming();
    void stopStreaming();
    int startRecording();
    void stopRecording();
    int handleSEI(const QByteArray &data, int expirySeconds);
    int switchScene(int mode, LMRWindowHandle window, int width, int height);
    int save();
    // The stream's health, read once a second while the stream runs.
    LMRStreamHealth *streamHealth() { return m_healthSampler.health(); }
    LMRHealthSampler *healthSampler() { return &m_healthSampler; }
    // Signal levels, read while something listens.
    LMRAudioLevels *audioLevels() { return &m_audioLevels; }

    // Operations on the current source.
    void moveCurrentSource(int direction);
    void rotate90CW();
    void rotate90CCW();
    void stretchToScreen();
    void resumeDisplay();

    // Settings records of the scene's sources. updateSourceSetting changes the current source.
    // A record from getSourceSettingByName belongs to the engine until deleteSourceSetting.
    int updateSourceSetting(int type, const void *record);
    bool getSourceSettingByName(const QString &name, int *type, void **record);
    void deleteSourceSetting(int type, void *record);
    // The monitor selector's preview source under name; fills list, returns the item count.
    int createMonitorSource(const QString &name, LMRMonitorList *list, int visible, int position);
    // The other selectors' preview sources and lists (cameras, windows, games).
    int createCamSourceEx(const QString &name, LMRCameraList *list, int visible, int position);
    int createWinCapSource(const QString &name, LMRWindowList *list, int visible, int position);
    int createGameCapSource(const QString &name, LMRWindowList *list, int visible, int position);
    // Removes a director slot's source (slot as given to CreateSource).
    int removeSourceX(int slot);
    // Flips of the current source.
    void resetFlip();
    void flipHorizontal();
    void flipVertical();

    // Filters; an empty source name means the current source.
    int updateFilterSetting(int kind, const QString &filterName, const void *record,
                            const QString &sourceName = QString());
    bool getFilterSettingByName(int kind, const QString &filterName, void *record,
                                const QString &sourceName = QString());
    // Colour presets 1..8 of the camera filters; any other value gives the neutral filter.
    int applyColorPreset(int preset);
    int setBeautyWhite(int level);
    int setOpacity(int percent);
    // The "color" filter record of a preset (neutral for unknown presets).
    static LMRColorFilterSettings colorPreset(int preset);

    // Per-source audio (levels 0..100). sourceVolLevel / sourceMonitorType: false when the engine
    // does not know the source; hasAudio tells whether monitoring applies to it.
    bool sourceVolLevel(const QString &name, int *level, bool *muted);
    int setSourceVolLevel(const QString &name, int level);
    int setSourceMute(const QString &name, bool mute);
    int monitorAudio(const QString &name, int monitorType);
    bool sourceMonitorType(const QString &name, int *monitorType, bool *hasAudio);

    // Director mode: slot previews, drags into the two scenes, templates and Sync (slots 0..4).
    int createSlotPreview(const QString &name, int slot, LMRWindowHandle window, int width, int height);
    void destroySlotPreview(int slot);
    int dragSourceToPreview(int slot, int x, int y);
    int dragSourceToLive(int slot, int x, int y);
    void setTemplate(int tpltMode);
    void syncProgram();
    int removeSlotSource(int slot);
    // True when the source exists and delivers video.
    bool slotSourceValid(const QString &name);
    // A camera list source under name (the camera selector's preview); fills list, returns the count.
    int createCameraSource(const QString &name, LMRCameraList *list, int visible, int position);

    void sourceCreated(const QString &name) override;
    void sourceDeleted(const QString &name) override;

signals:
    void sourceSelectionChanged(QString currentSource, QString prevSource);
    void obsEventNotify(int type, int code);
    void obsCreatedSource(QString srcName);
    void obsDeletedSource(QString srcName);

private slots:
    void didSelectionChanged(const QString &name, int type, int boundType, bool localFile);

private:
    explicit LMROBSService(QObject *parent = nullptr);
    ~LMROBSService() override;

    static void selectionCallback(void *user, const char *name, int type, const void *settings);
    static void eventCallback(void *user, int type, int code);

    bool m_initialized = false;
    QString m_dataFolder; // empty: the default
    // The windows the engine draws into while started (0: none).
    LMRWindowHandle m_previewWindow = 0;
    LMRWindowHandle m_programWindow = 0;
    LMROutputProfileCopy m_output;
    LMRHealthSampler m_healthSampler;
    LMRAudioLevels m_audioLevels;
    static LMROBSService *s_instance;
};
