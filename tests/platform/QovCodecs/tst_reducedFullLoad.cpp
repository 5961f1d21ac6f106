// Full loads for small renders (CLoadOptions::fullMinLongSide): the decoded size for a requested
// long side, the metadata keeping the file's size, pixels close to a shrunk full decode, raws at
// half size, TIFFs averaged block by block in every layout or taken from their own reduced image,
// and loads without a request left exactly as they were.

#include "codecTestUtil.h"
#include <processUsage.h>
#include <tiffFixtures.h>

#include <QTemporaryDir>

#include <cstring>

using namespace Qov::Codecs;
using CodecTest::photo;

namespace {

CStatus loadFor(const std::string& path, uint32_t minLongSide, CImageBuffer& image, CMetadata& metadata)
{
    CLoadOptions options;
    options.fullMinLongSide = minLongSide;
    return loadFull(path, options, image, metadata);
}

bool samePixels(const CImageBuffer& a, const CImageBuffer& b)
{
    if (a.width != b.width || a.height != b.height || a.channels != b.channels || a.bitsPerSample != b.bitsPerSample) {
        return false;
    }
    const size_t rowBytes = size_t(a.width) * a.channels * (a.bitsPerSample > 8 ? 2 : 1);
    for (uint32_t y = 0; y < a.height; ++y) {
        if (std::memcmp(a.row(y), b.row(y), rowBytes) != 0) {
            return false;
        }
    }
    return true;
}

// The mean of each factor x factor block of an 8-bit RGB image whose sides the factor divides.
CImageBuffer boxShrunk(const CImageBuffer& image, uint32_t factor)
{
    const uint32_t width = image.width / factor;
    const uint32_t height = image.height / factor;
    std::vector<uint8_t> out(size_t(width) * height * 3);
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            for (uint32_t c = 0; c < 3; ++c) {
                uint32_t sum = 0;
                for (uint32_t dy = 0; dy < factor; ++dy) {
                    const uint8_t* row = image.row(y * factor + dy);
                    for (uint32_t dx = 0; dx < factor; ++dx) {
                        sum += row[(x * factor + dx) * 3 + c];
                    }
                }
                out[(size_t(y) * width + x) * 3 + c] = uint8_t((sum + factor * factor / 2) / (factor * factor));
            }
        }
    }
    return CImageBuffer::fromStorage(width, height, 3, 8, std::move(out));
}

// The largest difference between a reduced decode and the mean of each factor x factor block of
// the full decode (the blocks of the right and bottom edges being smaller); -1 when the reduced
// decode does not have the size of those blocks.
double largestBlockMeanDifference(const CImageBuffer& reduced, const CImageBuffer& whole, uint32_t factor)
{
    const uint32_t width = (whole.width + factor - 1) / factor;
    const uint32_t height = (whole.height + factor - 1) / factor;
    if (reduced.width != width || reduced.height != height || reduced.bitsPerSample != whole.bitsPerSample
        || reduced.channels != 3 || whole.channels != 3) {
        return -1;
    }
    const double top = whole.bitsPerSample > 8 ? 65535.0 : 255.0;
    double largest = 0;
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            for (uint32_t c = 0; c < 3; ++c) {
                double sum = 0;
                double count = 0;
                for (uint32_t wy = y * factor; wy < std::min(whole.height, (y + 1) * factor); ++wy) {
                    for (uint32_t wx = x * factor; wx < std::min(whole.width, (x + 1) * factor); ++wx) {
                        sum += CodecTest::sampleAt(whole, (size_t(wy) * whole.width + wx) * 3 + c);
                        ++count;
                    }
                }
                const double got = CodecTest::sampleAt(reduced, (size_t(y) * width + x) * 3 + c);
                largest = std::max(largest, std::abs(got - sum / count) * top);
            }
        }
    }
    return largest;
}

