/*
 * Watches every navigation of the embedded sign-in page, in any frame. It stops the one whose
 * address carries a code or error, keeping that value and signalling finishedRedirect.
 */
#include "thirdloginwebpage.h"

#include "lmrsecretmask.h"
#include "thirdloginredirect.h"

#include <QDebug>

ThirdLoginWebPage::ThirdLoginWebPage(QObject *parent) : QWebEnginePage(parent)
{
}

bool ThirdLoginWebPage::acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame)
{
    Q_UNUSED(type)
    Q_UNUSED(isMainFrame)
    qDebug("---Third Login Url Changed: %s", LMRSecretMask::url(url).toUtf8().constData());
    const ThirdLoginRedirect redirect = ThirdLoginRedirect::inspect(url);
    if (!redirect.isFinal())
        return true;
    if (!redirect.errorCode.isEmpty())
        m_errorCode = redirect.errorCode;
    else
        m_code = redirect.code;
    emit finishedRedirect();
    // Refusing the navigation keeps the browser from loading the address that carried the result.
    return false;
}
