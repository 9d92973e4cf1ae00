#pragma once

#include <QJsonObject>
#include <QObject>
#include <QSize>
#include <QString>

class QSettings;
class LMROBSService;
class LMRApiService;
class LMRUserContext;
class LMRThemeService;

// What a window may ask of the running program: settings files, the output profile and the
// command-line switches. The application provides the real one; tests
// provide their own. Windows never reach the application object itself.
class LMRAppContext : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    ~LMRAppContext() override = default;

    virtual QSettings *appSettings() const = 0;
    virtual QSettings *sourceSettings() const = 0;
    virtual QString dataDirectory() const = 0;
    virtual QJsonObject liveConfig() const = 0;

    virtual QSize outputResolution(bool *portrait = nullptr, int *frameRate = nullptr) const = 0;
    // Pushes the stored output settings to the engine and emits appSettingChanged.
    virtual void applyOutputSettings(bool audioOnly = false) = 0;
    virtual void applyAdvancedOutput() = 0;
    // Reads "OutputVolume"; a value of 0 or more is stored first (at most 100).
    virtual int outputVolume(int newValue = -1) = 0;
    virtual void setDesktopAudioEnabled(bool enabled) = 0;
    // Pushes the stored microphone and desktop-audio devices to the engine.
    virtual void initAudioDevices() = 0;
    virtual bool recordEnabled() const = 0;

    virtual bool isAdvancedConfig() const = 0;
    virtual QString skipTimer() const = 0;
    virtual QString advUrl() const = 0;
    virtual QString maker() const = 0;

    // Signs the current user out and runs the sign-in dialog; true when a user signed in.
    virtual bool showLogin() = 0;

signals:
    void appSettingChanged();
};

// What a window uses of the program, created once by the wiring and handed to each window's
// constructor. Tests fill it with their own doubles.
struct LMRWindowServices
{
    LMRAppContext *context = nullptr;
    LMROBSService *engine = nullptr;
    LMRApiService *api = nullptr;
    LMRUserContext *user = nullptr;
    LMRThemeService *themes = nullptr;
};
