#include "uiregistration.h"

#include "airadvanceconfigdialog.h"
#include "liveresultdialog.h"
#include "logindialog.h"
#include "lumoraassistantapp.h"
#include "maindialog.h"
#include "preairconfigdialog.h"

namespace {

// A scheduled broadcast: the dialog starts it on the platform; a broadcast it finished on the way
// shows its result over the main window.
int runScheduledLive(QWidget *parent, const QJsonObject &liveInfo)
{
    PreAirConfigDialog dialog;
    dialog.setPrevue(liveInfo);
    QObject::connect(&dialog, &PreAirConfigDialog::finishedRunningLive, parent,
                     [parent](const QJsonObject &figures) {
                         LiveResultDialog result(parent);
                         result.fill(figures);
                         result.exec();
                     });
    return dialog.exec();
}

// A custom push: no platform broadcast, the typed address becomes the current live.
int runCustomPush(QWidget *, const QJsonObject &)
{
    AirAdvanceConfigDialog dialog;
    return dialog.exec();
}

} // namespace

void lmrRegisterWindows(LumoraAssistantApp &app)
{
    app.setLoginRunner([] {
        LoginDialog dialog;
        return dialog.exec() == QDialog::Accepted;
    });
    app.setMainWindowFactory([]() -> QWidget * {
        auto *window = new MainDialog;
        window->setScheduledLiveRunner(runScheduledLive);
        window->setCustomPushRunner(runCustomPush);
        return window;
    });
}
