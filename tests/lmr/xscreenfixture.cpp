/*
 * Draws known pictures on an X server and reads pixels back, so tests can compare what a capture
 * shows with what was drawn. The constructor opens the default display, and screenSize, paintRoot,
 * screenPixel and openWindow give an empty or failing result when that failed. paintRoot installs
 * a screen-sized pixmap as the root background, and openWindow records solid-colour windows in
 * m_windows; each then hands waitUntil a check built on screenPixel. startWindowManager launches
 * openbox and polls the root for the window-manager check property. The destructor destroys the
 * recorded windows, sets the root back to black, stops openbox, and closes the display last.
 */
#include "xscreenfixture.h"

#include "lmrtestsupport.h"

#include <QStandardPaths>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

// Counts the zero bits below the lowest set bit of a channel mask, which is how far the channel
// sits above bit 0. For example, 0xff00 gives 8. A zero mask gives 0, because the loop stops when
// mask reaches 0.
int shiftOf(unsigned long mask)
{
    int shift = 0;
    while (mask && !(mask & 1)) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

} // namespace

// XOpenDisplay(nullptr) uses the DISPLAY environment variable. If it fails, m_display stays null
// and isOpen reports false.
XScreenFixture::XScreenFixture() : m_display(XOpenDisplay(nullptr))
{
}

XScreenFixture::~XScreenFixture()
{
    if (m_display) {
        // Only windows that openWindow recorded are destroyed. The root then gets a plain black
        // pixel instead of the pixmap from paintRoot, so the next fixture on this server starts
        // from a known picture.
        for (unsigned long window : m_windows)
            XDestroyWindow(m_display, window);
        const Window root = DefaultRootWindow(m_display);
        XSetWindowBackground(m_display, root, BlackPixel(m_display, DefaultScreen(m_display)));
        XClearWindow(m_display, root);
        // Waits until the server has carried out the cleanup requests before the window manager is
        // stopped.
        XSync(m_display, False);
    }
    if (m_windowManager) {
        m_windowManager->terminate();
        // terminate only asks openbox to stop. If it has not exited within 5 seconds, it is killed
        // and waited for again.
        if (!m_windowManager->waitForFinished(5000)) {
            m_windowManager->kill();
            m_windowManager->waitForFinished(5000);
        }
    }
    // Closed after everything else, because the cleanup above went through this connection.
    if (m_display)
        XCloseDisplay(m_display);
}

QSize XScreenFixture::screenSize() const
{
    if (!m_display)
        return QSize();
    const int screen = DefaultScreen(m_display);
    return QSize(DisplayWidth(m_display, screen), DisplayHeight(m_display, screen));
}

// XAllocColor writes into exact.pixel the pixel value that the default colormap gives for the
// requested colour. That value is what GCs and window backgrounds take.
unsigned long XScreenFixture::pixelOf(const QColor &color) const
{
    XColor exact = {};
    // Multiplying by 257 maps Qt's 0..255 channels onto X's 0..65535 exactly. For example, 255 *
    // 257 = 65535 and 128 * 257 = 32896.
    exact.red = static_cast<unsigned short>(color.red() * 257);
    exact.green = static_cast<unsigned short>(color.green() * 257);
    exact.blue = static_cast<unsigned short>(color.blue() * 257);
    // These flags tell the server which of the three channel fields to use.
    exact.flags = DoRed | DoGreen | DoBlue;
    XAllocColor(m_display, DefaultColormap(m_display, DefaultScreen(m_display)), &exact);
    return exact.pixel;
}

