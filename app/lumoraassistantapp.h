#pragma once

#include "commandline.h"
#include "outputprofile.h"

#include <QApplication>
#include <QColor>
#include <QJsonObject>
#include <QPointer>
#include <QSharedPointer>
#include <QSize>
#include <QWidget>
#include <functional>
#include <memory>

class LMRNetworkChecker;
class LMROutputEngine;
class LMROutputConfiguration;
class LMRSettingsStore;
class LMRStartupSequence;
class QNetworkAccessManager;
class QSettings;
class QTranslator;

// The application object and composition root: command line, initialisation, single instance and
// shutdown. The start-up chain (LMRStartupSequence) and the output settings (LMROutputConfiguration) are
// its parts; windows reach them through LMRServices, and are created through factories registered by
// the program, so this library does not depend on any window code.
class LumoraAssistantApp : public QApplication
{
    Q_OBJECT

public:
    enum Quality { UHD, HD, SD };

    // Runs the sign-in dialog modally; true when a user signed in.
    using LoginRunner = std::function<bool()>;
    // Creates the main window; the application owns it.
    using MainWindowFactory = std::function<QWidget *()>;

    LumoraAssistantApp(int &argc, char **argv);
    ~LumoraAssistantApp() override;

    static LumoraAssistantApp *instance();

    // The whole program after construction: initialisation, single instance, start-up chain, event
    // loop, shutdown. Always returns 0.
    int run();

    // Every initialisation step; false when the graphics runtime is missing.
    bool initialise();
    void initialiseNetwork();
    void initialiseStyleAndLanguage();
    // Data folder, both settings files and their defaults.
    void openSettings();
    // Alerts about a data folder or settings file that could not be used as it was.
    void reportSettingsProblems();
    void reportWebSandboxProblem();
    void startNetworkWatch();
    void shutdown();

    void setLoginRunner(LoginRunner runner) { m_loginRunner = std::move(runner); }
    void setMainWindowFactory(MainWindowFactory factory) { m_mainWindowFactory = std::move(factory); }
    QWidget *mainWindow() const { return m_mainWindow; }

    // Whole content of a file or resource as UTF-8 text; empty when it cannot be opened.
    static QString readTextFile(const QString &path);
    // Modal file dialog; on acceptance `path` gets the first selected file (empty when none).
    int openFileDialog(const QString &caption, const QStringList &mimeTypeFilters, QString &path);
    // Modal colour dialog; `initial` when cancelled.
    QColor pickColor(const QColor &initial, const QString &title);
    // Signs the current user out and runs the sign-in dialog; true when a user signed in.
    bool showLogin();

    QSettings *appSettings() const;
    QSettings *sourceSettings() const;
    QString dataDirectory() const;
    QString liveConfigPath() const;
    QJsonObject liveConfig() const;
    void setLiveConfig(const QJsonObject &config);
    // The output settings owner (opens the settings files first when needed).
    LMROutputConfiguration *outputSettings() const;

    QSize outputResolution(bool *portrait = nullptr, int *frameRate = nullptr) const;
    void applyOutputSettings(bool audioOnly = false);
    void applyAdvancedOutput();
    // Reads "OutputVolume"; a value of 0 or more is stored first (at most 100).
    int outputVolume(int newValue = -1);
    void setDesktopAudioEnabled(bool enabled);
    void initAudioDevices();
    // Remembers the running broadcast; an empty object forgets it.
    void saveLiveSession(const QJsonObject &live = QJsonObject());
    bool recordEnabled() const;
    QString qualityLabel(Quality quality) const;

    bool isAdvancedConfig() const { return m_advancedConfig; }
    QString apiHost() const { return m_commandLine.apiHost(); }
    QString maker() const { return m_commandLine.maker(); }
    QString skipTimer() const { return m_commandLine.skipTimer(); }
    QString advUrl() const { return m_commandLine.advUrl(); }
    QSharedPointer<QNetworkAccessManager> networkManager() const { return m_networkManager; }

signals:
    void appSettingChanged();

public slots:
    void startUpChain();
    void didNetworkCheckerNotifyChanged(int status);

private:
    void storeLiveConfig(const QJsonObject &config);
    void showMainWindow();
    bool showUpdateAlert(const QString &description, bool forced);
    int alert(const QString &title, const QString &text);
    LMRQualityLabels qualityLabels() const;
    void stopNetworkWatch();

    // Owned; whatever shutdown() left is deleted by the destructor.
    QPointer<LMRNetworkChecker> m_networkChecker;
    LMRSettingsStore *m_settings = nullptr;
    QTranslator *m_qtTranslator = nullptr;
    QTranslator *m_widgetsTranslator = nullptr;
    QTranslator *m_appTranslator = nullptr;
    LMRCommandLine m_commandLine;
    std::unique_ptr<LMROutputEngine> m_outputEngine;
    LMROutputConfiguration *m_output = nullptr;
    QPointer<LMRStartupSequence> m_startup;
    bool m_advancedConfig = false;
    QPointer<QWidget> m_mainWindow;

    QSharedPointer<QNetworkAccessManager> m_networkManager;
    LoginRunner m_loginRunner;
    MainWindowFactory m_mainWindowFactory;
};
