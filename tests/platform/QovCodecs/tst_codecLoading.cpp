// Loading through the codec layer: format detection, information, preview and full loads of real
// photographs, metadata fields, XMP sidecars, cancellation and refusal of bad files.

#include "codecTestUtil.h"
#include <processUsage.h>
#include <tiffFixtures.h>

#include <QTemporaryDir>

#include <cstdio>
#include <jpeglib.h>
#include <tiffio.h>

#include <atomic>
#include <cstring>
#include <thread>

using namespace Qov::Codecs;
using CodecTest::photo;

// Qt Test keeps data-table values in its metatype system, so each type used with addColumn and
// QFETCH that Qt does not know itself has to be declared here. The declarations stand before the
// class because the templates that look them up are instantiated further down.
Q_DECLARE_METATYPE(Qov::Codecs::EFileFormat)
Q_DECLARE_METATYPE(Qov::Codecs::EStatusCode)
Q_DECLARE_METATYPE(QovTest::CTiffFormat)
Q_DECLARE_METATYPE(std::vector<uint16_t>)

namespace {

// A CMYK JPEG of four 16x16 patches (red, green, blue, grey) stored the way Adobe applications do,
// with inverted ink values.
QByteArray adobeCmykJpeg()
{
    // Samples are in C, M, Y, K order with 255 meaning no ink. Red is {255, 0, 0, 255}: no cyan,
    // full magenta and yellow, no black. With inverted values each channel is ink times black over
    // 255, so the last patch gives 255 * 128 / 255 = 128, the grey that cmykJpegBecomesRgb
    // expects.
    const uint8_t patches[4][4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 128}};
    std::vector<uint8_t> pixels(64 * 16 * 4);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 64; ++x) {
            std::memcpy(&pixels[(size_t(y) * 64 + size_t(x)) * 4], patches[x / 16], 4);
        }
    }
    // With a null buffer and zero size, jpeg_mem_dest allocates the output itself and grows it as
    // needed. Both variables must outlive the compression, because libjpeg stores the final
    // pointer and length in them when it finishes.
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_compress_struct info;
    jpeg_error_mgr error;
    // The error manager has to be in place before jpeg_create_compress, which already reports its
    // own failures through it.
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = 64;
    info.image_height = 16;
    info.input_components = 4;
    info.in_color_space = JCS_CMYK;
    // The defaults depend on in_color_space, so this call must follow the input settings. For CMYK
    // input libjpeg keeps the four channels as they are and writes an Adobe marker, by which
    // readers recognise this kind of file.
    jpeg_set_defaults(&info);
    // Quality 100 keeps the quantisation error small. The patches are 16 pixels wide, so every 8x8
    // block holds a single colour and no edge blurs into its neighbour.
    jpeg_set_quality(&info, 100, TRUE);
    jpeg_start_compress(&info, TRUE);
    // jpeg_write_scanlines advances next_scanline itself, so the loop needs no counter of its own.
    // Each row starts 64 * 4 = 256 bytes after the one before.
    while (info.next_scanline < 16) {
        JSAMPROW row = &pixels[size_t(info.next_scanline) * 64 * 4];
        jpeg_write_scanlines(&info, &row, 1);
    }
    // Finishing flushes the last data and settles buffer and size, so the bytes can be copied only
    // after this.
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    QByteArray bytes(reinterpret_cast<const char*>(buffer), qsizetype(size));
    // Destroying the compressor does not release the memory destination's output. The buffer came
    // from malloc and belongs to the caller, so it is freed here once QByteArray has made its
    // copy.
    std::free(buffer);
    return bytes;
}

// One way of laying out the same picture in a TIFF. tiffLayouts fills it by position in braces, so
// a new or moved field needs the same change there.
struct CTiffLayout
{
    // Either 8 or 16: the writer stores whole bytes or 16-bit words and packs nothing smaller.
    uint16_t bits;
    // Stores one sample per pixel, the integer mean of red, green and blue, instead of three.
    bool gray;
    bool tiled;
    // Stores each channel in strips or tiles of its own instead of interleaving the samples of a
    // pixel.
    bool planar;
    uint16_t compression;
    // Stores YCbCr through libtiff's JPEG codec. It sets JPEG tags, so it only goes with
    // COMPRESSION_JPEG and 8 bits.
    bool ycbcr;
};

// Writes the 16-bit RGB photo in the given layout with libtiff; 8-bit layouts take the high bytes.
bool writeTiffLayout(const QString& path, const CImageBuffer& photo16, const CTiffLayout& layout)
{
    TIFF* tiff = TIFFOpen(path.toLocal8Bit().constData(), "w");
    if (!tiff) {
        return false;
    }
    const uint32_t width = photo16.width;
    const uint32_t height = photo16.height;
    const uint16_t samples = layout.gray ? 1 : 3;
    // The photo must be 16-bit RGB with no gap between rows, because samples are found from the
    // width alone and not from the stride. realPhotos checks that a loaded image is packed this
    // way.
    const auto* source = reinterpret_cast<const uint16_t*>(photo16.pixels->data());
    // Gives the sample to store for one channel of one pixel. Samples 300, 600 and 900 become 600
    // in a 16-bit gray layout and 600 >> 8 = 2 in an 8-bit one. The sum is taken in 32 bits since
    // three samples can reach 196605.
    auto sampleAt = [&](uint32_t x, uint32_t y, int c) -> uint16_t {
        const uint16_t* p = source + (size_t(y) * width + x) * 3;
        const uint16_t value = layout.gray ? uint16_t((uint32_t(p[0]) + p[1] + p[2]) / 3) : p[c];
        return layout.bits == 16 ? value : uint16_t(value >> 8);
    };
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, layout.bits);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, samples);
    // Compression is set before the JPEG settings below, because libtiff knows the JPEG quality
    // and colour mode tags only once the JPEG codec is chosen.
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, layout.compression);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, layout.planar ? PLANARCONFIG_SEPARATE : PLANARCONFIG_CONTIG);
    if (layout.ycbcr) {
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_YCBCR);
        TIFFSetField(tiff, TIFFTAG_JPEGQUALITY, 95);
        // In this mode libtiff takes RGB from the caller and converts to YCbCr itself, so the
        // block loop can hand over the same samples as for any other RGB layout.
        TIFFSetField(tiff, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
    } else {
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, layout.gray ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_RGB);
    }
    // TIFF requires tile sides to be multiples of 16. Sixteen rows also suit JPEG strips, whose
    // height must cover whole blocks of 8 lines even when chroma is halved.
    const uint32_t block = 16;
    if (layout.tiled) {
        TIFFSetField(tiff, TIFFTAG_TILEWIDTH, block);
        TIFFSetField(tiff, TIFFTAG_TILELENGTH, block);
    } else {
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, block);
    }
    // A planar RGB file is written as three passes of one sample per pixel, a contiguous one as a
    // single pass of three. Gray comes out as one pass of one sample either way.
    const uint16_t planes = layout.planar ? samples : 1;
    const uint16_t perPixel = layout.planar ? 1 : samples;
    const size_t bytesPerSample = layout.bits / 8;
    bool ok = true;
    for (uint16_t plane = 0; plane < planes && ok; ++plane) {
        for (uint32_t y0 = 0; y0 < height && ok; y0 += block) {
            // Strips span the full width, so a limit of 1 makes the column loop run once, at x0 =
            // 0. Tiles step across the width: 73 pixels need five, starting at 0, 16, 32, 48 and
            // 64.
            const uint32_t x0Limit = layout.tiled ? width : 1;
            for (uint32_t x0 = 0; x0 < x0Limit && ok; x0 += block) {
                const uint32_t blockWidth = layout.tiled ? block : width;
                // A tile is always stored whole, while the last strip holds only the rows that
                // remain. For 43 rows the strips have 16, 16 and 11.
                const uint32_t rows = layout.tiled ? block : std::min(block, height - y0);
                // Zero filled because edge tiles reach past the picture. With a width of 73 the
                // tile at x0 = 64 has 9 real columns and 7 that stay zero.
                std::vector<uint8_t> data(size_t(blockWidth) * rows * perPixel * bytesPerSample, 0);
                // The second condition in this loop and the next keeps reads inside the photo
                // where a tile overhangs its right or bottom edge.
                for (uint32_t y = 0; y < rows && y0 + y < height; ++y) {
                    for (uint32_t x = 0; x < blockWidth && x0 + x < width; ++x) {
                        for (uint16_t c = 0; c < perPixel; ++c) {
                            const uint16_t value = sampleAt(x0 + x, y0 + y, layout.planar ? plane : c);
                            // Position in samples, not bytes. In a contiguous RGB tile, y = 1, x =
                            // 2, c = 1 gives (16 + 2) * 3 + 1 = 55.
                            const size_t index = (size_t(y) * blockWidth + x) * perPixel + c;
                            if (bytesPerSample == 2) {
                                // Words are stored in the machine's own byte order. That is what
                                // libtiff expects from its caller, whatever order the file uses.
                                reinterpret_cast<uint16_t*>(data.data())[index] = value;
                            } else {
                                data[index] = uint8_t(value);
                            }
                        }
                    }
                }
                // Both calls return a negative value on failure, which ends all three loops
                // through ok. TIFFComputeStrip counts the strips of earlier planes too: with three
                // strips per plane, row 16 of plane 1 is strip 4.
                ok = layout.tiled ? TIFFWriteTile(tiff, data.data(), x0, y0, 0, plane) >= 0
                                  : TIFFWriteEncodedStrip(tiff, TIFFComputeStrip(tiff, y0, plane), data.data(),
                                                          tmsize_t(data.size()))
                                        >= 0;
            }
        }
    }
    // The directory is written explicitly because TIFFClose returns nothing, so a failure there
    // would go unseen. The close below runs whether or not the writing succeeded.
    ok = ok && TIFFWriteDirectory(tiff);
    TIFFClose(tiff);
    return ok;
}

