/*
 * Draws QR codes with libqrencode when built with LMR_HAVE_QRENCODE; otherwise every render is a
 * null image and available() is false. render() paints each dark module as a scale-sized black
 * square inside a white margin. renderFitting() renders at scale 1 to learn the symbol's size,
 * then enlarges it by the largest whole factor that fits and centres it.
 */
#include "qrcodeimage.h"

#include <QPainter>

#ifdef LMR_HAVE_QRENCODE
#include <qrencode.h>
#endif

namespace {
constexpr int QuietZone = 4;
}

bool QRCodeImage::available()
{
#ifdef LMR_HAVE_QRENCODE
    return true;
#else
    return false;
#endif
}

QImage QRCodeImage::renderFitting(const QByteArray &text, int side)
{
    const QImage unit = render(text, 1);
    // A side smaller than the scale-1 image returns that image as it is, larger than asked.
    if (unit.isNull() || side < unit.width())
        return unit;
    // For example, a 21-module symbol is 29 pixels at scale 1. For side 200, scale is 6, the
    // symbol is 174 pixels, and it is drawn 13 pixels in from each edge.
    const int scale = side / unit.width();
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    const QImage symbol = unit.scaled(unit.size() * scale, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    painter.drawImage((side - symbol.width()) / 2, (side - symbol.height()) / 2, symbol);
    return image;
}

QImage QRCodeImage::render(const QByteArray &text, int scale)
{
#ifdef LMR_HAVE_QRENCODE
    if (text.isEmpty() || scale < 1)
        return QImage();
    // Version 0 lets the library choose the smallest symbol that holds the bytes.
    QRcode *code = QRcode_encodeData(text.size(), reinterpret_cast<const unsigned char *>(text.constData()),
                                     0, QR_ECLEVEL_M);
    if (!code)
        return QImage();
    const int modules = code->width;
    const int side = (modules + 2 * QuietZone) * scale;
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    for (int y = 0; y < modules; ++y) {
        for (int x = 0; x < modules; ++x) {
            // The low bit of each module byte marks a dark module.
            if (code->data[y * modules + x] & 1)
                painter.fillRect((x + QuietZone) * scale, (y + QuietZone) * scale, scale, scale, Qt::black);
        }
    }
    painter.end();
    QRcode_free(code);
    return image;
#else
    Q_UNUSED(text)
    Q_UNUSED(scale)
    return QImage();
#endif
}
