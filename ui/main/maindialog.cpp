#include "maindialog.h"

#include "airconfigdialog.h"
#include "gameselectordialog.h"
#include "livectrlpanel.h"
#include "liveresultdialog.h"
#include "livesessionmarker.h"
#include "livestatus.h"
#include "lmralertdialog.h"
#include "lmrapiservice.h"
#include "lmrcommandchannel.h"
#include "lmrdisplay.h"
#include "lmrobsservice.h"
#include "lmrusercontext.h"
#include "lmrservices.h"
#include "qedialogs.h"
#include "qetoast.h"
#include "seicommand.h"
#include "streamtarget.h"
#include "settingdialog.h"
#include "ui_maindialog.h"
#include "usercardwidget.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QJsonDocument>
#include <QRegion>
#include <QSettings>
#include <QUrl>
#include <QWindow>

namespace {

const char *const TranslationContext = "MainDialog";

QString translated(const char *source)
{
    return QCoreApplication::translate(TranslationContext, source);
}

LMRApiCallbacks callbacks(const char *finished, const char *error = nullptr)
{
    LMRApiCallbacks map{{QStringLiteral("onApiFinishApi"), QString::fromLatin1(finished)}};
    if (error) {
        map.insert(QStringLiteral("onApiError"), QString::fromLatin1(error));
    }
    return map;
}

QSettings *appSettings()
{
    return LMRServices::context()->appSettings();
}

// The message viewer lies beside this program (Windows adds ".exe" when it starts it).
QString defaultViewerProgram()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/LuMessage");
}

} // namespace

MainDialog::MainDialog(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), ui(new Ui::MainDialog),
      m_viewerProgram(defaultViewerProgram())
{
    ui->setupUi(this);
    resize(920, 590);
    // The message viewer looks the main window up by exactly this title.
    setWindowTitle(QStringLiteral("LumoraAssistant"));
    setStyleSheet(QEDialogs::readTextFile(QStringLiteral(":/skin/maindialog.qss")));
    setTarget(this);
    setDragArea(ui->wndTitleBar);
    ui->labelAvatar->setScaledContents(true);

    LMRAppContext *app = LMRServices::context();
    ui->labelConsole->setVisible(app->isAdvancedConfig());

    m_statusTimer.setInterval(StatusIntervalMs);
    connect(&m_statusTimer, &QTimer::timeout, this, &MainDialog::checkLiveStatus);
    m_userCardTimer.setSingleShot(true);
    connect(&m_userCardTimer, &QTimer::timeout, this, &MainDialog::didClosedUserCard);

    connect(ui->buttonMin, &QPushButton::clicked, this, &MainDialog::didClickedMin);
    connect(ui->buttonMax, &QPushButton::clicked, this, &MainDialog::didClickedMax);
    connect(ui->buttonClose, &QPushButton::clicked, this, &MainDialog::didClickedClose);
    connect(ui->buttonSetting, &QPushButton::clicked, this, &MainDialog::didClickedSetting);
    connect(ui->buttonMsg, &QPushButton::clicked, this, &MainDialog::didClickedMsg);
    connect(ui->labelAvatar, &QELabel::clicked, this, &MainDialog::didClickedAvatar);
    connect(ui->labelNick, &QELabel::clicked, this, &MainDialog::didClickedAvatar);
    connect(ui->labelHelp, &QELabel::clicked, this, &MainDialog::didClickedHelp);
    connect(ui->labelConsole, &QELabel::clicked, this, &MainDialog::didClickedConsole);
    connect(ui->buttonGroupMode, QOverload<QAbstractButton *, bool>::of(&QButtonGroup::buttonToggled), this,
            &MainDialog::didCheckedMode);
    connect(LMROBSService::instance(), &LMROBSService::obsEventNotify, this, &MainDialog::didOBSNotify,
            Qt::QueuedConnection);

    m_messageProc = new QProcess(this);
    m_consoleProc = new QProcess(this);
    connect(m_messageProc, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
            &MainDialog::finishedMessageProc);
    connect(m_consoleProc, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
            &MainDialog::finishedConsoleProc);

    // Commands of the message viewer arrive while this window exists.
    m_commandServer = new LMRCommandServer(this);
    connect(m_commandServer, &LMRCommandServer::commandReceived, this, &MainDialog::didReceivedCommand);
    m_commandServer->listen();

    showUserInfo();

    const QString editMode = appSettings()->value(QStringLiteral("LMRGeneral/EditMode")).toString();
    if (editMode == QLatin1String("Director")) {
        ui->buttonDirector->setChecked(true);
    } else {
        ui->buttonLive->setChecked(true);
    }
}

