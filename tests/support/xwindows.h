#pragma once

#include <QList>
#include <QString>

// Finds and closes top-level windows of other processes on the test's X server.
class XWindows
{
public:
    XWindows();
    ~XWindows();
    bool isOpen() const { return m_display != nullptr; }

    // Viewable windows whose title is exactly the text.
    QList<unsigned long> find(const QString &title);
    // Polls (spinning the Qt event loop) until one exists; 0 after the timeout.
    unsigned long waitFor(const QString &title, int timeoutMs);
    // Asks the window to close, as a window manager's close button does.
    void requestClose(unsigned long window);
    // A real left click (through the XTEST extension) at a point of the window.
    bool click(unsigned long window, int x, int y);

private:
    QString title(unsigned long window);
    void collect(unsigned long window, const QString &title, QList<unsigned long> &found);

    void *m_display = nullptr;
};
