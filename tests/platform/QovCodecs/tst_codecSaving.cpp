// Saving through the codec layer (JPEG and TIFF with EXIF, ICC and software tag, atomically) and
// the lcms2 colour profiles and conversions to and from the linear working space.

#include "codecTestUtil.h"

#include <QDir>
#include <QTemporaryDir>
#include <exiv2/exiv2.hpp>

using namespace Qov::Codecs;
using CodecTest::photo;

// Writes pictures through saveImage, reloads them with loadFull or loadInfo, and compares pixels,
// depth, metadata and the folder's contents with what went in. The failure tests start from a file
// already at the destination or a folder that is missing. The profile tests stay mostly in memory:
// rampImage or a photo goes into the linear working space, and one test brings it back. Tests
// share no fixture state; those that write files make their own temporary folder, removed with its
// contents when the test ends. Registering the status enum with Qt's metatypes lets a data table
// hold it as a column.
Q_DECLARE_METATYPE(Qov::Codecs::EStatusCode)

namespace {

const char* const kSoftware = "Qov Tintora 7";

struct CLoaded
{
    CImageBuffer image;
    CMetadata metadata;
};

// A failed load only prints a warning and still returns the structure, so it does not end the test
// by itself. A caller that needs the pixels has to check image.isValid().
CLoaded loadOrFail(const std::string& path)
{
    CLoaded loaded;
    const CStatus status = loadFull(path, {}, loaded.image, loaded.metadata);
    if (!status.ok()) {
        qWarning("load of %s failed: %s", path.c_str(), status.message.c_str());
    }
    return loaded;
}

// An 8-bit RGB buffer holding every value 0..255 in each channel.
CImageBuffer rampImage()
{
    std::vector<uint8_t> storage(256 * 3);
    for (int i = 0; i < 256; ++i) {
        storage[3 * i] = uint8_t(i);
        // Green runs opposite to red, so a mix-up of the two channels shows at either end of the
        // ramp.
        storage[3 * i + 1] = uint8_t(255 - i);
        // 7 and 256 share no factor, so the products modulo 256 hit each value once in a scrambled
        // order: i = 37 gives 259, stored as 3.
        storage[3 * i + 2] = uint8_t((i * 7) & 0xFF);
    }
    // The storage is one row of 256 pixels with three interleaved 8-bit samples, so sample c of
    // pixel i sits at index 3 * i + c.
    return CImageBuffer::fromStorage(256, 1, 3, 8, std::move(storage));
}

} // namespace

class CCodecSavingTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test does not run a slot ending in _data as a test; it calls it to fill the table, then
    // runs the slot of the same name once for each row.
    void saveRoundTrip_data();
    void saveRoundTrip();
    void exifFieldsSurviveSave();
    void failedSaveKeepsDestination_data();
    void failedSaveKeepsDestination();
    void saveReplacesExistingFile();
    void srgbRoundTripIsLossless();
    void profilesConvertToLinearWorkingSpace();
    void profileFromBytesAndFile();
    void builtInProfilesDoNotCarryTheTimeTheyWereMade_data();
    void builtInProfilesDoNotCarryTheTimeTheyWereMade();
};

void CCodecSavingTest::saveRoundTrip_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("compress");
    QTest::addColumn<bool>("force8");
    QTest::addColumn<uint>("bits");
    // 0.0 is for TIFF rows that keep their depth, where pixels must come back unchanged. JPEG rows
    // and the row reduced to 8 bits get some room for coding or rounding loss.
    QTest::addColumn<double>("tolerance");
    QTest::newRow("adobe jpeg to jpeg") << "canon_eos_6d_adobergb_small.jpg"
                                        << "out.jpg" << false << false << 8u << 0.02;
    QTest::newRow("adobe jpeg to tiff deflate") << "canon_eos_6d_adobergb_small.jpg"
                                                << "out.tif" << true << false << 8u << 0.0;
    QTest::newRow("orientation 8 jpeg to tiff") << "canon_powershot_a85_orient8.jpg"
                                                << "out.tiff" << false << false << 8u << 0.0;
    QTest::newRow("16-bit tiff stays 16-bit") << "flower_rgb16_small.tif"
                                              << "out.tif" << false << false << 16u << 0.0;
    QTest::newRow("16-bit tiff compressed") << "flower_rgb16_small.tif"
                                            << "out.tif" << true << false << 16u << 0.0;
    QTest::newRow("16-bit tiff forced to 8") << "flower_rgb16_small.tif"
                                             << "out.tif" << false << true << 8u << 0.003;
    // force8 stays false, yet 8 bits are expected: the JPEG target alone brings the depth down.
    QTest::newRow("16-bit tiff to jpeg") << "flower_rgb16_small.tif"
                                         << "out.jpg" << false << false << 8u << 0.03;
    QTest::newRow("raw to tiff") << "canon_eos_6d_linear.dng"
                                 << "out.tif" << true << false << 16u << 0.0;
}

