#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

// Where the viewer opens on the screen. It goes beside the main window where it fits there, on the
// right first; else it covers the side of the main window's preview, never the controls to its left.
// Empty rectangles leave the choice to the window manager (no position).
struct LuMessagePlacement
{
    QRect mainWindow; // the main window's frame, global coordinates
    QRect preview;    // the part of the main window the viewer may cover

    bool isSet() const { return mainWindow.isValid(); }
    QPoint position(const QSize &viewer, const QRect &screen) const;

    // "x,y,w,h", as the main program passes it on the command line; anything else is an empty rectangle.
    static QRect parseRect(const QString &text);
    static QString formatRect(const QRect &rect);
};
