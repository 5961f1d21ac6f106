// Demosaicing of a raw, checked against a known answer: a real photo is sampled through an RGGB
// colour filter into a DNG written here, and the decoded image must come back close to the photo,
// as close as LibRaw's own AHD demosaic brings it.

#include "codecTestUtil.h"

#include <QovCodecs/whiteBalance.h>

#include <QTemporaryDir>
#include <libraw/libraw.h>
#include <tiffio.h>

using namespace Qov::Codecs;
using CodecTest::photo;

namespace {

double srgbToLinear(double v)
{
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

// Linear RGB of the photo, 3 doubles per pixel.
std::vector<double> linearPixels(const CImageBuffer& image)
{
    std::vector<double> linear(size_t(image.width) * image.height * 3);
    for (size_t i = 0; i < linear.size(); ++i) {
        linear[i] = srgbToLinear(CodecTest::sampleAt(image, i));
    }
    return linear;
}

// Writes a 16-bit RGGB mosaic DNG whose camera space is linear sRGB (D65), as-shot neutral white.
bool writeMosaicDng(const QString& path, const std::vector<double>& linear, uint32_t width, uint32_t height)
{
    TIFF* tiff = TIFFOpen(path.toLocal8Bit().constData(), "w");
    if (!tiff) {
        return false;
    }
    const uint8_t dngVersion[4] = {1, 4, 0, 0};
    const uint8_t backwardVersion[4] = {1, 1, 0, 0};
    const uint16_t patternDim[2] = {2, 2};
    const uint8_t pattern[4] = {0, 1, 1, 2};
    // XYZ (D65) to linear sRGB: the camera "sees" linear sRGB.
    const float colorMatrix[9] = {3.2406f, -1.5372f, -0.4986f, -0.9689f, 1.8758f, 0.0415f, 0.0557f, -0.2040f, 1.0570f};
    const float neutral[3] = {1.0f, 1.0f, 1.0f};
    const uint32_t whiteLevel[1] = {65535};
    TIFFSetField(tiff, TIFFTAG_SUBFILETYPE, 0);
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 16);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_CFA);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 16);
    TIFFSetField(tiff, TIFFTAG_MAKE, "Qovcam");
    TIFFSetField(tiff, TIFFTAG_MODEL, "Mosaic One");
    TIFFSetField(tiff, TIFFTAG_UNIQUECAMERAMODEL, "Qovcam Mosaic One");
    TIFFSetField(tiff, TIFFTAG_DNGVERSION, dngVersion);
    TIFFSetField(tiff, TIFFTAG_DNGBACKWARDVERSION, backwardVersion);
    TIFFSetField(tiff, TIFFTAG_CFAREPEATPATTERNDIM, patternDim);
    TIFFSetField(tiff, TIFFTAG_CFAPATTERN, 4, pattern);
    TIFFSetField(tiff, TIFFTAG_COLORMATRIX1, 9, colorMatrix);
    TIFFSetField(tiff, TIFFTAG_CALIBRATIONILLUMINANT1, 21); // D65
    TIFFSetField(tiff, TIFFTAG_ASSHOTNEUTRAL, 3, neutral);
    TIFFSetField(tiff, TIFFTAG_WHITELEVEL, 1, whiteLevel);
    std::vector<uint16_t> row(width);
    bool ok = true;
    for (uint32_t y = 0; y < height && ok; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            const int channel = pattern[(y % 2) * 2 + (x % 2)];
            const double value = linear[(size_t(y) * width + x) * 3 + size_t(channel)];
            row[x] = uint16_t(std::lround(std::clamp(value, 0.0, 1.0) * 65535.0));
        }
        ok = TIFFWriteScanline(tiff, row.data(), y, 0) >= 0;
    }
    ok = ok && TIFFWriteDirectory(tiff);
    TIFFClose(tiff);
    return ok;
}

// Mean absolute difference to the photo's linear values, away from the border where demosaicing has
// less context. `pixel(index)` gives the decoded value of sample `index` in 0..1.
template <typename Pixel>
double meanErrorInside(const std::vector<double>& linear, uint32_t width, uint32_t height, Pixel&& pixel)
{
    constexpr uint32_t kBorder = 4;
    double difference = 0;
    size_t count = 0;
    for (uint32_t y = kBorder; y < height - kBorder; ++y) {
        for (uint32_t x = kBorder; x < width - kBorder; ++x) {
            for (size_t c = 0; c < 3; ++c) {
                const size_t index = (size_t(y) * width + x) * 3 + c;
                difference += std::abs(linear[index] - pixel(index));
                ++count;
            }
        }
    }
    return difference / double(count);
}

} // namespace

class CRawMosaicTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void mosaicDngDecodesBackToThePhoto();
    void demosaicIsAsCloseAsLibRawsAhd();

private:
    QTemporaryDir m_folder;
    QString m_path;
    uint32_t m_width = 0;
    uint32_t m_height = 0;
    std::vector<double> m_linear;
};

void CRawMosaicTest::initTestCase()
{
    CImageBuffer source;
    CMetadata sourceMetadata;
    QVERIFY(loadFull(photo("olympus_c7070wz_rgb8.tif"), {}, source, sourceMetadata).ok());
    m_width = source.width;
    m_height = source.height;
    m_linear = linearPixels(source);
    m_path = m_folder.filePath("mosaic.dng");
    QVERIFY(writeMosaicDng(m_path, m_linear, m_width, m_height));
}