// A picture whose every block differs from its neighbours: a misplaced or shifted block shows.
QovTest::CTiffRowFunction patternRows(const QovTest::CTiffFormat& tiffFormat)
{
    return [tiffFormat](uint32_t y, std::vector<uint16_t>& row) {
        const uint32_t top = tiffFormat.bits == 16 ? 65535u : (1u << tiffFormat.bits) - 1;
        for (uint32_t x = 0; x < tiffFormat.width; ++x) {
            for (uint32_t s = 0; s < tiffFormat.samples; ++s) {
                const uint32_t wave = (x * 37 + y * 101 + s * 71 + (x * y) % 23) % 256;
                row[size_t(x) * tiffFormat.samples + s] = uint16_t(wave * top / 255);
            }
        }
    };
}

QovTest::CTiffRowFunction solidRows(uint32_t samples, std::vector<uint16_t> value)
{
    return [samples, value](uint32_t, std::vector<uint16_t>& row) {
        for (size_t i = 0; i < row.size(); ++i) {
            row[i] = value[i % samples];
        }
    };
}

// An uncompressed 8-bit gray TIFF of width x height in one strip that lies in a hole of the file:
// hundreds of MiB on paper, nothing on disk. False when the file cannot be written.
bool writeSparseGrayTiff(const QString& path, uint32_t width, uint32_t height)
{
    const uint32_t stripOffset = 4096;
    const QByteArray bytes = QovTest::handMadeGrayTiff(width, height, stripOffset, width * height);
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size()
           && file.resize(qint64(stripOffset) + qint64(width) * height);
}

} // namespace

Q_DECLARE_METATYPE(QovTest::CTiffFormat)

class CReducedFullLoadTest : public QObject
{
    Q_OBJECT

private slots:
    void jpegDecodesAtTheSmallestEighthThatIsBigEnough_data();
    void jpegDecodesAtTheSmallestEighthThatIsBigEnough();
    void reducedJpegIsCloseToAShrunkFullDecode_data();
    void reducedJpegIsCloseToAShrunkFullDecode();
    void rawDemosaicsAtHalfSizeWhenThatIsEnough_data();
    void rawDemosaicsAtHalfSizeWhenThatIsEnough();
    void reducedTiffIsTheMeanOfItsBlocks_data();
    void reducedTiffIsTheMeanOfItsBlocks();
    void tiffGivesItsOwnReducedImage_data();
    void tiffGivesItsOwnReducedImage();
    void tiffIsReadAsItsDecoderAsks();
};

void CReducedFullLoadTest::jpegDecodesAtTheSmallestEighthThatIsBigEnough_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<uint>("minLongSide");
    QTest::addColumn<QSize>("decoded");
    const QString landscape = "fujifilm_finepix_f40fd.jpg"; // 3296 x 2472
    QTest::newRow("no request: every pixel") << landscape << 0u << QSize(3296, 2472);
    QTest::newRow("1/8") << landscape << 412u << QSize(412, 309);
    QTest::newRow("2/8 for a 700 pixel thumbnail") << landscape << 700u << QSize(824, 618);
    QTest::newRow("3/8 exactly") << landscape << 1236u << QSize(1236, 927);
    QTest::newRow("one pixel more takes 4/8") << landscape << 1237u << QSize(1648, 1236);
    QTest::newRow("7/8") << landscape << 2884u << QSize(2884, 2163);
    QTest::newRow("above 7/8: every pixel") << landscape << 2885u << QSize(3296, 2472);
    QTest::newRow("beyond the image: every pixel") << landscape << 10000u << QSize(3296, 2472);
    // Stored 1704 x 2272 (shown turned): the long side is the height.
    QTest::newRow("portrait") << "canon_powershot_a85_orient8.jpg" << 256u << QSize(213, 284);
    // 497 / 8 and 331 / 8 round up.
    QTest::newRow("odd sides round up") << "canon_eos_6d_adobergb_small.jpg" << 60u << QSize(63, 42);
    // 640 / 6 and 480 / 6, the largest whole factor that keeps 100 pixels.
    QTest::newRow("tiff: a sixth") << "olympus_c7070wz_rgb8.tif" << 100u << QSize(107, 80);
    QTest::newRow("tiff: beyond the image") << "olympus_c7070wz_rgb8.tif" << 700u << QSize(640, 480);
}

