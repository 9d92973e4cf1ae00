/*
 * Hosts the external sign-in page in an embedded browser. The constructor installs a
 * ThirdLoginWebPage with an empty cookie state, and load() opens the page for m_mode.
 * didPageLoadFinished then reads the code or error the page captured from a refused navigation,
 * accepting or rejecting the dialog. That slot runs after a finished load and after the page's
 * finishedRedirect, both queued, so it reads the page's values after acceptNavigationRequest has
 * returned.
 */
#include "thirdlogindialog.h"

#include "thirdloginwebpage.h"
#include "ui_thirdlogindialog.h"

#include <QWebEngineCookieStore>
#include <QWebEngineProfile>

ThirdLoginDialog::ThirdLoginDialog(const QString &webHost, QWidget *parent)
    : QDialog(parent), ui(new Ui::ThirdLoginDialog), m_webHost(webHost)
{
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    ui->setupUi(this);
    setTarget(this);
    setDragArea(ui->frameTitleBar);

    connect(ui->buttonClose, SIGNAL(clicked()), this, SLOT(didClickedCancel()));
    connect(ui->webEngineView, SIGNAL(loadFinished(bool)), this, SLOT(didPageLoadFinished(bool)),
            Qt::QueuedConnection);

    m_page = new ThirdLoginWebPage(ui->webEngineView);
    ui->webEngineView->setPage(m_page);
    // A refused navigation does not always end in a finished load (sub-frames, pages still loading):
    // the result is judged as soon as the page has seen it.
    connect(
        m_page, &ThirdLoginWebPage::finishedRedirect, this, [this] { didPageLoadFinished(false); },
        Qt::QueuedConnection);

    // Every sign-in starts without a remembered external account.
    QWebEngineProfile *profile = m_page->profile();
    profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    // Cookies are kept only in memory and the existing ones are deleted, so no earlier account is
    // signed in already.
    profile->cookieStore()->deleteAllCookies();
}

ThirdLoginDialog::~ThirdLoginDialog()
{
    delete ui;
}

QUrl ThirdLoginDialog::pageUrl(const QString &webHost, int mode)
{
    // Other modes have no address and get an empty URL.
    if (mode != Weibo)
        return QUrl();
    return QUrl(webHost + QStringLiteral("/member/thirdlogin/login?type=1"));
}

void ThirdLoginDialog::load()
{
    // For any other mode nothing is loaded and the dialog stays blank until closed.
    if (m_mode != Weibo)
        return;
    ui->labelTitle->setText(tr("Weibo Login"));
    ui->webEngineView->load(pageUrl(m_webHost, m_mode));
}

void ThirdLoginDialog::didClickedCancel()
{
    reject();
}

void ThirdLoginDialog::didPageLoadFinished(bool ok)
{
    // A failed load with neither value captured leaves the dialog open for the user to close.
    Q_UNUSED(ok)
    m_code = m_page->code();
    m_errorCode = m_page->errorCode();
    if (!m_code.isEmpty())
        accept();
    else if (!m_errorCode.isEmpty())
        reject();
}

void ThirdLoginDialog::mousePressEvent(QMouseEvent *event)
{
    mousePress(event);
    QDialog::mousePressEvent(event);
}

void ThirdLoginDialog::mouseMoveEvent(QMouseEvent *event)
{
    mouseMove(event);
    QDialog::mouseMoveEvent(event);
}

void ThirdLoginDialog::mouseReleaseEvent(QMouseEvent *event)
{
    mouseRelease(event);
    QDialog::mouseReleaseEvent(event);
}
