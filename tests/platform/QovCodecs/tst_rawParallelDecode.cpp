// The raw decode runs LibRaw's per-pixel colour loops (white balance, camera matrix, the copy of the
// finished picture), the measurement of the balance of a raw whose camera recorded none, and the
// loaders of some cameras on all cores. Each raw of the test data, and a Kodak C330 raw made from a
// photo of it (no balance recorded, rows of luma and chroma), in each way the program decodes
// raws, must come out exactly as LibRaw's own single-threaded loops give it, with the same demosaic.

#include <qovTestSupport.h>

#include "codecTestUtil.h"

#include <kodakC330Raw.h>

#include <QovCodecs/bayerDemosaic.h>

#include <libraw/libraw.h>

#include <QTemporaryDir>

#include <cstring>
#include <memory>

using namespace Qov::Codecs;
using CodecTest::photo;

namespace {

enum class EMode
{
    Linear,   // what the renderer asks for: linear, no automatic brightening
    Gamma,    // LibRaw's defaults: sRGB curve, brightened from the histogram
    HalfSize, // the fast small decode
};

// LibRaw's own loops around the codec layer's demosaic of a plain Bayer mosaic.
class CPlainLibRaw : public LibRaw
{
public:
    CPlainLibRaw()
        : LibRaw(LIBRAW_OPTIONS_NONE)
    {
        callbacks.interpolate_bayer_cb = [](void* processor) {
            auto* self = static_cast<CPlainLibRaw*>(processor);
            auto& data = self->imgdata;
            if (data.idata.colors == 3 && isPlainBayer(data.idata.filters))
                demosaicBayer(data.image, data.sizes.iwidth, data.sizes.iheight, data.idata.filters);
            else
                self->ahd_interpolate();
        };
    }
};

// The file through a plain LibRaw with the settings the codec layer uses, as 16-bit RGB.
bool decodeWithLibRaw(const std::string& path, EMode mode, std::vector<uint16_t>& pixels, int& width, int& height)
{
    auto processor = std::make_unique<CPlainLibRaw>();
    auto& params = processor->imgdata.params;
    params.user_flip = 0;
    params.output_bps = 16;
    params.use_camera_wb = 1;
    params.use_camera_matrix = 1;
    params.half_size = mode == EMode::HalfSize ? 1 : 0;
    if (mode == EMode::Linear) {
        params.gamm[0] = 1.0;
        params.gamm[1] = 1.0;
        params.no_auto_bright = 1;
    }
    if (processor->open_file(path.c_str()) != LIBRAW_SUCCESS || processor->unpack() != LIBRAW_SUCCESS
        || processor->dcraw_process() != LIBRAW_SUCCESS)
        return false;
    int colours = 0;
    int bits = 0;
    processor->get_mem_image_format(&width, &height, &colours, &bits);
    if (colours != 3 || bits != 16)
        return false;
    pixels.assign(size_t(width) * size_t(height) * 3, 0);
    return processor->copy_mem_image(pixels.data(), width * 6, 0) == LIBRAW_SUCCESS;
}

} // namespace

class TestRawParallelDecode : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_folder.isValid());
        QVERIFY(QovTest::writeKodakC330Raw(QString::fromStdString(photo("fujifilm_finepix_f40fd.jpg")),
                                           kodakRaw()));
    }

    void matchesLibRawsOwnLoops_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("mode");
        for (const char* file : {"canon_eos_d30.crw", "canon_eos_6d_linear.dng", "kodak_c330.kdc"}) {
            QTest::addRow("%s linear", file) << file << int(EMode::Linear);
            QTest::addRow("%s gamma", file) << file << int(EMode::Gamma);
            QTest::addRow("%s half size", file) << file << int(EMode::HalfSize);
        }
    }

    void matchesLibRawsOwnLoops()
    {
        QFETCH(QString, file);
        QFETCH(int, mode);
        const std::string path =
            file == QLatin1String("kodak_c330.kdc") ? kodakRaw().toStdString() : photo(file.toUtf8().constData());
        std::vector<uint16_t> expected;
        int width = 0;
        int height = 0;
        QVERIFY(decodeWithLibRaw(path, EMode(mode), expected, width, height));

        CLoadOptions options;
        options.rawLinear = EMode(mode) == EMode::Linear;
        options.rawHalfSize = EMode(mode) == EMode::HalfSize;
        CImageBuffer image;
        CMetadata metadata;
        const CStatus status = loadFull(path, options, image, metadata);
        QVERIFY2(status.ok(), status.message.c_str());
        QCOMPARE(int(image.width), width);
        QCOMPARE(int(image.height), height);
        QCOMPARE(image.channels, 3u);
        QCOMPARE(image.bitsPerSample, 16u);
        size_t differing = 0;
        size_t first = expected.size();
        for (uint32_t y = 0; y < image.height; ++y) {
            const auto* row = reinterpret_cast<const uint16_t*>(image.row(y));
            for (size_t i = 0; i < size_t(width) * 3; ++i) {
                const size_t at = size_t(y) * size_t(width) * 3 + i;
                if (row[i] != expected[at]) {
                    ++differing;
                    first = std::min(first, at);
                }
            }
        }
        QVERIFY2(differing == 0,
                 qPrintable(QStringLiteral("%1 samples differ, the first at sample %2").arg(differing).arg(first)));
    }

private:
    QString kodakRaw() const { return m_folder.filePath(QStringLiteral("kodak_c330.kdc")); }

    QTemporaryDir m_folder;
};

QOV_TEST_GUILESS_MAIN(TestRawParallelDecode)
#include "tst_rawParallelDecode.moc"
