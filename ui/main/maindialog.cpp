/*
 * Builds the frameless main window and wires it as the view of a LiveSession. The session calls
 * back into it for the live configuration, scheduled and custom-push dialogs, questions and viewer
 * placement. It signals living, start, alerts, results and finish back. User actions that would
 * interrupt a broadcast, such as switching mode, signing out or closing, first confirm and finish
 * it. A close asked for during a broadcast is remembered in m_closeAfterFinish and carried out
 * once the finish completes.
 */
#include "maindialog.h"

#include "airconfigdialog.h"
#include "gameselectordialog.h"
#include "lmralertdialog.h"
#include "lmrapiservice.h"
#include "lmrcommandchannel.h"
#include "lmrobsservice.h"
#include "qedialogs.h"
#include "qetoast.h"
#include "settingdialog.h"
#include "ui_maindialog.h"
#include "viewerplace.h"

#include <QCloseEvent>
#include <QDesktopServices>
#include <QRegion>
#include <QSettings>
#include <QUrl>

MainDialog::MainDialog(const LMRWindowServices &services, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), ui(new Ui::MainDialog), m_services(services),
      m_session(new LiveSession(services, this)), m_prompts(services.user, this)
{
    ui->setupUi(this);
    resize(920, 590);
    // The message viewer looks the main window up by exactly this title.
    setWindowTitle(QStringLiteral("LumoraAssistant"));
    setStyleSheet(QEDialogs::readTextFile(QStringLiteral(":/skin/maindialog.qss")));
    // Hands this window and its title bar to QENCHandler, which the mouse handlers below feed.
    setTarget(this);
    setDragArea(ui->wndTitleBar);
    ui->labelAvatar->setScaledContents(true);
    m_userCard = new UserCardHost(m_services, ui->labelAvatar, ui->labelNick, this);
    connect(m_userCard, &UserCardHost::logoutRequested, this, &MainDialog::didClickedLogout);
    m_modePanels = new ModePanelHost(m_services, this, ui->wndContent, ui->layoutLive);
    connect(m_modePanels, &ModePanelHost::startStopClicked, this, &MainDialog::didClickedStartStop);
    connect(m_modePanels, &ModePanelHost::engineStarted, this, &MainDialog::didStartedEngine);

    // The console link is visible only in advanced configuration.
    ui->labelConsole->setVisible(m_services.context->isAdvancedConfig());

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
    // Wired before the mode buttons are checked at the end, since checking one emits buttonToggled
    // and runs didCheckedMode, which reads the session.
    connectSession();

    // Commands of the message viewer arrive while this window exists.
    m_commandServer = new LMRCommandServer(this);
    connect(m_commandServer, &LMRCommandServer::commandReceived, this, &MainDialog::didReceivedCommand);
    m_commandServer->listen();

    m_userCard->showUser();

    // Only the exact text "Director" picks director mode; a missing or any other value picks live.
    const QString editMode =
        m_services.context->appSettings()->value(QStringLiteral("LMRGeneral/EditMode")).toString();
    if (editMode == QLatin1String("Director")) {
        ui->buttonDirector->setChecked(true);
    } else {
        ui->buttonLive->setChecked(true);
    }
}

MainDialog::~MainDialog()
{
    // Viewers are closed, and the card host, built on labels of the generated UI, is deleted
    // before that UI.
    m_session->closeViewers();
    delete m_userCard;
    delete ui;
}

// ---- the session's view ----

void MainDialog::connectSession()
{
    // The session asks through these hooks; the configuration dialog runs modally inside
    // runLiveConfig.
    m_session->setLiveConfigDialog(
        [this](const QJsonObject &permissions) { return runLiveConfig(permissions); });
    m_session->setQuestionHook([this](LiveSession::Question question) { return m_prompts.ask(question); });
    // The viewer may cover the display on the right: the preview, or the program in director mode.
    m_session->setViewerPlace(
        [this] { return lmrViewerPlaceOf(this, isDirectorMode() ? programDisplay() : previewDisplay()); });
    connect(m_session, &LiveSession::livingChanged, this, [this](bool living) {
        // The card gets the broadcast's page address together with each change of the living
        // state.
        m_userCard->setLivePage(living, QUrl(m_session->broadcast().pageUrl));
        m_modePanels->setLiving(living);
    });
    connect(m_session, &LiveSession::startEnabledChanged, m_modePanels, &ModePanelHost::setStartEnabled);
    connect(m_session, &LiveSession::started, this, [this] {
        // A new broadcast clears any close remembered from before, so only a close asked for
        // during this one follows its finish.
        m_closeAfterFinish = false;
        QEToast::showToast(tr("Live Start"), this, 500);
    });
    connect(m_session, &LiveSession::alertRequested, this,
            [this](const QString &title, const QString &message) { m_prompts.alert(title, message); });
    connect(m_session, &LiveSession::signOutRequested, this, &MainDialog::didClickedLogout);
    connect(m_session, &LiveSession::finishedWithResult, this,
            [this](const QJsonObject &figures) { m_prompts.showResult(figures); });
    connect(m_session, &LiveSession::finishCompleted, this, &MainDialog::didCompletedFinish);
}

