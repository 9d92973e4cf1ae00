/*
 * Manages one director video slot against the engine: its placeholder picture, its video source,
 * its small preview surface and its audio monitoring. The monitoring choice is kept in a
 * per-source settings group. setSlot must be called first, because it sets the names every engine
 * call uses. refresh() is the polling step: it checks the engine's source, drops stale state and
 * settings, redraws the preview and returns a state snapshot, which the setters then keep up to
 * date. videoSourceChanged is emitted when a refresh finds the video gone or invalid.
 */
#include "directorslot.h"

#include "directornames.h"
#include "lmrobsservice.h"

#include <QSettings>

LMRDirectorSlot::LMRDirectorSlot(LMROBSService *engine, QSettings *sourceSettings, QObject *parent)
    : QObject(parent), m_engine(engine), m_sourceSettings(sourceSettings)
{
}

LMRDirectorSlot::~LMRDirectorSlot()
{
    // If the engine shut down first, destroying the preview is skipped.
    if (m_slot >= 0 && m_engine->isInitialized()) {
        m_engine->destroySlotPreview(m_slot);
    }
}

void LMRDirectorSlot::setSlot(int slot, const QString &placeholderPicture)
{
    m_slot = slot;
    m_videoName = LMRDirectorNames::videoSourceName(slot);
    m_placeholderName = LMRDirectorNames::placeholderName(slot);
    LMROBSService *service = m_engine;
    // The placeholder is created hidden, once per engine session; an existing source with that
    // name is reused as it is.
    if (service->isInitialized() && !service->sourceExists(m_placeholderName)) {
        const QByteArray file = placeholderPicture.toUtf8();
        LMRImageSettings image{};
        // The image settings hold a raw pointer into file, which stays alive until createSource
        // returns.
        image.file = file.constData();
        image.visible = 0;
        // The engine places a slot's picture by its slot; the position only has to be valid.
        service->createSource(LMR_SOURCE_IMAGE, m_placeholderName, &image, 1, -1);
    }
    // Restoring monitoring here means a slot reattached to an existing video is heard as stored.
    restoreMonitoring();
}

void LMRDirectorSlot::restoreMonitoring()
{
    LMROBSService *service = m_engine;
    if (!m_sourceSettings || !service->isInitialized() || !service->sourceExists(m_videoName)) {
        return;
    }
    const QString key = m_videoName + QStringLiteral("/MonitorType");
    // A slot that was never given a monitoring choice leaves the engine's state alone.
    if (!m_sourceSettings->contains(key)) {
        return;
    }
    // Monitoring is the streamer's choice kept with the slot: a restored slot hears its video
    // locally again whatever state the engine brought back. Anything but the two stored values
    // is a damaged entry and left alone.
    bool ok = false;
    const int type = m_sourceSettings->value(key).toInt(&ok);
    if (ok && (type == LMR_MONITOR_NONE || type == LMR_MONITOR_AND_OUTPUT)) {
        service->monitorAudio(m_videoName, type);
    }
}

LMRDirectorSlotState LMRDirectorSlot::refresh(LMRWindowHandle window, const QSize &size)
{
    LMROBSService *service = m_engine;
    int type = -1;
    // This fails when setSlot has not run, the engine is not initialized, or no video exists under
    // the slot's name.
    const bool exists = m_slot >= 0 && service->isInitialized() && service->sourceExists(m_videoName);
    if (exists) {
        // Only the source type is used; it decides whether setVolume later goes to the auxiliary
        // channel.
        service->sourceVisible(m_videoName, &type);
    }
    const bool hadVideo = m_state.hasVideo;
    // The snapshot is rebuilt each time, so flags from an earlier refresh never linger.
    m_state = LMRDirectorSlotState();
    if (!exists) {
        removePreview();
        m_camera = false;
        // Settings are cleared and the signal fires only on the change from video to none; a slot
        // that stays empty does neither.
        if (hadVideo) {
            // It went away behind the slot's back: forget what was kept for it.
            if (m_sourceSettings) {
                m_sourceSettings->remove(m_videoName);
            }
            emit videoSourceChanged();
        }
        return m_state;
    }
    m_camera = type == LMR_SOURCE_CAMERA;
    // An existing but invalid source is removed completely, settings included, and reported as a
    // change.
    if (!service->slotSourceValid(m_videoName)) {
        removeVideo();
        emit videoSourceChanged();
        return m_state;
    }
    m_state.hasVideo = true;
    m_state.camera = m_camera;
    // With a null window the state is refreshed without drawing, and previewShown keeps the last
    // drawn value.
    if (window) {
        showPreview(window, size);
    }
    m_state.previewShown = m_previewShown;
    readAudio();
    return m_state;
}