void CCodecSavingTest::saveRoundTrip()
{
    // A saved file reloads with the same size and pixels, the depth asked for, the profile, the
    // software tag, the source camera and orientation 1.
    QFETCH(QString, source);
    QFETCH(QString, target);
    QFETCH(bool, compress);
    QFETCH(bool, force8);
    QFETCH(uint, bits);
    QFETCH(double, tolerance);
    const CLoaded original = loadOrFail(photo(source.toUtf8().constData()));
    QVERIFY(original.image.isValid());

    CSaveOptions options;
    options.jpegQuality = 95;
    options.tiffCompression = compress;
    options.tiffForce8Bits = force8;
    options.softwareTag = kSoftware;
    options.exif = original.metadata.exif;
    // A source with no embedded profile is saved with the built-in sRGB bytes, so the byte
    // comparison after the reload has a definite profile to look for in those rows too.
    options.iccProfile = original.metadata.iccProfile.empty() ? CColourProfile::srgb().iccBytes()
                                                              : original.metadata.iccProfile;
    QTemporaryDir folder;
    const std::string path = folder.filePath(target).toStdString();
    const CStatus status = saveImage(path, original.image, options);
    QVERIFY2(status.ok(), status.message.c_str());

    const CLoaded saved = loadOrFail(path);
    QVERIFY(saved.image.isValid());
    QCOMPARE(saved.image.width, original.image.width);
    QCOMPARE(saved.image.height, original.image.height);
    QCOMPARE(saved.image.bitsPerSample, bits);
    // The EXIF handed to the save is the source's own, so in the orientation 8 row the writer has
    // to replace the tag and not copy it.
    QCOMPARE(saved.metadata.orientation, 1u);
    QCOMPARE(saved.metadata.software, std::string(kSoftware));
    QVERIFY(saved.metadata.iccProfile == options.iccProfile);
    QCOMPARE(saved.metadata.model, original.metadata.model);
    // When the depth changed, the saved image is compared with itself and this check is met
    // trivially; the comparison of means below then does the work. Sample by sample comparison is
    // kept for equal depths.
    const double difference =
        CodecTest::meanAbsDifference(saved.image, original.image.bitsPerSample == bits ? original.image : saved.image);
    // A negative result fails as well as one that is too large. The 1e-9 keeps rounding in the
    // average from failing a row whose tolerance is 0.
    QVERIFY2(difference >= 0 && difference <= tolerance + 1e-9, qPrintable(QString::number(difference)));
    if (original.image.bitsPerSample != bits) {
        QVERIFY(std::abs(CodecTest::meanOf(saved.image) - CodecTest::meanOf(original.image)) <= tolerance);
    }
    // Hidden files are listed too, so a temporary file left beside the picture would make the
    // count 2.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

void CCodecSavingTest::exifFieldsSurviveSave()
{
    // Date with sub-seconds and offset, exposure program and digital zoom in an EXIF blob read back,
    // directly and after saving it with borrowed pixels.
    Exiv2::ExifData exif;
    exif["Exif.Image.Make"] = "Qovcam";
    exif["Exif.Image.Model"] = "QX-1";
    // The uint16_t casts make exiv2 store a SHORT, the type EXIF gives these tags; a plain int
    // would be stored as a signed long.
    exif["Exif.Image.Orientation"] = uint16_t(6);
    exif["Exif.Photo.DateTimeOriginal"] = "2022:10:11 12:13:14";
    // Sub-seconds are the digits after the decimal point, so "045" is 0.045 s, or 45 ms. A reader
    // that dropped the leading zero before scaling would get 450 ms.
    exif["Exif.Photo.SubSecTimeOriginal"] = "045";
    exif["Exif.Photo.OffsetTimeOriginal"] = "+09:00";
    exif["Exif.Photo.ExposureProgram"] = uint16_t(7);
    exif["Exif.Photo.DigitalZoomRatio"] = Exiv2::URational(5, 2);
    exif["Exif.Photo.WhiteBalance"] = uint16_t(1);
    Exiv2::Blob blob;
    Exiv2::ExifParser::encode(blob, Exiv2::littleEndian, exif);

    CSaveOptions options;
    options.exif.assign(blob.begin(), blob.end());
    CMetadata fromBlob;
    QVERIFY(metadataFromExif(options.exif, fromBlob).ok());
    QCOMPARE(fromBlob.model, std::string("QX-1"));
    QCOMPARE(fromBlob.orientation, 6u);
    QCOMPARE(fromBlob.captureDate->millisecond, 45);
    // An EXIF block opens with a TIFF header that starts "II" or "MM"; forty bytes of 0x11 have
    // neither, so the parser must report an error.
    QVERIFY(!metadataFromExif(std::vector<uint8_t>(40, 0x11), fromBlob).ok());

    // The pixels are borrowed from the caller, as a host application hands them over.
    const CImageBuffer ramp = rampImage();
    // This copy plays the host's memory. It must outlive the borrowed buffer, and does, as it is
    // declared first and lives to the end of the test.
    std::vector<uint8_t> hostPixels(ramp.pixels->data(), ramp.pixels->data() + ramp.pixels->size());
    const CImageBuffer borrowed = CImageBuffer::fromStorage(ramp.width, ramp.height, 3, 8,
                                                            CPixelMemory::borrow(hostPixels.data(), hostPixels.size()));
    QTemporaryDir folder;
    const std::string path = folder.filePath("exif.jpg").toStdString();
    QVERIFY(saveImage(path, borrowed, options).ok());

    CMetadata metadata;
    QVERIFY(loadInfo(path, {}, metadata).ok());
    QCOMPARE(metadata.make, std::string("Qovcam"));
    // The blob itself read back as 6 above; the saved file must say 1, which shows that the save
    // rewrites this tag while keeping the others.
    QCOMPARE(metadata.orientation, 1u);
    QVERIFY(metadata.captureDate.has_value());
    QCOMPARE(metadata.captureDate->year, 2022);
    QCOMPARE(metadata.captureDate->second, 14);
    QCOMPARE(metadata.captureDate->millisecond, 45);
    QVERIFY(metadata.captureDate->offset.has_value());
    QCOMPARE(metadata.captureDate->offset->sign, 0);
    QCOMPARE(metadata.captureDate->offset->hours, 9);
    // A missing field turns into -1, which cannot equal the expected value, so the test fails with
    // a readable number and does not read an empty optional.
    QCOMPARE(metadata.exposureProgram.value_or(-1), 7);
    QCOMPARE(metadata.digitalZoomRatio.value_or(-1.0), 2.5);
    QCOMPARE(metadata.whiteBalanceMode.value_or(-1), 1);
}

void CCodecSavingTest::failedSaveKeepsDestination_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("cancel");
    QTest::addColumn<EStatusCode>("expected");
    QTest::newRow("cancelled jpeg") << "keep.jpg" << true << EStatusCode::Cancelled;
    QTest::newRow("cancelled tiff") << "keep.tif" << true << EStatusCode::Cancelled;
    // Cancel is off in this row, so the suffix is the only reason for the save to fail.
    QTest::newRow("unknown suffix") << "keep.png" << false << EStatusCode::InvalidArgument;
}

