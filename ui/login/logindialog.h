#pragma once

#include "externalsignin.h"
#include "lmrservices.h"
#include "qenchandler.h"

#include <QDialog>
#include <QJsonObject>
#include <QTimer>
#include <functional>

namespace Ui {
class LoginDialog;
}

// Signs a user in: shows a QR code for the mobile app and polls the platform until the code is
// confirmed, or lets the user sign in through the external account page. Accepted means
// LMRUserContext holds the new user; the caller hands the token to the API client.
class LoginDialog : public QDialog, public QENCHandler
{
    Q_OBJECT

public:
    static constexpr int PollInterval = 3000;
    static constexpr int AcceptDelay = 1000;
    // Consecutive failed polls (no answer, or an HTTP error) before the dialog says the server is
    // unreachable.
    static constexpr int FailedPollsBeforeHint = 3;

    // Uses the API (sign-in requests) and the user context (who signed in).
    explicit LoginDialog(const LMRWindowServices &services, QWidget *parent = nullptr);
    ~LoginDialog() override;

    // New code and first poll; exec() does this itself when it has not happened yet.
    void prepare();
    int exec() override;
    // Every way out (buttons, Escape, acceptance) ends the polling for good.
    void done(int result) override;

    QString loginCode() const { return m_code; }
    bool isClosing() const { return m_closing; }
    bool isNetworkHintShown() const;
    int failedPolls() const { return m_failedPolls; }
    // Where the external account's sign-in page comes from; the wiring loads it on first use. Without
    // one (or when it cannot be loaded) that way of signing in says so and the QR code stays.
    using ExternalSignInProvider = std::function<ExternalSignInPage *()>;
    void setExternalSignIn(ExternalSignInProvider provider) { m_externalSignIn = std::move(provider); }
    // Shorter waits for tests; the product always uses the defaults.
    void setPollInterval(int ms) { m_pollTimer.setInterval(ms); }

public Q_SLOTS:
    void didClickedOK();
    void didClickedCancel();
    void didClickedDownload();
    void didClickedQRCode();
    void didClickedWBLogin();
    void checkLogin();
    void finishCheckLogin(int result, QJsonObject *resObject);
    void finishCheckThirdLogin(int result, QJsonObject *resObject);
    void errorCheckLogin();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void schedulePoll();
    // Counts a failed poll (or resets the count after an answer) and shows the hint accordingly.
    void setNetworkFailed(bool failed);
    void signIn(const QJsonObject &user);
    void showPermissionWarning();
    void stopPolling();

    Ui::LoginDialog *ui;
    LMRWindowServices m_services;
    QString m_code;
    bool m_closing = false;
    bool m_permissionWarningShown = false;
    bool m_signedIn = false;
    bool m_prepared = false;
    int m_failedPolls = 0;
    // One timer for the next poll: however many answers arrive, at most one poll is pending.
    QTimer m_pollTimer;
    ExternalSignInProvider m_externalSignIn;
};
