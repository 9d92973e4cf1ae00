/*
 * Runs the streaming assistant as a QApplication. run() sets up the network, style, translations
 * and settings, takes a single-instance lock and reports settings and sandbox problems. It then
 * drives an asynchronous start-up sequence (update prompt, sign-in, live config) that ends by
 * showing a registered main window. AppContext gives windows access to settings, output
 * configuration and sign-in by forwarding to this object and its LMROutputConfiguration. The
 * settings accessors open the settings store on demand, and shutdown() releases the watcher,
 * theme, engine, API client and user context in a fixed order once the event loop ends.
 */
#include "lumoraassistantapp.h"

#include "appengine.h"
#include "audiodevices.h"
#include "lmralertdialog.h"
#include "lmrapiroute.h"
#include "lmrapiservice.h"
#include "lmrinstancelock.h"
#include "lmrnetworkchecker.h"
#include "lmrobsservice.h"
#include "lmrservices.h"
#include "lmrthemeservice.h"
#include "lmruser.h"
#include "lmrusercontext.h"
#include "lmrwebsandbox.h"
#include "outputconfiguration.h"
#include "platform.h"
#include "qedialogs.h"
#include "qelabel.h"
#include "settingsstore.h"
#include "startupsequence.h"

#include <QColorDialog>
#include <QDesktopServices>
#include <QFile>
#include <QFileDialog>
#include <QJsonDocument>
#include <QLibraryInfo>
#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QPushButton>
#include <QSettings>
#include <QTranslator>
#include <QUrl>

#ifndef LMR_APP_VERSION
// Without a defined version, an empty string is passed to the start-up sequence.
#define LMR_APP_VERSION ""
#endif

namespace {

// Key of the single-instance lock; a copy that finds it held shows a notice and goes straight to
// shutdown.
const char InstanceKey[] = "LUMORA_PC_TOOLS";

// Closing a dialog while no other window is visible would end the event loop; modal steps of the
// start-up run with that switched off.
class QuitOnLastWindowGuard
{
public:
    // The previous value is saved so that the destructor restores it, which also works when guards
    // nest.
    QuitOnLastWindowGuard() : m_previous(QApplication::quitOnLastWindowClosed())
    {
        QApplication::setQuitOnLastWindowClosed(false);
    }
    ~QuitOnLastWindowGuard() { QApplication::setQuitOnLastWindowClosed(m_previous); }
    QuitOnLastWindowGuard(const QuitOnLastWindowGuard &) = delete;
    QuitOnLastWindowGuard &operator=(const QuitOnLastWindowGuard &) = delete;

private:
    bool m_previous;
};

// The windows' view of the application, handed to them in LMRWindowServices.
class AppContext : public LMRAppContext
{
public:
    explicit AppContext(LumoraAssistantApp *app) : LMRAppContext(app), m_app(app)
    {
        // Relays the app's setting-change signal, so windows only need to watch the context.
        connect(app, &LumoraAssistantApp::appSettingChanged, this, &LMRAppContext::appSettingChanged);
    }
    QSettings *appSettings() const override { return m_app->appSettings(); }
    QSettings *sourceSettings() const override { return m_app->sourceSettings(); }
    QString dataDirectory() const override { return m_app->dataDirectory(); }
    QJsonObject liveConfig() const override { return output()->liveConfig(); }
    QSize outputResolution(bool *portrait, int *frameRate) const override
    {
        return output()->outputResolution(portrait, frameRate);
    }
    void applyOutputSettings(bool audioOnly) override { output()->apply(audioOnly); }
    void applyAdvancedOutput() override { output()->applyAdvanced(); }
    int outputVolume(int newValue) override { return output()->outputVolume(newValue); }
    void setDesktopAudioEnabled(bool enabled) override { output()->setDesktopAudioEnabled(enabled); }
    void initAudioDevices() override { output()->initAudioDevices(); }
    bool recordEnabled() const override { return output()->recordEnabled(); }
    bool isAdvancedConfig() const override { return m_app->isAdvancedConfig(); }
    QString skipTimer() const override { return m_app->skipTimer(); }
    QString advUrl() const override { return m_app->advUrl(); }
    QString maker() const override { return m_app->maker(); }
    // The app clears any current sign-in before it shows the login.
    bool showLogin() override { return m_app->showLogin(); }

private:
    // Goes through outputSettings(), which opens the settings store first if it is not open yet.
    LMROutputConfiguration *output() const { return m_app->outputSettings(); }

