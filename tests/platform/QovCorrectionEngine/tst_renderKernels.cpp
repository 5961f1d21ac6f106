// The renderer's pixel kernels against straightforward computations: the source sampling against
// a per-pixel computation written from the definition (the output pixel centre mapped into the
// chosen pyramid level, then the mean over the footprint's square or a bilinear read, with the
// level's edge pixels repeated outwards), and the output conversion of whole rows against the
// same conversion pixel by pixel.

#include "engineTestUtil.h"
#include "colourSpace.h"
#include "resampler.h"

#include <QtTest>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

using namespace EngineTest;

namespace {

struct CFrame
{
    Qov::CAffine map;
    int width = 0;
    int height = 0;
};

// A map turning the output by `degrees` and reading `perPixel` source pixels per output pixel at
// `scale`, with a frame that shows the whole source plus a margin of two output pixels (where
// there is no picture).
CFrame frameFor(int sourceWidth, int sourceHeight, double degrees, double perPixel, int scale)
{
    const double angle = degrees * M_PI / 180.0;
    const double k = perPixel / std::ldexp(1.0, scale);
    Qov::CAffine linear;
    linear.a = k * std::cos(angle);
    linear.b = -k * std::sin(angle);
    linear.c = k * std::sin(angle);
    linear.d = k * std::cos(angle);
    Qov::CAffine inverse;
    linear.inverted(inverse);
    double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
    for (const double sx : {0.0, double(sourceWidth)})
        for (const double sy : {0.0, double(sourceHeight)}) {
            double ox = 0, oy = 0;
            inverse.map(sx, sy, ox, oy);
            x0 = std::min(x0, ox);
            y0 = std::min(y0, oy);
            x1 = std::max(x1, ox);
            y1 = std::max(y1, oy);
        }
    const double step = std::ldexp(1.0, scale);
    const double margin = 2 * step;
    CFrame frame;
    frame.map = linear;
    linear.map(x0 - margin, y0 - margin, frame.map.tx, frame.map.ty);
    frame.width = int(std::ceil((x1 - x0 + 2 * margin) / step));
    frame.height = int(std::ceil((y1 - y0 + 2 * margin) / step));
    return frame;
}

const float* levelPixel(const Qov::CFloatImage& level, int x, int y)
{
    return level.row(std::clamp(y, 0, level.height - 1)) + size_t(std::clamp(x, 0, level.width - 1)) * 3;
}

// Length of pixel i's extent [i - 0.5, i + 0.5] inside [low, high].
double overlap(int i, double low, double high)
{
    return std::max(0.0, std::min(high, i + 0.5) - std::max(low, i - 0.5));
}

// The expected value of output pixel (x, y); false where the pixel centre lies so close to the
// source's border that inside and outside are both right.
bool expected(const Qov::CRenderSource& source, const CFrame& frame, int scale, int levelIndex, double box, int x,
              int y, double rgb[3])
{
    rgb[0] = rgb[1] = rgb[2] = Qov::CResampler::kFill;
    if (x < 0 || y < 0 || x >= frame.width || y >= frame.height)
        return true;
    const double step = std::ldexp(1.0, scale);
    double sx = 0, sy = 0;
    frame.map.map((x + 0.5) * step, (y + 0.5) * step, sx, sy);
    const double near = 1e-3;
    auto borderline = [&](double v, double end) { return std::abs(v) < near || std::abs(v - end) < near; };
    if (borderline(sx, source.width()) || borderline(sy, source.height()))
        return false;
    if (sx < 0 || sy < 0 || sx > source.width() || sy > source.height())
        return true;
    const Qov::CFloatImage& level = source.level(levelIndex);
    const double size = std::ldexp(1.0, levelIndex);
    const double u = sx / size - 0.5;
    const double v = sy / size - 0.5;
    if (box > 0) {
        const int firstX = int(std::floor(u - box / 2)) - 1;
        const int firstY = int(std::floor(v - box / 2)) - 1;
        double sum[3] = {0, 0, 0};
        for (int j = firstY; j <= firstY + 4; ++j)
            for (int i = firstX; i <= firstX + 4; ++i) {
                const double weight = overlap(i, u - box / 2, u + box / 2) * overlap(j, v - box / 2, v + box / 2)
                                      / (box * box);
                const float* p = levelPixel(level, i, j);
                for (int c = 0; c < 3; ++c)
                    sum[c] += weight * p[c];
            }
        std::copy_n(sum, 3, rgb);
        return true;
    }
    const int ix = int(std::floor(u));
    const int iy = int(std::floor(v));
    const double fx = u - ix;
    const double fy = v - iy;
    for (int c = 0; c < 3; ++c) {
        const double top = levelPixel(level, ix, iy)[c] * (1 - fx) + levelPixel(level, ix + 1, iy)[c] * fx;
        const double bottom = levelPixel(level, ix, iy + 1)[c] * (1 - fx) + levelPixel(level, ix + 1, iy + 1)[c] * fx;
        rgb[c] = top * (1 - fy) + bottom * fy;
    }
    return true;
}

} // namespace

class CRenderKernelsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void matchesDefinition_data();
    void matchesDefinition();
    void nearestCopiesSourcePixels_data();
    void nearestCopiesSourcePixels();
    void outputRowsMatchPixels_data();
    void outputRowsMatchPixels();

private:
    Qov::CRenderSourcePtr m_source;
};

void CRenderKernelsTest::initTestCase()
{
    // Noise over a gradient, odd sizes, so every level has a last pixel that is not a pair's.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> noise(-60, 60);
    const Qov::Codecs::CImageBuffer buffer = makeBuffer(483, 331, [&](int x, int y, uint8_t* rgb) {
        rgb[0] = uint8_t(std::clamp(x * 255 / 483 + noise(random), 0, 255));
        rgb[1] = uint8_t(std::clamp(y * 255 / 331 + noise(random), 0, 255));
        rgb[2] = uint8_t(std::clamp(128 + noise(random) * 2, 0, 255));
    });
    m_source = Qov::CRenderSource::fromBuffer(buffer, {});
    QVERIFY(m_source);
    QVERIFY(m_source->levelCount() >= 3);
}

void CRenderKernelsTest::matchesDefinition_data()
{
    QTest::addColumn<double>("degrees");
    QTest::addColumn<double>("perPixel"); // source pixels per output pixel
    QTest::addColumn<int>("scale");
    QTest::addColumn<int>("level");
    QTest::addColumn<double>("box"); // 0: bilinear
    QTest::newRow("area, quarter turn and straightening") << 90.5 << 2.7 << 0 << 1 << 1.35;
    QTest::newRow("area, other quarter turn") << -89.2 << 3.9 << 0 << 1 << 1.95;
    QTest::newRow("area, slightly turned") << 3.0 << 3.6 << 0 << 1 << 1.8;
    QTest::newRow("area at scale 1, finest level") << 180.7 << 1.5 << 1 << 0 << 1.5;
    QTest::newRow("area, coarser level") << 0.5 << 5.0 << 0 << 2 << 1.25;
    QTest::newRow("bilinear, quarter turn") << -90.3 << 0.8 << 0 << 0 << 0.0;
    QTest::newRow("bilinear, slightly turned, scale 1") << 2.0 << 0.9 << 1 << 0 << 0.0;
}

