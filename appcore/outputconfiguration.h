#pragma once

#include "audiodevices.h"
#include "outputprofile.h"

#include <QJsonObject>
#include <QObject>
#include <QSize>
#include <QString>

class QSettings;

// The engine operations output settings need; the program passes the engine service's, tests their own.
class LMROutputEngine
{
public:
    virtual ~LMROutputEngine() = default;
    virtual void switchAux(const QString &deviceId) = 0;
    virtual void switchDesktopAudio(const QString &deviceId) = 0;
    virtual void setAuxNoiseSuppression(bool on) = 0;
    virtual void setOutputVolume(int level) = 0;
    virtual void setOutputProfile(const LMROutputProfile &profile) = 0;
    // The profile the engine was last given.
    virtual LMROutputProfile outputProfile() const = 0;
    // False when the engine cannot report its devices (not started).
    virtual bool audioDevices(LMRAudioDeviceState *state) = 0;
};

// Owner of the output settings: the "Output" and "OutputAdv" groups of app.ini, the live
// configuration they are read against, and the record flag. It turns them into the engine's output
// profile and audio devices and announces every change of output size.
class LMROutputConfiguration : public QObject
{
    Q_OBJECT

public:
    explicit LMROutputConfiguration(LMROutputEngine *engine, QObject *parent = nullptr);

    // The settings file (owned by the settings store); reads the record flag.
    void setSettings(QSettings *settings);
    void setQualityLabels(const LMRQualityLabels &labels) { m_labels = labels; }
    void setAdvancedEnabled(bool enabled) { m_advancedEnabled = enabled; }
    QJsonObject liveConfig() const { return m_liveConfig; }
    void setLiveConfig(const QJsonObject &config) { m_liveConfig = config; }

    LMROutputChoice choice() const;
    QSize outputResolution(bool *portrait = nullptr, int *frameRate = nullptr) const;
    // Devices, noise suppression, volume and (unless audioOnly) the profile to the engine; emits
    // settingChanged.
    void apply(bool audioOnly = false);
    // The custom-push encoder settings over the current profile; only with the advanced option.
    void applyAdvanced();
    // Reads "OutputVolume"; a value of 0 or more is stored first (at most 100).
    int outputVolume(int newValue = -1);
    void setDesktopAudioEnabled(bool enabled);
    // Stores the microphone and desktop-audio devices the engine has.
    void initAudioDevices();
    bool recordEnabled() const { return m_record; }

signals:
    void settingChanged();

private:
    LMROutputEngine *m_engine;
    QSettings *m_settings = nullptr;
    LMRQualityLabels m_labels;
    QJsonObject m_liveConfig;
    bool m_record = false;
    bool m_advancedEnabled = false;
};