void CRawMosaicTest::mosaicDngDecodesBackToThePhoto()
{
    // A photo sampled through an RGGB filter into a DNG demosaics back close to the photo, without a colour cast.
    const QString& path = m_path;
    const std::vector<double>& linear = m_linear;
    struct
    {
        uint32_t width;
        uint32_t height;
    } const source{m_width, m_height};

    CMetadata info;
    QVERIFY(loadInfo(path.toStdString(), {}, info).ok());
    QCOMPARE(info.format, EFileFormat::Dng);
    QCOMPARE(info.model, std::string("Mosaic One"));

    CLoadOptions options;
    options.rawLinear = true;
    CImageBuffer decoded;
    CMetadata metadata;
    const CStatus status = loadFull(path.toStdString(), options, decoded, metadata);
    QVERIFY2(status.ok(), status.message.c_str());
    QCOMPARE(decoded.width, source.width);
    QCOMPARE(decoded.height, source.height);
    QCOMPARE(decoded.bitsPerSample, 16u);
    QVERIFY(metadata.raw.has_value());
    QVERIFY(metadata.raw->cfaPattern != 0);
    // The file's camera space is linear sRGB with a neutral as-shot white: that is D65 light
    // (6504 K, slightly green of the locus: a positive tint).
    const auto asShot = whiteBalanceAsShot(*metadata.raw);
    QVERIFY2(asShot.has_value(), qPrintable(QString("multipliers %1 %2 %3, matrix row %4 %5 %6")
                                                .arg(metadata.raw->cameraMultipliers[0])
                                                .arg(metadata.raw->cameraMultipliers[1])
                                                .arg(metadata.raw->cameraMultipliers[2])
                                                .arg(metadata.raw->cameraFromXyz[0][0])
                                                .arg(metadata.raw->cameraFromXyz[0][1])
                                                .arg(metadata.raw->cameraFromXyz[0][2])));
    QCOMPARE(asShot->name, std::string("AsShot"));
    QVERIFY2(std::abs(asShot->temperatureK - 6504.f) < 60.f, qPrintable(QString::number(asShot->temperatureK)));
    QVERIFY2(std::abs(asShot->tint - 9.6f) < 1.5f, qPrintable(QString::number(asShot->tint)));

    // Compare away from the border, where demosaicing has less context.
    constexpr uint32_t kBorder = 4;
    double difference = 0;
    double meanSource[3] = {};
    double meanDecoded[3] = {};
    size_t count = 0;
    for (uint32_t y = kBorder; y < source.height - kBorder; ++y) {
        for (uint32_t x = kBorder; x < source.width - kBorder; ++x) {
            for (int c = 0; c < 3; ++c) {
                const size_t index = (size_t(y) * source.width + x) * 3 + size_t(c);
                const double expected = linear[index];
                const double actual = CodecTest::sampleAt(decoded, index);
                difference += std::abs(expected - actual);
                meanSource[c] += expected;
                meanDecoded[c] += actual;
            }
            ++count;
        }
    }
    difference /= double(count * 3);
    QVERIFY2(difference < 0.015, qPrintable(QString("mean difference %1").arg(difference)));
    for (int c = 0; c < 3; ++c) {
        const double ratio = meanDecoded[c] / meanSource[c];
        QVERIFY2(ratio > 0.95 && ratio < 1.05, qPrintable(QString("channel %1 ratio %2").arg(c).arg(ratio)));
    }
}

void CRawMosaicTest::demosaicIsAsCloseAsLibRawsAhd()
{
    // The decode's own demosaic against LibRaw's AHD (its default) on the same file and settings.
    CLoadOptions options;
    options.rawLinear = true;
    CImageBuffer decoded;
    CMetadata metadata;
    QVERIFY(loadFull(m_path.toStdString(), options, decoded, metadata).ok());
    const double ours =
        meanErrorInside(m_linear, m_width, m_height, [&](size_t index) { return CodecTest::sampleAt(decoded, index); });

    LibRaw ahd(LIBRAW_OPTIONS_NONE);
    auto& params = ahd.imgdata.params;
    params.output_bps = 16;
    params.use_camera_wb = 1;
    params.use_camera_matrix = 1;
    params.gamm[0] = 1.0;
    params.gamm[1] = 1.0;
    params.no_auto_bright = 1;
    params.user_qual = 3;
    QCOMPARE(ahd.open_file(m_path.toLocal8Bit().constData()), int(LIBRAW_SUCCESS));
    QCOMPARE(ahd.unpack(), int(LIBRAW_SUCCESS));
    QCOMPARE(ahd.dcraw_process(), int(LIBRAW_SUCCESS));
    QCOMPARE(uint32_t(ahd.imgdata.sizes.width), m_width);
    QCOMPARE(uint32_t(ahd.imgdata.sizes.height), m_height);
    std::vector<uint16_t> reference(size_t(m_width) * m_height * 3);
    QCOMPARE(ahd.copy_mem_image(reference.data(), int(m_width) * 6, 0), int(LIBRAW_SUCCESS));
    const double libRaws =
        meanErrorInside(m_linear, m_width, m_height, [&](size_t index) { return reference[index] / 65535.0; });

    QVERIFY2(ours <= libRaws * 1.05,
             qPrintable(QStringLiteral("mean error %1, LibRaw's AHD %2").arg(ours).arg(libRaws)));
}

QOV_TEST_GUILESS_MAIN(CRawMosaicTest)
#include "tst_rawMosaic.moc"