// Takes the array by value, so the caller's bytes stay as they were and can serve for further
// rows. An index outside the array gives back an unchanged copy.
QByteArray withByteAt(QByteArray bytes, int index, char value)
{
    if (index >= 0 && index < bytes.size()) {
        bytes[index] = value;
    }
    return bytes;
}

} // namespace

// Qt Test runs the private slots as tests and calls a slot with the _data suffix first to fill the
// table for its namesake, which then runs once per row. The tests share no members; the decode
// limits are the one setting that carries over from one to the next.
class CCodecLoadingTest : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every test and every data row. It restores the default limits after
    // limitsRefuseBeforeDecoding has lowered them, and without it the tests that follow would be
    // refused as too large.
    void init() { setDecodeLimits(CDecodeLimits()); }
    void rawFullLoadKeepsTheFilesMetadata_data();
    void rawFullLoadKeepsTheFilesMetadata();

    void formatByContent_data();
    void formatByContent();
    void formatOfAFileRewrittenInPlace();
    void formatByExtension_data();
    void formatByExtension();
    void extensionListsMatchDecoders();
    void realPhotos_data();
    void realPhotos();
    void metadataFields();
    void adobeRgbProfileIsKept();
    void smallLoad_data();
    void smallLoad();
    void cancellationStopsLoads_data();
    void cancellationStopsLoads();
    void limitsRefuseBeforeDecoding_data();
    void limitsRefuseBeforeDecoding();
    void badFiles_data();
    void badFiles();
    void xmpSidecarOverridesFile();
    void concurrentLoadsMatchSerial();
    void cmykJpegBecomesRgb();
    void tiffLayouts_data();
    void tiffLayouts();
    void tiffSampleKindsGiveTheirColours_data();
    void tiffSampleKindsGiveTheirColours();
    void paddedJpegIsReadOnlyToItsEnd_data();
    void paddedJpegIsReadOnlyToItsEnd();
    void damagedJpegDataIsNoted_data();
    void damagedJpegDataIsNoted();
};

void CCodecLoadingTest::formatByContent_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<EFileFormat>("expected");
    QTest::newRow("jpeg") << CodecTest::readBytes(photo("canon_powershot_a85_orient8.jpg")) << EFileFormat::Jpeg;
    QTest::newRow("tiff 8-bit camera") << CodecTest::readBytes(photo("olympus_c7070wz_rgb8.tif")) << EFileFormat::Tiff;
    QTest::newRow("tiff 16-bit") << CodecTest::readBytes(photo("flower_rgb16_small.tif")) << EFileFormat::Tiff;
    // A DNG is itself built as a TIFF, so the TIFF signature alone cannot settle the answer. The
    // raw check has to win over plain TIFF here.
    QTest::newRow("dng") << CodecTest::readBytes(photo("canon_eos_6d_linear.dng")) << EFileFormat::Dng;
    QTest::newRow("text") << QByteArray("just some text, not a picture\n") << EFileFormat::Unknown;
    // These bytes begin like a JPEG, yet the expected answer is Unknown: so short an input must
    // not be identified, nor read past its end.
    QTest::newRow("three bytes") << QByteArray("\xFF\xD8\xFF", 3) << EFileFormat::Unknown;
}

void CCodecLoadingTest::formatByContent()
{
    // Content decides the format: JPEG by its marker, raw by LibRaw, other TIFFs as plain TIFF.
    QFETCH(QByteArray, bytes);
    QFETCH(EFileFormat, expected);
    // Stops the row when the photo gave no bytes, so that a missing test file is not mistaken for
    // a detection result.
    QVERIFY(!bytes.isEmpty());
    QCOMPARE(detectFormat(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size())), expected);
}

void CCodecLoadingTest::formatOfAFileRewrittenInPlace()
{
    // The same path, inode and size, first a DNG, then a plain TIFF, then the DNG again: each ask
    // answers for the bytes now there, not for the last file identified there.
    const QByteArray dng = CodecTest::readBytes(photo("canon_eos_6d_linear.dng"));
    QByteArray tiff = CodecTest::readBytes(photo("flower_rgb16_small.tif"));
    // The TIFF has to be the smaller of the two, since it is padded up to the DNG's size and the
    // padding length must not be negative.
    QVERIFY(!dng.isEmpty() && tiff.size() > 0 && tiff.size() < dng.size());
    // Zeros at the end leave the TIFF readable, because its structures are found by offsets from
    // the start. With equal lengths the file size gives no hint that the content changed.
    tiff.append(QByteArray(dng.size() - tiff.size(), '\0'));
    QTemporaryDir folder;
    // The name keeps its dng suffix throughout, so the Tiff expected in the second pass can only
    // come from the content.
    const QString path = folder.filePath("picture.dng");
    // The third pass goes back to the first content, which catches an answer left over from the
    // TIFF as the second pass catches one left over from the DNG.
    for (const auto& [bytes, expected] : {std::pair{dng, EFileFormat::Dng}, std::pair{tiff, EFileFormat::Tiff},
                                          std::pair{dng, EFileFormat::Dng}}) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite)); // rewritten in place: the inode stays
        QCOMPARE(file.write(bytes), bytes.size());
        // Closing flushes the written bytes to the file, so the detection below, which opens the
        // path by itself, sees all of them.
        file.close();
        QCOMPARE(detectFileFormat(path.toStdString()), expected);
    }
}

void CCodecLoadingTest::formatByExtension_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<EFileFormat>("expected");
    QTest::newRow("jpg") << "jpg" << EFileFormat::Jpeg;
    QTest::newRow("upper JPEG with dot") << ".JPEG" << EFileFormat::Jpeg;
    QTest::newRow("tiff batch output") << "out/picture.tiff" << EFileFormat::Tiff;
    QTest::newRow("tif") << "TIF" << EFileFormat::Tiff;
    QTest::newRow("cr2 path") << "/photos/IMG_0001.CR2" << EFileFormat::CameraRaw;
    QTest::newRow("dng") << "a.dng" << EFileFormat::Dng;
    // A real picture suffix that has no decoder here is treated like no suffix at all.
    QTest::newRow("png") << "png" << EFileFormat::Unknown;
    QTest::newRow("no suffix") << "" << EFileFormat::Unknown;
}

