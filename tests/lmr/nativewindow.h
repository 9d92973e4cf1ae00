#pragma once

#include <QImage>
#include <QWidget>

// A top-level native window the engine draws into (Qt must not paint over it).
class NativeWindow : public QWidget
{
public:
    NativeWindow(int width, int height)
    {
        setAttribute(Qt::WA_NativeWindow);
        setAttribute(Qt::WA_PaintOnScreen);
        setAttribute(Qt::WA_NoSystemBackground);
        setAttribute(Qt::WA_OpaquePaintEvent);
        setFixedSize(width, height);
    }
    QPaintEngine *paintEngine() const override { return nullptr; }
    uintptr_t handle() { return static_cast<uintptr_t>(winId()); }
    // What the X server shows in the window now.
    QImage grab();
};