MainDialog::~MainDialog()
{
    closeProcess(m_messageProc);
    closeProcess(m_consoleProc);
    delete m_userCard.data();
    delete ui;
}

// ---- state helpers ----

bool MainDialog::isLiving() const
{
    return LMRUserContext::instance()->isLiving();
}

bool MainDialog::usesCustomPush() const
{
    // A custom push needs its dialog; until a build provides it, broadcasts go to the platform.
    return LMRServices::context()->isAdvancedConfig() && m_customPushRunner;
}

QString MainDialog::currentScid() const
{
    return LMRLiveSessionMarker::scidOf(
        QJsonObject::fromVariantMap(LMRUserContext::instance()->currentLive()));
}

QString MainDialog::storedScid() const
{
    return LMRLiveSessionMarker::readScid(*appSettings());
}

QString MainDialog::memberId() const
{
    LMRUser *user = LMRUserContext::instance()->user();
    return user ? user->memberId() : QString();
}

void MainDialog::closeLater()
{
    QMetaObject::invokeMethod(this, "close", Qt::QueuedConnection);
}

// ---- modes and displays ----

void MainDialog::didCheckedMode(QAbstractButton *button, bool isChecked)
{
    if (!isChecked) {
        return;
    }
    if (isLiving()) {
        if (LMRAlertDialog::confirm(this, tr("Tips"),
                                    tr("Stop living before switching mode.<br/>Living now, do you want to "
                                       "stop it?")) == QDialog::Accepted) {
            finishLive();
        }
        // The mode stays as it was in this pass.
        const bool blocked = ui->buttonGroupMode->blockSignals(true);
        if (m_modeButton) {
            m_modeButton->setChecked(true);
        } else {
            button->setChecked(false);
        }
        ui->buttonGroupMode->blockSignals(blocked);
        return;
    }
    m_modeButton = button;
    if (button == ui->buttonLive) {
        enterLiveMode();
    } else if (button == ui->buttonDirector) {
        enterDirectorMode();
    }
}

bool MainDialog::isDirectorMode() const
{
    return m_modeButton == ui->buttonDirector;
}

void MainDialog::enterDirectorMode()
{
    createDisplays();
    if (!m_directorCtrlPanel) {
        m_directorCtrlPanel = new DirectorCtrlPanel(ui->wndContent);
        ui->layoutLive->addWidget(m_directorCtrlPanel);
        connect(m_directorCtrlPanel.data(), &DirectorCtrlPanel::clickedStartStop, this,
                &MainDialog::didClickedStartStop);
    }
    if (!m_programDisplay) {
        m_programDisplay = new LMRDisplay(nullptr, Qt::FramelessWindowHint);
        m_programDisplay->setIndex(1);
        m_programDisplay->setBaseSize(400, 300);
        connect(m_programDisplay.data(), &LMRDisplay::DisplayCreated, this, &MainDialog::didCreatedDisplay,
                Qt::QueuedConnection);
    }
    if (m_liveCtrlPanel) {
        m_liveCtrlPanel->setDisplay(nullptr);
        m_liveCtrlPanel->setMode(LiveCtrlPanel::DirectorMode);
        m_liveCtrlPanel->hide();
    }
    m_directorCtrlPanel->setDisplays(m_previewDisplay, m_programDisplay);
    m_directorCtrlPanel->show();
}

