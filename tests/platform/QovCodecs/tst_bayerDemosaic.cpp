// The codec layer's Bayer demosaic on mosaics made here from a known picture, in each of the four
// arrangements of the 2 x 2 tile: flat colours and straight ramps come back exactly, green is
// interpolated along an edge, and only the red-green-blue 2 x 2 patterns are taken.

#include <qovTestSupport.h>

#include <QovCodecs/bayerDemosaic.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

using namespace Qov::Codecs;

namespace {

using CPixel = std::array<uint16_t, 4>;
using CTile = std::array<int, 4>; // colours at (0,0), (0,1), (1,0), (1,1)

// LibRaw's filter word for a repeated 2 x 2 tile.
unsigned filtersOf(const CTile& tile)
{
    unsigned filters = 0;
    for (unsigned row = 0; row < 8; ++row)
        for (unsigned col = 0; col < 2; ++col)
            filters |= unsigned(tile[(row % 2) * 2 + col]) << ((((row << 1) & 14) | col) << 1);
    return filters;
}

const std::array<CTile, 4> kArrangements = {{{0, 1, 1, 2}, {2, 1, 1, 0}, {1, 0, 2, 1}, {1, 2, 0, 1}}};
const char* const kArrangementNames[] = {"RGGB", "BGGR", "GRBG", "GBRG"};

using CPicture = std::function<CPixel(size_t row, size_t col)>;

// The picture sampled through the filter: each pixel keeps its own colour and a marker in channel 3.
std::vector<CPixel> mosaicOf(const CPicture& picture, size_t width, size_t height, unsigned filters)
{
    std::vector<CPixel> mosaic(width * height);
    for (size_t row = 0; row < height; ++row)
        for (size_t col = 0; col < width; ++col) {
            const int c = bayerColour(filters, row, col);
            CPixel& pixel = mosaic[row * width + col];
            pixel[size_t(c)] = picture(row, col)[size_t(c)];
            pixel[3] = 777;
        }
    return mosaic;
}

auto* asPixels(std::vector<CPixel>& pixels)
{
    return reinterpret_cast<uint16_t(*)[4]>(pixels.data());
}

// Largest difference to the picture over pixels at least `margin` from every side.
int largestError(const std::vector<CPixel>& demosaiced, const CPicture& picture, size_t width, size_t height,
                 size_t margin, int channel = -1)
{
    int largest = 0;
    for (size_t row = margin; row + margin < height; ++row)
        for (size_t col = margin; col + margin < width; ++col)
            for (int c = 0; c < 3; ++c)
                if (channel < 0 || channel == c)
                    largest = std::max(largest, std::abs(int(demosaiced[row * width + col][size_t(c)])
                                                         - int(picture(row, col)[size_t(c)])));
    return largest;
}

} // namespace

class CBayerDemosaicTest : public QObject
{
    Q_OBJECT

private slots:
    void recognisesPlainBayerOnly_data();
    void recognisesPlainBayerOnly();
    void restoresPictures_data();
    void restoresPictures();
    void edgeKeepsItsGreen_data();
    void edgeKeepsItsGreen();
};

void CBayerDemosaicTest::recognisesPlainBayerOnly_data()
{
    QTest::addColumn<uint>("filters");
    QTest::addColumn<bool>("plain");
    for (size_t i = 0; i < kArrangements.size(); ++i)
        QTest::newRow(kArrangementNames[i]) << filtersOf(kArrangements[i]) << true;
    QTest::newRow("no filter (linear raw)") << 0u << false;
    QTest::newRow("X-Trans marker") << 9u << false;
    QTest::newRow("Leaf marker") << 1u << false;
    QTest::newRow("four colours (CMYG)") << filtersOf({0, 1, 3, 2}) << false;
    QTest::newRow("greens side by side") << filtersOf({1, 1, 0, 2}) << false;
    QTest::newRow("no blue") << filtersOf({0, 1, 1, 0}) << false;
    QTest::newRow("8 x 2 tile") << (filtersOf(kArrangements[0]) ^ 0x00000f00u) << false;
}

void CBayerDemosaicTest::recognisesPlainBayerOnly()
{
    QFETCH(uint, filters);
    QFETCH(bool, plain);
    QCOMPARE(isPlainBayer(filters), plain);
    if (plain)
        return;
    // Left alone: a mosaic it does not understand keeps its values.
    const CPicture grey = [](size_t, size_t) { return CPixel{1000, 2000, 3000, 0}; };
    std::vector<CPixel> mosaic = mosaicOf(grey, 8, 8, filtersOf(kArrangements[0]));
    const std::vector<CPixel> before = mosaic;
    demosaicBayer(asPixels(mosaic), 8, 8, filters);
    QVERIFY(mosaic == before);
}