void CReducedFullLoadTest::jpegDecodesAtTheSmallestEighthThatIsBigEnough()
{
    QFETCH(QString, file);
    QFETCH(uint, minLongSide);
    QFETCH(QSize, decoded);
    const std::string path = photo(file.toUtf8().constData());
    CImageBuffer whole;
    CMetadata wholeMetadata;
    QVERIFY(loadFull(path, {}, whole, wholeMetadata).ok());

    CImageBuffer image;
    CMetadata metadata;
    const CStatus status = loadFor(path, minLongSide, image, metadata);
    QVERIFY2(status.ok(), status.message.c_str());
    QCOMPARE(QSize(int(image.width), int(image.height)), decoded);
    // The metadata describes the file, whatever was decoded.
    QCOMPARE(metadata.width, wholeMetadata.width);
    QCOMPARE(metadata.height, wholeMetadata.height);
    QCOMPARE(metadata.orientation, wholeMetadata.orientation);
    QVERIFY(metadata.iccProfile == wholeMetadata.iccProfile);
    // A decode of every pixel is the plain full load, to the bit.
    if (decoded == QSize(int(whole.width), int(whole.height))) {
        QVERIFY(samePixels(image, whole));
    }
}

void CReducedFullLoadTest::reducedJpegIsCloseToAShrunkFullDecode_data()
{
    QTest::addColumn<uint>("minLongSide");
    QTest::addColumn<uint>("factor");
    QTest::newRow("1/8") << 412u << 8u;
    QTest::newRow("1/4") << 824u << 4u;
    QTest::newRow("1/2") << 1648u << 2u;
}

void CReducedFullLoadTest::reducedJpegIsCloseToAShrunkFullDecode()
{
    // The DCT-scaled decode shows the same picture as the full decode averaged down: no shift, no
    // flip, no colour change.
    QFETCH(uint, minLongSide);
    QFETCH(uint, factor);
    const std::string path = photo("fujifilm_finepix_f40fd.jpg");
    CImageBuffer whole;
    CMetadata metadata;
    QVERIFY(loadFull(path, {}, whole, metadata).ok());
    CImageBuffer reduced;
    QVERIFY(loadFor(path, minLongSide, reduced, metadata).ok());
    const CImageBuffer shrunk = boxShrunk(whole, factor);
    const double difference = CodecTest::meanAbsDifference(reduced, shrunk);
    QVERIFY2(difference >= 0 && difference < 0.01, qPrintable(QString::number(difference)));
    // The same comparison one block row off is far worse: the tolerance does tell pictures apart.
    const CImageBuffer offset = CImageBuffer::fromStorage(
        shrunk.width, shrunk.height - 8, 3, 8,
        std::vector<uint8_t>(shrunk.row(8), shrunk.row(8) + size_t(shrunk.width) * (shrunk.height - 8) * 3));
    const CImageBuffer top = CImageBuffer::fromStorage(
        reduced.width, reduced.height - 8, 3, 8,
        std::vector<uint8_t>(reduced.row(0), reduced.row(0) + size_t(reduced.width) * (reduced.height - 8) * 3));
    QVERIFY(CodecTest::meanAbsDifference(top, offset) > 2 * difference);
}

void CReducedFullLoadTest::rawDemosaicsAtHalfSizeWhenThatIsEnough_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<uint>("minLongSide");
    QTest::addColumn<bool>("half");
    QTest::newRow("crw, half is enough") << "canon_eos_d30.crw" << 700u << true;
    QTest::newRow("crw, half is too small") << "canon_eos_d30.crw" << 1200u << false;
    QTest::newRow("crw, no request") << "canon_eos_d30.crw" << 0u << false;
    // A linear DNG has no mosaic to halve: every pixel either way.
    QTest::newRow("linear dng") << "canon_eos_6d_linear.dng" << 600u << false;
}

