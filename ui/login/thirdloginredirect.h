#pragma once

#include <QString>
#include <QUrl>

// What the external sign-in page's navigation to `url` tells: a refusal ("error_code"), a granted
// code ("code"), or nothing (the navigation goes on). An error wins over a code in the same address.
struct ThirdLoginRedirect
{
    QString code;
    QString errorCode;

    bool isFinal() const { return !code.isEmpty() || !errorCode.isEmpty(); }
    static ThirdLoginRedirect inspect(const QUrl &url);
};
