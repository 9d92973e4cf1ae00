#pragma once

#include "viewerarguments.h"

#include <QWidget>

// The window's frame and `area` (a display inside it) as they are on the screen now; an area that is
// missing or hidden is left empty.
inline LMRViewerPlace lmrViewerPlaceOf(const QWidget *window, const QWidget *area)
{
    LMRViewerPlace place;
    if (!window)
        return place;
    place.mainWindow = window->frameGeometry();
    if (area && area->isVisible())
        place.preview = QRect(area->mapToGlobal(QPoint(0, 0)), area->size());
    return place;
}
