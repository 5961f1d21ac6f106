// JPEG decoding and encoding in bands of rows: the same pixels as the whole-image calls, the EXIF
// and size in the written file, and errors for broken input and unfinished output.

#include "codecTestUtil.h"

#include <QovCodecs/jpegStream.h>

#include <QDir>
#include <QTemporaryDir>

using namespace Qov::Codecs;
using CodecTest::photo;

namespace {

// Decodes a whole file band by band into one buffer; false on the first failing band.
bool decodeInBands(const std::vector<uint8_t>& bytes, uint32_t band, std::vector<uint8_t>& pixels, uint32_t& width,
                   uint32_t& height, CStatus& status)
{
    CJpegBandDecoder decoder;
    status = decoder.open(bytes.data(), bytes.size());
    if (!status.ok())
        return false;
    width = decoder.width();
    height = decoder.height();
    pixels.assign(size_t(width) * height * 3, 0);
    while (decoder.nextRow() < height) {
        uint32_t decoded = 0;
        const uint32_t row = decoder.nextRow();
        status = decoder.readRows(pixels.data() + size_t(row) * width * 3, size_t(width) * 3, band, decoded);
        if (!status.ok())
            return false;
        if (decoded == 0)
            return false;
    }
    return true;
}

bool sameBytes(const CImageBuffer& image, const std::vector<uint8_t>& pixels)
{
    return image.pixels && image.strideBytes * image.height == pixels.size()
           && std::equal(pixels.begin(), pixels.end(), image.pixels->data());
}

} // namespace

class CJpegStreamTest : public QObject
{
    Q_OBJECT

private slots:
    void bandDecodeMatchesWholeDecode_data();
    void bandDecodeMatchesWholeDecode();
    void brokenInputFails();
    void streamedFileMatchesSave();
    void unfinishedWriterLeavesNoFile();
};

void CJpegStreamTest::bandDecodeMatchesWholeDecode_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<uint>("band");
    QTest::newRow("adobe rgb, one row") << "canon_eos_6d_adobergb_small.jpg" << 1u;
    QTest::newRow("adobe rgb, 7 rows") << "canon_eos_6d_adobergb_small.jpg" << 7u;
    QTest::newRow("camera file, 64 rows") << "canon_powershot_a85_orient8.jpg" << 64u;
}

void CJpegStreamTest::bandDecodeMatchesWholeDecode()
{
    // Decoding in bands of any height gives the bytes of the whole-image decode.
    QFETCH(QString, name);
    QFETCH(uint, band);
    const std::string path = photo(name.toUtf8().constData());
    CImageBuffer whole;
    CMetadata metadata;
    QVERIFY(loadFull(path, {}, whole, metadata).ok());
    std::vector<uint8_t> bytes;
    QVERIFY(readWholeFile(path, bytes).ok());
    std::vector<uint8_t> pixels;
    uint32_t width = 0;
    uint32_t height = 0;
    CStatus status;
    QVERIFY2(decodeInBands(bytes, band, pixels, width, height, status), status.message.c_str());
    QCOMPARE(width, whole.width);
    QCOMPARE(height, whole.height);
    QVERIFY(sameBytes(whole, pixels));
}

void CJpegStreamTest::brokenInputFails()
{
    // A file cut in half fails on the band that reaches the cut; bytes that are no JPEG fail at open.
    std::vector<uint8_t> bytes;
    QVERIFY(readWholeFile(photo("canon_eos_6d_adobergb_small.jpg"), bytes).ok());
    bytes.resize(bytes.size() / 2);
    std::vector<uint8_t> pixels;
    uint32_t width = 0;
    uint32_t height = 0;
    CStatus status;
    QVERIFY(!decodeInBands(bytes, 16, pixels, width, height, status));
    QCOMPARE(status.code, EStatusCode::Corrupt);
    QCOMPARE(width, 497u);

    const std::vector<uint8_t> noise(4096, 0x5a);
    QVERIFY(!decodeInBands(noise, 16, pixels, width, height, status));
    QCOMPARE(status.code, EStatusCode::Corrupt);

    CJpegBandDecoder closed;
    uint32_t decoded = 0;
    QVERIFY(!closed.readRows(pixels.data(), 3, 1, decoded).ok());
}

