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
#include "lmrservices.h"
#include "lmrusercontext.h"
#include "qedialogs.h"
#include "qetoast.h"
#include "seicommand.h"
#include "settingdialog.h"
#include "streamtarget.h"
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

QSettings *appSettings()
{
    return LMRServices::context()->appSettings();
}

} // namespace

MainDialog::MainDialog(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), ui(new Ui::MainDialog),
      m_session(new LiveSession(this))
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
    connectSession();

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
    m_session->closeViewers();
    delete m_userCard.data();
    delete ui;
}

// ---- the session's view ----

void MainDialog::connectSession()
{
    m_session->setLiveConfigDialog(
        [this](const QJsonObject &permissions) { return runLiveConfig(permissions); });
    m_session->setQuestionHook([this](LiveSession::Question question) { return askSession(question); });
    connect(m_session, &LiveSession::livingChanged, this, [this](bool living) {
        if (m_liveCtrlPanel) {
            m_liveCtrlPanel->setLiving(living);
        }
        if (m_directorCtrlPanel) {
            m_directorCtrlPanel->setLiving(living);
        }
    });
    connect(m_session, &LiveSession::startEnabledChanged, this, [this](bool enabled) {
        if (m_liveCtrlPanel) {
            m_liveCtrlPanel->setStartEnabled(enabled);
        }
        if (m_directorCtrlPanel) {
            m_directorCtrlPanel->setStartEnabled(enabled);
        }
    });
    connect(m_session, &LiveSession::started, this, [this] {
        m_closeAfterFinish = false;
        QEToast::showToast(tr("Live Start"), this, 500);
    });
    connect(m_session, &LiveSession::alertRequested, this,
            [this](const QString &title, const QString &message) {
                LMRAlertDialog::alert(QApplication::activeWindow() ? QApplication::activeWindow() : this,
                                      title, message);
            });
    connect(m_session, &LiveSession::signOutRequested, this, &MainDialog::didClickedLogout);
    connect(m_session, &LiveSession::finishedWithResult, this, &MainDialog::showResult);
    connect(m_session, &LiveSession::finishCompleted, this, &MainDialog::didCompletedFinish);
}

void MainDialog::setScheduledLiveRunner(LiveDialogRunner runner)
{
    if (!runner) {
        m_session->setScheduledLiveDialog(nullptr);
        return;
    }
    m_session->setScheduledLiveDialog(
        [this, runner](const QJsonObject &input) { return runner(this, input) == QDialog::Accepted; });
}

void MainDialog::setCustomPushRunner(LiveDialogRunner runner)
{
    if (!runner) {
        m_session->setCustomPushDialog(nullptr);
        return;
    }
    m_session->setCustomPushDialog(
        [this, runner](const QJsonObject &input) { return runner(this, input) == QDialog::Accepted; });
}

bool MainDialog::askSession(LiveSession::Question question)
{
    switch (question) {
    case LiveSession::Question::ResumeLastLive:
        return LMRAlertDialog::confirm(this, tr("Tips"),
                                       tr("Last live is not stopped.<br/>Will you continue it?")) ==
               QDialog::Accepted;
    case LiveSession::Question::FinishFailedResume: {
        LMRAlertDialog dialog(this);
        dialog.setTitle(tr("Tips"));
        dialog.setTipsIcon(true);
        dialog.setCancelVisible(true);
        dialog.setMessage(tr("Failed to resume living, do you want to stop it?"));
        return dialog.exec() == QDialog::Accepted;
    }
    }
    return false;
}

void MainDialog::showResult(const QJsonObject &figures)
{
    LiveResultDialog dialog(this);
    dialog.fill(figures);
    dialog.exec();
}

void MainDialog::didCompletedFinish()
{
    if (m_closeAfterFinish) {
        m_closeAfterFinish = false;
        closeLater();
    }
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
        m_directorCtrlPanel = new DirectorCtrlPanel(m_services, ui->wndContent);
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
        m_liveCtrlPanel = new LiveCtrlPanel(m_services, ui->wndContent);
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
            m_session->checkLastLiveStatus();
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
            LMRAlertDialog::confirm(
                this, tr("Tips"),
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
        m_session->checkLastLiveStatus();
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
    const int result = service->initEngine(LMR_SCENE_DIRECTOR, canvas.width(), canvas.height(),
                                           static_cast<LMRWindowHandle>(m_previewDisplay->winId()),
                                           m_previewDisplay->width(), m_previewDisplay->height(),
                                           static_cast<LMRWindowHandle>(m_programDisplay->winId()),
                                           m_programDisplay->size(), tpltMode, slotNames, 0, liveTpltMode,
                                           static_cast<float>(m_previewDisplay->devicePixelRatioF()));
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

void MainDialog::didClickedStartStop()
{
    if (isLiving()) {
        if (LMRAlertDialog::confirm(this, tr("Tips"), tr("Living now, do you want to stop it?")) ==
            QDialog::Accepted) {
            finishLive();
        }
        return;
    }
    m_session->start();
}

bool MainDialog::runLiveConfig(const QJsonObject &permissions)
{
    AirConfigDialog dialog;
    connect(&dialog, &AirConfigDialog::finishedRunningLive, this, &MainDialog::didFinishedRunningLive);
    return dialog.exec(permissions) == QDialog::Accepted;
}

void MainDialog::didFinishedRunningLive(const QJsonObject &result)
{
    showResult(result);
}

// ---- message viewer ----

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
    m_session->startConsole();
}

void MainDialog::didReceivedCommand(const QUrl &url)
{
    m_session->handleCommand(url);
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
        if (isLiving() && !m_session->isFinishing()) {
            return;
        }
    }
    didClosedUserCard();
    GameSelectorDialog::clearCache();
    m_session->closeViewers();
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
        if (m_session->isFinishing()) {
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
    m_session->closeViewers();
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