void MainDialog::enterLiveMode()
{
    const bool displayExisted = !m_previewDisplay.isNull();
    if (!m_liveCtrlPanel) {
        m_liveCtrlPanel = new LiveCtrlPanel(ui->wndContent);
        if (isVisible()) {
            // Made native after the window is shown (leaving director mode), a translucent panel
            // gets a 32-bit X window that nothing draws without a compositor: keep it opaque.
            m_liveCtrlPanel->setAttribute(Qt::WA_TranslucentBackground, false);
        }
        ui->layoutLive->addWidget(m_liveCtrlPanel);
        connect(m_liveCtrlPanel.data(), &LiveCtrlPanel::clickedStartStop, this,
                &MainDialog::didClickedStartStop);
    }
    createDisplays();
    m_liveCtrlPanel->setDisplay(m_previewDisplay);
    if (m_directorCtrlPanel) {
        // The engine lets go of the program window (back to the normal scene) before it goes.
        m_directorCtrlPanel->setDisplays(nullptr, nullptr);
        delete m_programDisplay.data();
        ui->layoutLive->removeWidget(m_directorCtrlPanel);
        delete m_directorCtrlPanel.data();
    }
    m_liveCtrlPanel->show();
    if (displayExisted) {
        // The display will not announce itself again: let the engine follow the mode now.
        QMetaObject::invokeMethod(this, "didCreatedDisplay", Qt::QueuedConnection);
    }
}

void MainDialog::createDisplays()
{
    if (m_previewDisplay) {
        return;
    }
    m_previewDisplay = new LMRDisplay(nullptr, Qt::FramelessWindowHint);
    m_previewDisplay->setIndex(0);
    m_previewDisplay->setBaseSize(400, 300);
    connect(m_previewDisplay.data(), &LMRDisplay::DisplayCreated, this, &MainDialog::didCreatedDisplay,
            Qt::QueuedConnection);
}

void MainDialog::didCreatedDisplay()
{
    auto *display = qobject_cast<LMRDisplay *>(sender());
    LMRAppContext *app = LMRServices::context();
    LMROBSService *service = LMROBSService::instance();
    bool firstStart = false;
    if (isDirectorMode()) {
        // Only the program display's creation counts in director mode.
        if (!display || display != m_programDisplay || !m_directorCtrlPanel) {
            return;
        }
        startEngineForDirector(&firstStart);
        if (!service->isInitialized()) {
            return;
        }
        app->setDesktopAudioEnabled(false);
        m_directorCtrlPanel->setActive(1);
        if (m_liveCtrlPanel) {
            m_liveCtrlPanel->setMode(LiveCtrlPanel::DirectorMode);
        }
        QSettings *settings = appSettings();
        settings->setValue(QStringLiteral("LMRGeneral/EditMode"), QStringLiteral("Director"));
        settings->sync();
        if (firstStart) {
            showUserCard(UserCardFirstShowMs);
            checkLastLiveStatus();
        }
        return;
    }
    if (display) {
        if (service->isInitialized()) {
            // The engine already draws on this display.
            return;
        }
        QSettings *settings = appSettings();
        settings->beginGroup(QStringLiteral("LMRGeneral"));
        const int tpltMode = settings->value(QStringLiteral("TpltMode"), 1).toInt();
        const int liveTpltMode = settings->value(QStringLiteral("LiveTpltMode"), 0).toInt();
        const int sourceX = settings->value(QStringLiteral("SourceX"), 0).toInt();
        settings->endGroup();
        QStringList slotNames;
        for (int n = 1; n <= LMR_SLOT_COUNT; ++n) {
            slotNames << ((sourceX & (1 << (n - 1))) ? QStringLiteral("LMR_PROGRAM_VIDEO_%1").arg(n)
                                                     : QStringLiteral("default_image_X%1").arg(n));
        }
        // The previous start died while the engine restored its scene: starting with it again
        // would likely die again. The old scene stays beside the new one as a backup.
        if (service->sceneRestoreInterrupted() &&
            LMRAlertDialog::confirm(this, tr("Tips"),
                                    tr("The last start stopped while the scene was being restored. Start with an "
                                       "empty scene? The old scene is kept as a backup.")) == QDialog::Accepted) {
            service->setSceneAside();
        }
        const QSize canvas = display->canvasSize();
        const int result = service->initEngine(
            LMR_SCENE_NORMAL, canvas.width(), canvas.height(), static_cast<LMRWindowHandle>(display->winId()),
            display->width(), display->height(), 0, QSize(), tpltMode, slotNames, 0, liveTpltMode,
            static_cast<float>(display->devicePixelRatioF()));
        if (result < 0) {
            LMRAlertDialog::alert(this, tr("Error"), tr("The streaming engine could not be started."));
            return;
        }
        m_engineStarted = true;
        firstStart = true;
        app->initAudioDevices();
        app->applyOutputSettings(false);
    } else if (service->isInitialized()) {
        service->switchScene(LMR_SCENE_NORMAL, 0, 0, 0);
    } else {
        return;
    }
    app->setDesktopAudioEnabled(true);

    if (m_liveCtrlPanel) {
        m_liveCtrlPanel->setMode(LiveCtrlPanel::LiveMode);
    }
    QSettings *settings = appSettings();
    settings->setValue(QStringLiteral("LMRGeneral/EditMode"), QStringLiteral("Live"));
    settings->sync();

    if (firstStart) {
        showUserCard(UserCardFirstShowMs);
        checkLastLiveStatus();
    }
}