bool LMRDirectorSlot::showPreview(LMRWindowHandle window, const QSize &size)
{
    LMROBSService *service = m_engine;
    if (m_slot < 0 || !window || !service->isInitialized()) {
        return false;
    }
    // A preview is drawn once per surface; showing it again redraws it at the current size.
    service->destroySlotPreview(m_slot);
    // A zero-sized widget is drawn as at least 1x1, and a negative return from the engine means no
    // preview.
    m_previewShown = service->createSlotPreview(m_videoName, m_slot, window, qMax(1, size.width()),
                                                qMax(1, size.height())) >= 0;
    m_state.previewShown = m_previewShown;
    return m_previewShown;
}

void LMRDirectorSlot::readAudio()
{
    LMROBSService *service = m_engine;
    int level = 0;
    bool muted = false;
    service->sourceVolLevel(m_videoName, &level, &muted);
    m_state.level = level;
    m_state.muted = muted;
    int monitorType = LMR_MONITOR_NONE;
    bool hasAudio = false;
    // hasAudio decides whether the monitor control is shown at all; any type other than none
    // counts as monitoring.
    service->sourceMonitorType(m_videoName, &monitorType, &hasAudio);
    m_state.monitorShown = hasAudio;
    m_state.monitoring = monitorType != LMR_MONITOR_NONE;
}

int LMRDirectorSlot::addMedia(const QString &input, bool localFile)
{
    if (m_slot < 0) {
        return LMR_ERROR_INVALID_ARGUMENT;
    }
    const QByteArray text = input.toUtf8();
    LMRMediaSettings media{};
    media.input = text.constData();
    media.isLocalFile = localFile ? 1 : 0;
    // Local files loop; network inputs play once.
    media.looping = localFile ? 1 : 0;
    media.visible = 1;
    media.boundType = LMR_BOUND_KEEP_ASPECT;
    LMROBSService *service = m_engine;
    // An existing video is removed first, which also clears its stored monitoring, so the new
    // media starts unmonitored.
    if (service->sourceExists(m_videoName)) {
        removeVideo();
    }
    return service->createSource(LMR_SOURCE_MEDIA, m_videoName, &media, 1, m_slot);
}

int LMRDirectorSlot::addCamera(const LMRCameraSettings &record)
{
    if (m_slot < 0) {
        return LMR_ERROR_INVALID_ARGUMENT;
    }
    LMROBSService *service = m_engine;
    if (service->sourceExists(m_videoName)) {
        removeVideo();
    }
    return service->createSource(LMR_SOURCE_CAMERA, m_videoName, &record, 1, m_slot);
}

void LMRDirectorSlot::removeVideo()
{
    if (m_slot < 0) {
        return;
    }
    LMROBSService *service = m_engine;
    // Monitoring is turned off before removal so the removed video stops being heard locally.
    service->monitorAudio(m_videoName, LMR_MONITOR_NONE);
    service->removeSlotSource(m_slot);
    removePreview();
    if (m_sourceSettings) {
        m_sourceSettings->remove(m_videoName);
    }
    m_camera = false;
    m_state = LMRDirectorSlotState();
}

void LMRDirectorSlot::removePreview()
{
    if (m_slot >= 0 && m_engine->isInitialized()) {
        m_engine->destroySlotPreview(m_slot);
    }
    m_previewShown = false;
}

void LMRDirectorSlot::setMonitoring(bool on)
{
    // Stored as the engine constant, one of the two values restoreMonitoring accepts.
    const int type = on ? LMR_MONITOR_AND_OUTPUT : LMR_MONITOR_NONE;
    m_engine->monitorAudio(m_videoName, type);
    if (m_sourceSettings) {
        m_sourceSettings->setValue(m_videoName + QStringLiteral("/MonitorType"), type);
    }
    m_state.monitoring = on;
}

void LMRDirectorSlot::setMuted(bool muted)
{
    m_engine->setSourceMute(m_videoName, muted);
    m_state.muted = muted;
}

void LMRDirectorSlot::setVolume(int level)
{
    LMROBSService *service = m_engine;
    // A camera's volume goes through the engine's auxiliary channel instead of the source; either
    // path unmutes before setting the level.
    if (m_camera) {
        service->setAuxMute(false);
        service->setAuxVolLevel(level);
    } else {
        service->setSourceMute(m_videoName, false);
        service->setSourceVolLevel(m_videoName, level);
    }
    // Setting a volume always clears the muted flag in the snapshot, matching the unmute sent to
    // the engine.
    m_state.muted = false;
    m_state.level = level;
}