void CCodecLoadingTest::formatByExtension()
{
    // Suffixes map to formats case-insensitively, with or without a dot or folder.
    QFETCH(QString, suffix);
    QFETCH(EFileFormat, expected);
    QCOMPARE(formatFromExtension(suffix.toStdString()), expected);
}

void CCodecLoadingTest::extensionListsMatchDecoders()
{
    // Every listed suffix maps to a decoder, and export lists only what saving writes.
    for (const auto& suffix : extensionsForLoading()) {
        // Passing the suffix as the message makes a failure name the entry that has no format.
        QVERIFY2(formatFromExtension(suffix) != EFileFormat::Unknown, suffix.c_str());
    }
    for (const char* needed : {"jpg", "tif", "tiff", "cr2", "crw", "nef", "dng"}) {
        // Exactly one match is wanted, so a missing suffix and a duplicate both fail. The begin
        // and end iterators come from separate calls, which works only as long as the function
        // returns the same container each time.
        QVERIFY2(std::count(extensionsForLoading().begin(), extensionsForLoading().end(), needed) == 1, needed);
    }
    for (const auto& suffix : extensionsForExport()) {
        ESaveFormat format;
        // The dot is added here, so the export list must hold its suffixes without one.
        QVERIFY2(saveFormatFromPath("x." + suffix, format), suffix.c_str());
    }
    ESaveFormat format;
    // A raw suffix can be loaded but not saved, so the two lists must not be merged.
    QVERIFY(!saveFormatFromPath("x.cr2", format));
}

// The size, orientation and depth here are facts about the sample files. Replacing a photo means
// updating its row, and other tests rely on some of these sizes as well.
void CCodecLoadingTest::realPhotos_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<EFileFormat>("format");
    QTest::addColumn<uint>("width");
    QTest::addColumn<uint>("height");
    QTest::addColumn<uint>("orientation");
    QTest::addColumn<uint>("bits");
    // Both loads must report 1704x2272 together with orientation 8, so a load that changed the
    // size or reset the orientation to 1 would fail here.
    QTest::newRow("jpeg orientation 8") << "canon_powershot_a85_orient8.jpg" << EFileFormat::Jpeg << 1704u << 2272u
                                        << 8u << 8u;
    QTest::newRow("jpeg adobe rgb") << "canon_eos_6d_adobergb_small.jpg" << EFileFormat::Jpeg << 497u << 331u << 1u
                                    << 8u;
    QTest::newRow("tiff 8-bit") << "olympus_c7070wz_rgb8.tif" << EFileFormat::Tiff << 640u << 480u << 1u << 8u;
    QTest::newRow("tiff 16-bit") << "flower_rgb16_small.tif" << EFileFormat::Tiff << 73u << 43u << 1u << 16u;
    // The full load of a DNG gives three channels of 16 bits, like the 16-bit TIFF.
    QTest::newRow("linear dng") << "canon_eos_6d_linear.dng" << EFileFormat::Dng << 1224u << 816u << 1u << 16u;
}

void CCodecLoadingTest::realPhotos()
{
    // Each photo reports its size and orientation without pixels, then decodes to a plausible image of that size.
    QFETCH(QString, file);
    QFETCH(EFileFormat, format);
    QFETCH(uint, width);
    QFETCH(uint, height);
    QFETCH(uint, orientation);
    QFETCH(uint, bits);
    const std::string path = photo(file.toUtf8().constData());

    // The information load comes first and uses a CMetadata of its own, so nothing the full load
    // fills in can help it pass.
    CMetadata info;
    CStatus status = loadInfo(path, {}, info);
    QVERIFY2(status.ok(), status.message.c_str());
    QCOMPARE(info.format, format);
    QCOMPARE(info.width, width);
    QCOMPARE(info.height, height);
    QCOMPARE(info.orientation, orientation);

    CImageBuffer image;
    CMetadata metadata;
    status = loadFull(path, {}, image, metadata);
    QVERIFY2(status.ok(), status.message.c_str());
    QCOMPARE(image.width, width);
    QCOMPARE(image.height, height);
    QCOMPARE(image.channels, 3u);
    QCOMPARE(image.bitsPerSample, bits);
    // Rows are packed without padding: the 16-bit TIFF of width 73 has 73 * 3 * 2 = 438 bytes per
    // row. writeTiffLayout and the pixel comparisons depend on this.
    QCOMPARE(image.strideBytes, size_t(width) * 3 * (bits / 8));
    QCOMPARE(metadata.orientation, orientation);
    const double mean = CodecTest::meanOf(image);
    // The mean is on a scale from 0 to 1. The wide range lets any normal photograph pass but
    // catches a decode that comes out nearly black or nearly white.
    QVERIFY2(mean > 0.05 && mean < 0.95, qPrintable(QString::number(mean)));
    QVERIFY(CodecTest::clippedShare(image) < 0.2);
    QVERIFY(!image.damaged);
}

void CCodecLoadingTest::metadataFields()
{
    // Camera, date, exposure program, zoom, white balance and lens come from the EXIF of real files.
    CMetadata compact;
    QVERIFY(loadInfo(photo("canon_powershot_a85_orient8.jpg"), {}, compact).ok());
    QCOMPARE(compact.make, std::string("Canon"));
    QCOMPARE(compact.model, std::string("Canon PowerShot A85"));
    QVERIFY(compact.captureDate.has_value());
    QCOMPARE(compact.captureDate->year, 2005);
    QCOMPARE(compact.captureDate->month, 1);
    QCOMPARE(compact.captureDate->day, 31);
    QCOMPARE(compact.captureDate->hour, 5);
    QCOMPARE(compact.captureDate->minute, 51);
    QCOMPARE(compact.captureDate->second, 17);
    // This file's date carries no time zone, and the loader has to leave the offset unset instead
    // of assuming one.
    QVERIFY(!compact.captureDate->offset.has_value());
    QVERIFY2(compact.lens.empty(), compact.lens.c_str()); // a compact has no lens name

    CMetadata olympus;
    QVERIFY(loadInfo(photo("olympus_c7070wz_rgb8.tif"), {}, olympus).ok());
    QCOMPARE(olympus.model, std::string("C7070WZ"));
    // The fallback of -1 differs from every expected value, so a missing field fails. A fallback
    // of 0 would hide a missing white balance mode further down, where 0 is the right answer.
    QCOMPARE(olympus.exposureProgram.value_or(-1), 2);
    QVERIFY(olympus.digitalZoomRatio.has_value());
    QCOMPARE(olympus.whiteBalanceMode.value_or(-1), 0);

    CMetadata dslr;
    QVERIFY(loadInfo(photo("canon_eos_6d_adobergb_small.jpg"), {}, dslr).ok());
    QCOMPARE(dslr.lens, std::string("EF70-200mm f/4L IS USM"));
    // The Olympus file above expects 0 and this one 1, so a loader that returned a constant could
    // not pass both.
    QCOMPARE(dslr.whiteBalanceMode.value_or(-1), 1);
    QVERIFY(!dslr.exif.empty());

    CMetadata raw;
    CImageBuffer image;
    // Here the full load is used, because the checks below concern the raw colour data that goes
    // with a decode.
    QVERIFY(loadFull(photo("canon_eos_6d_linear.dng"), {}, image, raw).ok());
    QVERIFY(raw.isRaw());
    QVERIFY(raw.raw.has_value());
    QVERIFY(raw.raw->asShotKnown);
    QVERIFY(raw.raw->cameraMultipliers[1] > 0);
    // The difference of the two levels is the usable range of the samples, so it must be greater
    // than zero.
    QVERIFY(raw.raw->whiteLevel > raw.raw->blackLevel);
}