void CReducedFullLoadTest::rawDemosaicsAtHalfSizeWhenThatIsEnough()
{
    QFETCH(QString, file);
    QFETCH(uint, minLongSide);
    QFETCH(bool, half);
    const std::string path = photo(file.toUtf8().constData());
    CLoadOptions expectedOptions;
    expectedOptions.rawHalfSize = half;
    CImageBuffer expected;
    CMetadata expectedMetadata;
    QVERIFY(loadFull(path, expectedOptions, expected, expectedMetadata).ok());
    CMetadata onDisk;
    QVERIFY(loadInfo(path, {}, onDisk).ok());

    CImageBuffer image;
    CMetadata metadata;
    const CStatus status = loadFor(path, minLongSide, image, metadata);
    QVERIFY2(status.ok(), status.message.c_str());
    QVERIFY(samePixels(image, expected));
    QVERIFY(std::max(image.width, image.height) >= minLongSide);
    // The metadata describes the file, also after a half-size demosaic.
    QCOMPARE(metadata.width, onDisk.width);
    QCOMPARE(metadata.height, onDisk.height);
    if (half) {
        QVERIFY2(image.width < metadata.width,
                 qPrintable(QStringLiteral("%1 of %2").arg(image.width).arg(metadata.width)));
    }
}

void CReducedFullLoadTest::reducedTiffIsTheMeanOfItsBlocks_data()
{
    QTest::addColumn<QovTest::CTiffFormat>("tiffFormat");
    QTest::addColumn<uint>("minLongSide");
    QTest::addColumn<uint>("factor");
    // Odd sides, so the blocks of the right and bottom edges are smaller.
    const auto layout = [](uint16_t bits, uint16_t samples, uint16_t photometric, uint16_t compression) {
        QovTest::CTiffFormat tiffFormat;
        tiffFormat.width = 301;
        tiffFormat.height = 203;
        tiffFormat.bits = bits;
        tiffFormat.samples = samples;
        tiffFormat.photometric = photometric;
        tiffFormat.compression = compression;
        tiffFormat.rowsPerStrip = 16;
        return tiffFormat;
    };
    QTest::newRow("8-bit strips") << layout(8, 3, PHOTOMETRIC_RGB, COMPRESSION_NONE) << 100u << 3u;
    QTest::newRow("8-bit in one LZW strip") << [&] {
        QovTest::CTiffFormat tiffFormat = layout(8, 3, PHOTOMETRIC_RGB, COMPRESSION_LZW);
        tiffFormat.rowsPerStrip = 0;
        return tiffFormat;
    }() << 60u << 5u;
    QTest::newRow("16-bit tiles") << [&] {
        QovTest::CTiffFormat tiffFormat = layout(16, 3, PHOTOMETRIC_RGB, COMPRESSION_ADOBE_DEFLATE);
        tiffFormat.tileSide = 32;
        return tiffFormat;
    }() << 40u << 7u;
    QTest::newRow("8-bit planes") << [&] {
        QovTest::CTiffFormat tiffFormat = layout(8, 3, PHOTOMETRIC_RGB, COMPRESSION_LZW);
        tiffFormat.planar = true;
        return tiffFormat;
    }() << 150u << 2u;
    QTest::newRow("16-bit gray") << layout(16, 1, PHOTOMETRIC_MINISBLACK, COMPRESSION_NONE) << 100u << 3u;
    QTest::newRow("2-bit gray") << layout(2, 1, PHOTOMETRIC_MINISBLACK, COMPRESSION_NONE) << 100u << 3u;
    QTest::newRow("1-bit white is zero") << layout(1, 1, PHOTOMETRIC_MINISWHITE, COMPRESSION_NONE) << 100u << 3u;
    QTest::newRow("4-bit palette") << [&] {
        QovTest::CTiffFormat tiffFormat = layout(4, 1, PHOTOMETRIC_PALETTE, COMPRESSION_NONE);
        for (int c = 0; c < 3; ++c)
            for (uint16_t i = 0; i < 16; ++i)
                tiffFormat.colormap.push_back(uint16_t(((i * (c + 3) * 4099) % 65536)));
        return tiffFormat;
    }() << 100u << 3u;
    QTest::newRow("8-bit CMYK") << layout(8, 4, PHOTOMETRIC_SEPARATED, COMPRESSION_LZW) << 100u << 3u;
    QTest::newRow("8-bit RGB with alpha") << layout(8, 4, PHOTOMETRIC_RGB, COMPRESSION_ADOBE_DEFLATE) << 100u << 3u;
    QTest::newRow("YCbCr JPEG tiles") << [&] {
        QovTest::CTiffFormat tiffFormat = layout(8, 3, PHOTOMETRIC_YCBCR, COMPRESSION_JPEG);
        tiffFormat.tileSide = 64;
        return tiffFormat;
    }() << 100u << 3u;
    // CMYK in planes goes through libtiff's own RGBA reader.
    QTest::newRow("CMYK planes") << [&] {
        QovTest::CTiffFormat tiffFormat = layout(8, 4, PHOTOMETRIC_SEPARATED, COMPRESSION_NONE);
        tiffFormat.planar = true;
        return tiffFormat;
    }() << 100u << 3u;
}