void CJpegStreamTest::streamedFileMatchesSave()
{
    // A file written in uneven bands carries the size and the source's EXIF (upright), and decodes
    // to the pixels of the same image saved whole.
    const std::string source = photo("canon_powershot_a85_orient8.jpg");
    CImageBuffer image;
    CMetadata sourceMetadata;
    QVERIFY(loadFull(source, {}, image, sourceMetadata).ok());
    QCOMPARE(sourceMetadata.orientation, 8u);
    QVERIFY(!sourceMetadata.exif.empty());
    CSaveOptions options;
    options.jpegQuality = 90;
    options.exif = sourceMetadata.exif;
    options.softwareTag = "Qov Tintora 7";
    CImageBuffer withProfile;
    CMetadata profiled;
    QVERIFY(loadFull(photo("canon_eos_6d_adobergb_small.jpg"), {}, withProfile, profiled).ok());
    QVERIFY(!profiled.iccProfile.empty());
    options.iccProfile = profiled.iccProfile;

    QTemporaryDir folder;
    const std::string streamedPath = folder.filePath("streamed.jpg").toStdString();
    const std::string savedPath = folder.filePath("saved.jpg").toStdString();
    CJpegStreamWriter writer;
    QVERIFY(writer.open(streamedPath, image.width, image.height, 3, options).ok());
    const uint32_t bands[] = {1, 15, 16, 100, 333};
    size_t next = 0;
    while (writer.nextRow() < image.height) {
        const uint32_t rows = std::min(bands[next++ % 5], image.height - writer.nextRow());
        QVERIFY(writer.writeRows(image.row(writer.nextRow()), image.strideBytes, rows).ok());
    }
    QVERIFY(!writer.writeRows(image.row(0), image.strideBytes, 1).ok());
    QVERIFY(writer.finish().ok());
    QVERIFY(saveImage(savedPath, image, options).ok());

    CImageBuffer streamed;
    CMetadata metadata;
    QVERIFY(loadFull(streamedPath, {}, streamed, metadata).ok());
    QCOMPARE(metadata.width, image.width);
    QCOMPARE(metadata.height, image.height);
    QCOMPARE(metadata.orientation, 1u);
    QCOMPARE(metadata.make, sourceMetadata.make);
    QCOMPARE(metadata.model, sourceMetadata.model);
    QCOMPARE(metadata.software, std::string("Qov Tintora 7"));
    QVERIFY(metadata.captureDate.has_value());
    CImageBuffer saved;
    CMetadata savedMetadata;
    QVERIFY(loadFull(savedPath, {}, saved, savedMetadata).ok());
    QVERIFY(sameBytes(saved, std::vector<uint8_t>(streamed.pixels->data(),
                                                  streamed.pixels->data() + streamed.strideBytes * streamed.height)));
    QVERIFY(QFileInfo(QString::fromStdString(streamedPath)).permissions() & QFileDevice::ReadOther);
    // Whole and banded saves share one encoder: the same file, metadata included.
    QCOMPARE(CodecTest::readBytes(streamedPath), CodecTest::readBytes(savedPath));
}

void CJpegStreamTest::unfinishedWriterLeavesNoFile()
{
    // An incomplete image cannot be finished; a writer dropped early leaves the destination as it was
    // and no temporary file behind. A name without a JPEG suffix is refused.
    QTemporaryDir folder;
    const QString path = folder.filePath("out.jpg");
    QVERIFY(QovTest::writeFile(path, "old"));
    const std::vector<uint8_t> row(30 * 3, 128);
    {
        CJpegStreamWriter writer;
        QVERIFY(writer.open(path.toStdString(), 30, 20, 3, {}).ok());
        QVERIFY(writer.writeRows(row.data(), 0, 10).ok());
        QVERIFY(!writer.finish().ok());
    }
    QCOMPARE(CodecTest::readBytes(path.toStdString()), QByteArray("old"));
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"out.jpg"});
    CJpegStreamWriter wrongName;
    QCOMPARE(wrongName.open(folder.filePath("out.png").toStdString(), 30, 20, 3, {}).code,
             EStatusCode::InvalidArgument);
}

QOV_TEST_GUILESS_MAIN(CJpegStreamTest)
#include "tst_jpegStream.moc"