void MainDialog::startEngineForDirector(bool *firstStart)
{
    LMROBSService *service = LMROBSService::instance();
    if (service->isInitialized()) {
        service->switchScene(LMR_SCENE_DIRECTOR, static_cast<LMRWindowHandle>(m_programDisplay->winId()),
                             m_programDisplay->width(), m_programDisplay->height());
        return;
    }
    QSettings *settings = appSettings();
    settings->beginGroup(QStringLiteral("LMRGeneral"));
    const int tpltMode = settings->value(QStringLiteral("TpltMode"), 1).toInt();
    const int liveTpltMode = settings->value(QStringLiteral("LiveTpltMode"), 0).toInt();
    const int sourceX = settings->value(QStringLiteral("SourceX"), 0).toInt();
    settings->endGroup();
    QStringList slotNames;
    for (int n = 1; n <= LMR_SLOT_COUNT; ++n) {
        slotNames << ((sourceX & (1 << (n - 1))) ? QStringLiteral("LMR_PROGRAM_VIDEO_%1").arg(n)
                                                 : QStringLiteral("default_image_X%1").arg(n));
    }
    const QSize canvas = m_programDisplay->canvasSize();
    const int result = service->initEngine(
        LMR_SCENE_DIRECTOR, canvas.width(), canvas.height(), static_cast<LMRWindowHandle>(m_previewDisplay->winId()),
        m_previewDisplay->width(), m_previewDisplay->height(),
        static_cast<LMRWindowHandle>(m_programDisplay->winId()), m_programDisplay->size(), tpltMode, slotNames, 0,
        liveTpltMode, static_cast<float>(m_previewDisplay->devicePixelRatioF()));
    if (result < 0) {
        LMRAlertDialog::alert(this, tr("Error"), tr("The streaming engine could not be started."));
        return;
    }
    m_engineStarted = true;
    *firstStart = true;
    LMRAppContext *app = LMRServices::context();
    app->initAudioDevices();
    app->applyOutputSettings(false);
}

// ---- start flow ----

void MainDialog::setStartButtonsEnabled(bool enabled)
{
    if (m_liveCtrlPanel) {
        m_liveCtrlPanel->setStartEnabled(enabled);
    }
    if (m_directorCtrlPanel) {
        m_directorCtrlPanel->setStartEnabled(enabled);
    }
}

void MainDialog::didClickedStartStop()
{
    if (isLiving()) {
        if (LMRAlertDialog::confirm(this, tr("Tips"), tr("Living now, do you want to stop it?")) ==
            QDialog::Accepted) {
            finishLive();
        }
        return;
    }
    if (m_finishing) {
        return;
    }
    const QString member = memberId();
    if (member.isEmpty()) {
        return;
    }
    if (usesCustomPush()) {
        // A custom push owes the platform nothing: no scheduled broadcast, no permission to ask for.
        if (m_customPushRunner(this, QJsonObject()) == QDialog::Accepted) {
            startLiveAndAnnounce();
        }
        return;
    }
    setStartButtonsEnabled(false);
    LMRApiService::instance()->getLastestPrevue(
        member, this, callbacks("didCheckedLatestPrevue", "errorCheckedLatestPrevue"));
}