    LumoraAssistantApp *m_app;
};

} // namespace

LumoraAssistantApp::LumoraAssistantApp(int &argc, char **argv)
    : QApplication(argc, argv), m_outputEngine(std::make_unique<LMRAppOutputEngine>())
{
    // The command line is read first, because the advanced flag and the API host are needed by
    // what follows.
    m_commandLine.process(arguments());
    m_advancedConfig = m_commandLine.isAdvancedConfig();
    // The configuration gets a raw pointer; m_outputEngine keeps ownership of the adapter.
    m_output = new LMROutputConfiguration(m_outputEngine.get(), this);
    m_output->setAdvancedEnabled(m_advancedConfig);
    connect(m_output, &LMROutputConfiguration::settingChanged, this, &LumoraAssistantApp::appSettingChanged);
    m_context = new AppContext(this);
}

LMRWindowServices LumoraAssistantApp::windowServices() const
{
    // The services are singletons, so every window receives the same instances.
    return {m_context, LMROBSService::instance(), LMRApiService::instance(), LMRUserContext::instance(),
            LMRThemeService::instance()};
}

LumoraAssistantApp::~LumoraAssistantApp()
{
    delete m_mainWindow;
    delete m_settings;
    delete m_qtTranslator;
    delete m_widgetsTranslator;
    delete m_appTranslator;
    stopNetworkWatch();
}

LumoraAssistantApp *LumoraAssistantApp::instance()
{
    return qobject_cast<LumoraAssistantApp *>(QCoreApplication::instance());
}

int LumoraAssistantApp::run()
{
    // If initialise fails (no graphics runtime), the lock and the event loop are skipped but
    // shutdown still runs.
    if (initialise()) {
        LMRInstanceLock single{QString::fromLatin1(InstanceKey)};
        const LMRInstanceLock::Result lock = single.acquire();
        if (lock == LMRInstanceLock::AlreadyHeld) {
            LMRAlertDialog::alert(nullptr, QString::fromUtf8("提示"),
                                  QString::fromUtf8("Lumora开播工具正在运行中..."));
        } else {
            // Without the mark the program still runs: a streamer is better served by it than by a
            // start that ends without a word.
            if (lock == LMRInstanceLock::Failed)
                qWarning("Cannot mark the running copy (%s); a second copy would not be stopped.",
                         qPrintable(single.errorString()));
            // Only the copy that runs tells about its settings files.
            reportSettingsProblems();
            // The alerts run their own modal loops here, before exec starts the main loop.
            reportWebSandboxProblem();
            startUpChain();
            // Returns after exit() or the last window closing; its result is not used and run
            // returns 0.
            exec();
            if (m_mainWindow) {
                // The window is closed and deleted before shutdown() destroys the engine and API
                // services.
                m_mainWindow->close();
                delete m_mainWindow;
            }
            // The lock is released before the services are torn down.
            single.release();
        }
    }
    shutdown();
    return 0;
}

bool LumoraAssistantApp::initialise()
{
    initialiseNetwork();
    initialiseStyleAndLanguage();
    openSettings();

    // If the runtime is missing, the download page opens and false is returned, but the network
    // watch still starts.
    bool ok = lmrGraphicsRuntimeAvailable();
    if (!ok) {
        alert(tr("Error"), tr("Please update DirectX End-User Runtimes first."));
        QDesktopServices::openUrl(QUrl(lmrGraphicsRuntimeUrl()));
    }
    // The watch starts only after settings and translators exist, because its alert uses
    // translated text.
    startNetworkWatch();
    return ok;
}

void LumoraAssistantApp::initialiseNetwork()
{
    QNetworkProxyFactory::setUseSystemConfiguration(true);
    // Held by shared pointers only (API client, this object), so it has no QObject parent.
    m_networkManager = QSharedPointer<QNetworkAccessManager>::create();
    LMRThemeService::instance()->setNetworkManager(m_networkManager);
    LMRApiService *api = LMRApiService::instance();
    api->setNetworkManager(m_networkManager);
    // QELabel gets only a raw pointer, while this object keeps the shared manager alive until
    // shutdown.
    QELabel::setNetworkManager(m_networkManager.data());
    const QString host = m_commandLine.apiHost();
    if (!host.isEmpty()) {
        // A different platform serves its web pages from the same origin.
        api->setBaseHost(host);
        api->setWebHost(host);
    }
}

