#pragma once

// Everything a test's program parts write under the user's folders (settings, data folder, caches,
// local sockets) goes to a private home that is removed afterwards: the developer's own files are
// never touched. Made before the application object, kept until after it.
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
    }

private:
    QTemporaryDir m_home;
};

// QTEST_MAIN for window tests built on test doubles, run in a private home.
#define LMR_WINDOW_TEST_MAIN(TestObject)                                                                     \
    int main(int argc, char **argv)                                                                          \
    {                                                                                                        \
        LMRPrivateHome home;                                                                                 \
        QApplication app(argc, argv);                                                                        \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                             \
        TestObject test;                                                                                     \
        QTEST_SET_MAIN_SOURCE_PATH                                                                           \
        return QTest::qExec(&test, argc, argv);                                                              \
    }