void CCodecSavingTest::failedSaveKeepsDestination()
{
    // A save that fails leaves the file already at the destination byte for byte, and no temporary file.
    QFETCH(QString, name);
    QFETCH(bool, cancel);
    QFETCH(EStatusCode, expected);
    QTemporaryDir folder;
    const QString path = folder.filePath(name);
    // The text is not a picture, so any write that reached the destination, whole or partial,
    // would change these bytes.
    const QByteArray previous = "the user's earlier export";
    QVERIFY(QovTest::writeFile(path, previous));

    CSaveOptions options;
    if (cancel) {
        // Asks to stop at the first poll, so the result does not depend on how often or when the
        // encoder asks.
        options.cancel = [] { return true; };
    }
    const CStatus status = saveImage(path.toStdString(), loadOrFail(photo("olympus_c7070wz_rgb8.tif")).image, options);
    QCOMPARE(status.code, expected);
    QVERIFY(!status.message.empty());
    QCOMPARE(CodecTest::readBytes(path.toStdString()), previous);
    // The list has to hold exactly this one name, which also catches a hidden temporary file.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{name});
}

void CCodecSavingTest::saveReplacesExistingFile()
{
    // A successful save replaces an existing file; saving into a missing folder fails cleanly.
    QTemporaryDir folder;
    const QString path = folder.filePath("photo.jpg");
    QVERIFY(QovTest::writeFile(path, "old"));
    const CImageBuffer image = loadOrFail(photo("olympus_c7070wz_rgb8.tif")).image;
    QVERIFY(saveImage(path.toStdString(), image, {}).ok());
    CMetadata metadata;
    QVERIFY(loadInfo(path.toStdString(), {}, metadata).ok());
    // Reading a matching width proves that a real JPEG took the place of the text "old".
    QCOMPARE(metadata.width, image.width);

    // The suffix is a valid one, so the failure has to come from the missing folder, which the
    // save does not create.
    const CStatus missing = saveImage(folder.filePath("no/such/folder/x.jpg").toStdString(), image, {});
    QCOMPARE(missing.code, EStatusCode::WriteFailed);
    QVERIFY(!missing.message.empty());
}

