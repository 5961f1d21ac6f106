#pragma once

// Small helpers shared by the codec tests: test photo paths, file bytes and pixel statistics.

#include <QovCodecs/codecs.h>
#include <QovCodecs/colourProfile.h>
#include <qovTestSupport.h>

#include <cmath>

namespace CodecTest {

inline std::string photo(const char* name)
{
    return (QovTest::testDataDir() + "/photos/" + QString::fromUtf8(name)).toStdString();
}

inline QByteArray readBytes(const std::string& path)
{
    return QovTest::readFile(QString::fromStdString(path));
}

// Sample value scaled to 0..1.
inline double sampleAt(const Qov::Codecs::CImageBuffer& image, size_t index)
{
    if (image.bitsPerSample > 8) {
        return reinterpret_cast<const uint16_t*>(image.pixels->data())[index] / 65535.0;
    }
    return image.pixels->data()[index] / 255.0;
}

inline double meanOf(const Qov::Codecs::CImageBuffer& image)
{
    const size_t count = size_t(image.width) * image.height * image.channels;
    double sum = 0;
    for (size_t i = 0; i < count; ++i) {
        sum += sampleAt(image, i);
    }
    return count ? sum / double(count) : 0.0;
}

// Share of samples at the top of the range.
inline double clippedShare(const Qov::Codecs::CImageBuffer& image)
{
    const size_t count = size_t(image.width) * image.height * image.channels;
    size_t clipped = 0;
    for (size_t i = 0; i < count; ++i) {
        clipped += sampleAt(image, i) >= 0.999 ? 1 : 0;
    }
    return count ? double(clipped) / double(count) : 0.0;
}

// Mean absolute difference per sample, 0..1; -1 when the shapes differ.
inline double meanAbsDifference(const Qov::Codecs::CImageBuffer& a, const Qov::Codecs::CImageBuffer& b)
{
    if (a.width != b.width || a.height != b.height || a.channels != b.channels) {
        return -1;
    }
    const size_t count = size_t(a.width) * a.height * a.channels;
    double sum = 0;
    for (size_t i = 0; i < count; ++i) {
        sum += std::abs(sampleAt(a, i) - sampleAt(b, i));
    }
    return count ? sum / double(count) : 0.0;
}

} // namespace CodecTest