void CCodecLoadingTest::rawFullLoadKeepsTheFilesMetadata_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("halfSize");
    // Two files in two modes give four rows. Only one of the files is halved by the half-size
    // mode, so both outcomes of the width check are reached.
    for (const char* file : {"canon_eos_d30.crw", "canon_eos_6d_linear.dng"}) {
        QTest::addRow("%s", file) << file << false;
        QTest::addRow("%s half size", file) << file << true;
    }
}

void CCodecLoadingTest::rawFullLoadKeepsTheFilesMetadata()
{
    // A raw's full load reads the container's metadata beside the decode: it must describe the file
    // as its information load does, with the colour data of the decode.
    QFETCH(QString, file);
    QFETCH(bool, halfSize);
    const std::string path = photo(file.toUtf8().constData());
    CMetadata info;
    QVERIFY(loadInfo(path, {}, info).ok());
    CLoadOptions options;
    options.rawLinear = true;
    // Asking for at least half the long side allows a half-size decode without demanding it. For
    // the 1224x816 DNG the minimum is 612.
    if (halfSize)
        options.fullMinLongSide = std::max(info.width, info.height) / 2;
    CMetadata full;
    CImageBuffer image;
    const CStatus status = loadFull(path, options, image, full);
    QVERIFY2(status.ok(), status.message.c_str());
    // (LibRaw halves only a mosaic.)
    QVERIFY(image.width == info.width || (halfSize && image.width == (info.width + 1) / 2));
    QCOMPARE(full.format, info.format);
    // The metadata describes the file and not the decoded picture, so the width and height stay
    // those of the information load even when the image came out at half size.
    QCOMPARE(full.width, info.width);
    QCOMPARE(full.height, info.height);
    // Compared with 16 and not with the information load's value, because this field follows the
    // decoded samples.
    QCOMPARE(full.bitsPerSample, 16u);
    QCOMPARE(full.orientation, info.orientation);
    QCOMPARE(full.make, info.make);
    QCOMPARE(full.model, info.model);
    QCOMPARE(full.lens, info.lens);
    QCOMPARE(full.software, info.software);
    // Only the presence of the date is compared here, not its fields.
    QVERIFY(full.captureDate.has_value() == info.captureDate.has_value());
    QCOMPARE(full.exposureTimeSeconds, info.exposureTimeSeconds);
    QCOMPARE(full.fNumber, info.fNumber);
    QCOMPARE(full.isoSpeed, info.isoSpeed);
    QCOMPARE(full.focalLengthMm, info.focalLengthMm);
    QVERIFY(full.exif == info.exif);
    // Two empty blocks would also be equal, so the comparison above proves something only together
    // with this check.
    QVERIFY(!full.exif.empty());
    QCOMPARE(full.xmpPacket, info.xmpPacket);
    QCOMPARE(full.contentId, info.contentId);
    // Zero on both sides would satisfy the comparison above, so the identity must also be set.
    QVERIFY(full.contentId != 0);
    QVERIFY(full.raw.has_value());
    QVERIFY(full.raw->cameraMultipliers[1] > 0);
}

void CCodecLoadingTest::adobeRgbProfileIsKept()
{
    // The Adobe RGB JPEG hands back its ICC profile, which lcms2 accepts for reading data.
    CMetadata metadata;
    QVERIFY(loadInfo(photo("canon_eos_6d_adobergb_small.jpg"), {}, metadata).ok());
    QVERIFY(!metadata.iccProfile.empty());
    const CColourProfile profile = CColourProfile::fromIcc(metadata.iccProfile);
    QVERIFY(profile.isValidForReadingData());
    // The name is searched for within the description and not compared whole, so other words
    // around it do not matter.
    QVERIFY2(profile.description().find("Adobe RGB") != std::string::npos, profile.description().c_str());

    CMetadata plain;
    QVERIFY(loadInfo(photo("canon_powershot_a85_orient8.jpg"), {}, plain).ok());
    // A JPEG without a profile has to give an empty one, so that callers can tell it from a file
    // that names its colour space.
    QVERIFY(plain.iccProfile.empty());
}

void CCodecLoadingTest::smallLoad_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<uint>("minLongSide");
    // The long side is 2272, at least four times 256, so the strict check in smallLoad applies:
    // the result must be at least 256 and under 1136.
    QTest::newRow("jpeg, DCT scaled") << "canon_powershot_a85_orient8.jpg" << 256u;
    QTest::newRow("jpeg, bigger request") << "canon_powershot_a85_orient8.jpg" << 1000u;
    // The long side of this photo is 497, less than 4 * 256, so only the outer bounds hold: the
    // result may lie anywhere from 256 to 497.
    QTest::newRow("jpeg smaller than request") << "canon_eos_6d_adobergb_small.jpg" << 256u;
    QTest::newRow("tiff") << "olympus_c7070wz_rgb8.tif" << 256u;
    QTest::newRow("dng preview") << "canon_eos_6d_linear.dng" << 256u;
}

void CCodecLoadingTest::smallLoad()
{
    // The small load keeps the aspect ratio, reaches the requested long side and is no larger than needed.
    QFETCH(QString, file);
    QFETCH(uint, minLongSide);
    CLoadOptions options;
    options.smallMinLongSide = minLongSide;
    CImageBuffer image;
    CMetadata metadata;
    const CStatus status = loadSmall(photo(file.toUtf8().constData()), options, image, metadata);
    QVERIFY2(status.ok(), status.message.c_str());
    QVERIFY(image.isValid());
    const uint32_t fullLong = std::max(metadata.width, metadata.height);
    const uint32_t smallLong = std::max(image.width, image.height);
    // The smaller of request and full size is the floor, since a photo smaller than the request
    // cannot reach it without being enlarged.
    QVERIFY2(smallLong >= std::min(minLongSide, fullLong), qPrintable(QString::number(smallLong)));
    QVERIFY(smallLong <= fullLong);
    // Only when the photo is at least four times the request must the result be under half its
    // size. For 2272 and a request of 1000 the check is skipped, as 4000 is more than 2272.
    if (fullLong >= 4 * minLongSide) {
        QVERIFY2(smallLong < fullLong / 2, qPrintable(QString::number(smallLong)));
    }
    const double fullAspect = double(metadata.width) / metadata.height;
    const double smallAspect = double(image.width) / image.height;
    // Scaled sides are rounded to whole pixels, so the ratio may move by 2 percent. A full ratio
    // of 0.75 accepts 0.735 to 0.765, which still catches swapped sides.
    QVERIFY2(std::abs(fullAspect - smallAspect) < 0.02 * fullAspect, qPrintable(QString::number(smallAspect)));
    const double mean = CodecTest::meanOf(image);
    QVERIFY(mean > 0.05 && mean < 0.95);
}

void CCodecLoadingTest::cancellationStopsLoads_data()
{
    QTest::addColumn<QString>("file");
    // How many times the callback answers false before it turns true; 0 cancels at the first
    // question.
    QTest::addColumn<int>("pollsBeforeCancel");
    QTest::newRow("jpeg at once") << "canon_powershot_a85_orient8.jpg" << 0;
    QTest::newRow("jpeg midway") << "canon_powershot_a85_orient8.jpg" << 20;
    QTest::newRow("tiff 8-bit midway") << "olympus_c7070wz_rgb8.tif" << 3;
    QTest::newRow("tiff 16-bit") << "flower_rgb16_small.tif" << 0;
    QTest::newRow("raw midway") << "canon_eos_6d_linear.dng" << 2;
}

