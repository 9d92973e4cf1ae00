/*
 * Wraps the engine's C interface in one process-wide QObject that owns the engine's lifetime and
 * turns its callbacks into Qt signals. initEngine fills an LMRInitParam and can succeed only once
 * until uninitEngine. It remembers the preview and program window handles, so
 * windowAboutToBeDestroyed can shut the engine down or fall back to the normal scene when a
 * display's native window goes. Engine events are re-emitted as obsEventNotify and queued to the
 * health sampler. Selection callbacks are converted at once and applied on this object's thread.
 * Most other methods convert QStrings to UTF-8 and pass straight through.
 */
#include "lmrobsservice.h"

#include "lmrsourcerecords.h"

#include <QFile>
#include <QStandardPaths>
#include <QThread>

// instance() creates this on first use; the destructor clears it, so a deleted service is never
// returned.
LMROBSService *LMROBSService::s_instance = nullptr;

LMROBSService::LMROBSService(QObject *parent) : QObject(parent), m_healthSampler(this)
{
    // Events come from engine threads: queued, the sampler acts on the GUI thread.
    connect(this, &LMROBSService::obsEventNotify, &m_healthSampler, &LMRHealthSampler::didEngineEvent,
            Qt::QueuedConnection);
}

LMROBSService::~LMROBSService()
{
    if (s_instance == this)
        s_instance = nullptr;
}

LMROBSService *LMROBSService::instance()
{
    // The instance has no parent, so it lives until destroyInstance or an explicit delete.
    if (!s_instance)
        s_instance = new LMROBSService;
    return s_instance;
}

void LMROBSService::destroyInstance()
{
    // Deleting null does nothing; the destructor has already cleared s_instance, and this line
    // keeps it cleared.
    delete s_instance;
    s_instance = nullptr;
}

int LMROBSService::initEngine(int mode, int canvasWidth, int canvasHeight, LMRWindowHandle window, int width,
                              int height, LMRWindowHandle secondWindow, const QSize &secondSize, int tpltMode,
                              const QStringList &slotNames, int ignored, int liveTpltMode, float pixelRatio)
{
    Q_UNUSED(ignored)
    if (m_initialized)
        return LMR_ERROR_STATE;
    m_initialized = true;

    // param.slotNames points into these buffers, which last until initEngine returns.
    char names[LMR_SLOT_COUNT][LMR_SLOT_NAME_SIZE] = {};
    LMRInitParam param = {};
    param.previewWindow = window;
    param.canvasWidth = canvasWidth;
    param.canvasHeight = canvasHeight;
    param.previewWidth = width;
    param.previewHeight = height;
    // An invalid size leaves the program fields zero, and the program handle stored below is then
    // 0.
    if (secondSize.isValid()) {
        param.programWindow = secondWindow;
        param.programWidth = secondSize.width();
        param.programHeight = secondSize.height();
    }
    param.sceneMode = mode;
    param.selectionCallback = &LMROBSService::selectionCallback;
    param.eventCallback = &LMROBSService::eventCallback;
    param.userData = this;
    param.tpltMode = tpltMode;
    param.liveTpltMode = liveTpltMode;
    for (int i = 0; i < LMR_SLOT_COUNT; ++i) {
        // A missing slot name becomes empty; qstrncpy cuts it to LMR_SLOT_NAME_SIZE - 1 bytes and
        // always terminates it.
        const QByteArray name = slotNames.value(i).toUtf8();
        qstrncpy(names[i], name.constData(), LMR_SLOT_NAME_SIZE);
        param.slotNames[i] = names[i];
    }
    param.devicePixelRatio = pixelRatio;

    // The data folder is set before each engine call that needs it: here, in
    // sceneRestoreInterrupted and in setSceneAside.
    LMRSetDataFolder(QFile::encodeName(dataFolder()).constData());
    const int result = LMRInit(&param);
    if (result < 0) {
        m_initialized = false;
    } else {
        m_previewWindow = window;
        m_programWindow = param.programWindow;
    }
    return result;
}

QString LMROBSService::dataFolder() const
{
    // An explicit folder wins; otherwise it is the generic data location plus "/LMRToolApp".
    if (!m_dataFolder.isEmpty())
        return m_dataFolder;
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/LMRToolApp");
}

bool LMROBSService::sceneRestoreInterrupted()
{
    // Asked only while the engine is not running; a running engine reads as false.
    if (m_initialized)
        return false;
    LMRSetDataFolder(QFile::encodeName(dataFolder()).constData());
    return LMRSceneRestoreInterrupted();
}

int LMROBSService::setSceneAside()
{
    // Refused with LMR_ERROR_STATE while the engine runs.
    if (m_initialized)
        return LMR_ERROR_STATE;
    LMRSetDataFolder(QFile::encodeName(dataFolder()).constData());
    return LMRSetSceneAside();
}

