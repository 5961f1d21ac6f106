/*
 * Checks how photo metadata is turned into image flags, raw kinds, time zone offsets and dates.
 * Input comes in three forms: single tag values built from table cells, EXIF blocks assembled byte
 * by byte and parsed by the library, and photos from the test data folder. The table cells are
 * small structs registered with Qt's meta-type system, and helpers turn them into the optional
 * values that the tested functions take. Tests that expect a log line, or its absence, first drop
 * the lines captured so far.
 */
#include <logCapture.h>
#include <qovTestSupport.h>

#include <correctionEngine/CEImageUtils.h>
#include <correctionEngine/qovimageproxy.h>

#include <Qov/Exif.h>
#include <Qov/FileFormat.h>
#include <Qov/Image.h>
#include <Qov/ImageLoading.h>

#include <QTimeZone>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

using Qov::Metadata::ExposureProgram;
using Qov::Metadata::TagItem;
using Qov::Metadata::TimeZoneOffset;
namespace Flags = CeUtils::ImageFlags;

namespace {

// A tag value described by a table row: its alternative ("missing",
// "double", "int", "program" or "text") and its number.
struct CTagCell
{
    // Chooses the type that the tag value holds, since the tested functions treat the same number
    // differently by type.
    QString alternative;
    double number = 0;
};

// A name that matches no branch, "missing" among them, gives no tag at all.
std::optional<TagItem> tagOf(const CTagCell& cell)
{
    if (cell.alternative == QLatin1String("double"))
        return TagItem(cell.number);
    if (cell.alternative == QLatin1String("int"))
        return TagItem(int(cell.number));
    if (cell.alternative == QLatin1String("program"))
        return TagItem(ExposureProgram(int(cell.number)));
    // The number becomes its decimal text, so 7 gives the string "7".
    if (cell.alternative == QLatin1String("text"))
        return TagItem(std::to_string(int(cell.number)));
    return std::nullopt;
}

// An offset cell: no offset when sign is -1.
struct COffsetCell
{
    // 0 is east and 1 is west of UTC; the default lets COffsetCell{} stand for a date without an
    // offset.
    int sign = -1;
    int hours = 0;
    int minutes = 0;
};

// Only negative signs are turned into "no offset". A sign of 2 is passed on, so the tested
// function meets a value it does not know.
std::optional<TimeZoneOffset> offsetOf(const COffsetCell& cell)
{
    if (cell.sign < 0)
        return std::nullopt;
    return TimeZoneOffset{cell.sign, cell.hours, cell.minutes};
}

CTagCell tag(const char* alternative, double number = 0)
{
    return {QLatin1String(alternative), number};
}

} // namespace

// The macro specialises a Qt template, so it has to stand at global scope; the unnamed namespace
// is closed for it and opened again below. It must come before the first addColumn() or QFETCH
// with these types.
Q_DECLARE_METATYPE(CTagCell)
Q_DECLARE_METATYPE(COffsetCell)

