#pragma once

#include <QByteArray>
#include <QImage>

// Renders text as a QR code picture (byte mode, error correction M), black on white.
class QRCodeImage
{
public:
    // Each module becomes `scale` x `scale` pixels; a quiet zone of four modules surrounds the symbol.
    // Null image when the text cannot be encoded.
    static QImage render(const QByteArray &text, int scale = 4);
    // The symbol at the largest whole module size that fits, centred on a white side x side square.
    static QImage renderFitting(const QByteArray &text, int side);
    static bool available();
};