bool XScreenFixture::paintRoot(const QColor &background, const QList<ScreenBox> &boxes)
{
    if (!m_display)
        return false;
    const int screen = DefaultScreen(m_display);
    const Window root = RootWindow(m_display, screen);
    const QSize size = screenSize();
    // The whole picture is drawn off screen first, in a pixmap with the screen's size and the
    // root's depth, and only then handed to the root.
    const Pixmap picture = XCreatePixmap(m_display, root, static_cast<unsigned>(size.width()),
                                         static_cast<unsigned>(size.height()),
                                         static_cast<unsigned>(DefaultDepth(m_display, screen)));
    GC gc = XCreateGC(m_display, picture, 0, nullptr);
    XSetForeground(m_display, gc, pixelOf(background));
    XFillRectangle(m_display, picture, gc, 0, 0, static_cast<unsigned>(size.width()),
                   static_cast<unsigned>(size.height()));
    // Boxes are filled in list order, so a later box covers an earlier one where they overlap. The
    // rectangles are not clipped to the screen.
    for (const ScreenBox &box : boxes) {
        XSetForeground(m_display, gc, pixelOf(box.color));
        XFillRectangle(m_display, picture, gc, box.rect.x(), box.rect.y(),
                       static_cast<unsigned>(box.rect.width()), static_cast<unsigned>(box.rect.height()));
    }
    XFreeGC(m_display, gc);
    // The server keeps the picture as the root's background and repaints from it on every exposure.
    XSetWindowBackgroundPixmap(m_display, root, picture);
    // The client's pixmap ID can be released immediately after it is set as the background.
    XFreePixmap(m_display, picture);
    // Repaints the root from the new background now, instead of waiting for the next exposure.
    XClearWindow(m_display, root);
    XSync(m_display, False);

    // Pixel (0,0) must show the background and each box's centre must show its colour. A box
    // covering the origin therefore fails the check unless it has the background colour. The
    // comparison is exact, so it passes only where the visual reproduces the 8-bit channels
    // unchanged.
    return waitUntil(
        [&] {
            if (screenPixel(QPoint(0, 0)) != background)
                return false;
            for (const ScreenBox &box : boxes) {
                if (screenPixel(box.rect.center()) != box.color)
                    return false;
            }
            return true;
        },
        10000);
}

QColor XScreenFixture::screenPixel(const QPoint &at) const
{
    if (!m_display)
        return QColor();
    // Reads a single root pixel as a 1x1 ZPixmap image. A null result is returned as an invalid
    // colour.
    XImage *image =
        XGetImage(m_display, DefaultRootWindow(m_display), at.x(), at.y(), 1, 1, AllPlanes, ZPixmap);
    if (!image)
        return QColor();
    const unsigned long pixel = XGetPixel(image, 0, 0);
    // Scales one masked channel to 0..255. With mask 0xf800, the shift is 11 and max is 31, so a
    // raw value of 31 gives 255 and 16 gives 131. A zero mask gives 0.
    const auto channel = [pixel](unsigned long mask) {
        const unsigned long max = mask >> shiftOf(mask);
        return max ? static_cast<int>(((pixel & mask) >> shiftOf(mask)) * 255 / max) : 0;
    };
    const QColor color(channel(image->red_mask), channel(image->green_mask), channel(image->blue_mask));
    // The caller owns the image, so it is destroyed after the colour has been built from it.
    XDestroyImage(image);
    return color;
}

bool XScreenFixture::waitForWindowManager(int timeoutMs) const
{
    // Passing False creates the atom if the server does not have it yet.
    const Atom check = XInternAtom(m_display, "_NET_SUPPORTING_WM_CHECK", False);
    return waitUntil(
        [&] {
            Atom type = None;
            int format = 0;
            unsigned long items = 0, after = 0;
            unsigned char *data = nullptr;
            // Asks for one item of type WINDOW from the root's _NET_SUPPORTING_WM_CHECK property.
            // An EWMH window manager sets this property once it manages the screen.
            const int status = XGetWindowProperty(m_display, DefaultRootWindow(m_display), check, 0, 1, False,
                                                  XA_WINDOW, &type, &format, &items, &after, &data);
            // Freed whatever the status, since Xlib can return a buffer even for an empty result.
            if (data)
                XFree(data);
            // Counts as ready only when the property exists, has type WINDOW and holds exactly one
            // item.
            return status == Success && type == XA_WINDOW && items == 1;
        },
        timeoutMs);
}