void CCodecLoadingTest::cancellationStopsLoads()
{
    // A cancellation callback that turns true during the decode stops it with the cancelled status.
    QFETCH(QString, file);
    QFETCH(int, pollsBeforeCancel);
    int polls = 0;
    CLoadOptions options;
    // Counts and answers in one step. With 2 the answers are false, false, true, and they stay
    // true afterwards, so a loader that asks again after cancelling gets the same reply.
    options.cancel = [&polls, pollsBeforeCancel] { return polls++ >= pollsBeforeCancel; };
    CImageBuffer image;
    CMetadata metadata;
    const CStatus status = loadFull(photo(file.toUtf8().constData()), options, image, metadata);
    QCOMPARE(status.code, EStatusCode::Cancelled);
    QVERIFY(!status.message.empty());
    // A cancelled load must not hand out a partly decoded picture.
    QVERIFY(!image.isValid());
    // More polls than the threshold means the callback really returned true. A loader that asks
    // too seldom would never reach that point.
    QVERIFY2(polls > pollsBeforeCancel, qPrintable(QString::number(polls)));
}

void CCodecLoadingTest::limitsRefuseBeforeDecoding_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("jpeg") << "canon_powershot_a85_orient8.jpg";
    QTest::newRow("tiff") << "olympus_c7070wz_rgb8.tif";
    QTest::newRow("raw") << "canon_eos_6d_linear.dng";
}

void CCodecLoadingTest::limitsRefuseBeforeDecoding()
{
    // An image above the pixel cap is refused as too large by every load, before any pixels are decoded.
    CDecodeLimits limits;
    // 10000 pixels is far below the smallest photo in the table, 640 * 480 = 307200, so every row
    // is over the cap.
    limits.maxPixels = 100 * 100;
    // The limit stays in force after this test ends, even when a check fails and returns early.
    // init puts the default back before the next one.
    setDecodeLimits(limits);
    QFETCH(QString, file);
    const std::string path = photo(file.toUtf8().constData());
    CMetadata metadata;
    CImageBuffer image;
    QCOMPARE(loadInfo(path, {}, metadata).code, EStatusCode::TooLarge);
    QCOMPARE(loadFull(path, {}, image, metadata).code, EStatusCode::TooLarge);
    QVERIFY(!image.isValid());
}

void CCodecLoadingTest::badFiles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<EStatusCode>("infoCode");
    QTest::addColumn<EStatusCode>("fullCode");
    const QByteArray jpeg = CodecTest::readBytes(photo("canon_eos_6d_adobergb_small.jpg"));
    const QByteArray tiff = CodecTest::readBytes(photo("olympus_c7070wz_rgb8.tif"));
    // The frame header of the main image follows the EXIF thumbnail's own; this one is progressive.
    const int sof = jpeg.lastIndexOf(QByteArray("\xFF\xC2", 2));
    // A missing marker would give -1, and the rows that cut or change the file at sof + 4 would
    // then touch the wrong bytes without notice.
    QVERIFY(sof > 0);

    QTest::newRow("zero bytes") << "empty.jpg" << QByteArray() << EStatusCode::EmptyFile << EStatusCode::EmptyFile;
    QTest::newRow("text named jpg") << "notes.jpg" << QByteArray("Shopping list:\n- film\n- batteries\n")
                                    << EStatusCode::UnknownFormat << EStatusCode::UnknownFormat;
    // The headers lie in the first half, so the information load succeeds while the full load runs
    // out of data. Contrast damagedJpegDataIsNoted, where the file is complete and broken data
    // within it still gives a picture.
    QTest::newRow("jpeg cut in half") << "half.jpg" << jpeg.left(jpeg.size() / 2) << EStatusCode::Ok
                                      << EStatusCode::Corrupt;
    // The marker and the segment length take two bytes each, so the cut at sof + 4 falls just
    // before the precision byte and no picture size is left to read.
    QTest::newRow("jpeg header only") << "head.jpg" << jpeg.left(sof + 4) << EStatusCode::Corrupt
                                      << EStatusCode::Corrupt;
    // The byte at sof + 4 is the sample precision. The value 7 makes the frame header invalid
    // while the rest of the file stays whole.
    QTest::newRow("jpeg with bad precision")
        << "precision.jpg" << withByteAt(jpeg, sof + 4, 7) << EStatusCode::Corrupt << EStatusCode::Corrupt;
    // The information load is expected to succeed, so the tags it needs must lie in the first
    // third of this file. Only the pixel data is cut.
    QTest::newRow("tiff cut short") << "short.tif" << tiff.left(tiff.size() / 3) << EStatusCode::Ok
                                    << EStatusCode::Corrupt;
    // Eight bytes are exactly a TIFF header, which points to a directory that is no longer there.
    QTest::newRow("tiff header only") << "header.tif" << tiff.left(8) << EStatusCode::Corrupt << EStatusCode::Corrupt;
    // 100000 * 100000 is ten thousand million pixels, more than 32 bits can hold. The refusal has
    // to come from the claimed size, before any memory is reserved for it.
    QTest::newRow("tiff claiming 100000x100000")
        << "huge.tif" << QovTest::tiffClaimingSize(100000, 100000) << EStatusCode::TooLarge << EStatusCode::TooLarge;
    // A size of zero is a broken file and not a small one, so the answer is Corrupt even though it
    // is under every limit.
    QTest::newRow("tiff claiming 0x10") << "zero.tif" << QovTest::tiffClaimingSize(0, 10) << EStatusCode::Corrupt
                                        << EStatusCode::Corrupt;
    const QByteArray dng = CodecTest::readBytes(photo("canon_eos_6d_linear.dng"));
    QTest::newRow("raw cut in half") << "half.dng" << dng.left(dng.size() / 2) << EStatusCode::Ok
                                     << EStatusCode::Corrupt;
    // The length is given because the text contains zero bytes; without it the array would end
    // after the first three characters. It counts 2 + 1 + 3 + 8 = 14.
    QByteArray ciff("II\x1a\0\0\0HEAPCCDR", 14);
    ciff.append(QByteArray(4096, '\0'));
    QTest::newRow("raw of an unknown camera")
        << "unknown.crw" << ciff << EStatusCode::Unsupported << EStatusCode::Unsupported;
    // Both loads must answer Unsupported here, whereas the text named jpg above gives
    // UnknownFormat.
    QTest::newRow("random bytes named dng")
        << "noise.dng" << QByteArray(2048, '\x5a') << EStatusCode::Unsupported << EStatusCode::Unsupported;
}

void CCodecLoadingTest::badFiles()
{
    // Bad files give the expected status with a message from every load, never a crash or a picture.
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(EStatusCode, infoCode);
    QFETCH(EStatusCode, fullCode);
    QTemporaryDir folder;
    const QString path = folder.filePath(name);
    QVERIFY(QovTest::writeFile(path, bytes));

    CMetadata metadata;
    const CStatus info = loadInfo(path.toStdString(), {}, metadata);
    QCOMPARE(info.code, infoCode);
    CImageBuffer image;
    const CStatus full = loadFull(path.toStdString(), {}, image, metadata);
    QCOMPARE(full.code, fullCode);
    // The full load fails in every row, so a message is always required here. The information load
    // may succeed, so only its code is compared.
    QVERIFY(!full.message.empty());
    QVERIFY(!image.isValid());
    CImageBuffer small;
    const CStatus smallStatus = loadSmall(path.toStdString(), {}, small, metadata);
    // The table holds no code for the small load, which may succeed on a file whose full load
    // fails. Either way the result must be consistent: success comes with a valid image, failure
    // with a message.
    QVERIFY(!smallStatus.ok() || small.isValid());
    if (!smallStatus.ok()) {
        QVERIFY(!smallStatus.message.empty());
    }
}

