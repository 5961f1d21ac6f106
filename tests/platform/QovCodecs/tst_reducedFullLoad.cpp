// Full loads for small renders (CLoadOptions::fullMinLongSide): the decoded size for a requested
// long side, the metadata keeping the file's size, pixels close to a shrunk full decode, raws at
// half size, and loads without a request left exactly as they were.

#include "codecTestUtil.h"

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

} // namespace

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
    QTest::newRow("tiff: whole") << "olympus_c7070wz_rgb8.tif" << 100u << QSize(640, 480);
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

QOV_TEST_GUILESS_MAIN(CReducedFullLoadTest)
#include "tst_reducedFullLoad.moc"
