#pragma once

// The surroundings of an end-to-end test that runs the program's windows in-process on the real
// engine: the servers (LMRBroadcastServers), every platform address pointed at the simulator (what
// "-apihost" does), the program's windows registered, and the start-up as the user meets it. Link
// lmre2efixture (lmr_add_e2e_test does).
#include "lmrapptest.h"
#include "lmrbroadcastservers.h"
#include "lmrexpectedalerts.h"
#include "lmrtestwait.h"

#include <QPushButton>
#include <QTextEdit>
#include <functional>

class AirConfigDialog;
class MainDialog;

class LMRE2EFixture : public LMRBroadcastServers
{
public:
    inline static const QString Member = QStringLiteral("10001");

    bool start(LMRPlatformSimulator::Options options = {});
    // Closes the main window, stops the engine and the servers.
    void cleanup();

    // A user signed in before: the start-up finds the stored session (the simulator's token), and
    // the platform client holds its token.
    void rememberUser(const QString &member = Member);

    // The program's start-up: sign-in (by QR code, confirmed by the simulator, unless a user is
    // remembered), the main window with the stand-in message viewer, the real engine up on its
    // preview. The main window, or null (the test has failed then).
    MainDialog *signInUntilEngineUp();
    // How often the sign-in dialog showed during signInUntilEngineUp().
    int loginShown() const { return m_loginShown; }

    MainDialog *mainWindow() const;
    QPushButton *startButton() const;

    // Fills the live configuration as the user does: Normal, `title`, Save.
    static std::function<void(AirConfigDialog *)> liveConfiguration(const QString &title);

    // The interrupted-broadcast marker's broadcast id in the program's settings (empty: none).
    static QString storedMarkerScid();

    // Runs the test object inside the application object, started as the e2e tests need it: network
    // client, style and language, settings; no network watch (the start-up chain runs from the test).
    template <class TestObject> static int run(int argc, char **argv, const QStringList &arguments = {})
    {
        Q_INIT_RESOURCE(lmrresources);
        LMRAppTestOptions options;
        options.arguments = arguments;
        options.prepare = &prepareApplication;
        return lmrRunAppTest<TestObject>(argc, argv, options);
    }

private:
    static void prepareApplication(LumoraAssistantApp &app);

    int m_loginShown = 0;
};