void CReducedFullLoadTest::reducedTiffIsTheMeanOfItsBlocks()
{
    // A TIFF loaded for a small render, in any layout, is its full decode averaged block by block:
    // nothing shifted, no block taken from the wrong place, the edge blocks as small as the picture
    // leaves them; the metadata still describes the file.
    QFETCH(QovTest::CTiffFormat, tiffFormat);
    QFETCH(uint, minLongSide);
    QFETCH(uint, factor);
    QTemporaryDir folder;
    const QString path = folder.filePath("layout.tif");
    QVERIFY(QovTest::writeTiff(path, tiffFormat, patternRows(tiffFormat)));

    CImageBuffer whole;
    CMetadata wholeMetadata;
    const CStatus wholeStatus = loadFull(path.toStdString(), {}, whole, wholeMetadata);
    QVERIFY2(wholeStatus.ok(), wholeStatus.message.c_str());
    CImageBuffer reduced;
    CMetadata metadata;
    const CStatus status = loadFor(path.toStdString(), minLongSide, reduced, metadata);
    QVERIFY2(status.ok(), status.message.c_str());
    QVERIFY(std::max(reduced.width, reduced.height) >= minLongSide);
    QCOMPARE(metadata.width, tiffFormat.width);
    QCOMPARE(metadata.height, tiffFormat.height);
    const double difference = largestBlockMeanDifference(reduced, whole, factor);
    QVERIFY2(difference >= 0 && difference <= 0.51, qPrintable(QString::number(difference)));
    // The small load of a TIFF without a preview is the same reduced decode.
    CLoadOptions small;
    small.smallMinLongSide = minLongSide;
    CImageBuffer preview;
    QVERIFY(loadSmall(path.toStdString(), small, preview, metadata).ok());
    QVERIFY(samePixels(preview, reduced));
}

void CReducedFullLoadTest::tiffGivesItsOwnReducedImage_data()
{
    QTest::addColumn<uint>("minLongSide");
    QTest::addColumn<QSize>("decoded");
    QTest::addColumn<bool>("fromReducedImage");
    // The page of the same shape and the square reduced image are never taken for the picture.
    QTest::newRow("the smallest that is large enough") << 80u << QSize(100, 75) << true;
    QTest::newRow("the larger reduced image") << 150u << QSize(200, 150) << true;
    QTest::newRow("not the square one") << 105u << QSize(200, 150) << true;
    QTest::newRow("too small: the picture reduced by 2") << 210u << QSize(300, 225) << false;
    QTest::newRow("no request: the picture") << 0u << QSize(600, 450) << false;
}