void LMROBSService::uninitEngine()
{
    // Does nothing when not initialized; it forgets both window handles, so later window teardown
    // is ignored.
    if (!m_initialized)
        return;
    LMRUnInit();
    m_initialized = false;
    m_previewWindow = 0;
    m_programWindow = 0;
}

void LMROBSService::windowAboutToBeDestroyed(LMRWindowHandle window)
{
    LMROBSService *service = s_instance;
    // Nothing happens without an instance, with the engine stopped, or with a zero handle.
    if (!service || !service->m_initialized || window == 0)
        return;
    // Losing the preview window stops the engine. Losing the program window switches to the normal
    // scene, and switchScene then clears m_programWindow.
    if (window == service->m_previewWindow)
        service->uninitEngine();
    else if (window == service->m_programWindow)
        service->switchScene(LMR_SCENE_NORMAL, 0, 0, 0);
}

int LMROBSService::setNewSettings(int kind, const void *record)
{
    const int result = LMRSetNewSettings(kind, record);
    // Only output settings are remembered, whatever the engine returned; null C strings become
    // empty byte arrays.
    if (kind == LMR_SETTINGS_OUTPUT && record) {
        const auto *r = static_cast<const LMROutputSettings *>(record);
        m_output.resolution = QByteArray(r->resolution ? r->resolution : "");
        m_output.videoMode = r->videoMode;
        m_output.videoBitrate = r->videoBitrate;
        m_output.frameRate = QByteArray(r->frameRate ? r->frameRate : "");
        m_output.keyframeInterval = r->keyframeInterval;
        m_output.audioBitrate = r->audioBitrate;
        m_output.audioSampleRate = r->audioSampleRate;
        m_output.audioChannels = r->audioChannels;
        m_output.recordPath = QByteArray(r->recordPath ? r->recordPath : "");
        m_output.recordMode = r->recordMode;
    }
    return result;
}

int LMROBSService::getAuxDesktopInfo(LMRAudioDeviceList *list, QString *aux, QString *desktop)
{
    // The engine hands back allocated ids; they are copied, then freed (free on null does
    // nothing).
    char *auxId = nullptr;
    char *desktopId = nullptr;
    const int result = LMRGetAuxDesktopInfo(list, &auxId, &desktopId);
    if (aux && auxId)
        *aux = QString::fromUtf8(auxId);
    if (desktop && desktopId)
        *desktop = QString::fromUtf8(desktopId);
    free(auxId);
    free(desktopId);
    return result;
}

void LMROBSService::freeDeviceList(LMRAudioDeviceList *list)
{
    LMRFreeDeviceList(list);
}

int LMROBSService::switchAux(const QString &deviceId)
{
    // The temporary UTF-8 array lives until the whole call expression ends, which covers the
    // engine call; the same holds for every name passed this way below.
    return LMRSwitchAux(deviceId.toUtf8().constData());
}

int LMROBSService::switchDesktopAudio(const QString &deviceId)
{
    return LMRSwitchDesktopAudio(deviceId.toUtf8().constData());
}

void LMROBSService::setOutputVolLevel(int level)
{
    LMRSetOutputVolLevel(level);
}

void LMROBSService::setOutputMute(bool mute)
{
    LMRSetOutputMute(mute);
}

void LMROBSService::setAuxVolLevel(int level)
{
    LMRSetAuxVolLevel(level);
}

void LMROBSService::setAuxMute(bool mute)
{
    LMRSetAuxMute(mute);
}

void LMROBSService::setAuxNoiseSuppression(bool on)
{
    LMRSetAuxNoiseSuppression(on);
}

void LMROBSService::getCurOutputVolLevel(int *level, bool *muted)
{
    LMRGetCurOutputVolLevel(level, muted);
}

void LMROBSService::getCurAuxVolLevel(int *level, bool *muted)
{
    LMRGetCurAuxVolLevel(level, muted);
}

int LMROBSService::startStreaming()
{
    return LMRStartStreaming();
}

void LMROBSService::stopStreaming()
{
    LMRStopStreaming();
}

int LMROBSService::startRecording()
{
    return LMRStartRecording();
}

void LMROBSService::stopRecording()
{
    LMRStopRecording();
}

int LMROBSService::handleSEI(const QByteArray &data, int expirySeconds)
{
    return LMRHandleSEI(data.constData(), data.size(), expirySeconds);
}

