/*
 * Runs the start-up chain as a series of asynchronous platform calls, each reply slot starting the
 * next: version check, then the check of the stored sign-in or a fresh sign-in, then the fetch of
 * the live configuration. The success and error slots lead to the same next step, except that a
 * failed session check leads to sign-in. Once the calls reply, each path ends by emitting either
 * quitRequested or finished. liveConfigReceived comes just before finished when a configuration
 * arrived.
 */
#include "startupsequence.h"

#include "lmrapiroute.h"
#include "lmrapiservice.h"
#include "lmruser.h"
#include "lmrusercontext.h"
#include "versioncompare.h"

namespace {

// Result 1 is success; any other result, or a missing reply, gives an empty object.
QJsonObject replyData(int result, const QJsonObject *reply)
{
    if (result != 1 || !reply)
        return QJsonObject();
    return reply->value(QStringLiteral("data")).toObject();
}

} // namespace

LMRStartupSequence::LMRStartupSequence(const QString &localVersion, QObject *parent)
    : QObject(parent), m_localVersion(localVersion)
{
}

void LMRStartupSequence::start()
{
    LMRApiService::instance()->checkVersion(
        this, LMRApiRoute::replies(this, "didCheckedVersion", "errorCheckVersion"));
}

void LMRStartupSequence::didCheckedVersion(int result, QJsonObject *reply)
{
    const QJsonObject data = replyData(result, reply);
    // An empty or failed version reply goes straight to the session check.
    if (!data.isEmpty()) {
        const QString version = data.value(QStringLiteral("version")).toString();
        const bool forced = data.value(QStringLiteral("force_upgrade")).toInt(0) != 0;
        const QUrl url(data.value(QStringLiteral("url")).toString());
        const QString description = data.value(QStringLiteral("description")).toString();
        if (lmrIsNewerVersion(version, m_localVersion)) {
            // Only web addresses are handed to the browser; anything else the reply names is ignored.
            const bool accepted = m_updatePrompt && m_updatePrompt(description, forced);
            if (accepted && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https")))
                emit updateAccepted(url);
            // A forced newer version quits whether or not the user accepted; a prompt hook that is
            // not set counts as declined.
            if (forced) {
                emit quitRequested();
                return;
            }
        }
    }
    checkUserSession();
}

void LMRStartupSequence::errorCheckVersion()
{
    checkUserSession();
}

void LMRStartupSequence::checkUserSession()
{
    LMRUserContext *context = LMRUserContext::instance();
    context->loadSession();
    // With no remembered user the platform check is skipped and sign-in starts.
    if (!context->user()) {
        signInOrQuit();
        return;
    }
    // The platform checks the stored sign-in by its token.
    LMRApiService::instance()->setAccessToken(context->accessToken());
    LMRApiService::instance()->getMemberInfo(
        context->user()->memberId(), this,
        LMRApiRoute::replies(this, "didCheckedUserSession", "errorCheckUserSession"));
}

void LMRStartupSequence::didCheckedUserSession(int result, QJsonObject *reply)
{
    Q_UNUSED(reply)
    if (result != 1) {
        signInOrQuit();
        return;
    }
    LMRApiService::instance()->setAccessToken(LMRUserContext::instance()->accessToken());
    updateLiveConfig();
}

void LMRStartupSequence::errorCheckUserSession()
{
    signInOrQuit();
}

void LMRStartupSequence::signInOrQuit()
{
    // Without a sign-in hook the program quits.
    if (m_signIn && m_signIn())
        updateLiveConfig();
    else
        emit quitRequested();
}

void LMRStartupSequence::updateLiveConfig()
{
    LMRApiService::instance()->getLiveConfig(
        this, LMRApiRoute::replies(this, "didUpdatedLiveConfig", "errorUpdateLiveConfig"));
}

void LMRStartupSequence::didUpdatedLiveConfig(int result, QJsonObject *reply)
{
    if (result == 1 && reply && reply->value(QStringLiteral("data")).isObject())
        emit liveConfigReceived(reply->value(QStringLiteral("data")).toObject());
    // finished is emitted whether or not the configuration arrived.
    emit finished();
}

void LMRStartupSequence::errorUpdateLiveConfig()
{
    emit finished();
}
