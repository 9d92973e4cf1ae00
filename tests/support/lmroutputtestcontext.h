#pragma once

// The services a window under test is handed when what it saves must reach the engine: the
// program's own settings store (app.ini in a private folder, the defaults written as at start) and
// output configuration, over the engine calls the program makes. No application object: the test
// links lmrapp for those calls only and sets the switches of the command line itself.
#include "appengine.h"
#include "lmrapiservice.h"
#include "lmrobsservice.h"
#include "lmrservices.h"
#include "lmrusercontext.h"
#include "outputconfiguration.h"
#include "settingsstore.h"

#include <QTemporaryDir>

class LMROutputTestContext : public LMRAppContext
{
public:
    // `advanced`: as started with "-advconfig 1" (the custom push's own output settings apply).
    explicit LMROutputTestContext(bool advanced = false) : m_output(&m_engine), m_advanced(advanced)
    {
        m_store.open(m_dir.path());
        m_store.writeDefaults(QStringLiteral("HD"), m_dir.filePath(QStringLiteral("videos")));
        LMRUserContext::instance()->setSettings(m_store.appSettings());
        m_output.setQualityLabels({QStringLiteral("UHD"), QStringLiteral("HD"), QStringLiteral("SD")});
        m_output.setAdvancedEnabled(advanced);
        m_output.setSettings(m_store.appSettings());
        connect(&m_output, &LMROutputConfiguration::settingChanged, this, &LMRAppContext::appSettingChanged);
    }

    LMROutputConfiguration &output() { return m_output; }
    // Read at every call: tests make the engine service anew.
    LMRWindowServices services(LMRUserContext *user = nullptr)
    {
        return {this, LMROBSService::instance(), LMRApiService::instance(), user};
    }

    QSettings *appSettings() const override { return m_store.appSettings(); }
    QSettings *sourceSettings() const override { return m_store.sourceSettings(); }
    QString dataDirectory() const override { return m_store.dataDirectory(); }
    QJsonObject liveConfig() const override { return m_output.liveConfig(); }
    QSize outputResolution(bool *portrait, int *frameRate) const override
    {
        return m_output.outputResolution(portrait, frameRate);
    }
    void applyOutputSettings(bool audioOnly) override { m_output.apply(audioOnly); }
    void applyAdvancedOutput() override { m_output.applyAdvanced(); }
    int outputVolume(int newValue) override { return m_output.outputVolume(newValue); }
    void setDesktopAudioEnabled(bool enabled) override { m_output.setDesktopAudioEnabled(enabled); }
    void initAudioDevices() override { m_output.initAudioDevices(); }
    bool recordEnabled() const override { return m_output.recordEnabled(); }
    bool isAdvancedConfig() const override { return m_advanced; }
    QString skipTimer() const override { return {}; }
    QString advUrl() const override { return {}; }
    QString maker() const override { return {}; }
    bool showLogin() override { return false; }

private:
    QTemporaryDir m_dir;
    LMRSettingsStore m_store;
    LMRAppOutputEngine m_engine;
    LMROutputConfiguration m_output;
    bool m_advanced;
};
