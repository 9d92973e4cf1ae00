#include "lumessageplacement.h"

#include <QStringList>
#include <algorithm>
#include <cstdlib>

namespace {
int clampInto(int value, int low, int high)
{
    // A viewer larger than the screen keeps its top-left corner on it.
    return high < low ? low : std::clamp(value, low, high);
}
} // namespace

QPoint LuMessagePlacement::position(const QSize &viewer, const QRect &screen) const
{
    const int y = clampInto(mainWindow.top(), screen.top(), screen.bottom() - viewer.height() + 1);
    const int right = mainWindow.right() + 1;
    if (right + viewer.width() - 1 <= screen.right())
        return {right, y};
    const int left = mainWindow.left() - viewer.width();
    if (left >= screen.left())
        return {left, y};

    // No room beside it: over the preview's right side, but never left of the preview (the mode and
    // director buttons live there), even if that pushes part of the viewer off the screen.
    const QRect area = preview.isValid() ? preview : mainWindow;
    const int x = std::max(std::min(area.right(), screen.right()) - viewer.width() + 1, area.left());
    const int top = clampInto(area.top(), screen.top(), screen.bottom() - viewer.height() + 1);
    return {x, top};
}

QRect LuMessagePlacement::parseRect(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 4)
        return {};
    int values[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        values[i] = parts.at(i).trimmed().toInt(&ok);
        if (!ok)
            return {};
    }
    // Sizes beyond any screen are not a window's.
    if (values[2] <= 0 || values[3] <= 0 || values[2] > 100000 || values[3] > 100000)
        return {};
    if (std::abs(values[0]) > 100000 || std::abs(values[1]) > 100000)
        return {};
    return QRect(values[0], values[1], values[2], values[3]);
}

QString LuMessagePlacement::formatRect(const QRect &rect)
{
    return QStringLiteral("%1,%2,%3,%4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}
