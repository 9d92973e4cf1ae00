#pragma once

#include <QImage>

class CoverImage
{
public:
    static constexpr int Side = 600;

    // Scales the picture to cover Side x Side (aspect kept) and cuts the centred square.
    // Null for a null picture.
    static QImage crop(const QImage &picture);
};
