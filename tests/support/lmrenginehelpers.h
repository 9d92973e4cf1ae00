#pragma once

// Small helpers for tests that talk to an engine behind lmr.h (the real one or the double).
#include "lmr/lmr.h"

#include <QColor>
#include <QString>
#include <QStringList>
#include <cstdlib>

namespace lmrtest {

// The names of the sources in the current scene, in the engine's order.
inline QStringList sceneNames()
{
    char *names[LMR_MAX_LIST_ITEMS] = {};
    int count = 0;
    LMREnumSource(names, &count);
    QStringList out;
    for (int i = 0; i < count; ++i) {
        out << QString::fromUtf8(names[i]);
        free(names[i]);
    }
    return out;
}

// Colours within `tolerance` per channel: encoding and scaling shift pixels a little.
inline bool near(const QColor &c, const QColor &want, int tolerance = 40)
{
    return qAbs(c.red() - want.red()) <= tolerance && qAbs(c.green() - want.green()) <= tolerance &&
           qAbs(c.blue() - want.blue()) <= tolerance;
}

inline QString describe(const QColor &c)
{
    return QStringLiteral("rgb(%1,%2,%3)").arg(c.red()).arg(c.green()).arg(c.blue());
}

// Coarse colour of an encoded pixel: the encoder and the 4:2:0 chroma keep only the rough hue.
inline QString colourName(const QColor &c)
{
    if (!c.isValid())
        return QStringLiteral("invalid");
    const int r = c.red(), g = c.green(), b = c.blue();
    const int hi = 150, lo = 90;
    if (r > hi && g > hi && b > hi)
        return QStringLiteral("white");
    if (r < 40 && g < 40 && b < 40)
        return QStringLiteral("black");
    if (r > hi && g > hi && b < lo)
        return QStringLiteral("yellow");
    if (r > hi && b > hi && g < lo)
        return QStringLiteral("magenta");
    if (r > hi && g < lo && b < lo)
        return QStringLiteral("red");
    if (g > 100 && r < lo && b < lo)
        return QStringLiteral("green");
    if (b > hi && r < lo && g < lo)
        return QStringLiteral("blue");
    return QStringLiteral("other(%1,%2,%3)").arg(r).arg(g).arg(b);
}

} // namespace lmrtest
