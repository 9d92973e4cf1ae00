/*
 * Drives sign-in by QR code. prepare() makes a new code, shows it and polls once; each answer or
 * error then starts one single-shot poll through schedulePoll, until signIn stores the user and
 * accepts after AcceptDelay. m_closing, set by done() and the destructor, and m_signedIn make late
 * replies, timer ticks and scheduled polls do nothing. The external account path gets an
 * ExternalSignInPage from the provider, runs it, and trades its code for a user through
 * thirdLogin, ending in the same signIn. Network errors in a row are counted to show a hint.
 */
#include "logindialog.h"

#include "lmralertdialog.h"
#include "lmrapiroute.h"
#include "lmrapiservice.h"
#include "lmrservices.h"
#include "lmrusercontext.h"
#include "logincode.h"
#include "qedialogs.h"
#include "qrcodeimage.h"
#include "ui_logindialog.h"

#include <QApplication>
#include <QDesktopServices>
#include <QUrl>

namespace {
const char *const PermissionWarning = QT_TRANSLATE_NOOP(
    "LoginDialog", "You don't have authorized to start living.<br/>Please download app to apply.");
}

LoginDialog::LoginDialog(const LMRWindowServices &services, QWidget *parent)
    : QDialog(parent), ui(new Ui::LoginDialog), m_services(services)
{
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    ui->setupUi(this);
    setWindowTitle(tr("LoginDialog"));
    setStyleSheet(QEDialogs::readTextFile(QStringLiteral(":/skin/logindialog.qss")));
    setTarget(this);
    setDragArea(ui->loginTitleBar);

    // Single-shot: the next poll is sent only after the previous one was answered or failed, so a
    // slow server delays requests instead of stacking them.
    m_pollTimer.setSingleShot(true);
    m_pollTimer.setInterval(PollInterval);
    connect(&m_pollTimer, &QTimer::timeout, this, &LoginDialog::checkLogin);

    connect(ui->buttonClose, SIGNAL(clicked()), this, SLOT(didClickedCancel()));
    connect(ui->labelLoginDownload, SIGNAL(clicked()), this, SLOT(didClickedDownload()));
    connect(ui->labelCode, SIGNAL(clicked()), this, SLOT(didClickedQRCode()));
    connect(ui->buttonWB, SIGNAL(clicked()), this, SLOT(didClickedWBLogin()));
}

LoginDialog::~LoginDialog()
{
    m_closing = true;
    m_pollTimer.stop();
    delete ui;
}

void LoginDialog::prepare()
{
    // A second call keeps the code already shown; a new one would leave the visible picture
    // pointing at a code nobody polls.
    if (m_prepared)
        return;
    m_prepared = true;
    didClickedQRCode();
    checkLogin();
}

int LoginDialog::exec()
{
    prepare();
    return QDialog::exec();
}

void LoginDialog::done(int result)
{
    m_closing = true;
    // Stopping the timer ends the pending poll, and m_closing stops any reply still in flight from
    // starting another.
    stopPolling();
    QDialog::done(result);
}

void LoginDialog::didClickedOK()
{
    accept();
}

void LoginDialog::didClickedCancel()
{
    reject();
}

void LoginDialog::didClickedDownload()
{
    QDesktopServices::openUrl(QUrl(m_services.api->webHost()));
}

void LoginDialog::didClickedQRCode()
{
    // Each click replaces the code, and checkLogin always polls m_code, so the previous code is no
    // longer asked about.
    m_code = LoginCode::generate();
    // The code drawn here is shown until the platform's own picture of it has arrived, and stays when
    // that picture cannot be loaded.
    const QImage local = QRCodeImage::renderFitting(m_code.toLatin1(), ui->labelCode->width());
    // A null image comes back when QR drawing is not built in or the text cannot be encoded; the
    // label then keeps what it showed.
    if (!local.isNull())
        ui->labelCode->setPixmap(QPixmap::fromImage(local));
    ui->labelCode->setImageAddress(m_services.api->qrCodeUrl(m_code));
    // The permission warning may appear once again for the new code.
    m_permissionWarningShown = false;
}

