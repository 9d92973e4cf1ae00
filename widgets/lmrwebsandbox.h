#pragma once

#include <QCoreApplication>
#include <QString>
#include <QStringList>

// Whether Chromium's sandbox can hold the web pages (external sign-in, message viewer) on this system.
// Without it they stay blank with nothing but a line on the console, so the program tells the user why
// and how to run it instead.
class LMRWebSandbox
{
    Q_DECLARE_TR_FUNCTIONS(LMRWebSandbox)

public:
    struct Conditions
    {
        bool disabledByUser = false; // QTWEBENGINE_DISABLE_SANDBOX, or --no-sandbox for Chromium
        bool runsAsRoot = false;
        bool userNamespaces = true; // an unprivileged process may create a user namespace
    };

    // The conditions of this process; `arguments` are the program's (Chromium reads its flags there too).
    static Conditions current(const QStringList &arguments);
    // Empty when the sandbox runs or the user turned it off; otherwise why it cannot run and what to do.
    static QString problem(const Conditions &conditions);
    static QString title();

    // Tries in a child process what Chromium's sandbox does first: a new user namespace.
    static bool userNamespacesAvailable();
};
