/*
 * Keeps the signed-in member and access token in a process-wide singleton and mirrors the sign-in
 * reply into the settings. setUserInfo turns a reply object into a member record through setUser,
 * then writes the compact JSON back. loadSession reads that JSON and replays it through
 * setUserInfo, or clears when nothing usable is stored. clear drops the member, the token and the
 * stored entry together. setSettings must come before loadSession or setUserInfo, or nothing is
 * read or written.
 */
#include "lmrusercontext.h"

#include "lmrjsonnumber.h"

#include <QJsonDocument>
#include <QSettings>

namespace {

const char kGroup[] = "LMRGeneral";
const char kSessionKey[] = "UserSession";

// Created on the first instance() call and reset by the destructor.
LMRUserContext *g_instance = nullptr;

// A JSON number, read wide so that ids beyond 32 bits survive; decimal text is taken as it is.
QString memberIdText(const QJsonValue &value)
{
    qint64 id = 0;
    if (value.isDouble()) {
        // The result is ignored: a double outside the 64-bit range leaves id at 0 and gives "0".
        LMRJsonNumber::toInt64(value, &id);
        return QString::number(id);
    }
    bool ok = false;
    // Text that is not a decimal integer, or a missing value, also gives "0"; for example "42"
    // gives "42" and "abc" gives "0".
    id = value.toString().toLongLong(&ok);
    return QString::number(ok ? id : 0);
}

} // namespace

LMRUserContext *LMRUserContext::instance()
{
    if (!g_instance)
        g_instance = new LMRUserContext();
    return g_instance;
}

LMRUserContext::LMRUserContext(QObject *parent) : QObject(parent)
{
}

LMRUserContext::~LMRUserContext()
{
    // Only the registered instance resets the global, so a later instance() call builds a new
    // context.
    if (g_instance == this)
        g_instance = nullptr;
}

void LMRUserContext::setSettings(QSettings *settings)
{
    m_settings = settings;
}

QSettings *LMRUserContext::settings() const
{
    return m_settings.data();
}

void LMRUserContext::loadSession()
{
    QString stored;
    if (m_settings) {
        m_settings->beginGroup(QLatin1String(kGroup));
        stored = m_settings->value(QLatin1String(kSessionKey)).toString();
        m_settings->endGroup();
        m_settings->sync();
    }
    const QJsonObject object = QJsonDocument::fromJson(stored.toUtf8()).object();
    // Empty or unparsable stored text gives an empty object, so a broken entry is removed rather
    // than kept.
    if (object.isEmpty())
        clear();
    else
        setUserInfo(object);
}

void LMRUserContext::setUserInfo(const QJsonObject &userInfo)
{
    LMRUser signedIn;
    signedIn.setMemberId(memberIdText(userInfo.value(QStringLiteral("login_member_id"))));
    signedIn.setAvatar(userInfo.value(QStringLiteral("login_avatar")).toString());
    signedIn.setNickname(userInfo.value(QStringLiteral("login_nickname")).toString());
    // This must come before the write below: setUser calls clear, and clear removes the stored
    // entry.
    setUser(&signedIn, userInfo.value(QStringLiteral("accesstoken")).toString());

    if (m_settings) {
        m_settings->beginGroup(QLatin1String(kGroup));
        m_settings->setValue(QLatin1String(kSessionKey),
                             QString::fromUtf8(QJsonDocument(userInfo).toJson(QJsonDocument::Compact)));
        m_settings->endGroup();
        m_settings->sync();
    }
}

void LMRUserContext::setUser(const LMRUser *user, const QString &token)
{
    // Copy first: `user` may be the record that clear() deletes.
    LMRUser copy;
    if (user)
        copy.copyFrom(*user);
    // clear also removes the stored session, so setUser alone leaves nothing persisted.
    clear();
    if (!user)
        return;
    // Parented to the context, so it is deleted with it or by the next clear.
    m_user = new LMRUser(this);
    m_user->copyFrom(copy);
    m_accessToken = token;
}

void LMRUserContext::clear()
{
    delete m_user;
    m_user = nullptr;
    m_accessToken.clear();
    removeStoredSession();
}

void LMRUserContext::removeStoredSession()
{
    if (!m_settings)
        return;
    m_settings->beginGroup(QLatin1String(kGroup));
    m_settings->remove(QLatin1String(kSessionKey));
    m_settings->endGroup();
    m_settings->sync();
}