void MainDialog::didCheckedLatestPrevue(int result, QJsonObject *resObject)
{
    const bool skipTimer = LMRServices::context()->skipTimer() == QLatin1String("1");
    QJsonObject liveInfo;
    if (m_scheduledLiveRunner &&
        LMRLiveStatus::useScheduledBroadcast(result, resObject, QDateTime::currentSecsSinceEpoch(), skipTimer,
                                             &liveInfo)) {
        setStartButtonsEnabled(true);
        if (m_scheduledLiveRunner(this, liveInfo) == QDialog::Accepted) {
            startLiveAndAnnounce();
        }
        return;
    }
    checkPermission();
}

void MainDialog::errorCheckedLatestPrevue()
{
    checkPermission();
}

void MainDialog::checkPermission()
{
    const QString member = memberId();
    if (member.isEmpty()) {
        setStartButtonsEnabled(true);
        return;
    }
    LMRApiService::instance()->getMemberLivePermission(
        member, this, callbacks("finishedCheckPermission", "errorCheckPermission"));
}

void MainDialog::finishedCheckPermission(int result, QJsonObject *resObject)
{
    setStartButtonsEnabled(true);
    if (result != 1) {
        LMRAlertDialog::alert(QApplication::activeWindow(), tr("Tips"),
                              LMRApiService::errorMessage(resObject));
        if (result == 406) {
            didClickedLogout();
        }
        return;
    }
    const QJsonObject permissions =
        resObject ? resObject->value(QStringLiteral("data")).toObject() : QJsonObject();
    if (usesCustomPush()) {
        if (m_customPushRunner(this, permissions) == QDialog::Accepted) {
            startLiveAndAnnounce();
        }
        return;
    }
    runLiveConfig(permissions);
}

void MainDialog::errorCheckPermission()
{
    // Without an answer the start cannot go on; the user may try again.
    setStartButtonsEnabled(true);
    LMRAlertDialog::alert(this, tr("Error"), tr("Failed to start live, please try again later."));
}

void MainDialog::runLiveConfig(const QJsonObject &permissions)
{
    AirConfigDialog dialog;
    connect(&dialog, &AirConfigDialog::finishedRunningLive, this, &MainDialog::didFinishedRunningLive);
    if (dialog.exec(permissions) == QDialog::Accepted) {
        startLiveAndAnnounce();
    }
}

void MainDialog::didFinishedRunningLive(const QJsonObject &result)
{
    LiveResultDialog dialog(this);
    dialog.fill(result);
    dialog.exec();
}

void MainDialog::startLiveAndAnnounce()
{
    if (startStreaming()) {
        QEToast::showToast(tr("Live Start"), this, 500);
        startMessageViewer();
        return;
    }
    LMRAlertDialog::alert(this, tr("Error"), tr("Failed to start live, please try again later."));
    finishLive();
}

bool MainDialog::startStreaming()
{
    m_closeAfterFinish = false;
    LMRUserContext *context = LMRUserContext::instance();
    const QVariantMap live = context->currentLive();
    context->setStreaming(!live.isEmpty());
    if (live.isEmpty()) {
        return false;
    }
    const LMRStreamTarget target =
        usesCustomPush()
            ? LMRStreamTarget::fromCustom(live.value(QStringLiteral("Adv_RTMPUrl")).toString(),
                                          live.value(QStringLiteral("Adv_RTMPStreamKey")).toString())
            : LMRStreamTarget::fromPushUrl(live.value(QStringLiteral("rtmpurl")).toString());
    if (!target.isValid()) {
        return false;
    }
    LMRStreamSettings stream{};
    stream.server = target.server.constData();
    stream.key = target.key.constData();
    stream.flag = 0;
    LMROBSService::instance()->setNewSettings(LMR_SETTINGS_STREAM, &stream);
    // A failure to connect comes back as an engine event.
    LMROBSService::instance()->startStreaming();
    if (LMRServices::context()->recordEnabled()) {
        LMROBSService::instance()->startRecording();
    }
    if (m_liveCtrlPanel) {
        m_liveCtrlPanel->setLiving(true);
    }
    if (m_directorCtrlPanel) {
        m_directorCtrlPanel->setLiving(true);
    }
    if (!usesCustomPush() && !m_statusTimer.isActive()) {
        m_statusTimer.start();
    }
    return true;
}

