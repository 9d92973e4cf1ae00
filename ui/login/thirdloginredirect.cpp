/*
 * Reads the error_code and code query items, fully decoded, from a navigation address. An error
 * returns before the code is read, so a result never carries both.
 */
#include "thirdloginredirect.h"

#include <QUrlQuery>

ThirdLoginRedirect ThirdLoginRedirect::inspect(const QUrl &url)
{
    ThirdLoginRedirect redirect;
    const QUrlQuery query(url);
    const QString errorCode = query.queryItemValue(QStringLiteral("error_code"), QUrl::FullyDecoded);
    if (!errorCode.isEmpty()) {
        redirect.errorCode = errorCode;
        return redirect;
    }
    redirect.code = query.queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded);
    return redirect;
}
