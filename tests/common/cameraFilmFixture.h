#pragma once

// Photos whose camera recorded a film simulation: a copy of a camera JPEG
// with the maker-note tags the film simulation is read from written in.

#include <QFile>
#include <QString>

#include <exiv2/exiv2.hpp>

namespace QovTest {

// Copies `cameraJpeg` to `folder`/`name`.jpg and writes the colour mode and
// film mode tags into it (a negative value removes the tag). Empty when the
// copy could not be made.
inline QString writeCameraFilmFixture(const QString& cameraJpeg, const QString& folder, const QString& name,
                                      int colorMode, int filmMode)
{
    const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".jpg");
    QFile::remove(path);
    if (!QFile::copy(cameraJpeg, path))
        return {};
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    auto image = Exiv2::ImageFactory::open(path.toStdString());
    image->readMetadata();
    Exiv2::ExifData& exif = image->exifData();
    const auto setTag = [&](const char* key, int value) {
        const auto found = exif.findKey(Exiv2::ExifKey(key));
        if (found != exif.end())
            exif.erase(found);
        if (value >= 0)
            exif[key] = uint16_t(value);
    };
    setTag("Exif.Fujifilm.Color", colorMode);
    setTag("Exif.Fujifilm.FilmMode", filmMode);
    image->writeMetadata();
    return path;
}

} // namespace QovTest
