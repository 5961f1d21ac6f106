/*
 * Converts a picture to a 32-bit format, then scales it into the box: 400 × 300 in 160 × 160
 * becomes 160 × 120.
 */
#include "thumbnailFitting.h"

namespace FileBrowser {

QImage fitThumbnail(const QImage& picture, const QSize& box)
{
    if (picture.isNull())
        return QImage();
    const QImage::Format format = picture.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                            : QImage::Format_RGB32;
    const QSize fitted = box.isEmpty() ? picture.size() : picture.size().scaled(box, Qt::KeepAspectRatio);
    // A very thin picture can lose a side: 1000 × 1 in 100 × 100 gets height 0.
    if (fitted.isEmpty())
        return QImage();
    if (fitted == picture.size())
        return picture.convertToFormat(format);
    return picture.convertToFormat(format).scaled(fitted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace FileBrowser
