/*
 * Decides whether the web engine's sandbox can run. current gathers the user's opt-out from the
 * environment and arguments, whether the process runs as root, and a user-namespace probe. problem
 * turns those conditions into a translated message, empty when there is nothing to report, and
 * title gives its heading.
 */
#include "lmrwebsandbox.h"

#include <cerrno>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

bool asksForNoSandbox(const QStringList &flags)
{
    // Only an element exactly equal to "--no-sandbox" counts.
    return flags.contains(QStringLiteral("--no-sandbox"));
}

} // namespace

LMRWebSandbox::Conditions LMRWebSandbox::current(const QStringList &arguments)
{
    Conditions c;
    // The variable is split at single spaces with empty parts dropped.
    const QStringList chromiumFlags =
        qEnvironmentVariable("QTWEBENGINE_CHROMIUM_FLAGS").split(QLatin1Char(' '), Qt::SkipEmptyParts);
    c.disabledByUser = qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX") ||
                       asksForNoSandbox(chromiumFlags) || asksForNoSandbox(arguments);
    c.runsAsRoot = geteuid() == 0;
    // Root may always create one; what matters there is that Chromium refuses to sandbox as root.
    c.userNamespaces = c.disabledByUser || c.runsAsRoot || userNamespacesAvailable();
    return c;
}

QString LMRWebSandbox::problem(const Conditions &conditions)
{
    // The user's opt-out wins over root, and root wins over namespaces, so root with
    // QTWEBENGINE_DISABLE_SANDBOX set gets no message.
    if (conditions.disabledByUser)
        return QString();
    if (conditions.runsAsRoot)
        return tr("The program runs as root, where the web pages (external sign-in, message viewer) cannot "
                  "run in their sandbox and stay blank. Start it as your normal user. To run it as root "
                  "anyway, start it with QTWEBENGINE_DISABLE_SANDBOX=1 set (the web pages then run without "
                  "a sandbox).");
    if (!conditions.userNamespaces)
        return tr("This system does not let programs create user namespaces, which the sandbox of the web "
                  "pages (external sign-in, message viewer) needs; without it they stay blank. Containers "
                  "often run without them. Allow them (for example with sysctl "
                  "kernel.unprivileged_userns_clone=1, or by starting the container with user namespaces), "
                  "or start the program with QTWEBENGINE_DISABLE_SANDBOX=1 set (the web pages then run "
                  "without a sandbox).");
    return QString();
}

QString LMRWebSandbox::title()
{
    return tr("Web pages unavailable");
}

bool LMRWebSandbox::userNamespacesAvailable()
{
    // The probe runs in a child, so any namespace it creates ends with the child and this process
    // is unchanged.
    const pid_t child = fork();
    if (child < 0)
        return false;
    if (child == 0)
        _exit(unshare(CLONE_NEWUSER) == 0 ? 0 : 1);
    int status = 0;
    // Only EINTR is retried; any other wait failure counts as unavailable.
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR)
            return false;
    }
    // Only a normal exit with 0 counts; a child killed by a signal gives false.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
