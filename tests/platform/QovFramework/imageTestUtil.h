#pragma once

// Helpers shared by the image framework tests: photo paths, files made in code and pixel comparison.

#include <Qov/Image.h>
#include <Qov/PixelData.h>
#include <qovTestSupport.h>

#include <QByteArray>
#include <QString>
#include <cmath>
#include <vector>

namespace ImageTest {

inline std::string photo(const char* name)
{
    return (QovTest::testDataDir() + "/photos/" + QString::fromUtf8(name)).toStdString();
}

inline QByteArray readBytes(const std::string& path)
{
    return QovTest::readFile(QString::fromStdString(path));
}

// All pixels as linear-free RGB floats 0..1 in the image's own encoding, row after row.
inline std::vector<float> rgbOf(const Qov::Image& image)
{
    std::vector<float> values(size_t(image.Width()) * size_t(image.Height()) * 3);
    if (!image.ReadPixels(Qov::Rect(0, 0, image.Width(), image.Height()), Qov::PixelFormat::RGBFloat, values.data(),
                          size_t(image.Width()) * 3 * sizeof(float))) {
        values.clear();
    }
    return values;
}

inline double meanOf(const std::vector<float>& values)
{
    double sum = 0;
    for (float v : values)
        sum += v;
    return values.empty() ? 0.0 : sum / double(values.size());
}

// Releases a reference-counted framework object at the end of a scope.
struct CRelease
{
    const Qov::Object* object;
    ~CRelease()
    {
        if (object)
            object->Release();
    }
};

} // namespace ImageTest