void CCodecLoadingTest::xmpSidecarOverridesFile()
{
    // With the sidecar option, the sidecar's date (with sub-seconds and offset) and orientation win.
    QTemporaryDir folder;
    // The picture and its sidecar share the folder and the base name and differ only in the
    // suffix, picture.jpg and picture.xmp.
    const QString imagePath = folder.filePath("picture.jpg");
    QVERIFY(QFile::copy(QString::fromStdString(photo("canon_eos_6d_adobergb_small.jpg")), imagePath));
    const QByteArray sidecar =
        "<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d'?>\n"
        "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>\n"
        "<rdf:Description rdf:about='' xmlns:exif='http://ns.adobe.com/exif/1.0/' xmlns:tiff='http://ns.adobe.com/tiff/1.0/'\n"
        " exif:DateTimeOriginal='2021-03-04T05:06:07.89-05:30' tiff:Orientation='6'/>\n"
        "</rdf:RDF></x:xmpmeta>\n<?xpacket end='w'?>";
    QVERIFY(QovTest::writeFile(folder.filePath("picture.xmp"), sidecar));

    // The sidecar already lies beside the picture, so this load shows that it is ignored unless
    // the option asks for it. It also records the file's own values, which differ from the
    // sidecar's.
    CMetadata withoutSidecar;
    QVERIFY(loadInfo(imagePath.toStdString(), {}, withoutSidecar).ok());
    QCOMPARE(withoutSidecar.orientation, 1u);
    QCOMPARE(withoutSidecar.captureDate->year, 2013);

    CLoadOptions options;
    options.readXmpSidecar = true;
    CMetadata withSidecar;
    QVERIFY(loadInfo(imagePath.toStdString(), options, withSidecar).ok());
    QCOMPARE(withSidecar.orientation, 6u);
    QVERIFY(withSidecar.captureDate.has_value());
    QCOMPARE(withSidecar.captureDate->year, 2021);
    QCOMPARE(withSidecar.captureDate->second, 7);
    // The digits after the point are a fraction of a second: .89 is 890 milliseconds, not 89.
    QCOMPARE(withSidecar.captureDate->millisecond, 890);
    QVERIFY(withSidecar.captureDate->offset.has_value());
    // The minus of -05:30 is kept apart as sign 1, while hours and minutes stay positive as 5 and
    // 30.
    QCOMPARE(withSidecar.captureDate->offset->sign, 1);
    QCOMPARE(withSidecar.captureDate->offset->hours, 5);
    QCOMPARE(withSidecar.captureDate->offset->minutes, 30);
}

void CCodecLoadingTest::concurrentLoadsMatchSerial()
{
    // Eight threads loading every photo at once (full, small and info) get the same pixels as one thread.
    const std::vector<std::string> files = {photo("canon_powershot_a85_orient8.jpg"),
                                            photo("canon_eos_6d_adobergb_small.jpg"), photo("olympus_c7070wz_rgb8.tif"),
                                            photo("flower_rgb16_small.tif"), photo("canon_eos_6d_linear.dng")};
    // Filled by one thread before the others start and only read afterwards, so the threads can
    // share it without a lock.
    std::vector<CImageBuffer> expected(files.size());
    for (size_t i = 0; i < files.size(); ++i) {
        CMetadata metadata;
        QVERIFY(loadFull(files[i], {}, expected[i], metadata).ok());
    }
    // The threads only count what went wrong. A failing QVERIFY merely returns from the function
    // it is in, so the verdict is left to the main thread after the joins.
    std::atomic<int> mismatches{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        // The thread number is captured by value because the loop changes t while the threads run.
        // Everything else is captured by reference and outlives them, as they are joined before
        // the function ends.
        threads.emplace_back([&, t] {
            for (int round = 0; round < 2; ++round) {
                for (size_t k = 0; k < files.size(); ++k) {
                    // Each thread starts at a different place in the list: with five files, thread
                    // 3 takes 3, 4, 0, 1, 2. Different formats are thus decoded side by side, and
                    // with eight threads some also load the same file together.
                    const size_t i = (k + size_t(t)) % files.size();
                    CImageBuffer image;
                    CImageBuffer small;
                    CMetadata metadata;
                    CMetadata info;
                    // The order matters: the size is compared before memcmp, and a failed load
                    // ends the chain before the pixels are touched, so nothing is read beyond
                    // either buffer.
                    const bool same =
                        loadFull(files[i], {}, image, metadata).ok() && image.isValid()
                        && image.pixels->size() == expected[i].pixels->size()
                        && std::memcmp(image.pixels->data(), expected[i].pixels->data(), image.pixels->size()) == 0
                        && loadSmall(files[i], {}, small, metadata).ok() && loadInfo(files[i], {}, info).ok()
                        && info.width == expected[i].width;
                    if (!same) {
                        ++mismatches;
                    }
                }
            }
        });
    }
    // Every thread has to be joined before the vector is destroyed, since destroying one that is
    // still joinable ends the program.
    for (auto& thread : threads) {
        thread.join();
    }
    QCOMPARE(mismatches.load(), 0);
}

void CCodecLoadingTest::cmykJpegBecomesRgb()
{
    // A print-workflow CMYK JPEG decodes to the RGB colours of its patches.
    QTemporaryDir folder;
    const QString path = folder.filePath("cmyk.jpg");
    QVERIFY(QovTest::writeFile(path, adobeCmykJpeg()));
    CImageBuffer image;
    CMetadata metadata;
    const CStatus status = loadFull(path.toStdString(), {}, image, metadata);
    QVERIFY2(status.ok(), status.message.c_str());
    QCOMPARE(image.channels, 3u);
    // The grey patch has no colour ink and a stored black of 128, so each channel is 128. A
    // decoder that ignored the inversion would miss all four patches.
    const int expected[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {128, 128, 128}};
    for (int patch = 0; patch < 4; ++patch) {
        // Samples the middle of each patch, away from its edges: patch 2 is read at x = 2 * 16 + 8
        // = 40, which is byte 120 of row 8.
        const uint8_t* pixel = image.row(8) + (size_t(patch) * 16 + 8) * 3;
        for (int c = 0; c < 3; ++c) {
            QVERIFY2(std::abs(int(pixel[c]) - expected[patch][c]) <= 3,
                     qPrintable(QString("patch %1 channel %2: %3").arg(patch).arg(c).arg(pixel[c])));
        }
    }
}

void CCodecLoadingTest::tiffLayouts_data()
{
    QTest::addColumn<uint>("bits");
    QTest::addColumn<bool>("gray");
    QTest::addColumn<bool>("tiled");
    QTest::addColumn<bool>("planar");
    QTest::addColumn<int>("compression");
    QTest::addColumn<bool>("ycbcr");
    // The largest allowed mean difference per sample on a scale from 0 to 1: zero for lossless
    // 16-bit layouts, more where bits are dropped or the codec loses detail.
    QTest::addColumn<double>("tolerance");
    QTest::newRow("16-bit tiles LZW") << 16u << false << true << false << int(COMPRESSION_LZW) << false << 0.0;
    QTest::newRow("16-bit planar strips deflate")
        << 16u << false << false << true << int(COMPRESSION_ADOBE_DEFLATE) << false << 0.0;
    QTest::newRow("16-bit planar tiles") << 16u << false << true << true << int(COMPRESSION_NONE) << false << 0.0;
    QTest::newRow("16-bit gray") << 16u << true << false << false << int(COMPRESSION_LZW) << false << 0.0;
    // Keeping only the high byte costs less than one 8-bit step. The sample 0x40FF is stored as
    // 0x40, which is off by about 0.74 of a step, or 0.0029; averaged over the photo the loss
    // stays under 0.003.
    QTest::newRow("8-bit tiles deflate") << 8u << false << true << false << int(COMPRESSION_ADOBE_DEFLATE) << false
                                         << 0.003;
    QTest::newRow("8-bit planar LZW") << 8u << false << false << true << int(COMPRESSION_LZW) << false << 0.003;
    QTest::newRow("8-bit gray") << 8u << true << false << false << int(COMPRESSION_NONE) << false << 0.003;
    // JPEG changes the samples themselves, so this row gets ten times the allowance of the other
    // 8-bit rows.
    QTest::newRow("8-bit YCbCr JPEG") << 8u << false << false << false << int(COMPRESSION_JPEG) << true << 0.03;
}

