#include "livesession.h"

#include "livesessionmarker.h"
#include "livestatus.h"
#include "lmrapiroute.h"
#include "lmrapiservice.h"
#include "lmrobsservice.h"
#include "lmrservices.h"
#include "lmruplinkcontrol.h"
#include "lmruser.h"
#include "lmrusercontext.h"
#include "seicommand.h"
#include "streamtarget.h"
#include "uplinksettings.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QSettings>
#include <QUrl>

namespace {

// The texts are the main window's: it shows them.
QString translated(const char *source)
{
    return QCoreApplication::translate("MainDialog", source);
}

// The message viewer lies beside this program (Windows adds ".exe" when it starts it).
QString defaultViewerProgram()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/LuMessage");
}

void closeProcess(QProcess *process)
{
    if (process && process->state() != QProcess::NotRunning)
        process->close();
}

} // namespace

LiveSession::LiveSession(const LMRWindowServices &services, QObject *parent)
    : QObject(parent), m_services(services), m_viewerProgram(defaultViewerProgram())
{
    m_statusTimer.setInterval(StatusIntervalMs);
    connect(&m_statusTimer, &QTimer::timeout, this, &LiveSession::checkLiveStatus);
    connect(m_services.engine, &LMROBSService::obsEventNotify, this, &LiveSession::didOBSNotify,
            Qt::QueuedConnection);

    m_messageProc = new QProcess(this);
    m_consoleProc = new QProcess(this);
    // A viewer that ends is closed so that the next start gets a fresh process.
    connect(m_messageProc, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), m_messageProc,
            &QProcess::close);
    connect(m_consoleProc, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), m_consoleProc,
            &QProcess::close);
}

LiveSession::~LiveSession()
{
    closeViewers();
}

// ---- state ----

bool LiveSession::usesCustomPush() const
{
    // A custom push needs its dialog; without one, broadcasts go to the platform.
    return m_services.context->isAdvancedConfig() && m_customPushDialog;
}

QString LiveSession::currentScid() const
{
    return m_broadcast.scid;
}

QString LiveSession::storedScid() const
{
    return LMRLiveSessionMarker::readScid(*m_services.context->appSettings());
}

QString LiveSession::memberId() const
{
    LMRUser *user = m_services.user->user();
    return user ? user->memberId() : QString();
}

void LiveSession::setLiving(bool living)
{
    emit livingChanged(living);
}

void LiveSession::alert(const char *title, const QString &message)
{
    emit alertRequested(translated(title), message);
}

void LiveSession::keepBroadcast(const LMRBroadcast &broadcast)
{
    if (broadcast.isNull()) {
        forgetBroadcast();
        return;
    }
    m_broadcast = broadcast;
    // A custom push owes the platform nothing and is not resumed.
    if (!broadcast.isCustomPush())
        LMRLiveSessionMarker::write(*m_services.context->appSettings(),
                                    broadcast.reply.value(QStringLiteral("scid")));
}

void LiveSession::forgetBroadcast()
{
    m_broadcast = LMRBroadcast();
    m_streaming = false;
    clearMarker();
}

void LiveSession::clearMarker()
{
    LMRLiveSessionMarker::clear(*m_services.context->appSettings());
}

// ---- start flow ----

void LiveSession::start()
{
    if (m_finishing || isLiving())
        return;
    const QString member = memberId();
    if (member.isEmpty())
        return;
    // A custom push too goes through the scheduled broadcast and the permission check: the account
    // must still be allowed to broadcast.
    emit startEnabledChanged(false);
    m_services.api->getLastestPrevue(
        member, this, LMRApiRoute::replies(this, "didCheckedLatestPrevue", "errorCheckedLatestPrevue"));
}

