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
int runScheduledLive(const LMRWindowServices &services, QWidget *parent, const QJsonObject &liveInfo)
{
    PreAirConfigDialog dialog(services);
    dialog.setPrevue(liveInfo);
    QObject::connect(&dialog, &PreAirConfigDialog::finishedRunningLive, parent,
                     [services, parent](const QJsonObject &figures) {
                         LiveResultDialog result(services.user, parent);
                         result.fill(figures);
                         result.exec();
                     });
    return dialog.exec();
}

// A custom push: no platform broadcast, the typed address becomes the current live.
int runCustomPush(const LMRWindowServices &services, QWidget *, const QJsonObject &)
{
    AirAdvanceConfigDialog dialog(services);
    return dialog.exec();
}

} // namespace

void lmrRegisterWindows(LumoraAssistantApp &app)
{
    // One set of services for every window of the program.
    const LMRWindowServices services = app.windowServices();
    app.setLoginRunner([services] {
        LoginDialog dialog(services);
        return dialog.exec() == QDialog::Accepted;
    });
    app.setMainWindowFactory([services]() -> QWidget * {
        auto *window = new MainDialog(services);
        window->setScheduledLiveRunner([services](QWidget *parent, const QJsonObject &input) {
            return runScheduledLive(services, parent, input);
        });
        window->setCustomPushRunner([services](QWidget *parent, const QJsonObject &input) {
            return runCustomPush(services, parent, input);
        });
        return window;
    });
}
