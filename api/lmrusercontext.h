#pragma once

#include "lmruser.h"

#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>

class QSettings;

// Who is signed in. The sign-in is remembered in the application
// settings (group "LMRGeneral", key "UserSession") so that the next run starts signed in.
class LMRUserContext : public QObject
{
    Q_OBJECT

public:
    static LMRUserContext *instance();
    ~LMRUserContext() override;

    // The application's settings file (app.ini). Without one nothing is persisted.
    void setSettings(QSettings *settings);
    QSettings *settings() const;

    void loadSession();
    void setUserInfo(const QJsonObject &userInfo);
    void setUser(const LMRUser *user, const QString &token);
    void clear();

    LMRUser *user() const { return m_user; }
    QString accessToken() const { return m_accessToken; }

private:
    explicit LMRUserContext(QObject *parent = nullptr);
    void removeStoredSession();

    LMRUser *m_user = nullptr;
    QString m_accessToken;
    QPointer<QSettings> m_settings;
};