// Every pixel of a tile larger than the frame equals the definition within float rounding, with
// and without the AVX2 kernels, and a tile inside the frame gives exactly the same pixels as the
// large one.
void CRenderKernelsTest::matchesDefinition()
{
    QFETCH(double, degrees);
    QFETCH(double, perPixel);
    QFETCH(int, scale);
    QFETCH(int, level);
    QFETCH(double, box);
    const CFrame frame = frameFor(m_source->width(), m_source->height(), degrees, perPixel, scale);
    const Qov::CResampler resampler(*m_source, frame.map, nullptr, scale, frame.width, frame.height);
    QCOMPARE(resampler.levelIndex(), level);
    QVERIFY(std::abs(resampler.boxWidth() - box) < 1e-9);

    const int border = 3;
    const int width = frame.width + 2 * border;
    const int height = frame.height + 2 * border;
    std::vector<float> pixels(size_t(width) * height * 3, -7.f);
    resampler.fill({pixels.data(), -border, -border, width, height, size_t(width) * 3});
    int checked = 0;
    int inside = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            double rgb[3];
            if (!expected(*m_source, frame, scale, level, box, x - border, y - border, rgb))
                continue;
            ++checked;
            inside += rgb[0] != Qov::CResampler::kFill || rgb[1] != Qov::CResampler::kFill;
            const float* got = &pixels[(size_t(y) * width + x) * 3];
            for (int c = 0; c < 3; ++c)
                QVERIFY2(std::abs(got[c] - rgb[c]) <= 2e-6 + 2e-6 * std::abs(rgb[c]),
                         qPrintable(QString("pixel %1,%2 channel %3: %4, expected %5")
                                        .arg(x - border)
                                        .arg(y - border)
                                        .arg(c)
                                        .arg(got[c])
                                        .arg(rgb[c])));
        }
    QVERIFY(checked > width * height * 9 / 10);
    QVERIFY(inside > frame.width * frame.height / 3);

    // The plain build of the kernels (for processors without AVX2) gives the same pixels.
    Qov::CResampler::allowWideKernels(false);
    const Qov::CResampler plain(*m_source, frame.map, nullptr, scale, frame.width, frame.height);
    Qov::CResampler::allowWideKernels(true);
    std::vector<float> plainPixels(pixels.size(), -7.f);
    plain.fill({plainPixels.data(), -border, -border, width, height, size_t(width) * 3});
    QVERIFY(plainPixels == pixels);

    // A tile at odd offsets, narrower than the frame.
    const int tx = 37, ty = 11, tw = frame.width - 45, th = frame.height - 20;
    std::vector<float> part(size_t(tw) * th * 3, -7.f);
    resampler.fill({part.data(), tx, ty, tw, th, size_t(tw) * 3});
    for (int y = 0; y < th; ++y)
        QVERIFY(std::equal(part.begin() + ptrdiff_t(y) * tw * 3, part.begin() + ptrdiff_t(y + 1) * tw * 3,
                           pixels.begin() + ptrdiff_t((y + ty + border) * width + tx + border) * 3));
}

void CRenderKernelsTest::nearestCopiesSourcePixels_data()
{
    QTest::addColumn<int>("a");
    QTest::addColumn<int>("b");
    QTest::addColumn<int>("c");
    QTest::addColumn<int>("d");
    QTest::addColumn<int>("shiftX"); // output pixel 0 reads this source column (before the turn)
    QTest::addColumn<int>("shiftY");
    QTest::newRow("upright, margin on every side") << 1 << 0 << 0 << 1 << -2 << -3;
    QTest::newRow("upright, cut on the left and top") << 1 << 0 << 0 << 1 << 40 << 25;
    QTest::newRow("mirrored") << -1 << 0 << 0 << 1 << 485 << -1;
    QTest::newRow("quarter turn") << 0 << -1 << 1 << 0 << 333 << -2;
}

// At full size with a map of whole pixels, each output pixel is one source pixel, or the fill
// outside the source, whatever the tile's offset.
void CRenderKernelsTest::nearestCopiesSourcePixels()
{
    QFETCH(int, a);
    QFETCH(int, b);
    QFETCH(int, c);
    QFETCH(int, d);
    QFETCH(int, shiftX);
    QFETCH(int, shiftY);
    // The map takes pixel corners; pixel centres then move by half a pixel through the linear part.
    Qov::CAffine map;
    map.a = a;
    map.b = b;
    map.c = c;
    map.d = d;
    map.tx = shiftX + 0.5 - 0.5 * (a + b);
    map.ty = shiftY + 0.5 - 0.5 * (c + d);
    const int frameWidth = 520;
    const int frameHeight = 500;
    const Qov::CResampler resampler(*m_source, map, nullptr, 0, frameWidth, frameHeight);
    QCOMPARE(resampler.levelIndex(), 0);
    const Qov::CFloatImage& level = m_source->level(0);
    for (const QRect tile : {QRect(-3, -2, frameWidth + 6, frameHeight + 5), QRect(29, 13, 201, 77)}) {
        std::vector<float> pixels(size_t(tile.width()) * tile.height() * 3, -7.f);
        resampler.fill({pixels.data(), tile.x(), tile.y(), tile.width(), tile.height(), size_t(tile.width()) * 3});
        int inside = 0;
        for (int y = 0; y < tile.height(); ++y)
            for (int x = 0; x < tile.width(); ++x) {
                const int ox = tile.x() + x;
                const int oy = tile.y() + y;
                const int sx = a * ox + b * oy + shiftX;
                const int sy = c * ox + d * oy + shiftY;
                const bool inFrame = ox >= 0 && oy >= 0 && ox < frameWidth && oy < frameHeight;
                const bool inSource = sx >= 0 && sy >= 0 && sx < level.width && sy < level.height;
                const float* got = &pixels[(size_t(y) * tile.width() + x) * 3];
                const float fill[3] = {Qov::CResampler::kFill, Qov::CResampler::kFill, Qov::CResampler::kFill};
                const float* want = inFrame && inSource ? levelPixel(level, sx, sy) : fill;
                inside += inFrame && inSource;
                QVERIFY2(std::equal(got, got + 3, want),
                         qPrintable(QString("output pixel %1,%2 (source %3,%4)").arg(ox).arg(oy).arg(sx).arg(sy)));
            }
        QVERIFY(inside > 0);
    }
}

