#pragma once

#include "externalsignin.h"

#include <QObject>

// The entry of the library holding the web sign-in page (ThirdLoginDialog on the web engine).
class WebSignInPlugin : public QObject, public ExternalSignInPage
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID ExternalSignInPage_iid)
    Q_INTERFACES(ExternalSignInPage)

public:
    ExternalSignInResult run(QWidget *parent, const QString &webHost, int mode) override;
};