// ---- status polling ----

void MainDialog::checkLiveStatus()
{
    const QString scid = storedScid();
    if (scid.isEmpty()) {
        return;
    }
    LMRApiService::instance()->getLiveStatus(scid, this, callbacks("didCheckedLiveStatus"));
}

void MainDialog::didCheckedLiveStatus(int result, QJsonObject *resObject)
{
    m_statusTimer.stop();
    const QString scid = storedScid();
    if (result != 1 || scid.isEmpty() || m_finishing) {
        return;
    }
    const int status = LMRLiveStatus::statusFromReply(resObject, scid);
    const QString member = memberId();
    if (!member.isEmpty()) {
        LMRApiService::instance()->updateLiveHeart(member, scid, status);
    }
    const LMRLiveStatus::StatusOutcome outcome = LMRLiveStatus::outcomeForStatus(status);
    if (outcome.keepPolling) {
        m_statusTimer.start();
        return;
    }
    LMRAlertDialog::alert(this, tr("Error"), translated(outcome.message));
    finishLive();
}

// ---- engine events ----

void MainDialog::didOBSNotify(int type, int code)
{
    Q_UNUSED(type)
    const LMRLiveStatus::EngineEventOutcome outcome = LMRLiveStatus::outcomeForEngineEvent(code);
    if (!outcome.handled) {
        return;
    }
    LMRAlertDialog::alert(this, tr("Error"), translated(outcome.message));
    // Checked after the alert: the broadcast may have ended while it was open.
    if (outcome.finishWhenLiving && isLiving()) {
        finishLive();
    }
}

// ---- finishing ----

void MainDialog::finishLive(const QString &scid)
{
    if (m_finishing) {
        return;
    }
    const QString id = scid.isEmpty() ? currentScid() : scid;
    if (LMRServices::context()->recordEnabled()) {
        LMROBSService::instance()->stopRecording();
    }
    LMROBSService::instance()->stopStreaming();
    m_statusTimer.stop();
    const QString member = memberId();
    if (usesCustomPush() || id.isEmpty() || member.isEmpty()) {
        // Nothing the platform could be told about.
        finishedLive(1, nullptr);
        return;
    }
    m_finishing = true;
    const QMap<QString, QString> params{{QStringLiteral("memberid"), member}, {QStringLiteral("scid"), id}};
    LMRApiService::instance()->finishLiveVideo(params, this, callbacks("finishedLive", "errorFinishLive"));
}

void MainDialog::finishedLive(int result, QJsonObject *resObject)
{
    m_finishing = false;
    if (m_liveCtrlPanel) {
        m_liveCtrlPanel->setLiving(false);
    }
    if (m_directorCtrlPanel) {
        m_directorCtrlPanel->setLiving(false);
    }
    LMRServices::context()->saveLiveSession();
    if (result != 1) {
        LMRAlertDialog::alert(this, tr("Error"), LMRApiService::errorMessage(resObject));
    } else if (LMRUserContext::instance()->user() && resObject) {
        LiveResultDialog dialog(this);
        dialog.fill(resObject->value(QStringLiteral("data")).toObject());
        dialog.exec();
    }
    if (m_closeAfterFinish) {
        m_closeAfterFinish = false;
        closeLater();
    }
}

void MainDialog::errorFinishLive()
{
    // The platform was not told: the marker stays so the next start can clear or resume it.
    m_finishing = false;
    if (m_liveCtrlPanel) {
        m_liveCtrlPanel->setLiving(false);
    }
    if (m_directorCtrlPanel) {
        m_directorCtrlPanel->setLiving(false);
    }
    LMRUserContext *context = LMRUserContext::instance();
    context->setStreaming(false);
    context->setCurrentLive(QVariantMap());
    LMRAlertDialog::alert(this, tr("Error"), tr("Failed to finish live, please check your network."));
    if (m_closeAfterFinish) {
        m_closeAfterFinish = false;
        closeLater();
    }
}

// ---- resuming an interrupted broadcast ----

