#pragma once

// Helper programs run by tests (xdotool, ImageMagick) to their end.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

// The program's trimmed standard output, or a null text when it failed or did not end in time.
inline QString lmrRunForOutput(const QString &program, const QStringList &args, int timeoutMs = 15000)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        return QString();
    }
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QString();
    return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
}

// A runtime folder for the programs a test starts (XDG_RUNTIME_DIR): where a program marks its running
// copy, so a private one keeps other tests' copies and the developer's own out of the way. Qt wants it
// readable by its owner alone.
inline bool lmrMakeRuntimeFolder(const QString &path)
{
    return QDir().mkpath(path) &&
           QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// Makes that folder the runtime folder of this process and of the programs it starts from now on.
inline bool lmrUseRuntimeFolder(const QString &path)
{
    return lmrMakeRuntimeFolder(path) && qputenv("XDG_RUNTIME_DIR", QFile::encodeName(path));
}