void LoginDialog::didClickedWBLogin()
{
    // The provider is asked on every click. No provider, or a null page, ends in the alert below.
    ExternalSignInPage *page = m_externalSignIn ? m_externalSignIn() : nullptr;
    if (!page) {
        LMRAlertDialog::alert(QApplication::activeWindow(), tr("Error"),
                              tr("The sign-in page cannot be shown: a part of the program is missing. "
                                 "Sign in with the QR code, or reinstall the program."));
        return;
    }
    // run() returns when the page is done. A code goes to thirdLogin, an error code only to an
    // alert, and a closed page with neither changes nothing.
    const ExternalSignInResult result = page->run(this, m_services.api->webHost(), ExternalSignInPage::Weibo);
    if (!result.code.isEmpty()) {
        // This runs next to the QR polling. A failed request also goes through errorCheckLogin,
        // which counts as a failed poll.
        m_services.api->thirdLogin(result.code, this,
                                   LMRApiRoute::replies(this, "finishCheckThirdLogin", "errorCheckLogin"));
        return;
    }
    if (!result.errorCode.isEmpty())
        LMRAlertDialog::alert(QApplication::activeWindow(), tr("Error"), tr("User authrorized failed"));
}

void LoginDialog::checkLogin()
{
    if (m_closing || m_signedIn)
        return;
    m_services.api->checkQRCodeLogin(m_code, this,
                                     LMRApiRoute::replies(this, "finishCheckLogin", "errorCheckLogin"));
}

void LoginDialog::finishCheckLogin(int result, QJsonObject *resObject)
{
    // A late answer after the user left, or after another answer signed someone in, changes nothing.
    if (m_closing || m_signedIn)
        return;
    // Any answer, whatever its result, resets the failure count and hides the hint.
    setNetworkFailed(false);
    const QJsonValue data = resObject ? resObject->value(QStringLiteral("data")) : QJsonValue();
    if (result == 1 && data.isObject()) {
        signIn(data.toObject());
        return;
    }
    // The warning appears once per code, and polling goes on afterwards.
    if (result == 505 && !m_permissionWarningShown) {
        m_permissionWarningShown = true;
        showPermissionWarning();
    }
    // Every answer that does not sign in waits PollInterval (3000 ms) before the next poll.
    schedulePoll();
}

void LoginDialog::finishCheckThirdLogin(int result, QJsonObject *resObject)
{
    if (m_closing || m_signedIn)
        return;
    if (result == 1) {
        const QJsonValue data = resObject ? resObject->value(QStringLiteral("data")) : QJsonValue();
        if (data.isObject())
            signIn(data.toObject());
        return;
    }
    // No poll is scheduled here; the QR polling carries on through its own replies.
    if (result == 505)
        showPermissionWarning();
}

void LoginDialog::errorCheckLogin()
{
    if (m_closing || m_signedIn)
        return;
    setNetworkFailed(true);
    schedulePoll();
}

void LoginDialog::setNetworkFailed(bool failed)
{
    // For example, three errors in a row bring the count to 3, which reaches
    // FailedPollsBeforeHint, so the hint shows; the next answer sets the count to 0 and hides it.
    m_failedPolls = failed ? m_failedPolls + 1 : 0;
    ui->labelNetworkHint->setVisible(m_failedPolls >= FailedPollsBeforeHint);
}

bool LoginDialog::isNetworkHintShown() const
{
    // isHidden reports the label's own state, so the result holds even before the dialog itself is
    // shown, when isVisible would be false.
    return !ui->labelNetworkHint->isHidden();
}

void LoginDialog::schedulePoll()
{
    if (m_closing || m_signedIn)
        return;
    m_pollTimer.start();
}

void LoginDialog::signIn(const QJsonObject &user)
{
    // The flag is set first, so replies arriving during the delay are ignored.
    m_signedIn = true;
    m_pollTimer.stop();
    m_services.user->setUserInfo(user);
    // Acceptance follows after AcceptDelay (1000 ms) through didClickedOK, which ends in done()
    // and stops everything else.
    QTimer::singleShot(AcceptDelay, this, &LoginDialog::didClickedOK);
}

void LoginDialog::showPermissionWarning()
{
    LMRAlertDialog::alert(this, tr("Warm hint"), tr(PermissionWarning));
}

void LoginDialog::stopPolling()
{
    m_pollTimer.stop();
}

void LoginDialog::mousePressEvent(QMouseEvent *event)
{
    mousePress(event);
    QDialog::mousePressEvent(event);
}

void LoginDialog::mouseMoveEvent(QMouseEvent *event)
{
    mouseMove(event);
    QDialog::mouseMoveEvent(event);
}

void LoginDialog::mouseReleaseEvent(QMouseEvent *event)
{
    mouseRelease(event);
    QDialog::mouseReleaseEvent(event);
}
