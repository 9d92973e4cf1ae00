#pragma once

#include "directorctrlpanel.h"
#include "livectrlpanel.h"
#include "livesession.h"
#include "lmrapiservice.h"
#include "lmrdisplay.h"
#include "lmrobsservice.h"
#include "lmrservices.h"
#include "lmrusercontext.h"
#include "qenchandler.h"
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

// The program's main window, the view of a LiveSession: it starts the engine on its preview,
// shows the session's alerts, questions and result, and hands the user's Start, Stop and close to it.
class MainDialog : public QDialog, public QENCHandler
{
    Q_OBJECT

public:
    static const int StatusIntervalMs = LiveSession::StatusIntervalMs;
    static const int UserCardFirstShowMs = 3600;

    // Runs a dialog that produces the broadcast and stores it through the application (current
    // live and marker); returns the dialog result.
    using LiveDialogRunner = std::function<int(QWidget *parent, const QJsonObject &input)>;

    explicit MainDialog(QWidget *parent = nullptr);
    ~MainDialog() override;

    // Scheduled broadcasts ("live_info" of the latest prevue) and custom pushes: without a runner
    // the start flow goes on with the live configuration dialog.
    void setScheduledLiveRunner(LiveDialogRunner runner);
    void setCustomPushRunner(LiveDialogRunner runner);

    // The message viewer program; defaults to "LuMessage" beside this program.
    void setMessageViewerProgram(const QString &program) { m_session->setMessageViewerProgram(program); }
    QString messageViewerProgram() const { return m_session->messageViewerProgram(); }

    LiveSession *liveSession() const { return m_session; }
    LiveCtrlPanel *liveCtrlPanel() const { return m_liveCtrlPanel; }
    LMRDisplay *previewDisplay() const { return m_previewDisplay; }
    DirectorCtrlPanel *directorCtrlPanel() const { return m_directorCtrlPanel; }
    LMRDisplay *programDisplay() const { return m_programDisplay; }
    bool isDirectorMode() const;
    UserCardWidget *userCard() const { return m_userCard; }
    QTimer *statusTimer() { return m_session->statusTimer(); }
    QProcess *messageProcess() const { return m_session->messageProcess(); }
    QProcess *consoleProcess() const { return m_session->consoleProcess(); }
    LMRCommandServer *commandServer() const { return m_commandServer; }
    bool isLiving() const { return m_session->isLiving(); }
    bool isEngineStarted() const { return m_engineStarted; }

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
    void didCreatedDisplay();
    void didClickedStartStop();
    void didReceivedCommand(const QUrl &url);
    void didFinishedRunningLive(const QJsonObject &result);

protected:
    void closeEvent(QCloseEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void connectSession();
    void enterLiveMode();
    void enterDirectorMode();
    void createDisplays();
    void startEngineForDirector(bool *firstStart);
    bool runLiveConfig(const QJsonObject &permissions);
    bool askSession(LiveSession::Question question);
    void showResult(const QJsonObject &figures);
    void didCompletedFinish();
    void showUserInfo();
    void closeLater();

    Ui::MainDialog *ui;
    // Handed to the panels; until the wiring passes them in, taken from the program's services.
    LMRWindowServices m_services{LMRServices::context(), LMROBSService::instance(), LMRApiService::instance(),
                                 LMRUserContext::instance()};
    LiveSession *m_session = nullptr;
    QPointer<LiveCtrlPanel> m_liveCtrlPanel;
    QPointer<UserCardWidget> m_userCard;
    QPointer<LMRDisplay> m_previewDisplay;
    QPointer<DirectorCtrlPanel> m_directorCtrlPanel;
    QPointer<LMRDisplay> m_programDisplay;
    QTimer m_userCardTimer;
    LMRCommandServer *m_commandServer = nullptr;
    QAbstractButton *m_modeButton = nullptr;
    bool m_closeAfterFinish = false;
    bool m_engineStarted = false;
};