void LiveSession::didCheckedLatestPrevue(int result, QJsonObject *resObject)
{
    const bool skipTimer = m_services.context->skipTimer() == QLatin1String("1");
    QJsonObject liveInfo;
    if (m_scheduledLiveDialog &&
        LMRLiveStatus::useScheduledBroadcast(result, resObject, QDateTime::currentSecsSinceEpoch(), skipTimer,
                                             &liveInfo)) {
        emit startEnabledChanged(true);
        runDialog(m_scheduledLiveDialog, liveInfo);
        return;
    }
    checkPermission();
}

void LiveSession::errorCheckedLatestPrevue()
{
    checkPermission();
}

void LiveSession::checkPermission()
{
    const QString member = memberId();
    if (member.isEmpty()) {
        emit startEnabledChanged(true);
        return;
    }
    m_services.api->getMemberLivePermission(
        member, this, LMRApiRoute::replies(this, "finishedCheckPermission", "errorCheckPermission"));
}

void LiveSession::finishedCheckPermission(int result, QJsonObject *resObject)
{
    emit startEnabledChanged(true);
    if (result != 1) {
        alert(QT_TRANSLATE_NOOP("MainDialog", "Tips"), LMRApiService::errorMessage(resObject));
        if (result == 406)
            emit signOutRequested();
        return;
    }
    const QJsonObject permissions =
        resObject ? resObject->value(QStringLiteral("data")).toObject() : QJsonObject();
    runDialog(usesCustomPush() ? m_customPushDialog : m_liveConfigDialog, permissions);
}

void LiveSession::errorCheckPermission()
{
    // Without an answer the start cannot go on; the user may try again.
    emit startEnabledChanged(true);
    alert(QT_TRANSLATE_NOOP("MainDialog", "Error"),
          translated(QT_TRANSLATE_NOOP("MainDialog", "Failed to start live, please try again later.")));
}

void LiveSession::runDialog(const LiveDialog &dialog, const QJsonObject &input)
{
    if (!dialog)
        return;
    const DialogOutcome outcome = dialog(input);
    // A broadcast the dialog finished on the platform is no longer one to resume.
    if (outcome.finishedRunningBroadcast && !isLiving())
        clearMarker();
    if (outcome.broadcast.isNull())
        return;
    keepBroadcast(outcome.broadcast);
    startLiveAndAnnounce();
}

void LiveSession::startLiveAndAnnounce()
{
    if (startStreaming()) {
        startMessageViewer();
        emit started();
        return;
    }
    alert(QT_TRANSLATE_NOOP("MainDialog", "Error"),
          translated(QT_TRANSLATE_NOOP("MainDialog", "Failed to start live, please try again later.")));
    finish();
}

namespace {

// Adaptive bitrate and the extra destinations, as stored, go with every stream (platform broadcast
// and custom push alike). Returns a notice for the streamer when a destination had to be left out.
QString applyUplinkSettings(QSettings *settings, const LMRStreamTarget &target)
{
    const LMRUplinkSettings uplink(settings);
    const QString address = QString::fromLatin1(target.server) + "/" + QString::fromLatin1(target.key);
    const QVector<LMRDestinationEntry> stored = uplink.destinations();
    const QVector<LMRDestinationEntry> given = LMRUplinkSettings::forStream(stored, address);
    QVector<LMRUplinkTarget> destinations;
    for (const LMRDestinationEntry &d : given)
        destinations << LMRUplinkTarget{d.address.toLatin1(), d.key.toLatin1(), d.enabled};
    LMRUplinkControl().apply(uplink.adaptiveBitrate(), destinations);
    // The platform's address is known only now: a destination stored as the same is left out.
    for (int i = 0; i < given.size() && i < stored.size(); ++i)
        if (stored[i].enabled && !given[i].enabled)
            return LMRUplinkSettings::problemOf(stored, address);
    return QString();
}

} // namespace

