#pragma once

#include <QCoreApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QTimer>
#include <QtTest>

// Spins the event loop until `done` holds or `timeoutMs` passed; the result of `done`.
template <class Predicate> bool lmrWaitFor(Predicate done, int timeoutMs = 10000)
{
    return QTest::qWaitFor(done, timeoutMs);
}

// Lets queued work run for `ms`; only for checking that something does NOT happen.
inline void lmrSpin(int ms)
{
    QTest::qWait(ms);
}

// exec() with a guard: a dialog that does not close by itself ends with -1 after `ms`.
inline int lmrExecWithin(QDialog &dialog, int ms)
{
    QTimer::singleShot(ms, &dialog, [&dialog] { dialog.done(-1); });
    return dialog.exec();
}
