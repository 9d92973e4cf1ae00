#pragma once

#include "lmrapireply.h"
#include "lmrbroadcast.h"
#include "lmrservices.h"
#include "viewerarguments.h"

#include <QJsonObject>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QTimer>
#include <functional>

class QUrl;

// The life of one broadcast, without a window: the start flow (scheduled broadcast, permission,
// live configuration or custom push), handing the push address to the engine, the 30-second status
// poll answered by heartbeats, reactions to engine failures, finishing on the platform, the
// interrupted-broadcast marker and its resumption, and the message viewer process.
//
// The start dialogs hand the broadcast they started back to the session, which alone keeps it, writes
// the interrupted-broadcast marker and builds the stream target from it. What needs the user goes
// through hooks (dialogs that start the broadcast, questions) and signals (alerts, the result); the
// main window is its view. Alert and result texts are already translated in the main window's context.
class LiveSession : public QObject
{
    Q_OBJECT

public:
    static const int StatusIntervalMs = 30000;

    // What a start dialog hands back: the broadcast it started (null when none), and whether it asked
    // the platform to finish a broadcast that was still running there (whatever the answer).
    struct DialogOutcome
    {
        LMRBroadcast broadcast;
        bool finishedRunningBroadcast = false;
    };
    // Runs a dialog that starts a broadcast (create, scheduled start or custom push).
    using LiveDialog = std::function<DialogOutcome(const QJsonObject &input)>;
    enum class Question {
        ResumeLastLive,    // a stored broadcast is still alive on the platform
        FinishFailedResume // resuming it failed: finish it instead?
    };
    using QuestionHook = std::function<bool(Question question)>;

    explicit LiveSession(const LMRWindowServices &services, QObject *parent = nullptr);
    ~LiveSession() override;

    // Without a scheduled-live dialog scheduled broadcasts are ignored; without a custom-push dialog
    // pushes go to the platform. Without a live configuration dialog nothing can start.
    void setScheduledLiveDialog(LiveDialog dialog) { m_scheduledLiveDialog = std::move(dialog); }
    void setCustomPushDialog(LiveDialog dialog) { m_customPushDialog = std::move(dialog); }
    void setLiveConfigDialog(LiveDialog dialog) { m_liveConfigDialog = std::move(dialog); }
    void setQuestionHook(QuestionHook hook) { m_question = std::move(hook); }
    bool hasScheduledLiveDialog() const { return bool(m_scheduledLiveDialog); }
    bool hasCustomPushDialog() const { return bool(m_customPushDialog); }

    // The message viewer program; defaults to "LuMessage" beside this program.
    void setMessageViewerProgram(const QString &program) { m_viewerProgram = program; }
    QString messageViewerProgram() const { return m_viewerProgram; }
    QProcess *messageProcess() const { return m_messageProc; }
    QProcess *consoleProcess() const { return m_consoleProc; }
    // Where the main window is when a viewer starts; without it the window manager places the viewer.
    void setViewerPlace(std::function<LMRViewerPlace()> place) { m_viewerPlace = std::move(place); }

    QTimer *statusTimer() { return &m_statusTimer; }
    // A broadcast is running: one was started and the engine was told to push it.
    bool isLiving() const { return !m_broadcast.isNull() && m_streaming; }
    // The broadcast being pushed or started; null when there is none.
    const LMRBroadcast &broadcast() const { return m_broadcast; }
    // A finish request is on its way to the platform.
    bool isFinishing() const { return m_finishing; }
    bool usesCustomPush() const;
    QString currentScid() const;

    // Runs the start flow; does nothing while finishing or signed out.
    void start();
    // Stops the engine's outputs and tells the platform; `scid` defaults to the current live's.
    void finish(const QString &scid = QString());
    // Hands the broadcast's push address to the engine and starts the outputs and the poll.
    bool startStreaming();
    void startMessageViewer();
    void startConsole();
    void closeViewers();
    // Asks the platform about the stored interrupted broadcast and offers to resume it.
    void checkLastLiveStatus();
    // A command of the message viewer (embedding timed data in the stream).
    void handleCommand(const QUrl &url);

signals:
    void livingChanged(bool living);
    void startEnabledChanged(bool enabled);
    // The broadcast runs: the engine pushes and the viewer was started.
    void started();
    void alertRequested(const QString &title, const QString &message);
    // The platform refused the account's token while starting (result 406).
    void signOutRequested();
    // The platform finished the broadcast; `figures` is its reply's "data".
    void finishedWithResult(const QJsonObject &figures);
    // The finish is over (told, failed or not needed).
    void finishCompleted();

public slots:
    void checkLiveStatus();
    void didCheckedLatestPrevue(int result, QJsonObject *resObject);
    void errorCheckedLatestPrevue();
    void finishedCheckPermission(int result, QJsonObject *resObject);
    void errorCheckPermission();
    void didOBSNotify(int type, int code);

private:
    void didCheckedLiveStatus(const LMRApiReply &reply);
    void didFinishLive(const LMRApiReply &reply);
    void finishedLive(int result, const QJsonObject *resObject);
    void errorFinishLive();
    void didCheckedLastLiveStatus(const LMRApiReply &reply);
    void didContinueLive(const LMRApiReply &reply);
    // Keeps the broadcast and marks it as interrupted until it is finished; a null one is forgotten.
    void keepBroadcast(const LMRBroadcast &broadcast);
    // Forgets the broadcast and its marker.
    void forgetBroadcast();
    void clearMarker();
    void checkPermission();
    void startLiveAndAnnounce();
    void runDialog(const LiveDialog &dialog, const QJsonObject &input);
    void startViewer(QProcess *process, const QString &pageOption, const QString &address);
    void setLiving(bool living);
    void alert(const char *title, const QString &message);
    QString storedScid() const;
    QString memberId() const;

    LMRWindowServices m_services;
    QTimer m_statusTimer;
    QProcess *m_messageProc = nullptr;
    QProcess *m_consoleProc = nullptr;
    QString m_viewerProgram;
    std::function<LMRViewerPlace()> m_viewerPlace;
    LiveDialog m_scheduledLiveDialog;
    LiveDialog m_customPushDialog;
    LiveDialog m_liveConfigDialog;
    QuestionHook m_question;
    LMRBroadcast m_broadcast;
    bool m_streaming = false;
    bool m_finishing = false;
};
