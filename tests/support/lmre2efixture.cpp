/*
 * Builds on the broadcast servers to run the real program's start-up against the simulator.
 * start() points the API client's base and web hosts at the simulator and registers the windows.
 * signInUntilEngineUp() runs the start-up chain and waits for the main window, then for the
 * engine. cleanup() deletes the main window, stops the engine, then stops the servers. Helpers
 * find the start button, fill in the live configuration dialog and read back the stored session
 * marker.
 */
#include "lmre2efixture.h"

#include "airconfigdialog.h"
#include "livectrlpanel.h"
#include "lmrapiservice.h"
#include "lmrobsservice.h"
#include "lmrusercontext.h"
#include "logindialog.h"
#include "maindialog.h"
#include "uiregistration.h"
#include "windowdriver.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>

bool LMRE2EFixture::start(LMRPlatformSimulator::Options options)
{
    if (!LMRBroadcastServers::start(options))
        return false;
    LMRApiService::instance()->setBaseHost(sim()->baseUrl());
    LMRApiService::instance()->setWebHost(sim()->baseUrl());
    lmrRegisterWindows(*LumoraAssistantApp::instance());
    return true;
}

void LMRE2EFixture::cleanup()
{
    if (QWidget *window = LumoraAssistantApp::instance()->mainWindow()) {
        delete window;
    }
    LMROBSService::instance()->uninitEngine();
    stop();
}

void LMRE2EFixture::rememberUser(const QString &member)
{
    const QString token = sim()->accessToken(member);
    LMRUserContext::instance()->setUserInfo(
        QJsonObject{{QStringLiteral("login_member_id"), member.toInt()},
                    {QStringLiteral("login_nickname"), QStringLiteral("Demo")},
                    {QStringLiteral("login_avatar"), QString()},
                    {QStringLiteral("accesstoken"), token}});
    // What the start-up does with a stored session; a test that opens the main window itself needs it.
    LMRApiService::instance()->setAccessToken(token);
}

MainDialog *LMRE2EFixture::signInUntilEngineUp()
{
    // The sign-in driver exists before the chain runs, and its handled() count is read afterwards
    // into m_loginShown.
    LMRWindowDriver<LoginDialog> login([](LoginDialog *) {});
    LumoraAssistantApp::instance()->startUpChain();
    const bool shown =
        lmrWaitFor([] { return LumoraAssistantApp::instance()->mainWindow() != nullptr; }, 90000);
    m_loginShown = login.handled();
    MainDialog *dialog = mainWindow();
    if (!shown || !dialog) {
        QTest::qFail("the main window did not open", __FILE__, __LINE__);
        return nullptr;
    }
    dialog->setMessageViewerProgram(viewerProgram());
    if (!lmrWaitFor([] { return LMROBSService::instance()->isInitialized(); }, 60000)) {
        QTest::qFail("the engine did not start", __FILE__, __LINE__);
        return nullptr;
    }
    return dialog;
}

MainDialog *LMRE2EFixture::mainWindow() const
{
    return qobject_cast<MainDialog *>(LumoraAssistantApp::instance()->mainWindow());
}

QPushButton *LMRE2EFixture::startButton() const
{
    MainDialog *dialog = mainWindow();
    // Null when there is no main window or it has no live control panel yet.
    return dialog && dialog->liveCtrlPanel()
               ? dialog->liveCtrlPanel()->findChild<QPushButton *>(QStringLiteral("buttonStart"))
               : nullptr;
}

std::function<void(AirConfigDialog *)> LMRE2EFixture::liveConfiguration(const QString &title)
{
    return [title](AirConfigDialog *d) {
        // An account that may give class broadcasts gets the Class tab first, locked while its
        // course list loads.
        lmrWaitFor([d] { return d->isEnabled(); }, 30000);
        QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("buttonNormal")), Qt::LeftButton);
        auto *edit = d->findChild<QTextEdit *>(QStringLiteral("textEditTitle"));
        edit->setFocus();
        QTest::keyClicks(edit, title);
        QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("buttonOK")), Qt::LeftButton);
        // A dialog that stays open (a refused save) must not hang the test.
        QTimer::singleShot(30000, d, [d] { d->reject(); });
    };
}

QString LMRE2EFixture::storedMarkerScid()
{
    QSettings *settings = LumoraAssistantApp::instance()->appSettings();
    // sync() comes first so that values written through another QSettings object on the same file
    // are read.
    settings->sync();
    const QString stored = settings->value(QStringLiteral("LMRGeneral/LiveSession")).toString();
    // Invalid or missing JSON gives an empty object and therefore an empty scid, meaning no
    // marker.
    return QJsonDocument::fromJson(stored.toUtf8()).object().value(QStringLiteral("scid")).toString();
}

void LMRE2EFixture::prepareApplication(LumoraAssistantApp &app)
{
    // Unlike the default preparation, this also sets up the network client and the style and
    // language before opening the settings.
    app.initialiseNetwork();
    app.initialiseStyleAndLanguage();
    app.openSettings();
}
