#pragma once

// Everything a test's program parts write under the user's folders (settings, data folder, caches,
// local sockets) goes to a private home that is removed afterwards: the developer's own files are
// never touched. Made before the application object, kept until after it.
#include "lmrtestprocess.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QtTest>

class LMRPrivateHome
{
public:
    LMRPrivateHome()
    {
        qputenv("HOME", m_home.path().toUtf8());
        qputenv("XDG_DATA_HOME", m_home.filePath(QStringLiteral("data")).toUtf8());
        qputenv("XDG_CONFIG_HOME", m_home.filePath(QStringLiteral("config")).toUtf8());
        qputenv("XDG_CACHE_HOME", m_home.filePath(QStringLiteral("cache")).toUtf8());
        qputenv("TMPDIR", m_home.path().toUtf8());
        // The running copy's mark and the viewer's command socket.
        lmrUseRuntimeFolder(m_home.filePath(QStringLiteral("runtime")));
    }

private:
    QTemporaryDir m_home;
};

// Runs a window test built on test doubles (no application object of the program) in a private home.
// `webEngine`: the test shows web pages, whose GL contexts are shared before the application exists.
template <class TestObject> int lmrRunWindowTest(int argc, char **argv, bool webEngine = false)
{
    LMRPrivateHome home;
    if (webEngine)
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestObject test;
    return QTest::qExec(&test, argc, argv);
}

#define LMR_WINDOW_TEST_MAIN(TestObject)                                                                     \
    int main(int argc, char **argv)                                                                          \
    {                                                                                                        \
        return lmrRunWindowTest<TestObject>(argc, argv);                                                     \
    }
