#pragma once

#include <QObject>
#include <QSize>
#include <QString>
#include <lmr/lmr.h>

class LMROBSService;
class QSettings;

// What a slot shows after a refresh.
struct LMRDirectorSlotState
{
    bool hasVideo = false;     // the slot's video source exists (and is valid)
    bool camera = false;       // it is a camera: its volume is the microphone's
    bool previewShown = false; // the engine draws it into the slot's surface
    bool muted = false;
    int level = 0;
    bool monitorShown = false; // the source has audio that can be heard locally
    bool monitoring = false;   // heard locally as well as in the output
};

// One of the director's five video slots on the engine side: its fixed names, the stand-in picture,
// the small engine preview, audio and removal. The slot's frame is only its view.
class LMRDirectorSlot : public QObject
{
    Q_OBJECT

public:
    // sourceSettings: the per-source store ("MonitorType" under the group of the video source).
    LMRDirectorSlot(LMROBSService *engine, QSettings *sourceSettings, QObject *parent = nullptr);
    ~LMRDirectorSlot() override;

    // Sets the names of slot (0..4), creates the stand-in picture source when the engine has none
    // and puts back the stored "MonitorType" of a video the slot already holds.
    void setSlot(int slot, const QString &placeholderPicture);
    int slot() const { return m_slot; }
    QString videoSourceName() const { return m_videoName; }
    QString placeholderSourceName() const { return m_placeholderName; }
    bool isCamera() const { return m_camera; }
    bool hasPreview() const { return m_previewShown; }

    // Reads the slot's source from the engine. A valid one is drawn into window (when given); one
    // that is gone or no longer delivers video is cleaned up (videoSourceChanged).
    LMRDirectorSlotState refresh(LMRWindowHandle window = 0, const QSize &size = QSize());
    LMRDirectorSlotState state() const { return m_state; }
    // Draws the slot's video into window (a refresh found it valid); size in widget pixels.
    bool showPreview(LMRWindowHandle window, const QSize &size);

    // Adds the slot's video under its fixed name: a media file or stream, or a camera.
    int addMedia(const QString &input, bool localFile);
    int addCamera(const LMRCameraSettings &record);

    // Stops monitoring, removes the video from the engine and forgets its settings.
    void removeVideo();
    void removePreview();

    // Audio. Monitoring stores "MonitorType" (2 or 0); the volume of a camera slot is the microphone.
    void setMonitoring(bool on);
    void setMuted(bool muted);
    void setVolume(int level);

signals:
    void videoSourceChanged();

private:
    void readAudio();
    void restoreMonitoring();

    LMROBSService *m_engine;
    QSettings *m_sourceSettings = nullptr;
    int m_slot = -1;
    QString m_videoName;
    QString m_placeholderName;
    bool m_camera = false;
    bool m_previewShown = false;
    LMRDirectorSlotState m_state;
};