void LumoraAssistantApp::initialiseStyleAndLanguage()
{
    setStyleSheet(readTextFile(QStringLiteral(":/skin/appskin.qss")));
    // Qt's own dialogs (the file chooser) speak Chinese too; installed first, so the program's
    // catalogues take precedence where both translate a text.
    if (!m_qtTranslator) {
        // A failed load leaves the translator uninstalled; the object is still kept and deleted in
        // the destructor.
        m_qtTranslator = new QTranslator;
        if (m_qtTranslator->load(QStringLiteral("qt_zh_CN"),
                                 QLibraryInfo::location(QLibraryInfo::TranslationsPath)))
            installTranslator(m_qtTranslator);
    }
    if (!m_widgetsTranslator) {
        m_widgetsTranslator = new QTranslator;
        if (m_widgetsTranslator->load(QStringLiteral(":/translation/widgets.qm")))
            installTranslator(m_widgetsTranslator);
    }
    if (!m_appTranslator) {
        m_appTranslator = new QTranslator;
        if (m_appTranslator->load(QStringLiteral(":/translation/lumoraassistant_zh.qm")))
            installTranslator(m_appTranslator);
    }
}

void LumoraAssistantApp::openSettings()
{
    // Repeated calls reuse the store but open it again each time.
    if (!m_settings)
        m_settings = new LMRSettingsStore;
    m_settings->open(LMRSettingsStore::defaultDataDirectory());
    // Themes live beside the settings (the folder may have fallen back to a session folder).
    LMRThemeService::instance()->setCacheDirectory(m_settings->dataDirectory() +
                                                   QStringLiteral("/lmr-theme"));
    LMRThemeService::instance()->setEngine(LMROBSService::instance());
    // Runs after the translators are installed, so the stored default quality label is already
    // translated.
    m_settings->writeDefaults(qualityLabel(HD), LMRSettingsStore::defaultVideoDirectory());
    // The user context and the output configuration share the store's QSettings object.
    LMRUserContext::instance()->setSettings(m_settings->appSettings());
    m_output->setQualityLabels(qualityLabels());
    m_output->setSettings(m_settings->appSettings());
}

void LumoraAssistantApp::reportSettingsProblems()
{
    for (const LMRSettingsStore::Problem &problem : m_settings->problems()) {
        // The paths are escaped because the alert text is rich text with <br/> breaks.
        const QString path = problem.path.toHtmlEscaped();
        QString text;
        switch (problem.kind) {
        case LMRSettingsStore::Problem::DataDirectoryUnavailable:
            text =
                tr("The data folder %1 cannot be created.<br/>Settings are kept only until the program ends.")
                    .arg(path);
            break;
        case LMRSettingsStore::Problem::FileUnreadable:
            text =
                tr("The settings file %1 cannot be read and was left unchanged.<br/>Settings are kept only "
                   "until the program ends.")
                    .arg(path);
            break;
        case LMRSettingsStore::Problem::FileDamaged:
            text =
                tr("The settings file %1 was damaged and has been kept as %2.<br/>Default settings are used.")
                    .arg(path, problem.backupPath.toHtmlEscaped());
            break;
        case LMRSettingsStore::Problem::FileNotSaved:
            text =
                tr("The settings file %1 cannot be written.<br/>Changes will be lost when the program ends.")
                    .arg(path);
            break;
        }
        // Each problem gets its own modal alert, shown one after another.
        alert(tr("Tips"), text);
    }
}

void LumoraAssistantApp::reportWebSandboxProblem()
{
    // An empty problem text means the sandbox needs no warning.
    const QString problem = LMRWebSandbox::problem(LMRWebSandbox::current(arguments()));
    if (problem.isEmpty())
        return;
    qWarning("%s", qPrintable(problem));
    alert(LMRWebSandbox::title(), problem);
}