void MainDialog::checkLastLiveStatus()
{
    const QString scid = storedScid();
    if (scid.isEmpty()) {
        return;
    }
    LMRApiService::instance()->getLiveStatus(scid, this, callbacks("didCheckedLastLiveStatus"));
}

void MainDialog::didCheckedLastLiveStatus(int result, QJsonObject *resObject)
{
    const QString scid = storedScid();
    if (result != 1 || scid.isEmpty() || isLiving()) {
        return;
    }
    const int status = LMRLiveStatus::statusFromReply(resObject, scid);
    if (LMRLiveStatus::resumeActionForStatus(status) == LMRLiveStatus::ResumeAction::ClearMarker) {
        LMRServices::context()->saveLiveSession();
        return;
    }
    if (LMRAlertDialog::confirm(this, tr("Tips"),
                                tr("Last live is not stopped.<br/>Will you continue it?")) !=
        QDialog::Accepted) {
        return;
    }
    const QString member = memberId();
    if (member.isEmpty()) {
        return;
    }
    const QMap<QString, QString> params{{QStringLiteral("memberid"), member}, {QStringLiteral("scid"), scid}};
    LMRApiService::instance()->createLiveVideo(params, this, callbacks("finishedContinueLive"));
}

void MainDialog::finishedContinueLive(int result, QJsonObject *resObject)
{
    if (result == 1 && resObject) {
        LMRServices::context()->saveLiveSession(resObject->value(QStringLiteral("data")).toObject());
        startLiveAndAnnounce();
        return;
    }
    const QString scid = storedScid();
    LMRAlertDialog dialog(this);
    dialog.setTitle(tr("Tips"));
    dialog.setTipsIcon(true);
    dialog.setCancelVisible(true);
    dialog.setMessage(tr("Failed to resume living, do you want to stop it?"));
    if (dialog.exec() == QDialog::Accepted) {
        finishLive(scid);
    }
}

// ---- message viewer ----

void MainDialog::closeProcess(QProcess *process)
{
    if (process && process->state() != QProcess::NotRunning) {
        process->close();
    }
}

void MainDialog::startViewer(QProcess *process, const QStringList &arguments)
{
    closeProcess(process);
    qDebug("Starting the message viewer: %s", qPrintable(QDir::toNativeSeparators(m_viewerProgram)));
    process->start(m_viewerProgram, arguments);
}

void MainDialog::startMessageViewer()
{
    if (LMRServices::context()->isAdvancedConfig()) {
        return;
    }
    const QString member = memberId();
    const QString scid = currentScid();
    if (member.isEmpty() || scid.isEmpty()) {
        return;
    }
    const QString url = LMRApiService::instance()->liveMessageUrl(member, scid);
    startViewer(m_messageProc, {QStringLiteral("--url"), url});
}

void MainDialog::didClickedMsg()
{
    if (isLiving()) {
        startMessageViewer();
    } else {
        LMRAlertDialog::alert(this, tr("Tips"), tr("Please start to live first."));
    }
}

void MainDialog::didClickedConsole()
{
    startViewer(m_consoleProc, {QStringLiteral("--advurl"), LMRServices::context()->advUrl()});
}

void MainDialog::finishedMessageProc(int result, QProcess::ExitStatus status)
{
    Q_UNUSED(result)
    Q_UNUSED(status)
    m_messageProc->close();
}

void MainDialog::finishedConsoleProc(int result, QProcess::ExitStatus status)
{
    Q_UNUSED(result)
    Q_UNUSED(status)
    m_consoleProc->close();
}

void MainDialog::didReceivedCommand(const QUrl &url)
{
    LMRSeiCommand command;
    if (!LMRSeiCommand::parse(url, &command)) {
        return;
    }
    LMROBSService::instance()->handleSEI(command.data, command.expiredIn);
}

// ---- title bar and account ----

void MainDialog::didClickedMin()
{
    if (isMinimized()) {
        showNormal();
    } else {
        showMinimized();
    }
}

void MainDialog::didClickedMax()
{
    if (isMaximized()) {
        showNormal();
    } else {
        showMaximized();
    }
}

void MainDialog::didClickedClose()
{
    close();
}

