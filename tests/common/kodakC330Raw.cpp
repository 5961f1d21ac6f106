/*
 * Scales a photo to a fixed frame and packs each pair of pixels into four bytes: luma, blue
 * chroma, luma, red chroma. The output is 1232 * 912 * 2 = 2247168 bytes whatever the photo's
 * size.
 */
#include "kodakC330Raw.h"

#include <QByteArray>
#include <QFile>
#include <QImage>

#include <algorithm>

namespace QovTest {

bool writeKodakC330Raw(const QString& photoPath, const QString& rawPath)
{
    constexpr int kWidth = 1232; // LibRaw shows 1216 of them
    constexpr int kHeight = 912;
    const QImage photo = QImage(photoPath)
                             .scaled(kWidth, kHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                             .convertToFormat(QImage::Format_RGB888);
    // An unreadable photo stays a null image through scaling and conversion, so one check
    // suffices.
    if (photo.isNull())
        return false;
    QByteArray raw(qsizetype(kWidth) * kHeight * 2, '\0');
    for (int y = 0; y < kHeight; ++y) {
        const uchar* rgb = photo.constScanLine(y);
        char* out = raw.data() + qsizetype(y) * kWidth * 2;
        for (int x = 0; x < kWidth; x += 2) {
            const uchar* a = rgb + x * 3;
            const uchar* b = a + 3;
            // The reader's inverse: green = luma - (blue + red + 2) / 4, red and blue as chroma over green.
            const int blue = std::clamp(((a[2] - a[1]) + (b[2] - b[1])) / 2, -128, 127);
            const int red = std::clamp(((a[0] - a[1]) + (b[0] - b[1])) / 2, -128, 127);
            // For two pixels of (200, 100, 50), blue is -50, red 100 and shift 13: luma 113 gives
            // green 100 back. The shift rounds negative sums down, where / 4 would round towards
            // zero.
            const int shift = (blue + red + 2) >> 2;
            out[x * 2] = char(std::clamp(a[1] + shift, 0, 255));
            out[x * 2 + 1] = char(blue + 128);
            out[x * 2 + 2] = char(std::clamp(b[1] + shift, 0, 255));
            out[x * 2 + 3] = char(red + 128);
        }
    }
    QFile file(rawPath);
    return file.open(QIODevice::WriteOnly) && file.write(raw) == raw.size() && file.flush();
}

} // namespace QovTest