void LumoraAssistantApp::startNetworkWatch()
{
    if (m_networkChecker)
        return;
    m_networkChecker = new LMRNetworkChecker(this);
    // The checker runs its own thread (start, quit, wait). The queued connection delivers its
    // signal to the GUI thread, where the alert can be shown.
    connect(m_networkChecker, SIGNAL(networkCheckerNotifyChanged(int)), this,
            SLOT(didNetworkCheckerNotifyChanged(int)), Qt::QueuedConnection);
    m_networkChecker->start(QThread::InheritPriority);
}

void LumoraAssistantApp::stopNetworkWatch()
{
    if (!m_networkChecker)
        return;
    // requestInterruption stops a loop in run(), and quit stops an event loop; then it waits up to
    // 8 seconds.
    m_networkChecker->requestInterruption();
    m_networkChecker->quit();
    if (m_networkChecker->wait(8000)) {
        delete m_networkChecker;
    } else {
        // Deleting a running thread aborts the process; leave it to the operating system.
        m_networkChecker->setParent(nullptr);
        m_networkChecker.clear();
    }
}

void LumoraAssistantApp::shutdown()
{
    stopNetworkWatch();
    // The theme service goes before the engine, which was handed to it as its engine in
    // openSettings.
    LMRThemeService::shutdown();
    LMRAppEngine::shutdown();
    // Only this reference is dropped; the API service still holds the manager until it is deleted
    // on the next line.
    m_networkManager.reset();
    delete LMRApiService::instance();
    // instance() creates a context if none exists, and the destructor resets the global.
    delete LMRUserContext::instance();
    if (m_appTranslator) {
        // Only the application catalogue is removed here; the other translators stay installed
        // until the destructor deletes them.
        removeTranslator(m_appTranslator);
        delete m_appTranslator;
        m_appTranslator = nullptr;
    }
}

QString LumoraAssistantApp::readTextFile(const QString &path)
{
    return QEDialogs::readTextFile(path);
}

int LumoraAssistantApp::openFileDialog(const QString &caption, const QStringList &mimeTypeFilters,
                                       QString &path)
{
    return QEDialogs::openFile(caption, mimeTypeFilters, path);
}

QColor LumoraAssistantApp::pickColor(const QColor &initial, const QString &title)
{
    return QEDialogs::pickColor(initial, title);
}

bool LumoraAssistantApp::showLogin()
{
    LMRUserContext *context = LMRUserContext::instance();
    LMRApiService *api = LMRApiService::instance();
    // A login always starts signed out: a held session is cleared, together with its stored entry,
    // and the API client's token is dropped.
    if (context->user() && !context->accessToken().isEmpty()) {
        context->clear();
        api->setAccessToken(QString());
    }
    // With no runner registered nothing is shown and false is returned; any previous session is
    // already gone.
    if (!m_loginRunner)
        return false;
    bool signedIn = false;
    {
        // The guard is scoped so that the quit setting is restored before the token is handed on.
        QuitOnLastWindowGuard guard;
        signedIn = m_loginRunner();
    }
    if (signedIn)
        api->setAccessToken(context->accessToken());
    return signedIn;
}

// ---- start-up chain ----

void LumoraAssistantApp::startUpChain()
{
    // Deleting any earlier sequence lets the chain be started again.
    delete m_startup;
    m_startup = new LMRStartupSequence(QStringLiteral(LMR_APP_VERSION), this);
    m_startup->setUpdatePrompt(
        [this](const QString &description, bool forced) { return showUpdateAlert(description, forced); });
    m_startup->setSignIn([this] { return showLogin(); });
    connect(m_startup, &LMRStartupSequence::updateAccepted, this,
            [](const QUrl &url) { QDesktopServices::openUrl(url); });
    connect(m_startup, &LMRStartupSequence::liveConfigReceived, this, &LumoraAssistantApp::storeLiveConfig);
    connect(m_startup, &LMRStartupSequence::finished, this, &LumoraAssistantApp::showMainWindow);
    // exit(0) ends exec() in run(), which then closes the window and shuts down.
    connect(m_startup, &LMRStartupSequence::quitRequested, this, [this] { exit(0); });
    m_startup->start();
}

bool LumoraAssistantApp::showUpdateAlert(const QString &description, bool forced)
{
    LMRAlertDialog dialog(activeWindow());
    dialog.setTitle(tr("Find new version"));
    // The message gets a trailing line break.
    dialog.setMessage(description + QStringLiteral("\r\n"));
    dialog.buttonOK()->setText(tr("Update now"));
    dialog.buttonCancel()->setText(tr("Next time"));
    // The guard is created just before exec so the modal dialog cannot end the application when it
    // closes.
    dialog.setCancelVisible(!forced);
    QuitOnLastWindowGuard guard;
    return dialog.exec() == QDialog::Accepted;
}

