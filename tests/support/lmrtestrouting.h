#pragma once

// A reply slot name its receiver lacks fails the running test instead of only warning.
#include "lmrapiroute.h"

#include <QtTest>

inline void lmrFailOnUnroutedReplies()
{
    LMRApiRoute::setUnresolvedHandler(
        [](const QString &description) { QTest::qFail(qPrintable(description), __FILE__, __LINE__); });
}