bool XScreenFixture::startWindowManager(QString *error)
{
    // Searches PATH and returns an empty string when openbox is not found.
    const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
    // error is written without a null check, so callers must pass a valid pointer.
    if (openbox.isEmpty()) {
        *error = QStringLiteral("openbox is not installed (scripts/install-deps.sh installs it)");
        return false;
    }
    m_windowManager.reset(new QProcess);
    // openbox's output goes straight to the test's own stdout and stderr.
    m_windowManager->setProcessChannelMode(QProcess::ForwardedChannels);
    // --sm-disable keeps openbox from connecting to a session manager.
    m_windowManager->start(openbox, {QStringLiteral("--sm-disable")});
    // Allows up to 10 s to start, then up to 20 s for the check property. On failure the process
    // stays in m_windowManager, and the destructor stops it.
    if (!m_windowManager->waitForStarted(10000) || !waitForWindowManager(20000)) {
        *error = QStringLiteral("openbox did not take over the screen");
        return false;
    }
    return true;
}

unsigned long XScreenFixture::openWindow(const QString &title, const QRect &geometry, const QColor &fill)
{
    // 0 is also the value returned when the window is not shown in time.
    if (!m_display)
        return 0;
    const Window root = DefaultRootWindow(m_display);
    // Created with border width 0. The server paints the fill as the window background on each
    // exposure, so no drawing code is needed.
    const Window window = XCreateSimpleWindow(m_display, root, geometry.x(), geometry.y(),
                                              static_cast<unsigned>(geometry.width()),
                                              static_cast<unsigned>(geometry.height()), 0, 0, pixelOf(fill));
    // Recorded before any waiting, so the destructor destroys the window even when this method
    // returns 0.
    m_windows.append(window);
    const QByteArray name = title.toUtf8();
    XStoreName(m_display, window, name.constData());
    // The title is set both through XStoreName (WM_NAME) and as UTF-8 _NET_WM_NAME, so readers of
    // either property see it. name.size() counts bytes, not characters.
    XChangeProperty(m_display, window, XInternAtom(m_display, "_NET_WM_NAME", False),
                    XInternAtom(m_display, "UTF8_STRING", False), 8, PropModeReplace,
                    reinterpret_cast<const unsigned char *>(name.constData()), name.size());
    XSizeHints hints = {};
    // Marks the position and size as user-specified, which asks the window manager to honour the
    // requested geometry.
    hints.flags = USPosition | USSize;
    hints.x = geometry.x();
    hints.y = geometry.y();
    hints.width = geometry.width();
    hints.height = geometry.height();
    XSetWMNormalHints(m_display, window, &hints);
    // Maps the window and raises it above its siblings.
    XMapRaised(m_display, window);
    XSync(m_display, False);

    // Mapped and painted where the window manager put it.
    const bool shown = waitUntil(
        [&] {
            XWindowAttributes attributes = {};
            // IsViewable means the window and all its ancestors are mapped, including any frame
            // the window manager reparented it into.
            if (!XGetWindowAttributes(m_display, window, &attributes) || attributes.map_state != IsViewable)
                return false;
            int x = 0, y = 0;
            Window child = 0;
            // Converts the window's centre to root coordinates, so the check works wherever the
            // window manager placed it. For example, a 400x300 window at (100,50) is checked at
            // root point (300,200).
            XTranslateCoordinates(m_display, window, root, attributes.width / 2, attributes.height / 2, &x,
                                  &y, &child);
            return screenPixel(QPoint(x, y)) == fill;
        },
        20000);
    // Returns the window's ID only if its fill appeared at the centre within 20 s.
    return shown ? window : 0;
}