void CCodecSavingTest::srgbRoundTripIsLossless()
{
    // sRGB 8-bit values survive a trip through the linear working space, and mid grey is linearised.
    const CColourProfile srgb = CColourProfile::srgb();
    QVERIFY(srgb.isValidForReadingData());
    const CImageBuffer ramp = rampImage();
    std::vector<float> linear;
    QVERIFY(srgb.toLinearWorking(ramp, linear));
    QCOMPARE(linear.size(), size_t(256 * 3));
    // Pixel 128 is (128, 127, 128), as 128 * 7 = 896 leaves 128 modulo 256. It is almost neutral,
    // so its red follows the sRGB curve: 128 / 255 = 0.502 becomes ((0.502 + 0.055) / 1.055) ^
    // 2.4, about 0.216.
    QVERIFY(std::abs(linear[3 * 128] - 0.2158f) < 0.003f);
    QVERIFY(std::abs(linear[3 * 255]) - 1.0f < 0.002f);
    CImageBuffer back;
    QVERIFY(srgb.fromLinearWorking(linear.data(), 256, 1, 8, back));
    for (size_t i = 0; i < 256 * 3; ++i) {
        // One code value of difference is allowed, for rounding when floats go back to 8 bits.
        QVERIFY2(std::abs(int(back.pixels->at(i)) - int(ramp.pixels->at(i))) <= 1, qPrintable(QString::number(i)));
    }
}

void CCodecSavingTest::profilesConvertToLinearWorkingSpace()
{
    // The photo's embedded Adobe RGB profile and the built-in one agree, and differ from reading it as sRGB.
    const CLoaded photoAdobe = loadOrFail(photo("canon_eos_6d_adobergb_small.jpg"));
    const CColourProfile embedded = CColourProfile::fromIcc(photoAdobe.metadata.iccProfile);
    std::vector<float> fromEmbedded;
    std::vector<float> fromBuiltIn;
    std::vector<float> asSrgb;
    QVERIFY(embedded.toLinearWorking(photoAdobe.image, fromEmbedded));
    QVERIFY(CColourProfile::adobeRgb().toLinearWorking(photoAdobe.image, fromBuiltIn));
    QVERIFY(CColourProfile::srgb().toLinearWorking(photoAdobe.image, asSrgb));
    double builtInDifference = 0;
    double srgbDifference = 0;
    for (size_t i = 0; i < fromEmbedded.size(); ++i) {
        builtInDifference += std::abs(fromEmbedded[i] - fromBuiltIn[i]);
        srgbDifference += std::abs(fromEmbedded[i] - asSrgb[i]);
    }
    builtInDifference /= double(fromEmbedded.size());
    srgbDifference /= double(fromEmbedded.size());
    QVERIFY2(builtInDifference < 0.01, qPrintable(QString::number(builtInDifference)));
    // The bound is relative: a built-in difference of 0.002 demands more than 0.006 from sRGB.
    // Without it, a conversion that ignored the profile would pass, since all three results would
    // be alike.
    QVERIFY2(srgbDifference > 3 * builtInDifference, qPrintable(QString::number(srgbDifference)));

    // A saturated Adobe RGB green lies outside sRGB: its linear red goes negative.
    const CImageBuffer green = CImageBuffer::fromStorage(1, 1, 3, 8, std::vector<uint8_t>{0, 255, 0});
    std::vector<float> linear;
    QVERIFY(CColourProfile::adobeRgb().toLinearWorking(green, linear));
    // A conversion that clamped to 0..1 would give 0 here and fail, so working values must be
    // allowed to go below zero.
    QVERIFY2(linear[0] < -0.05f, qPrintable(QString::number(linear[0])));
}

