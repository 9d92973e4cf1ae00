#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QtTest>

// Spins the event loop until `done` holds or `timeoutMs` passed; the result of `done`.
template <class Predicate> bool lmrWaitFor(Predicate done, int timeoutMs = 10000)
{
    return QTest::qWaitFor(done, timeoutMs);
}

// The two deliberate waits. Every other wait in a test waits for something; a raw sleep stands out.

// Gives late work `ms` to show itself before the test checks that it did NOT happen. Wait first for a
// sign that the work would have arrived by now where there is one.
inline void lmrWaitNothingMoreArrives(int ms)
{
    QTest::qWait(ms);
}

// Lets a running process (a broadcast, a recording) go on for `ms` so that there is something of
// length to check afterwards.
inline void lmrLetItRun(int ms)
{
    QTest::qWait(ms);
}

// exec() with a guard: a dialog that does not close by itself ends with -1 after `ms`. (A template so
// that engine tests, which have no widgets, can use the waits above.)
template <class Dialog> int lmrExecWithin(Dialog &dialog, int ms)
{
    QTimer::singleShot(ms, &dialog, [&dialog] { dialog.done(-1); });
    return dialog.exec();
}
