#pragma once

// Runs a QtTest object inside the application object, the way the windows run in the program.
#include "lmrprivatehome.h"
#include "lmrtestrouting.h"
#include "lumoraassistantapp.h"

#include <QStringList>
#include <QTemporaryDir>
#include <QVector>
#include <QtTest>
#include <functional>

struct LMRAppTestOptions
{
    // The program's command line after its name.
    QStringList arguments;
    // The test shows web pages: their GL contexts are shared before the application object exists.
    bool webEngine = false;
    // Start-up steps after construction; by default only the settings files are opened (with defaults).
    std::function<void(LumoraAssistantApp &)> prepare = [](LumoraAssistantApp &app) { app.openSettings(); };
    // The application's shutdown runs after the tests (network watch, engine).
    bool shutdown = false;
};

// The services the program hands its windows, for tests that build a window inside the application.
inline LMRWindowServices lmrAppServices()
{
    return LumoraAssistantApp::instance()->windowServices();
}

// Everything the program writes goes to a private home (LMRPrivateHome).
template <class TestObject> int lmrRunAppTest(int argc, char **argv, const LMRAppTestOptions &options = {})
{
    LMRPrivateHome home;
    if (options.webEngine)
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);

    QList<QByteArray> storage{QByteArray(argv[0])};
    for (const QString &argument : options.arguments)
        storage.append(argument.toUtf8());
    QVector<char *> appArgv;
    for (QByteArray &argument : storage)
        appArgv.append(argument.data());
    appArgv.append(nullptr);
    int appArgc = storage.size();

    LumoraAssistantApp app(appArgc, appArgv.data());
    lmrFailOnUnroutedReplies();
    if (options.prepare)
        options.prepare(app);
    int result = 0;
    {
        TestObject test;
        result = QTest::qExec(&test, argc, argv);
    }
    if (options.shutdown)
        app.shutdown();
    return result;
}