bool LiveSession::startStreaming()
{
    m_streaming = !m_broadcast.isNull();
    if (!m_streaming)
        return false;
    const LMRStreamTarget target = LMRStreamTarget::forBroadcast(m_broadcast);
    if (!target.isValid())
        return false;
    LMRStreamSettings stream{};
    stream.server = target.server.constData();
    stream.key = target.key.constData();
    stream.flag = 0;
    LMROBSService *engine = m_services.engine;
    engine->setNewSettings(LMR_SETTINGS_STREAM, &stream);
    const QString uplinkNotice = applyUplinkSettings(m_services.context->appSettings(), target);
    // A failure to connect comes back as an engine event.
    engine->startStreaming();
    if (m_services.context->recordEnabled())
        engine->startRecording();
    setLiving(true);
    if (!usesCustomPush() && !m_statusTimer.isActive())
        m_statusTimer.start();
    if (!uplinkNotice.isEmpty())
        alert(QT_TRANSLATE_NOOP("MainDialog", "Tips"), uplinkNotice);
    return true;
}

// ---- status polling ----

void LiveSession::checkLiveStatus()
{
    const QString scid = storedScid();
    if (scid.isEmpty())
        return;
    m_services.api->getLiveStatus(scid, this,
                                  [this](const LMRApiReply &reply) { didCheckedLiveStatus(reply); });
}

void LiveSession::didCheckedLiveStatus(const LMRApiReply &reply)
{
    // No answer at all (network failure): the timer goes on at its pace.
    if (!reply.answered)
        return;
    m_statusTimer.stop();
    const QString scid = storedScid();
    if (scid.isEmpty() || m_finishing)
        return;
    if (reply.result != 1) {
        // The platform did not answer this time (busy, unreachable, timed out): no heartbeat for
        // this round, but keep asking; stopping here would end status polls and heartbeats for the
        // rest of the broadcast after one network blip.
        m_statusTimer.start();
        return;
    }
    const int status = LMRLiveStatus::statusFromReply(&reply.body, scid);
    const QString member = memberId();
    if (!member.isEmpty())
        m_services.api->updateLiveHeart(member, scid, status);
    const LMRLiveStatus::StatusOutcome outcome = LMRLiveStatus::outcomeForStatus(status);
    if (outcome.keepPolling) {
        m_statusTimer.start();
        return;
    }
    // The platform ended the broadcast: stop pushing and finish now, then say why. The alert may
    // stay open for long; it must not keep the stream going meanwhile.
    finish();
    alert(QT_TRANSLATE_NOOP("MainDialog", "Error"), translated(outcome.message));
}

// ---- engine events ----

void LiveSession::didOBSNotify(int type, int code)
{
    Q_UNUSED(type)
    const LMRLiveStatus::EngineEventOutcome outcome = LMRLiveStatus::outcomeForEngineEvent(code);
    if (!outcome.handled)
        return;
    // As with the status poll: the broadcast is finished before the alert waits for the user.
    if (outcome.finishWhenLiving && isLiving())
        finish();
    alert(QT_TRANSLATE_NOOP("MainDialog", "Error"), translated(outcome.message));
}

// ---- finishing ----

void LiveSession::finish(const QString &scid)
{
    if (m_finishing)
        return;
    const QString id = scid.isEmpty() ? currentScid() : scid;
    LMROBSService *engine = m_services.engine;
    if (m_services.context->recordEnabled())
        engine->stopRecording();
    engine->stopStreaming();
    m_statusTimer.stop();
    const QString member = memberId();
    if (usesCustomPush() || id.isEmpty() || member.isEmpty()) {
        // Nothing the platform could be told about.
        finishedLive(1, nullptr);
        return;
    }
    m_finishing = true;
    const QMap<QString, QString> params{{QStringLiteral("memberid"), member}, {QStringLiteral("scid"), id}};
    m_services.api->finishLiveVideo(params, this, [this](const LMRApiReply &reply) { didFinishLive(reply); });
}

void LiveSession::didFinishLive(const LMRApiReply &reply)
{
    if (reply.answered)
        finishedLive(reply.result, &reply.body);
    else
        errorFinishLive();
}

