#include "qecompositor.h"

#include <QByteArray>
#include <QGuiApplication>
#include <X11/Xlib.h>

bool qeCompositingActive()
{
    // Offscreen rendering and other platforms keep the alpha channel themselves.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return true;
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    // A compositing manager owns this selection for the screen it composes (freedesktop convention).
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(DefaultScreen(display));
    const Atom selection = XInternAtom(display, name.constData(), False);
    const bool owned = XGetSelectionOwner(display, selection) != None;
    XCloseDisplay(display);
    return owned;
}
