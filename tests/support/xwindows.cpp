/*
 * Finds X11 windows by their _NET_WM_NAME title and acts on them as a window manager or user
 * would: closing them with WM_DELETE_WINDOW and clicking them with XTest fake input. One display
 * connection is opened at construction and closed at destruction. When it could not be opened,
 * find() returns an empty list, waitFor() returns 0 and click() returns false. Each search walks
 * the whole window tree from the root.
 */
#include "xwindows.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#define DPY static_cast<Display *>(m_display)

XWindows::XWindows() : m_display(XOpenDisplay(nullptr))
{
}

XWindows::~XWindows()
{
    if (m_display)
        XCloseDisplay(DPY);
}

QString XWindows::title(unsigned long window)
{
    const Atom netName = XInternAtom(DPY, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(DPY, "UTF8_STRING", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    QString text;
    // This reads up to 1024 32-bit units of the UTF-8 title; with 8-bit items, count is the byte
    // length. A window without the property yields an empty title.
    if (XGetWindowProperty(DPY, window, netName, 0, 1024, False, utf8, &type, &format, &count, &after,
                           &data) == Success &&
        data) {
        text = QString::fromUtf8(reinterpret_cast<const char *>(data), int(count));
        XFree(data);
    }
    return text;
}

void XWindows::collect(unsigned long window, const QString &wanted, QList<unsigned long> &found)
{
    XWindowAttributes attributes;
    // Only viewable windows are added, but children are searched regardless; the walk is depth
    // first, so a parent comes before its descendants in found.
    if (XGetWindowAttributes(DPY, window, &attributes) && attributes.map_state == IsViewable &&
        title(window) == wanted)
        found.append(window);
    Window root = 0, parent = 0;
    Window *children = nullptr;
    unsigned int n = 0;
    if (XQueryTree(DPY, window, &root, &parent, &children, &n)) {
        for (unsigned int i = 0; i < n; ++i)
            collect(children[i], wanted, found);
        if (children)
            XFree(children);
    }
}

QList<unsigned long> XWindows::find(const QString &wanted)
{
    QList<unsigned long> found;
    if (!m_display)
        return found;
    // The sync makes windows created or renamed by requests still buffered visible to the search.
    XSync(DPY, False);
    collect(DefaultRootWindow(DPY), wanted, found);
    return found;
}

unsigned long XWindows::waitFor(const QString &wanted, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    do {
        const QList<unsigned long> found = find(wanted);
        if (!found.isEmpty())
            return found.first();
        // Serving Qt events between polls lets the application under test create and show its
        // window during the wait. The result is 0 on timeout, otherwise the first match in tree
        // order.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(50);
    } while (clock.elapsed() < timeoutMs);
    return 0;
}

void XWindows::requestClose(unsigned long window)
{
    // This asks the client to close, as a window manager does; the window may refuse, and nothing
    // here waits for the outcome.
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(DPY, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(DPY, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(DPY, window, False, NoEventMask, &event);
    XFlush(DPY);
}

bool XWindows::click(unsigned long window, int x, int y)
{
    if (!m_display)
        return false;
    int rootX = 0, rootY = 0;
    Window child = 0;
    // Window coordinates become root coordinates, because the fake motion on screen -1 (the
    // current screen) is given in root space.
    if (!XTranslateCoordinates(DPY, window, DefaultRootWindow(DPY), x, y, &rootX, &rootY, &child))
        return false;
    XTestFakeMotionEvent(DPY, -1, rootX, rootY, CurrentTime);
    // A press and release of button 1 at the new pointer position make one left click; XFlush
    // sends them without waiting for the server to handle them.
    XTestFakeButtonEvent(DPY, 1, True, CurrentTime);
    XTestFakeButtonEvent(DPY, 1, False, CurrentTime);
    XFlush(DPY);
    return true;
}
