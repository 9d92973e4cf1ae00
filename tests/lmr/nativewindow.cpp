/*
 * Grabs the window's current pixels from the primary screen as RGB32, or an empty image.
 */
#include "nativewindow.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

QImage NativeWindow::grab()
{
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return QImage();
    return screen->grabWindow(winId()).toImage().convertToFormat(QImage::Format_RGB32);
}
