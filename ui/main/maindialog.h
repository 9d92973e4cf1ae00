#pragma once

#include "livesession.h"
#include "livesessionprompts.h"
#include "lmrservices.h"
#include "modepanelhost.h"
#include "qenchandler.h"
#include "usercardhost.h"
#include "usercardwidget.h"

#include <QDialog>
#include <QJsonObject>
#include <QPointer>
#include <QProcess>
#include <QTimer>
#include <functional>

class LMRCommandServer;
class QAbstractButton;

namespace Ui {
class MainDialog;
}

// The program's main window, the view of a LiveSession: it has the engine put on its displays for
// the chosen mode, shows the session's alerts, questions and result, and hands the user's Start, Stop
// and close to it.
class MainDialog : public QDialog, public QENCHandler
{
    Q_OBJECT

public:
    static const int StatusIntervalMs = LiveSession::StatusIntervalMs;
    static const int UserCardFirstShowMs = 3600;

    // Runs a dialog that starts a broadcast over `parent` and hands it back.
    using LiveDialogRunner =
        std::function<LiveSession::DialogOutcome(QWidget *parent, const QJsonObject &input)>;

    explicit MainDialog(const LMRWindowServices &services, QWidget *parent = nullptr);
    ~MainDialog() override;

    // Scheduled broadcasts ("live_info" of the latest prevue) and custom pushes: without a runner
    // the start flow goes on with the live configuration dialog.
    void setScheduledLiveRunner(LiveDialogRunner runner);
    void setCustomPushRunner(LiveDialogRunner runner);

    // The message viewer program; defaults to "LuMessage" beside this program.
    void setMessageViewerProgram(const QString &program) { m_session->setMessageViewerProgram(program); }
    QString messageViewerProgram() const { return m_session->messageViewerProgram(); }

    LiveSession *liveSession() const { return m_session; }
    LiveCtrlPanel *liveCtrlPanel() const { return m_modePanels->liveCtrlPanel(); }
    LMRDisplay *previewDisplay() const { return m_modePanels->previewDisplay(); }
    DirectorCtrlPanel *directorCtrlPanel() const { return m_modePanels->directorCtrlPanel(); }
    LMRDisplay *programDisplay() const { return m_modePanels->programDisplay(); }
    bool isDirectorMode() const { return m_modePanels->isDirectorMode(); }
    UserCardWidget *userCard() const { return m_userCard->card(); }
    QTimer *statusTimer() { return m_session->statusTimer(); }
    QProcess *messageProcess() const { return m_session->messageProcess(); }
    QProcess *consoleProcess() const { return m_session->consoleProcess(); }
    LMRCommandServer *commandServer() const { return m_commandServer; }
    bool isLiving() const { return m_session->isLiving(); }
    bool isEngineStarted() const { return m_modePanels->isEngineStarted(); }

    // Stops the engine's outputs and tells the platform; `scid` defaults to the current live's.
    void finishLive(const QString &scid = QString()) { m_session->finish(scid); }
    // Hands the current live's push address to the engine and starts the outputs.
    bool startStreaming() { return m_session->startStreaming(); }
    void startMessageViewer() { m_session->startMessageViewer(); }
    void showUserCard(int hideAfterMs);

public slots:
    void reject() override;
    void didClickedMin();
    void didClickedMax();
    void didClickedClose();
    void didClickedSetting();
    void didClickedMsg();
    void didClickedAvatar();
    void didClickedHelp();
    void didClickedConsole();
    void didClickedLogout();
    void didCheckedMode(QAbstractButton *button, bool isChecked);
    void didClosedUserCard();
    void didClickedStartStop();
    void didReceivedCommand(const QUrl &url);

protected:
    void closeEvent(QCloseEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void connectSession();
    void didStartedEngine();
    LiveSession::DialogOutcome runLiveConfig(const QJsonObject &permissions);
    LiveSession::LiveDialog overThisWindow(LiveDialogRunner runner);
    void didCompletedFinish();
    void closeLater();

    Ui::MainDialog *ui;
    LMRWindowServices m_services;
    LiveSession *m_session = nullptr;
    LiveSessionPrompts m_prompts;
    UserCardHost *m_userCard = nullptr;
    ModePanelHost *m_modePanels = nullptr;
    LMRCommandServer *m_commandServer = nullptr;
    QAbstractButton *m_modeButton = nullptr;
    bool m_closeAfterFinish = false;
};
