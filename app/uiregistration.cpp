#include "uiregistration.h"

#include "airadvanceconfigdialog.h"
#include "externalsigninloader.h"
#include "liveresultdialog.h"
#include "logindialog.h"
#include "lumoraassistantapp.h"
#include "maindialog.h"
#include "preairconfigdialog.h"

#include <memory>

namespace {

// A scheduled broadcast: the dialog starts it on the platform; a broadcast it finished on the way
// shows its result over the main window.
LiveSession::DialogOutcome runScheduledLive(const LMRWindowServices &services, QWidget *parent,
                                            const QJsonObject &liveInfo)
{
    PreAirConfigDialog dialog(services);
    dialog.setPrevue(liveInfo);
    QObject::connect(&dialog, &PreAirConfigDialog::finishedRunningLive, parent,
                     [services, parent](const QJsonObject &figures) {
                         LiveResultDialog result(services.user, parent);
                         result.fill(figures);
                         result.exec();
                     });
    const bool accepted = dialog.exec() == QDialog::Accepted;
    return {accepted ? dialog.broadcast() : LMRBroadcast(), dialog.finishedRunningBroadcast()};
}

// A custom push: no platform broadcast, the typed server and key are pushed to.
LiveSession::DialogOutcome runCustomPush(const LMRWindowServices &services, QWidget *, const QJsonObject &)
{
    AirAdvanceConfigDialog dialog(services);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    return {accepted ? dialog.broadcast() : LMRBroadcast(), false};
}

} // namespace

void lmrRegisterWindows(LumoraAssistantApp &app)
{
    // One set of services for every window of the program.
    const LMRWindowServices services = app.windowServices();
    // Loaded when the user first opens the external sign-in page, not at start.
    auto externalSignIn = std::make_shared<LMRExternalSignInLoader>();
    app.setLoginRunner([services, externalSignIn] {
        LoginDialog dialog(services);
        dialog.setExternalSignIn([externalSignIn] { return externalSignIn->page(); });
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
