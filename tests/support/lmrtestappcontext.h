#pragma once

// The program's services for tests that run without the application object: settings in a private
// folder, switches the test sets, and the broadcast marker written as the program writes it.
#include "lmrservices.h"
#include "lmrusercontext.h"

#include <QJsonDocument>
#include <QSettings>
#include <QTemporaryDir>
#include <memory>

class LMRTestAppContext : public LMRAppContext
{
public:
    LMRTestAppContext()
        : m_settings(
              std::make_unique<QSettings>(m_dir.filePath(QStringLiteral("app.ini")), QSettings::IniFormat)),
          m_sources(std::make_unique<QSettings>(m_dir.filePath(QStringLiteral("sourceRecorder.ini")),
                                                QSettings::IniFormat))
    {
        LMRServices::setContext(this);
        LMRUserContext::instance()->setSettings(m_settings.get());
    }
    ~LMRTestAppContext() override
    {
        if (LMRServices::context() == this)
            LMRServices::setContext(nullptr);
    }

    bool record = false;
    bool advanced = false;
    QString skipTimerValue;
    QString advUrlValue;
    int applyCount = 0;

    QSettings *appSettings() const override { return m_settings.get(); }
    QSettings *sourceSettings() const override { return m_sources.get(); }
    QString dataDirectory() const override { return m_dir.path(); }
    QJsonObject liveConfig() const override { return {}; }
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
    int outputVolume(int newValue) override { return newValue < 0 ? 50 : qMin(newValue, 100); }
    void setDesktopAudioEnabled(bool) override {}
    void initAudioDevices() override {}
    bool recordEnabled() const override { return record; }
    void saveLiveSession(const QJsonObject &live) override
    {
        const QString key = QStringLiteral("LMRGeneral/LiveSession");
        LMRUserContext *context = LMRUserContext::instance();
        if (live.isEmpty()) {
            m_settings->remove(key);
            context->setCurrentLive(QVariantMap());
            context->setStreaming(false);
        } else {
            const QJsonObject marker{{QStringLiteral("scid"), live.value(QStringLiteral("scid"))}};
            m_settings->setValue(key,
                                 QString::fromUtf8(QJsonDocument(marker).toJson(QJsonDocument::Compact)));
            context->setCurrentLive(live.toVariantMap());
        }
        m_settings->sync();
    }
    bool isAdvancedConfig() const override { return advanced; }
    QString skipTimer() const override { return skipTimerValue; }
    QString advUrl() const override { return advUrlValue; }
    QString maker() const override { return {}; }
    bool showLogin() override { return false; }

    QString storedMarker() const
    {
        m_settings->sync();
        return m_settings->value(QStringLiteral("LMRGeneral/LiveSession")).toString();
    }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<QSettings> m_settings;
    std::unique_ptr<QSettings> m_sources;
};