void MainDialog::didClickedHelp()
{
    QDesktopServices::openUrl(
        QUrl(LMRApiService::instance()->webHost() + QStringLiteral("/www/help/pc_live_tool")));
}

void MainDialog::showUserInfo()
{
    LMRUser *user = LMRUserContext::instance()->user();
    if (!user) {
        ui->labelNick->clear();
        ui->labelAvatar->setImageAddress(QString());
        ui->labelNick->hide();
        ui->labelAvatar->hide();
        return;
    }
    ui->labelNick->setText(user->nickname());
    ui->labelAvatar->setImageAddress(user->avatar());
    ui->labelNick->show();
    ui->labelAvatar->show();
}

void MainDialog::didClickedAvatar()
{
    showUserCard(0);
}

void MainDialog::showUserCard(int hideAfterMs)
{
    showUserInfo();
    if (!LMRUserContext::instance()->user()) {
        return;
    }
    if (!m_userCard) {
        m_userCard = new UserCardWidget(this);
        connect(m_userCard.data(), &UserCardWidget::clickLogout, this, &MainDialog::didClickedLogout);
    }
    m_userCard->fill();
    const QPoint corner =
        ui->labelNick->mapToGlobal(QPoint(ui->labelNick->width(), ui->labelAvatar->height()));
    m_userCard->move(corner.x() - 270, corner.y() + 2);
    m_userCard->show();
    m_userCard->raise();
    if (hideAfterMs > 0) {
        m_userCardTimer.start(hideAfterMs);
    } else {
        m_userCardTimer.stop();
    }
}

void MainDialog::didClosedUserCard()
{
    if (m_userCard) {
        m_userCard->hide();
    }
}

void MainDialog::didClickedLogout()
{
    if (isLiving()) {
        if (LMRAlertDialog::confirm(this, tr("Tips"), tr("Living on...Do you want to abort and exit?")) !=
            QDialog::Accepted) {
            return;
        }
        didClickedStartStop();
        // Declined in the second question: the broadcast goes on, so the user stays signed in.
        if (isLiving() && !m_finishing) {
            return;
        }
    }
    didClosedUserCard();
    GameSelectorDialog::clearCache();
    closeProcess(m_messageProc);
    closeProcess(m_consoleProc);
    ui->labelNick->clear();
    ui->labelAvatar->setImageAddress(QString());
    if (LMRServices::context()->showLogin()) {
        showUserCard(UserCardFirstShowMs);
    } else {
        close();
    }
}

// ---- window ----

void MainDialog::reject()
{
    close();
}

void MainDialog::closeEvent(QCloseEvent *event)
{
    if (LMROBSService::instance()->isInitialized()) {
        LMROBSService::instance()->save();
    }
    if (isLiving()) {
        event->ignore();
        if (m_finishing) {
            m_closeAfterFinish = true;
            return;
        }
        if (LMRAlertDialog::confirm(this, tr("Tips"), tr("Living on...Do you want to abort and exit?")) ==
            QDialog::Accepted) {
            m_closeAfterFinish = true;
            finishLive();
        }
        return;
    }
    closeProcess(m_messageProc);
    closeProcess(m_consoleProc);
    didClosedUserCard();
    event->accept();
}

void MainDialog::moveEvent(QMoveEvent *event)
{
    QDialog::moveEvent(event);
    if (m_liveCtrlPanel) {
        m_liveCtrlPanel->updatePosition();
    }
}

void MainDialog::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    ui->labelAvatar->setMask(QRegion(ui->labelAvatar->rect(), QRegion::Ellipse));
    if (m_liveCtrlPanel) {
        m_liveCtrlPanel->updatePosition();
    }
}

void MainDialog::mousePressEvent(QMouseEvent *event)
{
    mousePress(event);
    QDialog::mousePressEvent(event);
}

void MainDialog::mouseMoveEvent(QMouseEvent *event)
{
    mouseMove(event);
    QDialog::mouseMoveEvent(event);
}

void MainDialog::mouseReleaseEvent(QMouseEvent *event)
{
    mouseRelease(event);
    QDialog::mouseReleaseEvent(event);
}

void MainDialog::didClickedSetting()
{
    SettingDialog dialog(isLiving(), this);
    dialog.exec();
}
