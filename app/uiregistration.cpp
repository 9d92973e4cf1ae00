#include "uiregistration.h"

#include "logindialog.h"
#include "lumoraassistantapp.h"
#include "maindialog.h"

void lmrRegisterWindows(LumoraAssistantApp &app)
{
    app.setLoginRunner([] {
        LoginDialog dialog;
        return dialog.exec() == QDialog::Accepted;
    });
    app.setMainWindowFactory([]() -> QWidget * { return new MainDialog; });
}