void MainDialog::setScheduledLiveRunner(LiveDialogRunner runner)
{
    m_session->setScheduledLiveDialog(overThisWindow(std::move(runner)));
}

void MainDialog::setCustomPushRunner(LiveDialogRunner runner)
{
    m_session->setCustomPushDialog(overThisWindow(std::move(runner)));
}

LiveSession::LiveDialog MainDialog::overThisWindow(LiveDialogRunner runner)
{
    // A missing runner gives a null dialog, and the start flow goes on with the live configuration
    // dialog. Otherwise the runner is copied into a hook that always parents it on this window.
    if (!runner) {
        return nullptr;
    }
    return [this, runner](const QJsonObject &input) { return runner(this, input); };
}

void MainDialog::didCompletedFinish()
{
    // Cleared before closing so the closeEvent this queues does not see a stale request.
    if (m_closeAfterFinish) {
        m_closeAfterFinish = false;
        closeLater();
    }
}

void MainDialog::closeLater()
{
    // Queued so the window closes after the finish signal's handlers return, not inside the
    // session's call.
    QMetaObject::invokeMethod(this, "close", Qt::QueuedConnection);
}

// ---- modes ----

void MainDialog::didCheckedMode(QAbstractButton *button, bool isChecked)
{
    // buttonToggled fires for the unchecked button too; only the newly checked one matters.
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
    // The last mode actually shown, used to undo refused switches.
    m_modeButton = button;
    if (button == ui->buttonLive) {
        m_modePanels->showLive();
    } else if (button == ui->buttonDirector) {
        m_modePanels->showDirector();
    }
}

void MainDialog::didStartedEngine()
{
    // The card shows for UserCardFirstShowMs (3600 ms), then the session checks the last
    // broadcast's status.
    showUserCard(UserCardFirstShowMs);
    m_session->checkLastLiveStatus();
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
    // When not living, the session runs the whole start flow.
    m_session->start();
}

LiveSession::DialogOutcome MainDialog::runLiveConfig(const QJsonObject &permissions)
{
    // A refused dialog hands back an empty LMRBroadcast, but finishedRunningBroadcast is passed on
    // either way. Results of broadcasts the dialog finishes itself are shown through m_prompts.
    AirConfigDialog dialog(m_services);
    connect(&dialog, &AirConfigDialog::finishedRunningLive, this,
            [this](const QJsonObject &figures) { m_prompts.showResult(figures); });
    const bool accepted = dialog.exec(permissions) == QDialog::Accepted;
    return {accepted ? dialog.broadcast() : LMRBroadcast(), dialog.finishedRunningBroadcast()};
}

// ---- message viewer ----

void MainDialog::didClickedMsg()
{
    // The message viewer only opens during a broadcast.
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
    // The help page lives on the API service's web host.
    QDesktopServices::openUrl(QUrl(m_services.api->webHost() + QStringLiteral("/www/help/pc_live_tool")));
}

void MainDialog::didClickedAvatar()
{
    showUserCard(0);
}

void MainDialog::showUserCard(int hideAfterMs)
{
    m_userCard->showCard(hideAfterMs);
}

void MainDialog::didClosedUserCard()
{
    m_userCard->hideCard();
}

void MainDialog::didClickedLogout()
{
    // Two questions stand between the user and signing out during a broadcast: this one, then the
    // stop question of didClickedStartStop. Once the stop is accepted the broadcast is finishing,
    // and sign-out goes on while the finish runs.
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
    // Sign-out clears the cached game list, the viewers and the shown nickname and avatar.
    didClosedUserCard();
    GameSelectorDialog::clearCache();
    m_session->closeViewers();
    ui->labelNick->clear();
    ui->labelAvatar->setImageAddress(QString());
    // A true result from showLogin shows the card again; false closes the window.
    if (m_services.context->showLogin()) {
        showUserCard(UserCardFirstShowMs);
    } else {
        close();
    }
}

// ---- window ----

void MainDialog::reject()
{
    // Escape and other rejects go through close so closeEvent's checks apply.
    close();
}

void MainDialog::closeEvent(QCloseEvent *event)
{
    // The engine saves on every close attempt, even one that is then ignored.
    if (m_services.engine->isInitialized()) {
        m_services.engine->save();
    }
    if (isLiving()) {
        // A close during a broadcast is always ignored; the window closes only later through
        // didCompletedFinish. An already finishing broadcast just marks the close. Otherwise the
        // user is asked, and declining leaves both the broadcast and the window as they are.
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
    m_modePanels->updatePosition();
}

void MainDialog::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // The round avatar mask follows the label's current size.
    ui->labelAvatar->setMask(QRegion(ui->labelAvatar->rect(), QRegion::Ellipse));
    m_modePanels->updatePosition();
}

void MainDialog::mousePressEvent(QMouseEvent *event)
{
    // QENCHandler sees each mouse event before the dialog does.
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
    // The settings dialog is told whether a broadcast is running.
    SettingDialog dialog(m_services, isLiving(), this);
    dialog.exec();
}