void CBayerDemosaicTest::restoresPictures_data()
{
    QTest::addColumn<int>("arrangement");
    QTest::addColumn<int>("picture");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("margin");    // pixels from the sides not checked
    QTest::addColumn<int>("tolerance"); // in levels of 65535
    const char* const pictures[] = {"flat", "horizontal ramp", "vertical ramp", "diagonal ramp", "bright flat"};
    for (int a = 0; a < 4; ++a)
        for (int p = 0; p < 5; ++p) {
            // A flat colour is exact up to the border; a ramp inside it (the border takes means).
            const bool flat = p == 0 || p == 4;
            QTest::addRow("%s %s", kArrangementNames[a], pictures[p]) << a << p << 61 << 38 << (flat ? 0 : 2)
                                                                      << (flat ? 0 : 2);
        }
    for (int size : {2, 3, 4, 5, 6})
        QTest::addRow("flat %d x %d", size, size + 1) << 0 << 0 << size << size + 1 << 0 << 0;
}

void CBayerDemosaicTest::restoresPictures()
{
    QFETCH(int, arrangement);
    QFETCH(int, picture);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, margin);
    QFETCH(int, tolerance);
    const std::array<CPicture, 5> pictures = {
        [](size_t, size_t) { return CPixel{12000, 23000, 5000, 0}; },
        [](size_t, size_t col) { return CPixel{uint16_t(1000 + 300 * col), uint16_t(20000 + 100 * col), 9000, 0}; },
        [](size_t row, size_t) { return CPixel{4000, uint16_t(30000 - 250 * row), uint16_t(100 + 700 * row), 0}; },
        [](size_t row, size_t col) {
            return CPixel{uint16_t(500 + 90 * row + 70 * col), uint16_t(8000 + 40 * row + 110 * col),
                          uint16_t(60000 - 200 * row - 150 * col), 0};
        },
        [](size_t, size_t) { return CPixel{65535, 65535, 64000, 0}; },
    };
    const CPicture& source = pictures[size_t(picture)];
    const unsigned filters = filtersOf(kArrangements[size_t(arrangement)]);
    std::vector<CPixel> pixels = mosaicOf(source, size_t(width), size_t(height), filters);
    demosaicBayer(asPixels(pixels), size_t(width), size_t(height), filters);
    const int error = largestError(pixels, source, size_t(width), size_t(height), size_t(margin));
    QVERIFY2(error <= tolerance, qPrintable(QStringLiteral("largest error %1 levels").arg(error)));
    QVERIFY(std::all_of(pixels.begin(), pixels.end(), [](const CPixel& pixel) { return pixel[3] == 777; }));
}

void CBayerDemosaicTest::edgeKeepsItsGreen_data()
{
    QTest::addColumn<int>("arrangement");
    QTest::addColumn<bool>("vertical");
    for (int a = 0; a < 4; ++a) {
        QTest::addRow("%s vertical edge", kArrangementNames[a]) << a << true;
        QTest::addRow("%s horizontal edge", kArrangementNames[a]) << a << false;
    }
}

void CBayerDemosaicTest::edgeKeepsItsGreen()
{
    // A sharp edge between a dark and a bright colour: green is interpolated along it, so it is
    // exact on both sides (across it, a pixel beside the edge would take half of each side).
    QFETCH(int, arrangement);
    QFETCH(bool, vertical);
    constexpr size_t kSize = 40;
    const CPixel dark{3000, 2000, 6000, 0};
    const CPixel bright{50000, 60000, 40000, 0};
    const CPicture edge = [&](size_t row, size_t col) { return (vertical ? col : row) < 17 ? dark : bright; };
    const unsigned filters = filtersOf(kArrangements[size_t(arrangement)]);
    std::vector<CPixel> pixels = mosaicOf(edge, kSize, kSize, filters);
    demosaicBayer(asPixels(pixels), kSize, kSize, filters);
    const int greenError = largestError(pixels, edge, kSize, kSize, 2, 1);
    QVERIFY2(greenError == 0, qPrintable(QStringLiteral("green off by %1 levels").arg(greenError)));
}

QOV_TEST_GUILESS_MAIN(CBayerDemosaicTest)
#include "tst_bayerDemosaic.moc"