int LMROBSService::switchScene(int mode, LMRWindowHandle window, int width, int height)
{
    const int result = LMRSwitchScene(mode, window, width, height);
    // A failed switch leaves the remembered program window unchanged.
    if (result >= 0) {
        // Director mode without a window (or without a size while one is shown) keeps its display.
        if (mode != LMR_SCENE_DIRECTOR)
            m_programWindow = 0;
        else if (window && (!m_programWindow || width > 0))
            m_programWindow = window;
    }
    return result;
}

int LMROBSService::save()
{
    return LMRSave();
}

void LMROBSService::moveCurrentSource(int direction)
{
    LMRCurrentSourceMove(direction);
}

void LMROBSService::rotate90CW()
{
    LMRRotate90CW();
}

void LMROBSService::rotate90CCW()
{
    LMRRotate90CCW();
}

void LMROBSService::stretchToScreen()
{
    LMRStretchToScreen();
}

void LMROBSService::resumeDisplay()
{
    LMRResumeDisplay();
}

int LMROBSService::updateFilterSetting(int kind, const QString &filterName, const void *record,
                                       const QString &sourceName)
{
    const QByteArray filter = filterName.toUtf8();
    const QByteArray source = sourceName.toUtf8();
    // An empty source name reaches the engine as null.
    return UpdateFilterSetting(kind, record, filter.constData(),
                               sourceName.isEmpty() ? nullptr : source.constData());
}

bool LMROBSService::getFilterSettingByName(int kind, const QString &filterName, void *record,
                                           const QString &sourceName)
{
    const QByteArray filter = filterName.toUtf8();
    const QByteArray source = sourceName.toUtf8();
    return LMRGetFilterSettingByName(filter.constData(), kind, record,
                                     sourceName.isEmpty() ? nullptr : source.constData());
}

LMRColorFilterSettings LMROBSService::colorPreset(int preset)
{
    struct Preset
    {
        double v1, v2, v3;
        uint32_t color;
    };
    static const Preset presets[] = {
        {0.08, 0.18, 0.13, 0xD5F3FF}, {0.08, 0.24, 0.09, 0xFFECCA},  {0.02, 0.30, 0.21, 0xFFFFFF},
        {0.11, 0.03, 0.14, 0xF4FFF0}, {0.04, 0.28, 0.12, 0xFFF6FF},  {0.36, 0.03, 0.10, 0xCCC8C4},
        {0.03, 0.29, 0.14, 0xFFF9E0}, {0.28, 0.00, 0.22, 0x1C2CAE5},
    };
    // A preset outside 1..8 gives white at full opacity with zero values; presets are numbered
    // from 1.
    LMRColorFilterSettings record = {};
    record.opacity = 100;
    record.color = 0xFFFFFF;
    if (preset >= 1 && preset <= 8) {
        const Preset &p = presets[preset - 1];
        record.value1 = p.v1;
        record.value2 = p.v2;
        record.value3 = p.v3;
        record.color = p.color;
    }
    return record;
}

int LMROBSService::applyColorPreset(int preset)
{
    const LMRColorFilterSettings record = colorPreset(preset);
    // No source name is passed, so the engine gets null for it.
    return updateFilterSetting(LMR_FILTER_COLOR, QStringLiteral("color"), &record);
}

int LMROBSService::setBeautyWhite(int level)
{
    LMRColorFilterSettings record = {};
    record.color = 0xFFFFFF;
    record.opacity = 100;
    // Level maps linearly onto value2: 100 gives 0.5, 60 gives 0.3.
    record.value2 = float(level) * 0.5f / 100.0f;
    return updateFilterSetting(LMR_FILTER_COLOR, QStringLiteral("beautyWhite"), &record);
}

int LMROBSService::updateSourceSetting(int type, const void *record)
{
    return UpdateSourceSetting(type, record);
}

bool LMROBSService::getSourceSettingByName(const QString &name, int *type, void **record)
{
    return LMRGetSourceSettingByName(name.toUtf8().constData(), type, record);
}

void LMROBSService::deleteSourceSetting(int type, void *record)
{
    // A null record is skipped rather than passed to the engine.
    if (record) {
        LMRDeleteSourceSetting(type, record);
    }
}

int LMROBSService::createMonitorSource(const QString &name, LMRMonitorList *list, int visible, int position)
{
    return CreateMonitorSource(name.toUtf8().constData(), list, visible, position);
}

int LMROBSService::createCamSourceEx(const QString &name, LMRCameraList *list, int visible, int position)
{
    return CreateCamSourceEx(name.toUtf8().constData(), list, visible, position);
}

int LMROBSService::createWinCapSource(const QString &name, LMRWindowList *list, int visible, int position)
{
    return CreateWinCapSource(name.toUtf8().constData(), list, visible, position);
}

int LMROBSService::createGameCapSource(const QString &name, LMRWindowList *list, int visible, int position)
{
    return CreateGameCapSource(name.toUtf8().constData(), list, visible, position);
}

