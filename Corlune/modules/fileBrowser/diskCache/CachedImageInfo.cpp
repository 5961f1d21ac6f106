/*
 * Builds, registers and streams the record kept with a cached image; both stream operators must
 * keep the same field order, as the bytes carry no field names.
 */
#include "CachedImageInfo.h"

#include <QDataStream>

CachedImageInfo::CachedImageInfo(const QSize& size)
{
    if (size.width() >= 0 && size.height() >= 0) {
        isPreview = false;
        imageSize = size;
    }
}

void CachedImageInfo::registerType()
{
    qRegisterMetaType<CachedImageInfo>("CachedImageInfo");
}

QDataStream& operator<<(QDataStream& stream, const CachedImageInfo& info)
{
    return stream << info.isPreview << info.imageSize;
}

QDataStream& operator>>(QDataStream& stream, CachedImageInfo& info)
{
    return stream >> info.isPreview >> info.imageSize;
}