namespace {

// One EXIF tag of the Exif IFD: TIFF type and its bytes (little-endian).
struct CExifTag
{
    uint16_t tag;
    // TIFF type codes used here: 2 is ASCII, 3 a 16-bit number, 4 a 32-bit number, 5 a fraction of
    // two 32-bit numbers.
    uint16_t type;
    // Counts values, not bytes: a single fraction has count 1 and 8 bytes of data.
    uint32_t count;
    QByteArray data;
};

// Low byte first, and bits above the sixteenth are dropped: 0x8769 is written as 69 87.
void putU16(QByteArray& bytes, uint32_t value)
{
    bytes.append(char(value & 0xff));
    bytes.append(char((value >> 8) & 0xff));
}

void putU32(QByteArray& bytes, uint32_t value)
{
    putU16(bytes, value & 0xffff);
    putU16(bytes, value >> 16);
}

// The closing zero belongs to the value and is counted: "250" has count 4 and "+09:45" has count
// 7.
CExifTag asciiTag(uint16_t tag, const char* text)
{
    const QByteArray data = QByteArray(text) + '\0';
    return {tag, 2, uint32_t(data.size()), data};
}

// EXIF in TIFF form: an IFD0 that points at an Exif IFD holding the tags.
std::vector<uint8_t> exifBytes(std::vector<CExifTag> tags)
{
    // TIFF wants the entries of a directory in ascending tag order. The vector is taken by value,
    // so the caller's list keeps its order.
    std::sort(tags.begin(), tags.end(), [](const CExifTag& a, const CExifTag& b) { return a.tag < b.tag; });
    // "II" announces little-endian numbers, matching putU16() and putU32(); 42 is TIFF's fixed
    // mark and 8 the offset of IFD0, right after this header.
    QByteArray out("II");
    putU16(out, 42);
    putU32(out, 8);
    // Header of 8 bytes, entry count of 2, one entry of 12 and the next-directory offset of 4: the
    // Exif IFD starts at byte 26.
    const uint32_t exifIfd = 8 + 2 + 12 + 4;
    putU16(out, 1);
    // The only IFD0 entry: tag 0x8769, type 4, count 1, whose value is the offset of the Exif IFD.
    // The zero after it says that no further directory follows.
    putU16(out, 0x8769);
    putU16(out, 4);
    putU32(out, 1);
    putU32(out, exifIfd);
    putU32(out, 0);

    // First byte after the Exif IFD, where longer values go. With two tags it is 26 + 2 + 24 + 4 =
    // 56, and with three it is 68.
    const uint32_t dataStart = exifIfd + 2 + 12 * uint32_t(tags.size()) + 4;
    QByteArray data;
    putU16(out, uint32_t(tags.size()));
    for (const CExifTag& tag : tags) {
        putU16(out, tag.tag);
        putU16(out, tag.type);
        putU32(out, tag.count);
        // TIFF stores values of up to 4 bytes in the entry itself, left-aligned; longer ones leave
        // their offset there instead.
        if (tag.data.size() <= 4) {
            out.append(tag.data.leftJustified(4, '\0'));
        } else {
            // Offsets count from the start of the block. For the three tags of
            // captureDateFromExif() the 20-byte date lands at 68 and the 7-byte offset text at 88,
            // while "250" with its zero fits in its entry.
            putU32(out, dataStart + uint32_t(data.size()));
            data.append(tag.data);
            // TIFF values begin at even offsets, so an odd length gets a filler byte that the
            // entry's count leaves out.
            if (data.size() % 2)
                data.append('\0');
        }
    }
    // These 4 bytes are already counted in dataStart, so the data has to follow them directly or
    // the stored offsets would be wrong.
    putU32(out, 0);
    out.append(data);
    return std::vector<uint8_t>(out.begin(), out.end());
}

// Goes through the library's own EXIF parser, so the tests using it cover reading the tags as well
// as judging them. Callers check the pointer before use.
std::shared_ptr<const Qov::Metadata::Metadata> metadataOf(const std::vector<CExifTag>& tags)
{
    return Qov::Metadata::Metadata::CreateMetadata_Legacy(Qov::Exif(exifBytes(tags)));
}

CExifTag exposureProgramTag(int program)
{
    QByteArray data;
    putU16(data, uint32_t(program));
    return {0x8822, 3, 1, data};
}

// The ratio is numerator divided by denominator, so 200 and 100 give a zoom of 2.
CExifTag digitalZoomTag(uint32_t numerator, uint32_t denominator)
{
    QByteArray data;
    putU32(data, numerator);
    putU32(data, denominator);
    return {0xa404, 5, 1, data};
}

// The load status is not handed back; rawKind() checks the returned pointer instead.
std::shared_ptr<const Qov::Metadata::Metadata> photoMetadata(const char* name)
{
    Qov::ImageStatus status;
    return Qov::Metadata::LoadMetadata(
        (QovTest::testDataDir() + QStringLiteral("/photos/") + QLatin1String(name)).toStdString(), status);
}

} // namespace

class CCeImageDescriptionTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Far from UTC, so a date read as local time would show.
        qputenv("TZ", "Pacific/Kiritimati");
        m_log.start();
    }

    void digitalZoom_data()
    {
        QTest::addColumn<CTagCell>("ratio");
        QTest::addColumn<bool>("zoom");

        QTest::newRow("missing") << tag("missing") << false;
        QTest::newRow("0") << tag("double", 0.0) << false;
        QTest::newRow("1") << tag("double", 1.0) << false;
        // Differs from 1 by less than the tolerance of 1e-12, so it counts as no zoom.
        QTest::newRow("1 + 1e-13") << tag("double", 1.0 + 1e-13) << false;
        QTest::newRow("1.01") << tag("double", 1.01) << true;
        QTest::newRow("0.5") << tag("double", 0.5) << true;
        // NaN is neither equal to 0 nor within the tolerance of 1, so it counts as a zoom.
        QTest::newRow("NaN") << tag("double", std::numeric_limits<double>::quiet_NaN()) << true;
        // The number alone would be a zoom; it is refused because the tag holds an int instead of
        // a double.
        QTest::newRow("stored as int") << tag("int", 2) << false;
    }

    // A digital zoom ratio counts when it is a double other than 0 and other than 1 within 1e-12.
    void digitalZoom()
    {
        QFETCH(CTagCell, ratio);
        QFETCH(bool, zoom);
        QCOMPARE(CeUtils::hasEmbeddedDigitalZoom(tagOf(ratio)), zoom);
    }

    void sceneFromExposureProgram_data()
    {
        QTest::addColumn<CTagCell>("program");
        QTest::addColumn<uint32_t>("flags");
        QTest::addColumn<bool>("logged");

        QTest::newRow("missing") << tag("missing") << 0u << false;
        QTest::newRow("not defined") << tag("program", 0) << 0u << false;
        QTest::newRow("portrait") << tag("program", 7) << Flags::kPortraitScene << false;
        QTest::newRow("landscape") << tag("program", 8) << Flags::kLandscapeScene << false;
        // Unlike the zoom ratio, the exposure program is also accepted when stored as an int.
        QTest::newRow("portrait as int") << tag("int", 7) << Flags::kPortraitScene << false;
        QTest::newRow("aperture priority") << tag("program", 3) << 0u << true;
        // A tag of an unusable type gives 0 without a log line, unlike an unsupported program such
        // as 3.
        QTest::newRow("a text") << tag("text", 7) << 0u << false;
    }

    // Portrait and landscape programs give their scene bit; other programs give 0, logged unless 0 or missing.
    void sceneFromExposureProgram()
    {
        QFETCH(CTagCell, program);
        QFETCH(uint32_t, flags);
        QFETCH(bool, logged);
        m_log.newLines();
        QCOMPARE(CeUtils::imageOrientation(tagOf(program)), flags);
        QCOMPARE(m_log.countNew(QStringLiteral("Unsupported metadata value: ")), logged ? 1 : 0);
    }

    // The unsupported-program line names the value and the 0 used instead.
    void unsupportedProgramMessage()
    {
        m_log.newLines();
        // The returned flags are left unused here, as the table above already checks them for
        // program 3.
        CeUtils::imageOrientation(tagOf(tag("program", 3)));
        const QStringList lines = m_log.newLines().filter(QStringLiteral("Unsupported metadata value: "));
        QCOMPARE(lines.size(), 1);
        // This line carries the function's name in front, whereas forwarded engine messages are
        // logged without one.
        QVERIFY2(lines.first().contains(QStringLiteral("CeUtils::imageOrientation: Unsupported metadata value: ")),
                 qPrintable(lines.first()));
        QVERIFY2(lines.first().endsWith(QStringLiteral(", 0 will be used instead")), qPrintable(lines.first()));
    }

    // Flags read through real EXIF data: zoom, scene and no optics or auto noise for an uncalibrated JPEG.
    void flagsFromExif_data()
    {
        QTest::addColumn<int>("program");
        QTest::addColumn<uint32_t>("zoomNumerator");
        QTest::addColumn<uint32_t>("flags");

        QTest::newRow("landscape, 2x zoom") << 8 << 200u << (Flags::kLandscapeScene | Flags::kDigitalZoom);
        QTest::newRow("portrait, no zoom") << 7 << 100u << Flags::kPortraitScene;
        // Program 1 has no scene bit, and 0/100 is the ratio 0, which does not count as a zoom.
        QTest::newRow("manual, zoom 0") << 1 << 0u << 0u;
    }

    void flagsFromExif()
    {
        QFETCH(int, program);
        QFETCH(uint32_t, zoomNumerator);
        QFETCH(uint32_t, flags);
        const auto metadata = metadataOf({exposureProgramTag(program), digitalZoomTag(zoomNumerator, 100)});
        QVERIFY(metadata);
        // The whole value is compared, so an optics or auto noise bit set for this JPEG would fail
        // the row too.
        QCOMPARE(CeUtils::describeImageFlags(Qov::kFileFormatJPEG, metadata), flags);
    }

    void autoNoise_data()
    {
        QTest::addColumn<int>("fileFormat");
        QTest::addColumn<bool>("withMetadata");
        QTest::addColumn<bool>("allowed");
        QTest::addColumn<bool>("logged");

        QTest::newRow("unknown") << -1 << true << false << false;
        QTest::newRow("jpeg, uncalibrated body") << 0 << true << false << false;
        QTest::newRow("tiff without metadata") << 1 << false << false << true;
        // Raw is allowed without consulting the metadata, hence no "Metadata is null" line; the
        // TIFF row needs the body's calibration and logs one.
        QTest::newRow("raw without metadata") << 2 << false << true << false;
        QTest::newRow("dng") << 3 << true << true << false;
    }

    // Automatic noise reduction: never for unknown files, always for raw, by body calibration for JPEG and TIFF.
    void autoNoise()
    {
        QFETCH(int, fileFormat);
        QFETCH(bool, withMetadata);
        QFETCH(bool, allowed);
        QFETCH(bool, logged);
        // Rows with metadata share that of one JPEG, so the "dng" row passes because of its format
        // number, not because of what the metadata says.
        const auto metadata = withMetadata ? photoMetadata("canon_eos_6d_adobergb_small.jpg") : nullptr;
        m_log.newLines();
        QCOMPARE(CeUtils::autoNoiseAllowed(fileFormat, metadata), allowed);
        QCOMPARE(m_log.countNew(QStringLiteral("Metadata is null")), logged ? 1 : 0);
    }

    // Without metadata the kind is all false, and optics and zoom are refused with a log line.
    void withoutMetadata()
    {
        // The cast picks the overload for images; rawKind() calls the one that takes metadata.
        QVERIFY(!CeUtils::readRawInfo(static_cast<const Qov::Image*>(nullptr)).isRaw);
        const Qov::PixelData pixels(Qov::kSampleTypeUInt8, Qov::kSampleLayoutRGB, 8, 8);
        Qov::Image* image = Qov::CreateImageFromPixelData(pixels);
        const CeUtils::ImageKind kind = CeUtils::readRawInfo(image);
        // The kind is read after the image is released, so it has to hold its own values.
        image->Release();
        QVERIFY(!kind.isRaw && !kind.isPocketa && !kind.isKind2);

        m_log.newLines();
        QVERIFY(!CeUtils::opticalCorrectionsAreAllowed(nullptr));
        // The typed null pointer selects the metadata overload rather than the one for a single
        // tag value.
        QVERIFY(!CeUtils::hasEmbeddedDigitalZoom(CeUtils::MetadataPtr()));
        // One line from each of the two calls above. The scene and night mode calls come after the
        // count, so their logging is not checked.
        QCOMPARE(m_log.countNew(QStringLiteral("Metadata is null")), 2);
        QCOMPARE(CeUtils::imageOrientation(CeUtils::MetadataPtr()), 0u);
        QCOMPARE(CeUtils::nightModeFlag(CeUtils::MetadataPtr()), 0u);
    }

    // A raw file is raw and not of the maker's camera; optics follow its kind (2 or 3).
    void rawKind()
    {
        const auto metadata = photoMetadata("canon_eos_6d_linear.dng");
        QVERIFY(metadata);
        const CeUtils::ImageKind kind = CeUtils::readRawInfo(metadata.get());
        QVERIFY(kind.isRaw);
        QVERIFY(!kind.isPocketa);
        QVERIFY(!kind.isKind2);
        // Expects whatever follows from the kind the library reports, so the check holds whether
        // or not it takes this file as calibrated.
        QCOMPARE(CeUtils::opticalCorrectionsAreAllowed(metadata),
                 metadata->GetImageKind() == Qov::Metadata::kImageKindRawCalibrated);
        QVERIFY(!CeUtils::opticalCorrectionsAreAllowed(photoMetadata("canon_eos_6d_adobergb_small.jpg")));
    }

    void timeZoneOffsets_data()
    {
        QTest::addColumn<COffsetCell>("offset");
        QTest::addColumn<int>("seconds");
        QTest::addColumn<bool>("logged");

        QTest::newRow("none") << COffsetCell{} << 0 << false;
        // 5 * 3600 + 30 * 60 = 19800 seconds; the western row has the same size with a minus sign.
        QTest::newRow("east 5:30") << COffsetCell{0, 5, 30} << 19800 << false;
        QTest::newRow("west 5:30") << COffsetCell{1, 5, 30} << -19800 << false;
        // With zero hours the sign must still reach the minutes, which would fail if it were
        // applied to the hours alone.
        QTest::newRow("west 0:45") << COffsetCell{1, 0, 45} << -2700 << false;
        // The recorded hour is ignored when the sign is unknown, and the log line names the sign,
        // 2.
        QTest::newRow("sign 2") << COffsetCell{2, 1, 0} << 0 << true;
    }

    // A recorded offset gives seconds east of UTC; an unknown sign is logged and gives 0.
    void timeZoneOffsets()
    {
        QFETCH(COffsetCell, offset);
        QFETCH(int, seconds);
        QFETCH(bool, logged);
        m_log.newLines();
        QCOMPARE(metadataTimeZoneOffsetToUtcOffsetSeconds(offsetOf(offset)), seconds);
        QCOMPARE(m_log.countNew(QStringLiteral("Wrong parameter: 2")), logged ? 1 : 0);
    }

    // A recorded date keeps its wall time at its own offset, UTC when it records none (never local time).
    void datesKeepTheirOffset()
    {
        // Sign 1 makes the offset 5:30 west, so 05:06:07.890 on the spot is 10:36:07.890 in UTC.
        Qov::Metadata::DateTime date{2021, 3, 4, 5, 6, 7, 890, TimeZoneOffset{1, 5, 30}};
        QDateTime converted = metadataDateTimeToQDateTime(date);
        QCOMPARE(converted.date(), QDate(2021, 3, 4));
        QCOMPARE(converted.time(), QTime(5, 6, 7, 890));
        QCOMPARE(converted.offsetFromUtc(), -19800);
        QCOMPARE(converted.toUTC(), QDateTime(QDate(2021, 3, 4), QTime(10, 36, 7, 890), Qt::UTC));

        date.timeZoneOffset.reset();
        converted = metadataDateTimeToQDateTime(date);
        // The test zone is 14 hours ahead of UTC, so a date taken as local time would land on
        // 15:06:07 of the day before.
        QVERIFY(converted.timeSpec() != Qt::LocalTime);
        QCOMPARE(converted.offsetFromUtc(), 0);
        QCOMPARE(converted.toUTC(), QDateTime(QDate(2021, 3, 4), QTime(5, 6, 7, 890), Qt::UTC));

        date.month = 13;
        // An impossible month gives an invalid QDateTime, not one rolled over into the next year.
        QVERIFY(!metadataDateTimeToQDateTime(date).isValid());
    }

    // The capture date of EXIF data, with its sub-seconds and offset, becomes the same instant.
    void captureDateFromExif()
    {
        const auto metadata =
            metadataOf({asciiTag(0x9003, "2021:03:04 05:06:07"), asciiTag(0x9011, "+09:45"), asciiTag(0x9291, "250")});
        QVERIFY(metadata);
        const std::optional<QDateTime> captured = metadataCaptureDateTime(*metadata);
        QVERIFY(captured);
        // 9 hours 45 minutes are 35100 seconds. Taking them from 05:06:07 on 4 March gives
        // 19:21:07 on 3 March, and the sub-second text "250" becomes 250 milliseconds.
        QCOMPARE(captured->offsetFromUtc(), 9 * 3600 + 45 * 60);
        QCOMPARE(captured->toUTC(), QDateTime(QDate(2021, 3, 3), QTime(19, 21, 7, 250), Qt::UTC));

        // Metadata without a capture date gives an empty optional, not an invalid date.
        QVERIFY(!metadataCaptureDateTime(*Qov::Metadata::Metadata::CreateEmptyMetadata()));
    }

private:
    QovTest::CLogCapture m_log{QStringLiteral("tst_ceImageDescription")};
};

QOV_TEST_GUILESS_MAIN(CCeImageDescriptionTest)
#include "tst_ceImageDescription.moc"
