#pragma once

#include <QCoreApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QTimer>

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

// exec() with a guard: a dialog that does not close by itself ends with -1 after `ms`.
inline int lmrExecWithin(QDialog &dialog, int ms)
{
    QTimer::singleShot(ms, &dialog, [&dialog] { dialog.done(-1); });
    return dialog.exec();
}
