#pragma once

// Runs a QtTest object inside the application object, the way the windows run in the program:
// a private data folder (no developer settings touched), settings files opened with their defaults.
#include "lumoraassistantapp.h"

#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

template <class TestObject> int lmrRunUiTest(int argc, char **argv, bool webEngine = false)
{
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toUtf8());
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
    qputenv("XDG_CACHE_HOME", home.filePath(QStringLiteral("cache")).toUtf8());
    qputenv("TMPDIR", home.path().toUtf8());
    if (webEngine)
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    int appArgc = 1;
    char *appArgv[] = {argv[0], nullptr};
    LumoraAssistantApp app(appArgc, appArgv);
    app.openSettings();
    TestObject test;
    return QTest::qExec(&test, argc, argv);
}

// Spins the event loop until `done` holds or `timeoutMs` passed; the result of `done`.
template <class Predicate> bool lmrWaitFor(Predicate done, int timeoutMs = 10000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

inline void lmrSpin(int ms)
{
    lmrWaitFor([] { return false; }, ms);
}