int LMROBSService::removeSourceX(int slot)
{
    return LMRRemoveSourceX(slot);
}

void LMROBSService::resetFlip()
{
    LMRResetFlip();
}

void LMROBSService::flipHorizontal()
{
    LMRFlipHorizontal();
}

void LMROBSService::flipVertical()
{
    LMRFlipVertical();
}

int LMROBSService::setOpacity(int percent)
{
    LMRColorFilterSettings record = {};
    record.color = 0xFFFFFF;
    record.opacity = percent;
    return updateFilterSetting(LMR_FILTER_COLOR, QStringLiteral("opaque"), &record);
}

void LMROBSService::sourceCreated(const QString &name)
{
    emit obsCreatedSource(name);
}

void LMROBSService::sourceDeleted(const QString &name)
{
    emit obsDeletedSource(name);
}

void LMROBSService::didSelectionChanged(const QString &name, int type, int boundType, bool localFile)
{
    // setCurrentSource's result is emitted as the previous selection, next to the new name.
    const QString previous = setCurrentSource(name, type, boundType, localFile);
    emit sourceSelectionChanged(name, previous);
}

void LMROBSService::selectionCallback(void *user, const char *name, int type, const void *settings)
{
    auto *service = static_cast<LMROBSService *>(user);
    if (!service)
        return;
    // Read the engine's record now: it is only valid during the call.
    const QString current = name ? QString::fromUtf8(name) : QString();
    const int boundType = LMRSourceRecords::boundType(type, settings);
    const bool localFile = LMRSourceRecords::localFile(type, settings);
    // On this object's thread the change is applied directly; on another thread it is queued, with
    // the values already copied out of the engine's record.
    if (QThread::currentThread() == service->thread()) {
        service->didSelectionChanged(current, type, boundType, localFile);
    } else {
        // An engine thread: the state belongs to the GUI thread.
        QMetaObject::invokeMethod(service, "didSelectionChanged", Qt::QueuedConnection,
                                  Q_ARG(QString, current), Q_ARG(int, type), Q_ARG(int, boundType),
                                  Q_ARG(bool, localFile));
    }
}

void LMROBSService::eventCallback(void *user, int type, int code)
{
    auto *service = static_cast<LMROBSService *>(user);
    if (!service)
        return;
    // This is emitted on the engine's calling thread; the queued connection in the constructor
    // moves the sampler's handling onto its own thread.
    emit service->obsEventNotify(type, code);
}

bool LMROBSService::sourceVolLevel(const QString &name, int *level, bool *muted)
{
    return LMRGetSourceVolLevel(name.toUtf8().constData(), level, muted);
}

int LMROBSService::setSourceVolLevel(const QString &name, int level)
{
    return LMRSetSourceVolLevel(name.toUtf8().constData(), level);
}

int LMROBSService::setSourceMute(const QString &name, bool mute)
{
    return LMRSetSourceMute(name.toUtf8().constData(), mute);
}

int LMROBSService::monitorAudio(const QString &name, int monitorType)
{
    return LMRMonitorAudio(name.toUtf8().constData(), monitorType);
}

bool LMROBSService::sourceMonitorType(const QString &name, int *monitorType, bool *hasAudio)
{
    return LMRGetSourceMonitorType(name.toUtf8().constData(), monitorType, hasAudio);
}

int LMROBSService::createSlotPreview(const QString &name, int slot, LMRWindowHandle window, int width,
                                     int height)
{
    return LMRCreatePreview(name.toUtf8().constData(), slot, window, width, height);
}

void LMROBSService::destroySlotPreview(int slot)
{
    LMRDestroyPreview(slot);
}

int LMROBSService::dragSourceToPreview(int slot, int x, int y)
{
    return LMRDragSource2Preview(slot, x, y);
}

int LMROBSService::dragSourceToLive(int slot, int x, int y)
{
    return LMRDragSource2Live(slot, x, y);
}

void LMROBSService::setTemplate(int tpltMode)
{
    LMRSetTemplate(tpltMode);
}

void LMROBSService::syncProgram()
{
    LMRSync();
}

int LMROBSService::removeSlotSource(int slot)
{
    // This is the same engine call as removeSourceX.
    return LMRRemoveSourceX(slot);
}

bool LMROBSService::slotSourceValid(const QString &name)
{
    bool valid = false;
    // False when the query fails or reports the source invalid.
    return LMRGetSourceXValidity(name.toUtf8().constData(), &valid) >= 0 && valid;
}

int LMROBSService::createCameraSource(const QString &name, LMRCameraList *list, int visible, int position)
{
    // This is the same engine call as createCamSourceEx.
    return CreateCamSourceEx(name.toUtf8().constData(), list, visible, position);
}
