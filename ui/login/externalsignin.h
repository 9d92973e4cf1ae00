#pragma once

#include <QString>
#include <QtPlugin>

class QWidget;

// How the external account's sign-in page ended: a granted code, a refusal, or neither (closed).
struct ExternalSignInResult
{
    QString code;
    QString errorCode;
};

// The external account's sign-in page. It lives in a library of its own (it needs the web engine, which
// costs memory the moment it is mapped), loaded the first time the user asks for the page.
class ExternalSignInPage
{
public:
    enum Mode {
        Weibo = 1,
    };

    virtual ~ExternalSignInPage() = default;
    // Shows the page of `mode` from the platform's web pages at `webHost` over `parent` and returns
    // when it is done.
    virtual ExternalSignInResult run(QWidget *parent, const QString &webHost, int mode) = 0;
};

#define ExternalSignInPage_iid "com.lumora.LumoraAssistant.ExternalSignInPage/1"
Q_DECLARE_INTERFACE(ExternalSignInPage, ExternalSignInPage_iid)