void CReducedFullLoadTest::tiffGivesItsOwnReducedImage()
{
    // A TIFF that carries reduced versions of its picture gives the smallest one that is large
    // enough, and only a directory marked as a reduced image of the same shape.
    QFETCH(uint, minLongSide);
    QFETCH(QSize, decoded);
    QFETCH(bool, fromReducedImage);
    QovTest::CTiffFormat picture;
    picture.width = 600;
    picture.height = 450;
    picture.rowsPerStrip = 32;
    const auto reducedOf = [](uint32_t width, uint32_t height, uint32_t type) {
        QovTest::CTiffFormat tiffFormat;
        tiffFormat.width = width;
        tiffFormat.height = height;
        tiffFormat.subfileType = type;
        return tiffFormat;
    };
    const std::vector<uint16_t> red{220, 20, 20};
    QTemporaryDir folder;
    const QString path = folder.filePath("pyramid.tif");
    QVERIFY(QovTest::writeTiff(path, {{picture, solidRows(3, {40, 90, 200})},
                                      {reducedOf(200, 150, FILETYPE_REDUCEDIMAGE), solidRows(3, red)},
                                      {reducedOf(100, 75, FILETYPE_REDUCEDIMAGE), solidRows(3, red)},
                                      {reducedOf(120, 90, FILETYPE_PAGE), solidRows(3, {0, 255, 0})},
                                      {reducedOf(110, 110, FILETYPE_REDUCEDIMAGE), solidRows(3, {0, 255, 0})}}));

    CImageBuffer image;
    CMetadata metadata;
    const CStatus status = loadFor(path.toStdString(), minLongSide, image, metadata);
    QVERIFY2(status.ok(), status.message.c_str());
    QCOMPARE(QSize(int(image.width), int(image.height)), decoded);
    QCOMPARE(metadata.width, 600u);
    const uint8_t* middle = image.row(image.height / 2) + size_t(image.width / 2) * 3;
    QCOMPARE(middle[0], uint8_t(fromReducedImage ? 220 : 40));
    QCOMPARE(middle[1], uint8_t(fromReducedImage ? 20 : 90));
}

void CReducedFullLoadTest::tiffIsReadAsItsDecoderAsks()
{
    // A 286 MiB TIFF loaded small, reduced and for its description takes the memory of what comes
    // out, never of the file: its strip is read as the decoder goes.
    QTemporaryDir folder;
    const QString path = folder.filePath("sparse.tif");
    constexpr uint32_t kWidth = 20000;
    constexpr uint32_t kHeight = 15000;
    QVERIFY(writeSparseGrayTiff(path, kWidth, kHeight));
    const quint64 before = QovTest::peakResidentBytes();
    CMetadata info;
    QVERIFY(loadInfo(path.toStdString(), {}, info).ok());
    CLoadOptions small;
    small.smallMinLongSide = 160;
    CImageBuffer preview;
    CMetadata metadata;
    const CStatus smallStatus = loadSmall(path.toStdString(), small, preview, metadata);
    QVERIFY2(smallStatus.ok(), smallStatus.message.c_str());
    CImageBuffer reduced;
    QVERIFY(loadFor(path.toStdString(), 1000, reduced, metadata).ok());
    const quint64 growth = QovTest::peakResidentBytes() - before;

    QVERIFY2(growth < quint64(48) << 20, qPrintable(QString::number(growth >> 20) + " MiB"));
    QCOMPARE(info.width, kWidth);
    QCOMPARE(info.height, kHeight);
    QCOMPARE(QSize(int(preview.width), int(preview.height)), QSize(160, 120)); // a 125th
    QCOMPARE(QSize(int(reduced.width), int(reduced.height)), QSize(1000, 750));
    QCOMPARE(CodecTest::meanOf(reduced), 0.0);
}

QOV_TEST_GUILESS_MAIN(CReducedFullLoadTest)
#include "tst_reducedFullLoad.moc"
