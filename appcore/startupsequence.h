#pragma once

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>

// The start-up chain of platform replies, without a window: version check, the remembered user
// checked against the platform (or the sign-in), live configuration fetch. What needs the user
// (the update question, the sign-in dialog) goes through hooks; the outcome comes as signals.
class LMRStartupSequence : public QObject
{
    Q_OBJECT

public:
    // Asks whether to update now; true when the user accepted.
    using UpdatePrompt = std::function<bool(const QString &description, bool forced)>;
    // Runs the sign-in; true when a user signed in.
    using SignIn = std::function<bool()>;

    explicit LMRStartupSequence(const QString &localVersion, QObject *parent = nullptr);

    void setUpdatePrompt(UpdatePrompt prompt) { m_updatePrompt = std::move(prompt); }
    void setSignIn(SignIn signIn) { m_signIn = std::move(signIn); }

    void start();

signals:
    // The user accepted an update with a web address to open.
    void updateAccepted(const QUrl &url);
    // The platform sent the live configuration ("data" of the reply).
    void liveConfigReceived(const QJsonObject &config);
    // The chain is through: the main window may open.
    void finished();
    // A forced update or a declined sign-in ends the program.
    void quitRequested();

public slots:
    void didCheckedVersion(int result, QJsonObject *reply);
    void errorCheckVersion();
    void didCheckedUserSession(int result, QJsonObject *reply);
    void errorCheckUserSession();
    void didUpdatedLiveConfig(int result, QJsonObject *reply);
    void errorUpdateLiveConfig();

private:
    void checkUserSession();
    void signInOrQuit();
    void updateLiveConfig();

    QString m_localVersion;
    UpdatePrompt m_updatePrompt;
    SignIn m_signIn;
};
