#pragma once

// What the thumbnail loaders store beside each image in the disk cache:
// whether it is an embedded preview or a rendering of the whole image, and
// then the whole image's size as displayed. Streamed as one byte (preview)
// and two 32-bit integers (width, height), inside a QVariant.

#include <QMetaType>
#include <QSize>

class QDataStream;

struct CachedImageInfo
{
    bool isPreview = true;
    QSize imageSize = QSize(-1, -1);

    CachedImageInfo() = default;
    // A size with width and height of 0 or more describes a rendering of
    // that size; any other size gives a preview.
    explicit CachedImageInfo(const QSize& size);

    bool operator==(const CachedImageInfo& other) const = default;

    // Makes the type known by name to QVariant streams; safe to repeat.
    static void registerType();
};

QDataStream& operator<<(QDataStream& stream, const CachedImageInfo& info);
QDataStream& operator>>(QDataStream& stream, CachedImageInfo& info);

Q_DECLARE_METATYPE(CachedImageInfo)
