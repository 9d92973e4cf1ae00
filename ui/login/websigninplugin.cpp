/*
 * Runs the web sign-in dialog modally and returns the code and error code it captured.
 */
#include "websigninplugin.h"

#include "thirdlogindialog.h"

ExternalSignInResult WebSignInPlugin::run(QWidget *parent, const QString &webHost, int mode)
{
    ThirdLoginDialog dialog(webHost, parent);
    dialog.setMode(mode);
    dialog.load();
    dialog.exec();
    return {dialog.code(), dialog.errorCode()};
}
