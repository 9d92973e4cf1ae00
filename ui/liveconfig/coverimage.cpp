/*
 * Cuts square cover pictures for the broadcast form.
 */
#include "coverimage.h"

QImage CoverImage::crop(const QImage &picture)
{
    if (picture.isNull())
        return QImage();
    const QImage scaled = picture.scaled(Side, Side, Qt::KeepAspectRatioByExpanding, Qt::FastTransformation);
    // For example, 1200 x 800 scales to 900 x 600, giving left 150 and top 0.
    const int left = (scaled.width() - Side) / 2;
    const int top = (scaled.height() - Side) / 2;
    return scaled.copy(left, top, Side, Side);
}