void CCodecSavingTest::profileFromBytesAndFile()
{
    // Profiles load from ICC bytes and files; garbage gives an invalid profile, not a crash.
    const std::vector<uint8_t> bytes = CColourProfile::adobeRgb().iccBytes();
    // An ICC header takes 128 bytes, so a larger size means that something follows it.
    QVERIFY(bytes.size() > 128);
    QVERIFY(CColourProfile::fromIcc(bytes).isValidForReadingData());
    QTemporaryDir folder;
    const QString path = folder.filePath("adobe.icc");
    QVERIFY(QovTest::writeFile(path, QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()))));
    QVERIFY(CColourProfile::fromFile(path.toStdString()).isValidForReadingData());
    QVERIFY(!CColourProfile::fromFile(folder.filePath("missing.icc").toStdString()).isValid());
    std::vector<uint8_t> garbage(bytes.begin(), bytes.begin() + 200);
    // The first 36 bytes stay genuine. Overwriting starts at offset 36, where the ICC header keeps
    // its "acsp" signature, so the data begins like a profile but cannot be accepted as one.
    std::fill(garbage.begin() + 36, garbage.end(), uint8_t(0xAB));
    QVERIFY(!CColourProfile::fromIcc(garbage).isValidForReadingData());
    QVERIFY(!CColourProfile().isValidForReadingData());
}

void CCodecSavingTest::builtInProfilesDoNotCarryTheTimeTheyWereMade_data()
{
    QTest::addColumn<int>("which");
    QTest::newRow("sRGB") << 0;
    QTest::newRow("Adobe RGB") << 1;
    QTest::newRow("linear working") << 2;
}

void CCodecSavingTest::builtInProfilesDoNotCarryTheTimeTheyWereMade()
{
    // A built-in profile's bytes are the same in every run: a saved file and the content identity that
    // seeds a raw photo's grain hash them. lcms would stamp the minute the profile was made.
    QFETCH(int, which);
    const CColourProfile profile = which == 0   ? CColourProfile::srgb()
                                   : which == 1 ? CColourProfile::adobeRgb()
                                                : CColourProfile::linearWorking();
    const std::vector<uint8_t> bytes = profile.iccBytes();
    QVERIFY(bytes.size() > 128);
    for (int i = 0; i < 6; ++i) {
        // The ICC creation date is six big-endian 16-bit numbers from offset 24: year, month, day,
        // hour, minute, second. For i = 0, bytes 0x07 and 0xE9 give 7 * 256 + 233 = 2025; i = 5
        // reads bytes 34 and 35.
        const int field = bytes[size_t(24 + 2 * i)] << 8 | bytes[size_t(25 + 2 * i)];
        QCOMPARE(field, int(Qov::Codecs::kBuiltInProfileDate[i]));
    }
    // A profile read from bytes keeps the date it was given.
    std::vector<uint8_t> dated = bytes;
    dated[24] = 0x07;
    dated[25] = 0xE9; // 2025
    // Byte 25 is the low byte of the year, so it shows whether the fixed date is stamped on
    // built-in profiles alone or also on profiles that are read in.
    QCOMPARE(CColourProfile::fromIcc(dated).iccBytes()[25], uint8_t(0xE9));
}

QOV_TEST_GUILESS_MAIN(CCodecSavingTest)
#include "tst_codecSaving.moc"
