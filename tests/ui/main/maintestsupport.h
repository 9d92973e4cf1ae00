#pragma once

// Runs a QtTest object inside the application object, as the windows run in the program: a private
// home (data folder, settings with defaults, local socket folder), English texts.
#include "lumoraassistantapp.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <functional>

// `prepare` runs the start-up steps the test needs; by default only the settings files are opened.
template <class TestObject>
int lmrRunMainTest(int argc, char **argv, const QStringList &appArguments = QStringList(),
                   const std::function<void(LumoraAssistantApp &)> &prepare = nullptr)
{
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toUtf8());
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
    qputenv("XDG_CACHE_HOME", home.filePath(QStringLiteral("cache")).toUtf8());
    // The command channel's socket lives in the temporary folder: keep it away from other tests.
    qputenv("TMPDIR", home.path().toUtf8());
    QList<QByteArray> storage{QByteArray(argv[0])};
    for (const QString &argument : appArguments) {
        storage.append(argument.toUtf8());
    }
    QVector<char *> appArgv;
    for (QByteArray &argument : storage) {
        appArgv.append(argument.data());
    }
    appArgv.append(nullptr);
    int appArgc = storage.size();
    LumoraAssistantApp app(appArgc, appArgv.data());
    if (prepare) {
        prepare(app);
    } else {
        app.openSettings();
    }
    TestObject test;
    return QTest::qExec(&test, argc, argv);
}

// Spins the event loop until `done` holds or `timeoutMs` passed; the result of `done`.
inline bool lmrWaitUntil(const std::function<bool()> &done, int timeoutMs = 10000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < timeoutMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return done();
}

inline void lmrSpinFor(int ms)
{
    lmrWaitUntil([] { return false; }, ms);
}

// Acts once on every window of type T that becomes visible, also inside modal loops, as a user
// would: the action fills and presses what the window offers.
template <class T> class LMRWindowDriver : public QObject
{
public:
    explicit LMRWindowDriver(std::function<void(T *)> action) : m_action(std::move(action))
    {
        m_timer.setInterval(20);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] { poll(); });
        m_timer.start();
    }

    int handled() const { return m_handled; }

private:
    void poll()
    {
        const QList<QWidget *> windows = QApplication::topLevelWidgets();
        for (QWidget *window : windows) {
            T *typed = qobject_cast<T *>(window);
            if (!typed || !typed->isVisible() || m_seen.contains(typed)) {
                continue;
            }
            m_seen.append(typed);
            ++m_handled;
            m_action(typed);
        }
        for (int i = m_seen.size() - 1; i >= 0; --i) {
            if (!m_seen.at(i) || !m_seen.at(i)->isVisible()) {
                m_seen.removeAt(i);
            }
        }
    }

    std::function<void(T *)> m_action;
    QTimer m_timer;
    QList<QPointer<T>> m_seen;
    int m_handled = 0;
};
