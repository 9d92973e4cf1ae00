#pragma once

// Known pictures on the test's own X server, for checking what screen and window captures show.
// The root window gets a background of coloured boxes (the server repaints it on every exposure,
// so nothing can leave it half drawn); plain windows of one colour can be opened on top, managed by
// openbox where a capture lists windows through the window manager.
#include <QColor>
#include <QList>
#include <QProcess>
#include <QRect>
#include <QSize>
#include <QString>
#include <memory>

struct ScreenBox
{
    QRect rect;
    QColor color;
};

class XScreenFixture
{
public:
    XScreenFixture();
    ~XScreenFixture(); // closes its windows, stops its window manager, clears the root

    bool isOpen() const { return m_display != nullptr; }
    QSize screenSize() const;

    // Fills the root window with background and the boxes over it, and waits until the server
    // shows exactly that at every box's centre.
    bool paintRoot(const QColor &background, const QList<ScreenBox> &boxes);
    // The pixel the server shows now (an invalid colour when it cannot be read).
    QColor screenPixel(const QPoint &at) const;

    // Starts openbox on this display and waits until it manages the screen.
    bool startWindowManager(QString *error);
    // A managed top-level window of one colour with this title, mapped and painted; 0 on failure.
    unsigned long openWindow(const QString &title, const QRect &geometry, const QColor &fill);

private:
    unsigned long pixelOf(const QColor &color) const;
    bool waitForWindowManager(int timeoutMs) const;

    struct _XDisplay *m_display = nullptr;
    QList<unsigned long> m_windows;
    std::unique_ptr<QProcess> m_windowManager;
};