void CCodecLoadingTest::tiffLayouts()
{
    // A real photo written as tiles or strips, planar or contiguous, gray or RGB, with each codec decodes back.
    QFETCH(uint, bits);
    QFETCH(bool, gray);
    QFETCH(bool, tiled);
    QFETCH(bool, planar);
    QFETCH(int, compression);
    QFETCH(bool, ycbcr);
    QFETCH(double, tolerance);
    CImageBuffer photo16;
    CMetadata metadata;
    // The loaded photo is both what is written and what the result is compared with, so this test
    // shows that the layouts agree with each other. realPhotos looks at the file itself.
    QVERIFY(loadFull(photo("flower_rgb16_small.tif"), {}, photo16, metadata).ok());
    QTemporaryDir folder;
    const QString path = folder.filePath("layout.tif");
    QVERIFY(writeTiffLayout(path, photo16, {uint16_t(bits), gray, tiled, planar, uint16_t(compression), ycbcr}));

    CImageBuffer image;
    const CStatus status = loadFull(path.toStdString(), {}, image, metadata);
    QVERIFY2(status.ok(), status.message.c_str());
    QCOMPARE(image.width, photo16.width);
    QCOMPARE(image.height, photo16.height);
    QCOMPARE(image.bitsPerSample, bits);
    // Gray files are expanded to three channels as well, which is why the comparison below can
    // treat all rows alike.
    QCOMPARE(image.channels, 3u);
    double difference = 0;
    const size_t pixels = size_t(image.width) * image.height;
    for (size_t i = 0; i < pixels; ++i) {
        for (size_t c = 0; c < 3; ++c) {
            double expected = CodecTest::sampleAt(photo16, i * 3 + c);
            // The expected gray is the same mean that writeTiffLayout stored in every pixel, and
            // each of the three channels must match it.
            if (gray) {
                expected = (CodecTest::sampleAt(photo16, i * 3) + CodecTest::sampleAt(photo16, i * 3 + 1)
                            + CodecTest::sampleAt(photo16, i * 3 + 2))
                           / 3.0;
            }
            difference += std::abs(CodecTest::sampleAt(image, i * 3 + c) - expected);
        }
    }
    difference /= double(pixels * 3);
    // The extra 1e-4 covers the gray rows, whose integer mean drops up to two thirds of a 16-bit
    // step, about 0.00001.
    QVERIFY2(difference <= tolerance + 1e-4, qPrintable(QString::number(difference)));
}

void CCodecLoadingTest::tiffSampleKindsGiveTheirColours_data()
{
    QTest::addColumn<QovTest::CTiffFormat>("tiffFormat");
    QTest::addColumn<std::vector<uint16_t>>("stored"); // the samples of every pixel
    QTest::addColumn<QColor>("expected");
    QTest::addColumn<uint>("bits");
    const auto tiffFormat = [](uint16_t bits, uint16_t samples, uint16_t photometric) {
        QovTest::CTiffFormat made;
        // An odd width leaves rows of small samples ending inside a byte: 37 one-bit pixels take 5
        // bytes with 3 bits to spare. A reader that forgot the padding would drift from row to
        // row.
        made.width = 37;
        made.height = 21;
        made.bits = bits;
        made.samples = samples;
        made.photometric = photometric;
        made.compression = COMPRESSION_LZW;
        made.rowsPerStrip = 0;
        return made;
    };
    QTest::newRow("one-strip RGB") << tiffFormat(8, 3, PHOTOMETRIC_RGB) << std::vector<uint16_t>{200, 100, 50}
                                   << QColor(200, 100, 50) << 8u;
    // The fourth sample is 0, so a reader that multiplied the colours by it would return black
    // instead of 200, 100, 50.
    QTest::newRow("RGB, alpha left out") << tiffFormat(8, 4, PHOTOMETRIC_RGB) << std::vector<uint16_t>{200, 100, 50, 0}
                                         << QColor(200, 100, 50) << 8u;
    // In these TIFF rows 255 is full ink, the opposite of the inverted values in adobeCmykJpeg.
    // Full cyan takes away all red and leaves green and blue.
    QTest::newRow("CMYK cyan") << tiffFormat(8, 4, PHOTOMETRIC_SEPARATED) << std::vector<uint16_t>{255, 0, 0, 0}
                               << QColor(0, 255, 255) << 8u;
    // Black ink of 128 leaves 255 - 128 = 127 in each channel.
    QTest::newRow("CMYK half black") << tiffFormat(8, 4, PHOTOMETRIC_SEPARATED) << std::vector<uint16_t>{0, 0, 0, 128}
                                     << QColor(127, 127, 127) << 8u;
    QTest::newRow("16-bit CMYK magenta") << tiffFormat(16, 4, PHOTOMETRIC_SEPARATED)
                                         << std::vector<uint16_t>{0, 65535, 0, 0} << QColor(255, 0, 255) << 16u;
    QTest::newRow("bilevel, white is zero")
        << tiffFormat(1, 1, PHOTOMETRIC_MINISWHITE) << std::vector<uint16_t>{1} << QColor(0, 0, 0) << 8u;
    // Two bits count from 0 to 3, so the value 1 becomes 255 / 3 = 85. Samples under 8 bits are
    // widened to 8.
    QTest::newRow("2-bit gray") << tiffFormat(2, 1, PHOTOMETRIC_MINISBLACK) << std::vector<uint16_t>{1}
                                << QColor(85, 85, 85) << 8u;
    // 5 out of 15 is a third, or 85, and with white at zero it turns into 255 - 85 = 170.
    QTest::newRow("4-bit gray, white is zero")
        << tiffFormat(4, 1, PHOTOMETRIC_MINISWHITE) << std::vector<uint16_t>{5} << QColor(170, 170, 170) << 8u;
    QTest::newRow("16-bit gray, white is zero")
        << tiffFormat(16, 1, PHOTOMETRIC_MINISWHITE) << std::vector<uint16_t>{65535} << QColor(0, 0, 0) << 16u;
    QovTest::CTiffFormat palette = tiffFormat(4, 1, PHOTOMETRIC_PALETTE);
    // A TIFF colour map holds all reds, then all greens, then all blues. Four bits give 16 entries
    // per channel, 48 in all, hence the steps of 16 below. Unused entries stay black, so a wrong
    // index shows.
    palette.colormap.assign(48, 0);
    palette.colormap[9] = 0xC800;      // red of entry 9: 200
    palette.colormap[16 + 9] = 0x6400; // green: 100
    palette.colormap[32 + 9] = 0x3200; // blue: 50
    QTest::newRow("4-bit palette") << palette << std::vector<uint16_t>{9} << QColor(200, 100, 50) << 8u;
    QovTest::CTiffFormat oldPalette = tiffFormat(8, 1, PHOTOMETRIC_PALETTE);
    oldPalette.colormap.assign(768, 0);
    // No entry of this map exceeds 255. Read as 16-bit values they would all scale down to 0 and
    // the picture would be black, so the loader has to notice the small range and take them as
    // they are.
    oldPalette.colormap[77] = 200; // an 8-bit palette stored in the 16-bit entries
    oldPalette.colormap[256 + 77] = 100;
    oldPalette.colormap[512 + 77] = 50;
    QTest::newRow("8-bit palette of 8-bit entries")
        << oldPalette << std::vector<uint16_t>{77} << QColor(200, 100, 50) << 8u;
}

