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

LiveSession::LiveSession(QObject *parent) : QObject(parent), m_viewerProgram(defaultViewerProgram())
{
    m_statusTimer.setInterval(StatusIntervalMs);
    connect(&m_statusTimer, &QTimer::timeout, this, &LiveSession::checkLiveStatus);
    connect(LMROBSService::instance(), &LMROBSService::obsEventNotify, this, &LiveSession::didOBSNotify,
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

bool LiveSession::isLiving() const
{
    return LMRUserContext::instance()->isLiving();
}

bool LiveSession::usesCustomPush() const
{
    // A custom push needs its dialog; without one, broadcasts go to the platform.
    LMRAppContext *app = LMRServices::context();
    return app && app->isAdvancedConfig() && m_customPushDialog;
}

QString LiveSession::currentScid() const
{
    return LMRLiveSessionMarker::scidOf(
        QJsonObject::fromVariantMap(LMRUserContext::instance()->currentLive()));
}

QString LiveSession::storedScid() const
{
    LMRAppContext *app = LMRServices::context();
    return app ? LMRLiveSessionMarker::readScid(*app->appSettings()) : QString();
}

QString LiveSession::memberId() const
{
    LMRUser *user = LMRUserContext::instance()->user();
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

// ---- start flow ----

void LiveSession::start()
{
    if (m_finishing || isLiving())
        return;
    const QString member = memberId();
    if (member.isEmpty())
        return;
    if (usesCustomPush()) {
        // A custom push owes the platform nothing: no scheduled broadcast, no permission to ask for.
        runDialog(m_customPushDialog, QJsonObject());
        return;
    }
    emit startEnabledChanged(false);
    LMRApiService::instance()->getLastestPrevue(
        member, this, LMRApiRoute::replies(this, "didCheckedLatestPrevue", "errorCheckedLatestPrevue"));
}

void LiveSession::didCheckedLatestPrevue(int result, QJsonObject *resObject)
{
    const bool skipTimer = LMRServices::context()->skipTimer() == QLatin1String("1");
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
    LMRApiService::instance()->getMemberLivePermission(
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
    if (dialog && dialog(input))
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
QString applyUplinkSettings(const LMRStreamTarget &target)
{
    const LMRUplinkSettings uplink(LMRServices::context()->appSettings());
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
    LMRUserContext *context = LMRUserContext::instance();
    const QVariantMap live = context->currentLive();
    context->setStreaming(!live.isEmpty());
    if (live.isEmpty())
        return false;
    const LMRStreamTarget target =
        usesCustomPush()
            ? LMRStreamTarget::fromCustom(live.value(QStringLiteral("Adv_RTMPUrl")).toString(),
                                          live.value(QStringLiteral("Adv_RTMPStreamKey")).toString())
            : LMRStreamTarget::fromPushUrl(live.value(QStringLiteral("rtmpurl")).toString());
    if (!target.isValid())
        return false;
    LMRStreamSettings stream{};
    stream.server = target.server.constData();
    stream.key = target.key.constData();
    stream.flag = 0;
    LMROBSService *engine = LMROBSService::instance();
    engine->setNewSettings(LMR_SETTINGS_STREAM, &stream);
    const QString uplinkNotice = applyUplinkSettings(target);
    // A failure to connect comes back as an engine event.
    engine->startStreaming();
    if (LMRServices::context()->recordEnabled())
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
    LMRApiService::instance()->getLiveStatus(scid, this, LMRApiRoute::replies(this, "didCheckedLiveStatus"));
}

void LiveSession::didCheckedLiveStatus(int result, QJsonObject *resObject)
{
    m_statusTimer.stop();
    const QString scid = storedScid();
    if (scid.isEmpty() || m_finishing)
        return;
    if (result != 1) {
        // The platform did not answer this time (busy, unreachable, timed out): no heartbeat for
        // this round, but keep asking; stopping here would end status polls and heartbeats for the
        // rest of the broadcast after one network blip.
        m_statusTimer.start();
        return;
    }
    const int status = LMRLiveStatus::statusFromReply(resObject, scid);
    const QString member = memberId();
    if (!member.isEmpty())
        LMRApiService::instance()->updateLiveHeart(member, scid, status);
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
    LMROBSService *engine = LMROBSService::instance();
    if (LMRServices::context()->recordEnabled())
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
    LMRApiService::instance()->finishLiveVideo(params, this,
                                               LMRApiRoute::replies(this, "finishedLive", "errorFinishLive"));
}

void LiveSession::finishedLive(int result, QJsonObject *resObject)
{
    m_finishing = false;
    setLiving(false);
    LMRServices::context()->saveLiveSession();
    if (result != 1)
        alert(QT_TRANSLATE_NOOP("MainDialog", "Error"), LMRApiService::errorMessage(resObject));
    else if (LMRUserContext::instance()->user() && resObject)
        emit finishedWithResult(resObject->value(QStringLiteral("data")).toObject());
    emit finishCompleted();
}

void LiveSession::errorFinishLive()
{
    // The platform was not told: the marker stays so the next start can clear or resume it.
    m_finishing = false;
    setLiving(false);
    LMRUserContext *context = LMRUserContext::instance();
    context->setStreaming(false);
    context->setCurrentLive(QVariantMap());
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
    LMRApiService::instance()->getLiveStatus(scid, this,
                                             LMRApiRoute::replies(this, "didCheckedLastLiveStatus"));
}

void LiveSession::didCheckedLastLiveStatus(int result, QJsonObject *resObject)
{
    const QString scid = storedScid();
    if (result != 1 || scid.isEmpty() || isLiving())
        return;
    const int status = LMRLiveStatus::statusFromReply(resObject, scid);
    if (LMRLiveStatus::resumeActionForStatus(status) == LMRLiveStatus::ResumeAction::ClearMarker) {
        LMRServices::context()->saveLiveSession();
        return;
    }
    if (!m_question || !m_question(Question::ResumeLastLive))
        return;
    const QString member = memberId();
    if (member.isEmpty())
        return;
    const QMap<QString, QString> params{{QStringLiteral("memberid"), member}, {QStringLiteral("scid"), scid}};
    LMRApiService::instance()->createLiveVideo(params, this,
                                               LMRApiRoute::replies(this, "finishedContinueLive"));
}

void LiveSession::finishedContinueLive(int result, QJsonObject *resObject)
{
    if (result == 1 && resObject) {
        LMRServices::context()->saveLiveSession(resObject->value(QStringLiteral("data")).toObject());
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

void LiveSession::startViewer(QProcess *process, const QStringList &arguments)
{
    closeProcess(process);
    qDebug("Starting the message viewer: %s", qPrintable(QDir::toNativeSeparators(m_viewerProgram)));
    process->start(m_viewerProgram, arguments);
}

void LiveSession::startMessageViewer()
{
    if (LMRServices::context()->isAdvancedConfig())
        return;
    const QString member = memberId();
    const QString scid = currentScid();
    if (member.isEmpty() || scid.isEmpty())
        return;
    startViewer(m_messageProc,
                {QStringLiteral("--url"), LMRApiService::instance()->liveMessageUrl(member, scid)});
}

void LiveSession::startConsole()
{
    startViewer(m_consoleProc, {QStringLiteral("--advurl"), LMRServices::context()->advUrl()});
}

void LiveSession::handleCommand(const QUrl &url)
{
    LMRSeiCommand command;
    if (LMRSeiCommand::parse(url, &command))
        LMROBSService::instance()->handleSEI(command.data, command.expiredIn);
}
