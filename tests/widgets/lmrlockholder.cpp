// Takes a program's running-copy mark and keeps it until killed, for tests that need another process
// to hold it. With "--child" it first starts a long-lived program of its own, as the real programs
// start their helpers, and prints its process id.
#include "lmrinstancelock.h"

#include <QCoreApplication>
#include <QProcess>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2)
        return 2;
    LMRInstanceLock lock(args.at(1));
    const LMRInstanceLock::Result result = lock.acquire();
    static const char *const Names[] = {"Acquired", "AlreadyHeld", "Failed"};
    std::printf("%s\n", Names[result]);
    if (result == LMRInstanceLock::Acquired && args.contains(QStringLiteral("--child"))) {
        qint64 pid = 0;
        if (!QProcess::startDetached(QStringLiteral("sleep"), {QStringLiteral("600")}, QString(), &pid))
            return 3;
        std::printf("child %lld\n", pid);
    }
    std::fflush(stdout);
    return result == LMRInstanceLock::Acquired ? app.exec() : 0;
}
