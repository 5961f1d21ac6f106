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

// A little-endian TIFF header whose only image claims width x height 8-bit gray pixels and holds none.
inline QByteArray tiffClaimingSize(uint32_t width, uint32_t height)
{
    QByteArray bytes("II*\0", 4);
    auto u16 = [&bytes](uint16_t v) { bytes.append(char(v & 0xFF)).append(char(v >> 8)); };
    auto u32 = [&bytes](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bytes.append(char((v >> (8 * i)) & 0xFF));
    };
    u32(8);
    const uint16_t entries = 7;
    u16(entries);
    auto entry = [&](uint16_t tag, uint16_t type, uint32_t value) {
        u16(tag);
        u16(type);
        u32(1);
        u32(value);
    };
    const uint32_t dataOffset = 8 + 2 + entries * 12 + 4;
    entry(256, 4, width);
    entry(257, 4, height);
    entry(258, 3, 8);
    entry(262, 3, 1);
    entry(273, 4, dataOffset);
    entry(277, 3, 1);
    entry(279, 4, 16);
    u32(0);
    bytes.append(QByteArray(16, '\0'));
    return bytes;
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