void CCodecLoadingTest::tiffSampleKindsGiveTheirColours()
{
    // Each kind of stored sample gives the RGB colour it stands for, at every pixel.
    QFETCH(QovTest::CTiffFormat, tiffFormat);
    QFETCH(std::vector<uint16_t>, stored);
    QFETCH(QColor, expected);
    QFETCH(uint, bits);
    QTemporaryDir folder;
    const QString path = folder.filePath("kind.tif");
    QVERIFY(QovTest::writeTiff(path, tiffFormat, [&](uint32_t, std::vector<uint16_t>& row) {
        for (size_t i = 0; i < row.size(); ++i) {
            // Repeats the stored samples along the row, so every pixel gets the same group: with
            // four samples, index 6 takes stored[2].
            row[i] = stored[i % stored.size()];
        }
    }));
    CImageBuffer image;
    CMetadata metadata;
    const CStatus status = loadFull(path.toStdString(), {}, image, metadata);
    QVERIFY2(status.ok(), status.message.c_str());
    QCOMPARE(image.width, tiffFormat.width);
    QCOMPARE(image.bitsPerSample, bits);
    const int want[3] = {expected.red(), expected.green(), expected.blue()};
    for (size_t i = 0; i < size_t(image.width) * image.height; ++i) {
        for (size_t c = 0; c < 3; ++c) {
            const double got = CodecTest::sampleAt(image, i * 3 + c) * 255.0;
            // One 8-bit step is allowed for rounding. The 16-bit rows are brought to the same
            // scale first, so the limit is the same for them.
            QVERIFY2(std::abs(got - want[c]) <= 1.0,
                     qPrintable(QStringLiteral("pixel %1 channel %2: %3").arg(i).arg(c).arg(got)));
        }
    }
}

void CCodecLoadingTest::paddedJpegIsReadOnlyToItsEnd_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("progressive, several scans") << "canon_eos_6d_adobergb_small.jpg";
    QTest::newRow("baseline with an EXIF thumbnail") << "fujifilm_finepix_f40fd.jpg";
}

void CCodecLoadingTest::paddedJpegIsReadOnlyToItsEnd()
{
    // A JPEG followed by a GiB of other bytes loads as the JPEG alone, reading none of them: the
    // same pixels and size, the kept bytes the JPEG's own, the memory that of the picture; its
    // identity is still that of the whole file.
    QFETCH(QString, file);
    const std::string original = photo(file.toUtf8().constData());
    QTemporaryDir folder;
    const QString path = folder.filePath("padded.jpg");
    const QByteArray bytes = CodecTest::readBytes(original);
    QVERIFY(QovTest::writeFile(path, bytes));
    constexpr qint64 kPadding = qint64(1) << 30;
    // This sets the total length of the file and does not add to it: the padding is 1 GiB less the
    // size of the JPEG. kPadding can therefore serve as the whole file's size further down.
    QVERIFY(QFile(path).resize(kPadding));
    CImageBuffer expected;
    CMetadata expectedMetadata;
    // The reference is decoded from the unpadded photo before memory is measured, so its pixels do
    // not count towards the growth.
    QVERIFY(loadFull(original, {}, expected, expectedMetadata).ok());

    // The peak never falls, so the difference taken after the loads is how far they pushed it
    // above its earlier height.
    const quint64 before = QovTest::peakResidentBytes();
    CMetadata info;
    QVERIFY(loadInfo(path.toStdString(), {}, info).ok());
    CImageBuffer image;
    CMetadata metadata;
    const CStatus full = loadFull(path.toStdString(), {}, image, metadata);
    QVERIFY2(full.ok(), full.message.c_str());
    CImageBuffer small;
    QVERIFY(loadSmall(path.toStdString(), {}, small, metadata).ok());
    std::vector<uint8_t> encoded;
    CMetadata encodedMetadata;
    QVERIFY(loadEncoded(path.toStdString(), {}, encoded, encodedMetadata).ok());
    const quint64 growth = QovTest::peakResidentBytes() - before;

    // 128 MiB is an eighth of the file, so a load that brought the padding into memory would
    // exceed it.
    QVERIFY2(growth < quint64(128) << 20, qPrintable(QString::number(growth)));
    QCOMPARE(info.width, expectedMetadata.width);
    QCOMPARE(image.pixels->size(), expected.pixels->size());
    QVERIFY(std::memcmp(image.pixels->data(), expected.pixels->data(), expected.pixels->size()) == 0);
    // The encoded bytes must end where the JPEG ends. The check also protects the memcmp below,
    // since a failing QCOMPARE leaves the test before it.
    QCOMPARE(qsizetype(encoded.size()), bytes.size());
    QVERIFY(std::memcmp(encoded.data(), bytes.constData(), encoded.size()) == 0);
    // The identity samples the whole file, padding and all: mapped here, read only where sampled.
    QFile padded(path);
    QVERIFY(padded.open(QIODevice::ReadOnly));
    // Mapping is done after the growth was taken, because the pages touched through it count as
    // resident memory too.
    const uchar* mapped = padded.map(0, kPadding);
    QVERIFY(mapped);
    const uint64_t wholeId = contentIdOfEncoded(mapped, size_t(kPadding));
    QCOMPARE(info.contentId, wholeId);
    QCOMPARE(metadata.contentId, wholeId);
    QCOMPARE(encodedMetadata.contentId, wholeId);
    // Although the pixels are the same, the padded file has to count as different content, so an
    // identity computed from the JPEG part alone would fail.
    QVERIFY(wholeId != expectedMetadata.contentId);
}

void CCodecLoadingTest::damagedJpegDataIsNoted_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("fill"); // the byte 2000 bytes in the middle of the file are set to; -1: none
    QTest::addColumn<bool>("padded"); // two bytes of padding before the end marker
    QTest::addColumn<bool>("damaged");
    QTest::newRow("progressive, a scan's data zeroed") << "canon_eos_6d_adobergb_small.jpg" << 0 << false << true;
    QTest::newRow("progressive, a scan's data garbled") << "canon_eos_6d_adobergb_small.jpg" << 0x55 << false << true;
    // Restart markers let a baseline decoder pick up again after broken data, so this row takes
    // another path to recovery than the progressive ones.
    QTest::newRow("baseline with restart markers, data zeroed") << "fujifilm_finepix_f40fd.jpg" << 0 << false << true;
    QTest::newRow("padding before the end is no damage") << "canon_eos_6d_adobergb_small.jpg" << -1 << true << false;
}

void CCodecLoadingTest::damagedJpegDataIsNoted()
{
    // Broken data within a JPEG that the decoder goes past: the picture still loads whole in size,
    // and says that part of it is not the file's; a writer's padding before the end is no damage.
    QFETCH(QString, file);
    QFETCH(int, fill);
    QFETCH(bool, padded);
    QFETCH(bool, damaged);
    QByteArray bytes = CodecTest::readBytes(photo(file.toUtf8().constData()));
    // With more than 8000 bytes the damage starts at 4000 or later and ends at least 2000 bytes
    // before the end, so the headers near the start and the end marker are likely to be spared.
    QVERIFY(bytes.size() > 8000);
    // Replaces 2000 bytes by as many others, so the length and all later positions stay as they
    // were. The file is damaged, not shortened.
    if (fill >= 0)
        bytes.replace(bytes.size() / 2, 2000, QByteArray(2000, char(fill)));
    // The last two bytes are the end marker, so the zeros go between the picture's data and the
    // marker.
    if (padded)
        bytes.insert(bytes.size() - 2, QByteArray(2, '\0'));
    QTemporaryDir folder;
    const QString path = folder.filePath("damaged.jpg");
    QVERIFY(QovTest::writeFile(path, bytes));

    CMetadata metadata;
    QVERIFY(loadInfo(path.toStdString(), {}, metadata).ok());
    CImageBuffer image;
    const CStatus full = loadFull(path.toStdString(), {}, image, metadata);
    // Damage does not make the load fail. Callers that care must look at the image's damaged flag,
    // since the status is Ok in all four rows.
    QVERIFY2(full.ok(), full.message.c_str());
    QCOMPARE(image.width, metadata.width);
    QCOMPARE(image.height, metadata.height);
    QCOMPARE(image.damaged, damaged);
}

// The test class is declared in this source file and uses Q_OBJECT, so the output of Qt's moc has
// to be included at the end, after the class is known.
QOV_TEST_GUILESS_MAIN(CCodecLoadingTest)
#include "tst_codecLoading.moc"
