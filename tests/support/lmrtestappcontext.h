/*
 * Stands in for the application's services with fixed answers. Two INI files live in a temporary
 * folder that is deleted with the object, and public fields let a test set what recordEnabled,
 * isAdvancedConfig, skipTimer and advUrl return. applyOutputSettings and applyAdvancedOutput only
 * emit appSettingChanged, the first also counting its calls, so a test can check that a window
 * asked for output to be applied. The constructor hands app.ini to the user-context singleton, so
 * the program and the test read and write the same file.
 */
#pragma once

// The program's services for tests that run without the application object: settings in a private
// folder and switches the test sets.
#include "lmrservices.h"
#include "lmrusercontext.h"

#include <QSettings>
#include <QTemporaryDir>
#include <memory>

class LMRTestAppContext : public LMRAppContext
{
public:
    // m_dir is declared before both QSettings members, so it already exists when their file paths
    // are built here.
    LMRTestAppContext()
        : m_settings(
              std::make_unique<QSettings>(m_dir.filePath(QStringLiteral("app.ini")), QSettings::IniFormat)),
          m_sources(std::make_unique<QSettings>(m_dir.filePath(QStringLiteral("sourceRecorder.ini")),
                                                QSettings::IniFormat))
    {
        LMRUserContext::instance()->setSettings(m_settings.get());
    }

    bool record = false;
    bool advanced = false;
    QString skipTimerValue;
    QString advUrlValue;
    // Incremented by each applyOutputSettings call; the context never resets it.
    int applyCount = 0;

    QSettings *appSettings() const override { return m_settings.get(); }
    QSettings *sourceSettings() const override { return m_sources.get(); }
    QString dataDirectory() const override { return m_dir.path(); }
    QJsonObject liveConfig() const override { return {}; }
    // Always answers 1280x720 landscape at 30 fps; either out-pointer may be null.
    QSize outputResolution(bool *portrait, int *frameRate) const override
    {
        if (portrait)
            *portrait = false;
        if (frameRate)
            *frameRate = 30;
        return {1280, 720};
    }
    void applyOutputSettings(bool) override
    {
        ++applyCount;
        emit appSettingChanged();
    }
    void applyAdvancedOutput() override { emit appSettingChanged(); }
    // A negative value is a query and answers 50; any other value is capped at 100 and returned,
    // e.g. 130 gives 100 and 70 gives 70.
    int outputVolume(int newValue) override { return newValue < 0 ? 50 : qMin(newValue, 100); }
    void setDesktopAudioEnabled(bool) override {}
    void initAudioDevices() override {}
    bool recordEnabled() const override { return record; }
    bool isAdvancedConfig() const override { return advanced; }
    QString skipTimer() const override { return skipTimerValue; }
    QString advUrl() const override { return advUrlValue; }
    QString maker() const override { return {}; }
    bool showLogin() override { return false; }

    QString storedMarker() const
    {
        // sync() writes pending changes and rereads app.ini, so the value is what is on disk;
        // empty when the key was never stored.
        m_settings->sync();
        return m_settings->value(QStringLiteral("LMRGeneral/LiveSession")).toString();
    }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<QSettings> m_settings;
    std::unique_ptr<QSettings> m_sources;
};
