#pragma once

#include <QElapsedTimer>

// Milliseconds on one steady clock for the whole process: what the windows' timing defaults read
// (tests hand in their own clock instead).
inline qint64 qeMonotonicMs()
{
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return clock.elapsed();
}
