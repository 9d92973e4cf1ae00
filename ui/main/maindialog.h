#pragma once

#include "directorctrlpanel.h"
#include "livectrlpanel.h"
#include "qenchandler.h"

#include <QDialog>
#include <QJsonObject>
#include <QPointer>
#include <QProcess>
#include <QTimer>
#include <functional>
class LMRCommandServer;
#include "lmrdisplay.h"
class QAbstractButton;
#include "usercardwidget.h"

namespace Ui {
class MainDialog;
}

// The program's main window and the owner of a broadcast's life: it starts the engine on its
// preview, runs the start flow (scheduled broadcast, permission, live configuration), keeps the
// platform informed while the broadcast runs, reacts to engine failures, finishes the broadcast,
// offers to resume an interrupted one and starts the message viewer.
class MainDialog : public QDialog, public QENCHandler
{
    Q_OBJECT

public:
    static const int StatusIntervalMs = 30000;
    static const int UserCardFirstShowMs = 3600;

    // Runs a dialog that produces the broadcast and stores it through the application (current
    // live and marker); returns the dialog result. Used for dialogs that later builds add.
    using LiveDialogRunner = std::function<int(QWidget *parent, const QJsonObject &input)>;

    explicit MainDialog(QWidget *parent = nullptr);
    ~MainDialog() override;

    // Scheduled broadcasts ("live_info" of the latest prevue) and custom pushes: without a runner
    // the start flow goes on with the live configuration dialog.
    void setScheduledLiveRunner(LiveDialogRunner runner) { m_scheduledLiveRunner = std::move(runner); }
    void setCustomPushRunner(LiveDialogRunner runner) { m_customPushRunner = std::move(runner); }

    // The message viewer program; defaults to "LuMessage" beside this program.
    void setMessageViewerProgram(const QString &program) { m_viewerProgram = program; }
    QString messageViewerProgram() const { return m_viewerProgram; }

    LiveCtrlPanel *liveCtrlPanel() const { return m_liveCtrlPanel; }
    LMRDisplay *previewDisplay() const { return m_previewDisplay; }
    DirectorCtrlPanel *directorCtrlPanel() const { return m_directorCtrlPanel; }
    LMRDisplay *programDisplay() const { return m_programDisplay; }
    bool isDirectorMode() const;
    UserCardWidget *userCard() const { return m_userCard; }
    QTimer *statusTimer() { return &m_statusTimer; }
    QProcess *messageProcess() const { return m_messageProc; }
    QProcess *consoleProcess() const { return m_consoleProc; }
    LMRCommandServer *commandServer() const { return m_commandServer; }
    bool isLiving() const;
    bool isEngineStarted() const { return m_engineStarted; }

    // Stops the engine's outputs and tells the platform; `scid` defaults to the current live's.
    void finishLive(const QString &scid = QString());
    // Hands the current live's push address to the engine and starts the outputs.
    bool startStreaming();
    void startMessageViewer();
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
    void finishedLive(int result, QJsonObject *resObject);
    void errorFinishLive();
    void finishedContinueLive(int result, QJsonObject *resObject);
    void didOBSNotify(int type, int code);
    void finishedMessageProc(int result, QProcess::ExitStatus status);
    void finishedConsoleProc(int result, QProcess::ExitStatus status);
    void finishedCheckPermission(int result, QJsonObject *resObject);
    void errorCheckPermission();
    void checkLastLiveStatus();
    void didCheckedLastLiveStatus(int result, QJsonObject *resObject);
    void didCheckedLatestPrevue(int result, QJsonObject *resObject);
    void errorCheckedLatestPrevue();
    void checkLiveStatus();
    void didCheckedLiveStatus(int result, QJsonObject *resObject);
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
    void enterLiveMode();
    void enterDirectorMode();
    void createDisplays();
    void startEngineForDirector(bool *firstStart);
    void setStartButtonsEnabled(bool enabled);
    void checkPermission();
    void runLiveConfig(const QJsonObject &permissions);
    void startLiveAndAnnounce();
    void showUserInfo();
    void closeProcess(QProcess *process);
    void startViewer(QProcess *process, const QStringList &arguments);
    bool usesCustomPush() const;
    QString currentScid() const;
    QString storedScid() const;
    QString memberId() const;
    void closeLater();

    Ui::MainDialog *ui;
    QPointer<LiveCtrlPanel> m_liveCtrlPanel;
    QPointer<UserCardWidget> m_userCard;
    QPointer<LMRDisplay> m_previewDisplay;
    QPointer<DirectorCtrlPanel> m_directorCtrlPanel;
    QPointer<LMRDisplay> m_programDisplay;
    QTimer m_statusTimer;
    QTimer m_userCardTimer;
    QProcess *m_messageProc = nullptr;
    QProcess *m_consoleProc = nullptr;
    LMRCommandServer *m_commandServer = nullptr;
    QString m_viewerProgram;
    LiveDialogRunner m_scheduledLiveRunner;
    LiveDialogRunner m_customPushRunner;
    QAbstractButton *m_modeButton = nullptr;
    bool m_closeAfterFinish = false;
    bool m_finishing = false;
    bool m_engineStarted = false;
};
