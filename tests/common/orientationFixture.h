#pragma once

// Photos that say by their EXIF how they stand: a real photo at a size that
// renders quickly, written as a JPEG with the EXIF orientation (exiv2). The
// pixels are those of the photo as stored; viewers turn them as the tag says.

#include <QFile>
#include <QImage>
#include <QSize>
#include <QString>

#include <exiv2/exiv2.hpp>

namespace QovTest {

// `photo` scaled to `size`, written to `folder`/orientation<N>.jpg with the
// EXIF orientation N (1 to 8); empty when it could not be written.
inline QString writeOrientedPhoto(const QString& photo, const QString& folder, int orientation, const QSize& size)
{
    const QString path = folder + QStringLiteral("/orientation%1.jpg").arg(orientation);
    const QImage source(photo);
    if (source.isNull() || !source.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).save(path, "JPEG", 95))
        return {};
    try {
        auto image = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
        image->readMetadata();
        image->exifData()["Exif.Image.Orientation"] = uint16_t(orientation);
        image->writeMetadata();
    } catch (const Exiv2::Error& error) {
        qWarning("exiv2 cannot write the orientation of %s: %s", qPrintable(path), error.what());
        return {};
    }
    return path;
}

} // namespace QovTest