void LiveSession::finishedLive(int result, const QJsonObject *resObject)
{
    m_finishing = false;
    setLiving(false);
    forgetBroadcast();
    if (result != 1)
        alert(QT_TRANSLATE_NOOP("MainDialog", "Error"), LMRApiService::errorMessage(resObject));
    else if (m_services.user->user() && resObject)
        emit finishedWithResult(resObject->value(QStringLiteral("data")).toObject());
    emit finishCompleted();
}

void LiveSession::errorFinishLive()
{
    // The platform was not told: the marker stays so the next start can clear or resume it.
    m_finishing = false;
    setLiving(false);
    m_broadcast = LMRBroadcast();
    m_streaming = false;
    alert(QT_TRANSLATE_NOOP("MainDialog", "Error"),
          translated(QT_TRANSLATE_NOOP("MainDialog", "Failed to finish live, please check your network.")));
    emit finishCompleted();
}

// ---- resuming an interrupted broadcast ----

void LiveSession::checkLastLiveStatus()
{
    const QString scid = storedScid();
    if (scid.isEmpty())
        return;
    m_services.api->getLiveStatus(scid, this,
                                  [this](const LMRApiReply &reply) { didCheckedLastLiveStatus(reply); });
}

void LiveSession::didCheckedLastLiveStatus(const LMRApiReply &reply)
{
    const QString scid = storedScid();
    if (!reply.succeeded() || scid.isEmpty() || isLiving())
        return;
    const int status = LMRLiveStatus::statusFromReply(&reply.body, scid);
    if (LMRLiveStatus::resumeActionForStatus(status) == LMRLiveStatus::ResumeAction::ClearMarker) {
        forgetBroadcast();
        return;
    }
    if (!m_question || !m_question(Question::ResumeLastLive))
        return;
    const QString member = memberId();
    if (member.isEmpty())
        return;
    const QMap<QString, QString> params{{QStringLiteral("memberid"), member}, {QStringLiteral("scid"), scid}};
    m_services.api->createLiveVideo(params, this,
                                    [this](const LMRApiReply &reply) { didContinueLive(reply); });
}

void LiveSession::didContinueLive(const LMRApiReply &reply)
{
    // No answer at all: the marker stays for the next start.
    if (!reply.answered)
        return;
    if (reply.result == 1) {
        keepBroadcast(LMRBroadcast::fromReply(reply.data()));
        startLiveAndAnnounce();
        return;
    }
    const QString scid = storedScid();
    if (m_question && m_question(Question::FinishFailedResume))
        finish(scid);
}

// ---- message viewer ----

void LiveSession::closeViewers()
{
    closeProcess(m_messageProc);
    closeProcess(m_consoleProc);
}

void LiveSession::startViewer(QProcess *process, const QString &pageOption, const QString &address)
{
    closeProcess(process);
    qDebug("Starting the message viewer: %s", qPrintable(QDir::toNativeSeparators(m_viewerProgram)));
    const LMRViewerPlace place = m_viewerPlace ? m_viewerPlace() : LMRViewerPlace();
    process->start(m_viewerProgram, LMRViewerArguments::build(pageOption, address, place));
}

void LiveSession::startMessageViewer()
{
    if (m_services.context->isAdvancedConfig())
        return;
    const QString member = memberId();
    const QString scid = currentScid();
    if (member.isEmpty() || scid.isEmpty())
        return;
    startViewer(m_messageProc, QStringLiteral("--url"), m_services.api->liveMessageUrl(member, scid));
}

void LiveSession::startConsole()
{
    startViewer(m_consoleProc, QStringLiteral("--advurl"), m_services.context->advUrl());
}

void LiveSession::handleCommand(const QUrl &url)
{
    LMRSeiCommand command;
    if (LMRSeiCommand::parse(url, &command))
        m_services.engine->handleSEI(command.data, command.expiredIn);
}