void CRenderKernelsTest::outputRowsMatchPixels_data()
{
    QTest::addColumn<QByteArray>("profile");
    const std::vector<uint8_t> srgb = Qov::Codecs::CColourProfile::srgb().iccBytes();
    const std::vector<uint8_t> adobe = Qov::Codecs::CColourProfile::adobeRgb().iccBytes();
    QTest::newRow("sRGB") << QByteArray(reinterpret_cast<const char*>(srgb.data()), int(srgb.size()));
    QTest::newRow("Adobe RGB") << QByteArray(reinterpret_cast<const char*>(adobe.data()), int(adobe.size()));
}

// A row of linear values of every kind (negative, zero, below the table, in it, at and above 1, not
// a number) converts exactly as its pixels do one by one, in place and out of place, in long and
// in short rows.
void CRenderKernelsTest::outputRowsMatchPixels()
{
    QFETCH(QByteArray, profile);
    const Qov::COutputConversion conversion(std::vector<uint8_t>(profile.begin(), profile.end()));
    QVERIFY(conversion.isValid());
    std::vector<float> linear = {0.f,
                                 -0.f,
                                 -0.2f,
                                 1e-7f,
                                 1e-30f,
                                 std::ldexp(1.f, -20),
                                 std::nextafter(std::ldexp(1.f, -20), 0.f),
                                 1.f,
                                 std::nextafter(1.f, 0.f),
                                 1.5f,
                                 1e30f,
                                 std::numeric_limits<float>::infinity(),
                                 std::numeric_limits<float>::quiet_NaN(),
                                 0.5f,
                                 0.18f};
    std::mt19937 random(3);
    std::uniform_real_distribution<float> spread(-0.1f, 1.2f);
    std::uniform_real_distribution<float> octave(-24.f, 0.5f);
    for (int i = 0; i < 3000; ++i)
        linear.push_back(i % 2 ? spread(random) : std::exp2(octave(random)));
    // Pixels of 3 floats; a count that leaves a remainder after groups of four.
    linear.resize(linear.size() / 3 * 3);
    const uint32_t count = uint32_t(linear.size() / 3);
    QVERIFY(count % 4 != 0);
    std::vector<float> single(linear.size());
    for (uint32_t i = 0; i < count; ++i)
        conversion.convertRow(linear.data() + i * 3, single.data() + i * 3, 1);
    std::vector<float> row(linear.size());
    conversion.convertRow(linear.data(), row.data(), count);
    std::vector<float> inPlace = linear;
    conversion.convertRow(inPlace.data(), inPlace.data(), count);
    // Short rows (five pixels: a group of four and one more) take the narrower paths.
    std::vector<float> shortRows(linear.size());
    for (uint32_t i = 0; i < count; i += 5)
        conversion.convertRow(linear.data() + i * 3, shortRows.data() + i * 3, std::min(5u, count - i));
    for (size_t i = 0; i < linear.size(); ++i) {
        QVERIFY2(row[i] == single[i] && inPlace[i] == single[i] && shortRows[i] == single[i],
                 qPrintable(QString("value %1 (%2): %3, %4 in place, %5 in short rows, %6 alone")
                                .arg(i)
                                .arg(linear[i])
                                .arg(row[i])
                                .arg(inPlace[i])
                                .arg(shortRows[i])
                                .arg(single[i])));
        QVERIFY(single[i] >= 0.f && single[i] <= 1.f);
    }
}

QOV_TEST_GUILESS_MAIN(CRenderKernelsTest)

#include "tst_renderKernels.moc"