void LumoraAssistantApp::storeLiveConfig(const QJsonObject &config)
{
    // The configuration in memory is updated even if the file below cannot be opened.
    setLiveConfig(config);
    QFile file(liveConfigPath());
    // Truncate replaces the previous file; a failed open leaves the old file unchanged.
    if (file.open(QIODevice::ReadWrite | QIODevice::Truncate))
        file.write(QJsonDocument(config).toJson(QJsonDocument::Indented));
}

void LumoraAssistantApp::showMainWindow()
{
    // The factory is called at most once; after that the window is reused.
    if (!m_mainWindow && m_mainWindowFactory)
        m_mainWindow = m_mainWindowFactory();
    if (!m_mainWindow) {
        // Nothing to show: no main window was registered.
        exit(0);
        return;
    }
    m_mainWindow->show();
}

void LumoraAssistantApp::didNetworkCheckerNotifyChanged(int status)
{
    // Only status 0 produces an alert; other values are ignored.
    if (status == 0)
        alert(tr("Tips"), tr("Current network is not accessible.<br/>Please check your network."));
}

int LumoraAssistantApp::alert(const QString &title, const QString &text)
{
    QuitOnLastWindowGuard guard;
    // activeWindow() may be null, as during start-up before any window is visible.
    return LMRAlertDialog::alert(activeWindow(), title, text);
}

// ---- settings and output profile ----

QSettings *LumoraAssistantApp::appSettings() const
{
    // The const_cast allows lazy opening from a const accessor.
    if (!m_settings)
        const_cast<LumoraAssistantApp *>(this)->openSettings();
    return m_settings->appSettings();
}

QSettings *LumoraAssistantApp::sourceSettings() const
{
    if (!m_settings)
        const_cast<LumoraAssistantApp *>(this)->openSettings();
    return m_settings->sourceSettings();
}

QString LumoraAssistantApp::dataDirectory() const
{
    // Called only to make sure the store is open.
    appSettings();
    return m_settings->dataDirectory();
}

QString LumoraAssistantApp::liveConfigPath() const
{
    appSettings();
    return m_settings->liveConfigPath();
}

QString LumoraAssistantApp::qualityLabel(Quality quality) const
{
    // HD and any value not listed return the "HD" label.
    switch (quality) {
    case UHD:
        return tr("UHD");
    case SD:
        return tr("SD");
    case HD:
        break;
    }
    return tr("HD");
}

LMRQualityLabels LumoraAssistantApp::qualityLabels() const
{
    // The order is UHD, HD, SD.
    return {qualityLabel(UHD), qualityLabel(HD), qualityLabel(SD)};
}

LMROutputConfiguration *LumoraAssistantApp::outputSettings() const
{
    appSettings();
    return m_output;
}

QJsonObject LumoraAssistantApp::liveConfig() const
{
    // Unlike the methods below, this reads m_output without opening the settings store first.
    return m_output->liveConfig();
}

void LumoraAssistantApp::setLiveConfig(const QJsonObject &config)
{
    m_output->setLiveConfig(config);
}

bool LumoraAssistantApp::recordEnabled() const
{
    return m_output->recordEnabled();
}

QSize LumoraAssistantApp::outputResolution(bool *portrait, int *frameRate) const
{
    // outputSettings() opens the store first, so the configuration has its QSettings before it
    // answers.
    return outputSettings()->outputResolution(portrait, frameRate);
}

void LumoraAssistantApp::applyOutputSettings(bool audioOnly)
{
    outputSettings()->apply(audioOnly);
}

void LumoraAssistantApp::applyAdvancedOutput()
{
    outputSettings()->applyAdvanced();
}

int LumoraAssistantApp::outputVolume(int newValue)
{
    return outputSettings()->outputVolume(newValue);
}

void LumoraAssistantApp::setDesktopAudioEnabled(bool enabled)
{
    outputSettings()->setDesktopAudioEnabled(enabled);
}

void LumoraAssistantApp::initAudioDevices()
{
    outputSettings()->initAudioDevices();
}
