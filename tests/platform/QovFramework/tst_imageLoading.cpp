// Loading, metadata and saving through the framework's public image API.

#include "imageTestUtil.h"

#include <tiffFixtures.h>

#include <Qov/ImageFramework.h>
#include <Qov/Progress.h>
#include <Qov/SourceIdentity.h>

#include <QTemporaryDir>
#include <QTest>
#include <QTransform>
#include <algorithm>
#include <exiv2/exiv2.hpp>
#include <fcntl.h>
#include <sstream>
#include <sys/stat.h>
#include <thread>
#include <time.h>

using namespace Qov;
using ImageTest::CRelease;
using ImageTest::photo;

// Drives the image framework through real sample photos and files damaged on purpose, checking
// format detection, the information, small and full loads, metadata, change records of a source
// file, saving and logging. Qt Test calls the private slots one by one and runs a slot once per
// row of its _data partner. Images and colour spaces are reference counted, so a test hands each
// loaded pointer to a CRelease before the first check that could return early. Tests that write do
// so in a QTemporaryDir of their own. State shared between tests is the framework's body
// blacklist, emptied after each run, and its logger settings, which the logging test puts back
// itself.
class CImageLoadingTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this after each test function and after each data row, failed ones included.
    // The blacklist outlives a single test, so without this the entries of
    // blacklistedBodyIsRefused would make later loads of the same DNG fail.
    void cleanup() { ClearCameraBodyBlackList(); }

    void formatsOfRealFiles_data();
    void formatsOfRealFiles();
    void formatFromPath_data();
    void formatFromPath();
    void extensionLists();
    void orderedExtensionLists();
    void realPhotos_data();
    void realPhotos();
    void metadataOfCameraJpeg();
    void adobeRgbProfileIsKept();
    void reducedLoadKeepsProfileAndFileSize();
    void smallLoadTakesAPreviewOfTheAskedSize();
    void concurrentReadsMatchSerial();
    void badFiles_data();
    void badFiles();
    void cancelledLoadReturnsNothing();
    void blacklistedBodyIsRefused();
    void xmpSidecarOnlyWithOption();
    void sourceRecordSeesEveryChange_data();
    void sourceRecordSeesEveryChange();
    void sourceRecordTravelsAsText();
    void mirroredQuarterTurnOrientations_data();
    void mirroredQuarterTurnOrientations();
    void saveThenReload_data();
    void saveThenReload();
    void failedSaveKeepsExistingFile();
    void loggingCallbackReceivesMessages();
};

// The codes travel as int because a QTest column needs a type known to Qt's meta-type system,
// which plain enums are not without a declaration. A support code of 0 means supported.
void CImageLoadingTest::formatsOfRealFiles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("supportedForTypes01");
    QTest::addColumn<int>("supportedForRawOnly");
    QTest::newRow("jpeg") << "canon_powershot_a85_orient8.jpg" << int(kFileFormatJPEG) << 0
                          << int(kImageFormatTypeNotAsked);
    // Asked for type 0 alone, a readable JPEG or TIFF answers "not asked" rather than "unknown",
    // so a caller can tell a file it did not want from one that cannot be read.
    QTest::newRow("tiff") << "olympus_c7070wz_rgb8.tif" << int(kFileFormatTIFF) << 0 << int(kImageFormatTypeNotAsked);
    QTest::newRow("dng") << "canon_eos_6d_linear.dng" << int(kFileFormatDNG) << 0 << 0;
    // A path without a file has its own support code whatever types are asked, while the format
    // query has just the unknown value to give.
    QTest::newRow("missing") << "no_such_file.jpg" << int(kFileFormatUnknown) << int(kImageFormatFileNotFound)
                             << int(kImageFormatFileNotFound);
}

void CImageLoadingTest::formatsOfRealFiles()
{
    // The format comes from the content, and IsImageSupported answers per loading type.
    QFETCH(QString, name);
    QFETCH(int, format);
    QFETCH(int, supportedForTypes01);
    QFETCH(int, supportedForRawOnly);
    // The temporary QByteArray lives until the end of this statement, and the path is held as a
    // std::string, so no pointer into the temporary is left behind.
    const std::string path = photo(name.toUtf8().constData());
    QCOMPARE(int(GetFileFormat(path)), format);
    QCOMPARE(int(IsImageSupported(path, {0, 1, 2}).GetCode()), supportedForTypes01);
    QCOMPARE(int(IsImageSupported(path, {0}).GetCode()), supportedForRawOnly);
}

void CImageLoadingTest::formatFromPath_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("format");
    QTest::newRow("jpg") << "a.jpg" << int(kFileFormatJPEG);
    QTest::newRow("batch output tiff") << "/out/a_edit.tiff" << int(kFileFormatTIFF);
    QTest::newRow("upper-case cr2") << "IMG_1.CR2" << int(kFileFormatRaw);
    // Text without a dot counts as a suffix itself. orderedExtensionLists depends on this when it
    // passes list entries such as "cr2" straight to GetFileFormatFromPath.
    QTest::newRow("bare suffix") << "dng" << int(kFileFormatDNG);
    // PNG has no format of its own here, which is why failedSaveKeepsExistingFile can use a .png
    // name as the suffix that a save refuses.
    QTest::newRow("png") << "a.png" << int(kFileFormatUnknown);
}

void CImageLoadingTest::formatFromPath()
{
    // The suffix alone gives the format, without reading a file.
    QFETCH(QString, path);
    QFETCH(int, format);
    QCOMPARE(int(GetFileFormatFromPath(path.toStdString())), format);
}

void CImageLoadingTest::extensionLists()
{
    // Loading type 0 lists raw suffixes only; export type 0 JPEG suffixes only.
    const std::set<std::string> raw = ListExtensionsForLoading({kLoadingTypeRaw});
    // count on a std::set gives 0 or 1, so the sums of conditions read as plain membership tests.
    QVERIFY(raw.count("cr2") && raw.count("dng") && raw.count("nef"));
    QVERIFY(!raw.count("jpg") && !raw.count("tif"));
    const std::set<std::string> plain = ListExtensionsForLoading({kLoadingTypeJPEGTIFF});
    QVERIFY(plain.count("jpg") && plain.count("tiff") && !plain.count("dng"));
    // This type adds no suffixes, so asking for it alone gives an empty set and not an error.
    QVERIFY(ListExtensionsForLoading({kLoadingTypeOwnCamera}).empty());
    const std::set<std::string> jpeg = ListExtensionsForExport({kExportTypeJPEG});
    QVERIFY(jpeg.count("jpg") && !jpeg.count("tif"));
    QVERIFY(ListExtensionsForExport({kExportTypeTIFF}).count("tif"));
}

void CImageLoadingTest::orderedExtensionLists()
{
    // The ordered lists hold the suffixes of the sets once each, the usual suffix first and
    // JPEG and TIFF before every camera raw.
    const LoadingTypes allLoading{kLoadingTypeRaw, kLoadingTypeJPEGTIFF};
    const std::vector<std::string> loading = OrderedExtensionsForLoading(allLoading);
    // Equal size and equal content together rule out duplicates. A list {jpg, jpg, tif} would give
    // the same set as {jpg, tif}, but has 3 entries against 2.
    QCOMPARE(loading.size(), ListExtensionsForLoading(allLoading).size());
    QCOMPARE(std::set<std::string>(loading.begin(), loading.end()), ListExtensionsForLoading(allLoading));
    QCOMPARE(loading.front(), std::string("jpg"));
    // The test leans on the order of the format values: camera raws, DNG among them, must lie at
    // or above kFileFormatRaw, with JPEG and TIFF below. A new format value has to respect that
    // order.
    const auto firstRaw = std::find_if(loading.begin(), loading.end(),
                                       [](const std::string& s) { return GetFileFormatFromPath(s) >= kFileFormatRaw; });
    // Needed before the next check, since all_of over an empty range is true and would pass for a
    // list without raws.
    QVERIFY(firstRaw != loading.end());
    QVERIFY(std::all_of(firstRaw, loading.end(),
                        [](const std::string& s) { return GetFileFormatFromPath(s) >= kFileFormatRaw; }));
    const std::vector<std::string> raw = OrderedExtensionsForLoading({kLoadingTypeRaw});
    // Asking for raw alone must give exactly the tail of the combined list, so the order of
    // suffixes does not depend on which other types are asked.
    QCOMPARE(raw, std::vector<std::string>(firstRaw, loading.end()));

    const std::vector<std::string> jpeg = OrderedExtensionsForExport({kExportTypeJPEG});
    // The extra parentheses keep the macro from splitting the braced list at its comma into
    // separate arguments.
    QCOMPARE(jpeg, (std::vector<std::string>{"jpg", "jpeg"}));
    const std::vector<std::string> tiff = OrderedExtensionsForExport({kExportTypeTIFF});
    QCOMPARE(tiff, (std::vector<std::string>{"tif", "tiff"}));
    QCOMPARE(OrderedExtensionsForExport({kExportTypeJPEG, kExportTypeTIFF}),
             (std::vector<std::string>{"jpg", "jpeg", "tif", "tiff"}));
}

// Width and height are those of the pixels as stored. A load reports the orientation by name and
// leaves the pixels unturned, so the row with "270CW" gives its size before any turn.
void CImageLoadingTest::realPhotos_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<QString>("orientation");
    QTest::addColumn<int>("sampleType");
    QTest::addColumn<int>("imageKind");
    QTest::newRow("jpeg orientation 8") << "canon_powershot_a85_orient8.jpg" << 1704 << 2272 << "270CW"
                                        << int(kSampleTypeUInt8) << int(Metadata::kImageKindNotRaw);
    QTest::newRow("jpeg adobe rgb") << "canon_eos_6d_adobergb_small.jpg" << 497 << 331 << "None"
                                    << int(kSampleTypeUInt8) << int(Metadata::kImageKindNotRaw);
    QTest::newRow("tiff 8-bit") << "olympus_c7070wz_rgb8.tif" << 640 << 480 << "None" << int(kSampleTypeUInt8)
                                << int(Metadata::kImageKindNotRaw);
    // At 73 x 43 this picture is smaller than the 256 pixels a small load aims at, which exercises
    // the lower bound in realPhotos.
    QTest::newRow("tiff 16-bit") << "flower_rgb16_small.tif" << 73 << 43 << "None" << int(kSampleTypeUInt16)
                                 << int(Metadata::kImageKindNotRaw);
    QTest::newRow("dng with known lens") << "canon_eos_6d_linear.dng" << 1224 << 816 << "None" << int(kSampleTypeUInt16)
                                         << int(Metadata::kImageKindRawCalibrated);
}

void CImageLoadingTest::realPhotos()
{
    // Each photo: the information load gives size and orientation without pixels, the small load a
    // preview with the full size in its metadata, the full load a plausible picture of that size.
    QFETCH(QString, name);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(QString, orientation);
    QFETCH(int, sampleType);
    QFETCH(int, imageKind);
    const std::string path = photo(name.toUtf8().constData());

    ImageStatus status;
    Image* info = LoadInfoImage(path, Dictionary(), status);
    // The guard comes before the check because a failing QVERIFY returns from the function at
    // once, and the reference would then leak.
    CRelease releaseInfo{info};
    QVERIFY2(info, status.GetMessage().c_str());
    QCOMPARE(status.GetCode(), kImageStatusOK);
    // The information load stops short of decoding, yet the size below must already be right, so
    // it has to come from the file's headers.
    QVERIFY(!info->HasPixels());
    QCOMPARE(info->Size(), Size(width, height));
    QVERIFY(info->GetMetadata());
    QCOMPARE(info->GetMetadata()->GetRGBImageSize(), Size(width, height));
    QCOMPARE(QString::fromStdString(Metadata::GetOutputOrientation(info->GetMetadata()).value()), orientation);
    QCOMPARE(info->GetMetadata()->GetImageKind(), imageKind);
    // The caller owns the single reference. A higher count here would mean that the load or one of
    // the calls above kept one, and the image would outlive its release.
    QCOMPARE(info->RetainCount(), 1);

    Image* small = LoadSmallImage(path, status);
    CRelease releaseSmall{small};
    QVERIFY2(small, status.GetMessage().c_str());
    QVERIFY(small->HasPixels());
    QVERIFY(small->Width() <= width && small->Height() <= height);
    // The preview's long side must reach 256, or the whole picture's long side if that is shorter.
    // For 640 x 480 the bound is min(256, 640) = 256; for 73 x 43 it is min(256, 73) = 73, so the
    // full size is needed.
    QVERIFY(std::max(small->Width(), small->Height()) >= std::min(256, std::max(width, height)));
    QCOMPARE(small->GetMetadata()->GetRGBImageSize(), Size(width, height));

    Image* full = LoadFullImage(path, Dictionary(), status, nullptr);
    CRelease releaseFull{full};
    QVERIFY2(full, status.GetMessage().c_str());
    QCOMPARE(full->Size(), Size(width, height));
    QCOMPARE(int(full->GetSampleType()), sampleType);
    // Rows are packed, three samples a pixel with no padding. The 16-bit flower gives 73 * 3 * 2 =
    // 438 bytes, the 8-bit JPEG of width 1704 gives 1704 * 3 = 5112.
    QCOMPARE(full->GetPixelDataView()->Stride(), size_t(width) * 3 * (sampleType == kSampleTypeUInt16 ? 2 : 1));
    const std::vector<float> pixels = ImageTest::rgbOf(*full);
    const double mean = ImageTest::meanOf(pixels);
    // Wide bounds on a 0 to 1 scale: they let any ordinary photo pass and catch a decode that
    // comes out nearly black or nearly white.
    QVERIFY2(mean > 0.03 && mean < 0.95, QByteArray::number(mean));
    size_t clipped = 0;
    for (float v : pixels)
        clipped += v >= 0.999f ? 1 : 0;
    // Counts channel values, not pixels, and allows less than a quarter of them at the top. A
    // wrong scale or white level can keep a believable mean and still fail here.
    QVERIFY(clipped < pixels.size() / 4);
}

void CImageLoadingTest::metadataOfCameraJpeg()
{
    // Tags asked by number: camera, date with its fields, and a printable form for log lines.
    ImageStatus status;
    const auto metadata = Metadata::LoadMetadata(photo("canon_powershot_a85_orient8.jpg"), status);
    QVERIFY2(metadata, status.GetMessage().c_str());
    // std::get throws if the tag holds another alternative of the variant, so this checks the
    // stored type as well as the text.
    QCOMPARE(std::get<std::string>(*metadata->GetTagItem(Metadata::kTagMake)), std::string("Canon"));
    QCOMPARE(std::get<std::string>(*metadata->GetTagItem(Metadata::kTagModel)), std::string("Canon PowerShot A85"));
    const auto date = metadata->GetTagItem(Metadata::kTagCaptureDate);
    QVERIFY(date && std::holds_alternative<Metadata::DateTime>(*date));
    QVERIFY(std::get<Metadata::DateTime>(*date).year > 2000);
    std::ostringstream text;
    text << *date;
    // A year of four digits puts the first dash at index 4, and the minimum length makes sure that
    // the time of day is printed after the date.
    QVERIFY2(text.str().size() >= 23 && text.str()[4] == '-', text.str().c_str());
    // A number that is no known tag gives an empty result, which callers must test before they
    // dereference it.
    QVERIFY(!metadata->GetTagItem(9999));
    // White balance belongs to raw decoding. For a JPEG both queries come back empty, and the
    // preset list is empty rather than an error.
    QVERIFY(!metadata->GetWhiteBalanceAsShot());
    QVERIFY(!metadata->GetWhiteBalanceAsDecoded());
    QVERIFY(metadata->GetWhiteBalancePresetsForCurrentImage().empty());

    // The same status object is used again, so the failed call has to overwrite the result of the
    // earlier successful one.
    QVERIFY(!Metadata::LoadMetadata(photo("missing.jpg"), status));
    QCOMPARE(status.GetCode(), kImageStatusFileNotFound);
}

void CImageLoadingTest::adobeRgbProfileIsKept()
{
    // The Adobe RGB photo keeps its profile as its colour space and in its EXIF representation.
    ImageStatus status;
    Image* image = LoadFullImage(photo("canon_eos_6d_adobergb_small.jpg"), Dictionary(), status);
    CRelease release{image};
    QVERIFY(image);
    QVERIFY(image->GetColorSpace()->IsValidForReadingData());
    QVERIFY2(QString::fromStdString(image->GetColorSpace()->GetDescription()).contains("Adobe"),
             image->GetColorSpace()->GetDescription().c_str());
    const auto exif = image->GetExif();
    QVERIFY(exif);
    // The call hands over a reference of its own, hence a second guard next to the image's.
    ColorSpace* profile = exif->GetICCProfileCopy();
    CRelease releaseProfile{profile};
    QVERIFY(profile);
    QCOMPARE(profile->GetDescription(), image->GetColorSpace()->GetDescription());

    // Linear reads go through the profile: they agree with an lcms2 conversion of the stored values.
    const Rect region(100, 50, 64, 32);
    // Three floats a pixel: 64 * 32 * 3 = 6144 values in each buffer.
    std::vector<float> encoded(size_t(region.Width()) * region.Height() * 3);
    std::vector<float> linear(encoded.size());
    // The last argument is the distance between rows in bytes, 12 for three floats, so 64 * 12 =
    // 768 here. Passing a count of values instead would make the rows overlap.
    QVERIFY(image->ReadPixels(region, PixelFormat::RGBFloat, encoded.data(), size_t(region.Width()) * 12));
    QVERIFY(image->ReadPixels(region, PixelFormat::LinearRGBFloat, linear.data(), size_t(region.Width()) * 12));
    // A default-constructed ColorSpace is the space the linear pixel format delivers, so
    // converting the encoded values into it must give what the linear read gave.
    ColorSpace* working = new ColorSpace();
    CRelease releaseWorking{working};
    std::vector<float> expected(encoded.size());
    // The count is in pixels, not floats: 6144 / 3 = 2048 = 64 * 32.
    QVERIFY(image->GetColorSpace()->ConvertRGB(encoded.data(), expected.data(), encoded.size() / 3, *working));
    float largest = 0.f;
    for (size_t i = 0; i < linear.size(); ++i)
        largest = std::max(largest, std::abs(linear[i] - expected[i]));
    // The bound is on the single worst channel value, not on an average, so even one badly
    // converted pixel fails. The slack of 0.002 leaves room for rounding and interpolation along
    // two different paths.
    QVERIFY2(largest < 2e-3f, QByteArray::number(largest));
}

void CImageLoadingTest::reducedLoadKeepsProfileAndFileSize()
{
    // A full load for a small render decodes fewer pixels, in the file's colour space, while the
    // metadata still describes the whole file.
    const std::string path = photo("canon_eos_6d_adobergb_small.jpg");
    ImageStatus status;
    Dictionary options;
    // The option is a lower limit for the long side, not a target size: the decoder may return
    // more pixels than asked, but not fewer.
    options.SetValueForKey(kImageLoadOptionMinLongSide, Value(int32_t(100)));
    Image* reduced = LoadFullImage(path, options, status);
    CRelease release{reduced};
    QVERIFY(reduced);
    // 2/8 of 497 x 331, rounded up.
    QCOMPARE(reduced->Size(), Size(125, 83));
    QVERIFY2(QString::fromStdString(reduced->GetColorSpace()->GetDescription()).contains("Adobe"),
             reduced->GetColorSpace()->GetDescription().c_str());
    QVERIFY(reduced->GetMetadata());
    QCOMPARE(reduced->GetMetadata()->GetRGBImageSize(), Size(497, 331));
}

void CImageLoadingTest::smallLoadTakesAPreviewOfTheAskedSize()
{
    // The camera's 160 x 120 thumbnail is too small for the default 256 pixels, so a reduced decode
    // stands in; asked for 160 pixels, the thumbnail itself answers.
    const std::string path = photo("fujifilm_finepix_f40fd.jpg");
    ImageStatus status;
    Image* standard = LoadSmallImage(path, status);
    CRelease releaseStandard{standard};
    QVERIFY(standard);
    // An eighth of the 3296 x 2472 photo: 3296 / 8 = 412 and 2472 / 8 = 309. The long side of 412
    // is at or above 256, so the smallest step is enough.
    QCOMPARE(standard->Size(), Size(412, 309));

    Dictionary options;
    options.SetValueForKey(kImageLoadOptionMinLongSide, Value(int32_t(160)));
    Image* thumbnail = LoadSmallImage(path, options, status);
    CRelease releaseThumbnail{thumbnail};
    QVERIFY(thumbnail);
    // The limit is inclusive: a thumbnail exactly 160 pixels long satisfies a request for 160 and
    // no reduced decode is needed.
    QCOMPARE(thumbnail->Size(), Size(160, 120));
    QCOMPARE(thumbnail->GetMetadata()->GetRGBImageSize(), Size(3296, 2472));
}

void CImageLoadingTest::concurrentReadsMatchSerial()
{
    // Several threads read linear pixels and colours of one shared image at once and get what a
    // single reader gets.
    ImageStatus status;
    Image* image = LoadFullImage(photo("canon_eos_6d_adobergb_small.jpg"), Dictionary(), status);
    CRelease release{image};
    QVERIFY(image);
    const Rect region(10, 20, 300, 200);
    // In bytes: 300 * 3 * 4 = 3600 for one row.
    const size_t stride = size_t(region.Width()) * 3 * sizeof(float);
    std::vector<float> serial(size_t(region.Width()) * region.Height() * 3);
    QVERIFY(image->ReadPixels(region, PixelFormat::LinearRGBFloat, serial.data(), stride));
    // Every thread writes to a buffer of its own, sized before the threads start. The image and
    // what it holds inside are then the only data the readers share.
    std::vector<std::vector<float>> results(6, std::vector<float>(serial.size()));
    // One int per thread, not vector<bool>: that type packs its flags into shared words, and
    // threads setting neighbouring flags would race.
    std::vector<int> ok(results.size(), 0);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < results.size(); ++i) {
        // The index is captured by value because the loop moves on while the thread runs. The rest
        // is captured by reference and outlives the threads, which are joined below.
        threads.emplace_back([&, i] {
            // Each thread takes and drops a reference of its own, so the counter itself is also
            // changed from several threads at once. The count of 1 at the end shows that no update
            // was lost.
            image->Retain();
            bool good = true;
            for (int round = 0; round < 3; ++round) {
                good = good && image->ReadPixels(region, PixelFormat::LinearRGBFloat, results[i].data(), stride);
                ColorSpace* srgb = ColorSpace::CreateSRGB();
                Color color(srgb, 0.f, 0.f, 0.f);
                // The reference from CreateSRGB is given up before the colour is used, so the code
                // relies on Color holding one of its own.
                srgb->Release();
                // The threads ask for different points, x from 100 to 105, so colour queries at
                // different places run alongside the region reads. Once a call has failed, the &&
                // skips those that follow.
                good = good && image->GetColorAtPoint(100.f + float(i), 100.f, 5.f, color);
            }
            // Workers just record their result, and the main thread checks it after the join. A
            // QVERIFY inside the lambda would return from the lambda and not from the test.
            ok[i] = good ? 1 : 0;
            image->Release();
        });
    }
    // All threads are joined before the first check. An early return with a joinable std::thread
    // still alive would end the program through std::terminate.
    for (std::thread& thread : threads)
        thread.join();
    for (size_t i = 0; i < results.size(); ++i) {
        QVERIFY(ok[i]);
        // Exact equality, with no tolerance: the same read must give the same bits however the
        // threads interleave.
        QVERIFY(results[i] == serial);
    }
    QCOMPARE(image->RetainCount(), 1);
}

void CImageLoadingTest::badFiles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("fullCode");
    QTest::addColumn<int>("supportCode");
    const QByteArray jpeg = ImageTest::readBytes(photo("canon_eos_6d_adobergb_small.jpg"));
    const QByteArray dng = ImageTest::readBytes(photo("canon_eos_6d_linear.dng"));
    // The length is given because the bytes contain zeros. Built from the pointer alone, the array
    // would end after 3 bytes instead of 14.
    QByteArray unknownCamera("II\x1a\0\0\0HEAPCCDR", 14);
    // Padding after the 14 header bytes, 4110 in total, so the file is not refused merely for
    // being too short.
    unknownCamera.append(QByteArray(4096, '\0'));
    // The full load names the empty file as such, while the support query knows just "unknown" for
    // it.
    QTest::newRow("zero bytes") << "empty.jpg" << QByteArray() << int(kImageStatusEmptyFile)
                                << int(kImageFormatUnknown);
    // The suffix says JPEG, but the content decides in both calls.
    QTest::newRow("text named jpg") << "notes.jpg" << QByteArray("Shopping list:\n- film\n")
                                    << int(kImageStatusUnknownFormat) << int(kImageFormatUnknown);
    // The start of the file is intact, so the support query still answers 0, and the damage shows
    // up in the full load. A support code of 0 is therefore no promise that the load will succeed.
    QTest::newRow("jpeg cut in half") << "half.jpg" << jpeg.left(jpeg.size() / 2) << int(kImageStatusCorrupt) << 0;
    // The claimed size is 10,000,000,000 pixels, more than 32 bits can count. The load has to
    // refuse it from the header, before it reserves memory for the picture.
    QTest::newRow("tiff claiming 100000x100000")
        << "huge.tif" << QovTest::tiffClaimingSize(100000, 100000) << int(kImageStatusTooLarge) << 0;
    QTest::newRow("raw cut in half") << "half.dng" << dng.left(dng.size() / 2) << int(kImageStatusCorrupt) << 0;
    QTest::newRow("raw of an unknown camera")
        << "unknown.crw" << unknownCamera << int(kImageStatusUnsupported) << int(kImageFormatUnknown);
}

void CImageLoadingTest::badFiles()
{
    // A bad file gives no image from the full load, a status code with a message, and no crash.
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(int, fullCode);
    QFETCH(int, supportCode);
    QTemporaryDir folder;
    const QString path = folder.filePath(name);
    QVERIFY(QovTest::writeFile(path, bytes));

    ImageStatus status;
    // No release guard is needed, as the check requires a null result.
    QVERIFY(!LoadFullImage(path.toStdString(), Dictionary(), status));
    QCOMPARE(int(status.GetCode()), fullCode);
    QVERIFY(!status.GetMessage().empty());
    std::ostringstream text;
    text << status;
    // The streamed form must contain the message, so a log line made from a status carries the
    // reason and not just a code.
    QVERIFY(text.str().find(status.GetMessage()) != std::string::npos);

    const ImageFormatStatus support = IsImageSupported(path.toStdString(), {0, 1, 2});
    QCOMPARE(int(support.GetCode()), supportCode);
    // The text form is checked just for refusals. More than three characters means that a bare
    // code of up to three digits would not pass.
    if (supportCode != 0) {
        std::ostringstream supportText;
        supportText << support;
        QVERIFY(supportText.str().size() > 3);
    }
}

void CImageLoadingTest::cancelledLoadReturnsNothing()
{
    // A progress object that is already cancelled stops the small and full loads.
    Progress progress;
    // Cancelling before the call removes any dependence on timing: a load has to look at the
    // progress object at least once before it returns an image.
    progress.Cancel();
    ImageStatus status;
    QVERIFY(!LoadFullImage(photo("canon_powershot_a85_orient8.jpg"), Dictionary(), status, &progress));
    QCOMPARE(status.GetCode(), kImageStatusCancelled);
    QVERIFY(!LoadSmallImage(photo("canon_eos_6d_linear.dng"), status, &progress));
    QCOMPARE(status.GetCode(), kImageStatusCancelled);
}

void CImageLoadingTest::blacklistedBodyIsRefused()
{
    // Raw files of a blacklisted body are refused; its JPEGs and other bodies' raws still load.
    ImageStatus status;
    const auto metadata = Metadata::LoadMetadata(photo("canon_eos_6d_linear.dng"), status);
    QVERIFY(metadata);
    // Make and model are read from the file itself, before anything is blacklisted, so the entry
    // below matches whatever the photo holds.
    const std::string make = std::get<std::string>(*metadata->GetTagItem(Metadata::kTagMake));
    const std::string model = std::get<std::string>(*metadata->GetTagItem(Metadata::kTagModel));
    Dictionary options;
    // The entry names raw images only, which is why the JPEG at the end of the test is still
    // supported.
    options.SetValueForKey(kCameraBodyBlacklistImageRaw, Value(true));
    // An entry for a different body comes first, to show that a list with something in it does not
    // refuse everything.
    AddCameraBodyToBlackList(CameraBodyId("Other", "Body"), options);
    QCOMPARE(IsImageSupported(photo("canon_eos_6d_linear.dng"), {0, 1, 2}).GetCode(), kImageFormatSupported);

    // The leading space checks that blanks around the make are ignored when bodies are compared.
    AddCameraBodyToBlackList(CameraBodyId(" " + make, model), options);
    QCOMPARE(IsImageSupported(photo("canon_eos_6d_linear.dng"), {0, 1, 2}).GetCode(), kImageFormatBlacklisted);
    // The load enforces the blacklist on its own, so a caller that skips the support query is
    // refused too.
    QVERIFY(!LoadFullImage(photo("canon_eos_6d_linear.dng"), Dictionary(), status));
    QCOMPARE(status.GetCode(), kImageStatusBlacklisted);
    QCOMPARE(IsImageSupported(photo("canon_eos_6d_adobergb_small.jpg"), {0, 1, 2}).GetCode(), kImageFormatSupported);
}

void CImageLoadingTest::xmpSidecarOnlyWithOption()
{
    // The sidecar's orientation counts only when the load option asks for the sidecar.
    QTemporaryDir folder;
    const QString path = folder.filePath("shot.jpg");
    QVERIFY(QFile::copy(QString::fromStdString(photo("canon_eos_6d_adobergb_small.jpg")), path));
    // The sidecar is found by name: the photo's path with its suffix replaced, shot.jpg and
    // shot.xmp. Orientation 6 corresponds to the name "90CW" expected below.
    QVERIFY(QovTest::writeFile(folder.filePath("shot.xmp"),
                               "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF "
                               "xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'><rdf:Description "
                               "xmlns:tiff='http://ns.adobe.com/tiff/1.0/' tiff:Orientation='6'/></rdf:RDF>"
                               "</x:xmpmeta>"));
    ImageStatus status;
    Image* plain = LoadInfoImage(path.toStdString(), Dictionary(), status);
    CRelease releasePlain{plain};
    QVERIFY(plain);
    QCOMPARE(*Metadata::GetOutputOrientation(plain->GetMetadata()), std::string("None"));
    Dictionary options;
    options.SetValueForKey(kImageLoadOptionXMPSidecar, Value(true));
    Image* withSidecar = LoadInfoImage(path.toStdString(), options, status);
    CRelease releaseSidecar{withSidecar};
    QVERIFY(withSidecar);
    QCOMPARE(*Metadata::GetOutputOrientation(withSidecar->GetMetadata()), std::string("90CW"));
}

namespace {

// The orientation value is the one part the tests vary. Replacing '6' by '8' keeps the length, so
// a rewritten sidecar has the same size as before.
constexpr char kSidecarText[] = "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF "
                                "xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'><rdf:Description "
                                "xmlns:tiff='http://ns.adobe.com/tiff/1.0/' tiff:Orientation='6'/></rdf:RDF>"
                                "</x:xmpmeta>";

// Sets a file's modification time back to `time` (its change time moves on all the same).
bool setModified(const QString& path, const timespec& time)
{
    // The first entry is the access time, left alone through UTIME_OMIT, and the second the
    // modification time. A program cannot set the change time this way; the kernel moves it to the
    // present with this very call.
    const timespec times[2] = {{0, UTIME_OMIT}, time};
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
}

// True once the clock the file system stamps times with is past `time`.
bool coarseClockPassed(const timespec& time)
{
    // The coarse clock advances in ticks, so a change made in the same tick as the record could
    // carry the same change time and go unseen. The test waits on this before it alters anything.
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
    // Seconds decide first and nanoseconds break a tie. Equal times count as not yet passed, since
    // a stamp taken now could still be the recorded one.
    return now.tv_sec > time.tv_sec || (now.tv_sec == time.tv_sec && now.tv_nsec > time.tv_nsec);
}

ino_t inodeOf(const QString& path)
{
    // The word struct is required, as stat also names the function called below.
    struct stat info
    {
    };
    // Gives 0 when the path cannot be examined.
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

} // namespace

// The first column picks the branch that sourceRecordSeesEveryChange runs. "none" matches no
// branch, so the file is just read and compared again.
void CImageLoadingTest::sourceRecordSeesEveryChange_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("seen");
    QTest::newRow("read again, nothing changed") << "none" << int(ESourceChange::None);
    QTest::newRow("another photo renamed over it") << "renamed over" << int(ESourceChange::FileChanged);
    QTest::newRow("another photo copied onto the same file") << "copied onto" << int(ESourceChange::FileChanged);
    // The same size and modification time: only its change time tells.
    QTest::newRow("rewritten with its size and modification time kept")
        << "rewritten in place" << int(ESourceChange::FileChanged);
    // Content is not compared: a touch counts as a change.
    QTest::newRow("touched") << "touched" << int(ESourceChange::FileChanged);
    QTest::newRow("removed") << "removed" << int(ESourceChange::FileGone);
    // A path that exists but holds a folder counts as gone, not as changed: there is no photo left
    // there to read.
    QTest::newRow("a folder in its place") << "folder" << int(ESourceChange::FileGone);
    QTest::newRow("a sidecar appeared") << "sidecar appeared" << int(ESourceChange::SidecarChanged);
    QTest::newRow("its sidecar rewritten") << "sidecar rewritten" << int(ESourceChange::SidecarChanged);
    QTest::newRow("its sidecar removed") << "sidecar removed" << int(ESourceChange::SidecarChanged);
}

void CImageLoadingTest::sourceRecordSeesEveryChange()
{
    // The record taken before a read tells the file read from every other one at its path: another
    // program's rename over it, copy onto it (the same inode), rewrite, touch or removal, and a
    // sidecar (which a read takes the description from) that appeared, changed or went.
    QFETCH(QString, change);
    QFETCH(int, seen);
    QTemporaryDir folder;
    const QString path = folder.filePath("shot.jpg");
    const QString sidecar = folder.filePath("shot.xmp");
    const QString other = QString::fromStdString(photo("canon_powershot_a85_orient8.jpg"));
    QVERIFY(QFile::copy(QString::fromStdString(photo("canon_eos_6d_adobergb_small.jpg")), path));
    // The rows that rewrite or remove a sidecar need it in place before the record is taken. The
    // "appeared" row must start without one, or its change would be a rewrite.
    if (change.startsWith(QLatin1String("sidecar")) && change != QLatin1String("sidecar appeared"))
        QVERIFY(QovTest::writeFile(sidecar, kSidecarText));
    // Taken before the load: if the file changed during the read, a record taken afterwards would
    // describe the new file and hide the change.
    const std::optional<CSourceIdentity> opened = sourceIdentityOf(path.toStdString());
    QVERIFY(opened);
    // The record has an empty path when there is no sidecar, which is what lets one that appears
    // later be noticed.
    QCOMPARE(QString::fromStdString(opened->sidecarPath), QFile::exists(sidecar) ? sidecar : QString());
    Dictionary options;
    options.SetValueForKey(kImageLoadOptionXMPSidecar, Value(true));
    ImageStatus status;
    Image* read = LoadFullImage(path.toStdString(), options, status);
    CRelease releaseRead{read};
    QVERIFY(read);
    // The file system stamps times from a coarse clock: every change comes once it has moved on.
    QTRY_VERIFY_WITH_TIMEOUT(coarseClockPassed(opened->file.changed), 5000);
    const QByteArray original = QovTest::readFile(path);
    if (change == QLatin1String("renamed over")) {
        QVERIFY(QovTest::changeFromOutside(path, QovTest::EOutsideChange::RenamedOver, other));
    } else if (change == QLatin1String("copied onto")) {
        const ino_t inode = inodeOf(path);
        QVERIFY(QovTest::changeFromOutside(path, QovTest::EOutsideChange::CopiedOnto, other));
        // Proves that the copy really went into the existing file. A record comparing inodes alone
        // would miss this change, unlike the rename above.
        QCOMPARE(inodeOf(path), inode);
    } else if (change == QLatin1String("rewritten in place")) {
        QByteArray changed = original;
        // Inverting all bits of the middle byte gives a different value whatever it was, so the
        // content is sure to change while the size stays the same.
        changed[changed.size() / 2] = char(~changed.at(changed.size() / 2));
        QVERIFY(QovTest::writeFile(path, changed));
        // Has to follow the write, which itself sets a new modification time.
        QVERIFY(setModified(path, opened->file.modified));
        QCOMPARE(QFileInfo(path).size(), qint64(opened->file.size));
    } else if (change == QLatin1String("touched")) {
        timespec later = opened->file.modified;
        // Ten seconds is far beyond the resolution of file times, so the new stamp cannot collapse
        // into the old one.
        later.tv_sec += 10;
        QVERIFY(setModified(path, later));
        QCOMPARE(QovTest::readFile(path), original);
    } else if (change == QLatin1String("removed")) {
        QVERIFY(QovTest::changeFromOutside(path, QovTest::EOutsideChange::Removed));
    } else if (change == QLatin1String("folder")) {
        // The photo has to go first, because mkdir fails on a path that is already taken.
        QVERIFY(QFile::remove(path));
        QVERIFY(QDir().mkdir(path));
    } else if (change == QLatin1String("sidecar appeared") || change == QLatin1String("sidecar rewritten")) {
        // One branch serves both rows: writing the file creates it in one and replaces it in the
        // other. The quotes in the pattern limit the replacement to the attribute's value.
        QVERIFY(QovTest::writeFile(sidecar, QByteArray(kSidecarText).replace("'6'", "'8'")));
    } else if (change == QLatin1String("sidecar removed")) {
        QVERIFY(QFile::remove(sidecar));
    }
    QCOMPARE(int(checkUnchanged(path.toStdString(), *opened)), seen);
    // A sidecar change alters the description and not the photo, so isOtherFile must answer false
    // for it and for no change, and true for a changed or vanished photo.
    QCOMPARE(isOtherFile(ESourceChange(seen)),
             seen == int(ESourceChange::FileChanged) || seen == int(ESourceChange::FileGone));
}

void CImageLoadingTest::sourceRecordTravelsAsText()
{
    // A record sent to another process reads back as itself, its sidecar's path with spaces and
    // bars included; a line that is not a record reads as none.
    QTemporaryDir folder;
    // The bar also ends the numbers in the text form. A name containing one shows that the reader
    // splits at the first bar and takes all that follows as the sidecar's path.
    const QString path = folder.filePath("a | b.jpg");
    QVERIFY(QFile::copy(QString::fromStdString(photo("canon_eos_6d_adobergb_small.jpg")), path));
    QVERIFY(QovTest::writeFile(folder.filePath("a | b.xmp"), kSidecarText));
    const std::optional<CSourceIdentity> record = sourceIdentityOf(path.toStdString());
    QVERIFY(record);
    QVERIFY(!record->sidecarPath.empty());
    const std::string text = sourceIdentityText(*record);
    const std::optional<CSourceIdentity> back = sourceIdentityFromText(text);
    QVERIFY(back);
    QVERIFY(*back == *record);
    QCOMPARE(int(checkUnchanged(path.toStdString(), *back)), int(ESourceChange::None));
    // The broken lines are, in order: empty, a bare head, a real record cut before its first bar,
    // a real record whose 7-character head is replaced by another, a number of eleven digits that
    // is out of range, and letters in place of numbers.
    for (const std::string& broken :
         {std::string(), std::string("source1"), text.substr(0, text.find('|')),
          std::string("source2") + text.substr(7), std::string("source1 1 2 3 4 99999999999 6 7 0 0 0 0 0 0 0|"),
          std::string("source1 a b c|x")})
        QVERIFY2(!sourceIdentityFromText(broken), broken.c_str());
    // A path without a file gives no record at all, so callers must test the result before using
    // it.
    QVERIFY(!sourceIdentityOf(folder.filePath("missing.jpg").toStdString()));
}

namespace {

// The program's own pairing of orientation numbers and names, and its display transform of a number
// (a turn by the number's angle after a left-right mirror for 2, 5 and 7, a top-bottom one for 4).
int programNumberOf(const std::string& name)
{
    // The position in the table gives the number, index plus one: "270CWAndHorizontalFlip" is at
    // index 4 and so 5, "90CWAndHorizontalFlip" at index 6 and so 7. EXIF has these two the other
    // way round.
    static const char* names[] = {"None", "HorizontalFlip",        "180CW", "VerticalFlip", "270CWAndHorizontalFlip",
                                  "90CW", "90CWAndHorizontalFlip", "270CW"};
    for (int i = 0; i < 8; ++i) {
        if (name == names[i])
            return i + 1;
    }
    // 0 lies outside 1 to 8 and stands for a name not in the table. It must not be passed to
    // programTransform, which would then index at -1.
    return 0;
}

QTransform programTransform(int number)
{
    static const int angles[] = {0, 0, 180, 0, 90, 90, 270, 270};
    QTransform transform;
    // QTransform puts later calls in front, so the mirror added below acts on a point before the
    // turn. For number 7, (1, 0) is mirrored to (-1, 0) and then turned by 270 degrees to (0, 1).
    // Swapping the two calls would give the other diagonal mirror.
    transform.rotate(angles[number - 1]);
    if (number == 2 || number == 5 || number == 7)
        transform.scale(-1, 1);
    if (number == 4)
        transform.scale(1, -1);
    return transform;
}

void setFileOrientation(const std::string& path, int orientation)
{
    auto file = Exiv2::ImageFactory::open(path);
    // Needed before the write: writeMetadata stores what the object holds, so metadata that had
    // not been read would be lost from the file.
    file->readMetadata();
    Exiv2::ExifData exif = file->exifData();
    // The cast makes Exiv2 store an unsigned short, the type EXIF prescribes for this tag.
    exif["Exif.Image.Orientation"] = uint16_t(orientation);
    file->setExifData(exif);
    file->writeMetadata();
}

} // namespace

void CImageLoadingTest::mirroredQuarterTurnOrientations_data()
{
    QTest::addColumn<int>("exifOrientation");
    QTest::addColumn<QString>("expectedName");
    QTest::addColumn<int>("programNumber");
    // The program's number differs from the EXIF one: 5 becomes 7 here, and 7 becomes 5 in the
    // next row. The control row has no mirror, and there both are 6.
    QTest::newRow("EXIF 5, stored transposed") << 5 << "90CWAndHorizontalFlip" << 7;
    QTest::newRow("EXIF 7, stored transversed") << 7 << "270CWAndHorizontalFlip" << 5;
    QTest::newRow("EXIF 6, control") << 6 << "90CW" << 6;
}

void CImageLoadingTest::mirroredQuarterTurnOrientations()
{
    // A real photo stored as a camera with EXIF 5 or 7 stores it: the reported name's transform
    // shows it upright again, and the program's display transform of that name's number moves
    // pixels the same way.
    QFETCH(int, exifOrientation);
    QFETCH(QString, expectedName);
    QFETCH(int, programNumber);
    ImageStatus status;
    Image* upright = LoadFullImage(photo("canon_eos_6d_adobergb_small.jpg"), Dictionary(), status);
    CRelease releaseUpright{upright};
    QVERIFY(upright);
    const int w = upright->Width();
    const int h = upright->Height();
    const std::vector<float> reference = ImageTest::rgbOf(*upright);

    // Store the picture as the camera would: the inverse of the orientation's correction.
    const OutputOrientation correction = OutputOrientation::FromExifOrientation(exifOrientation);
    // Width and height are exchanged, as both diagonal mirrors and the quarter turn swap them: the
    // upright 497 x 331 picture is stored as 331 x 497.
    PixelData stored(kSampleTypeUInt8, kSampleLayoutRGB, h, w);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Upright pixel (x, y) is output pixel (x, y) of the stored one under the correction.
            int sx = 0;
            int sy = 0;
            // SourcePixel goes from output to stored pixel and takes the stored size, here h wide
            // and w high. Writing through it instead of reading gives the inverse picture.
            correction.SourcePixel(x, y, h, w, sx, sy);
            for (int c = 0; c < 3; ++c) {
                // A stored row is h pixels long, so the row step is h and not w. The floats run
                // from 0 to 1 and are scaled to bytes with rounding.
                stored.Buffer(0)[(size_t(sy) * h + sx) * 3 + c] =
                    uint8_t(std::lround(reference[(size_t(y) * w + x) * 3 + c] * 255.f));
            }
        }
    }
    QTemporaryDir folder;
    const std::string path = folder.filePath("oriented.jpg").toStdString();
    Image* storedImage = CreateImageFromPixelData(stored);
    CRelease releaseStored{storedImage};
    Dictionary options;
    // High quality keeps the compression loss well within the 0.02 allowed in the comparison
    // below.
    options.SetValueForKey(kImageSaveOptionJPEGQuality, Value(98));
    QVERIFY(storedImage->SaveDeduceFormat(path, options, status));
    // Set after the save and through Exiv2 directly, so the tag does not depend on how the
    // framework writes orientations.
    setFileOrientation(path, exifOrientation);

    Image* loaded = LoadFullImage(path, Dictionary(), status);
    CRelease releaseLoaded{loaded};
    QVERIFY(loaded);
    // The load leaves the pixels as stored. Turning them is up to the caller, by way of the
    // reported name.
    QCOMPARE(loaded->Size(), Size(h, w));
    const std::optional<std::string> name = Metadata::GetOutputOrientation(loaded->GetMetadata());
    QVERIFY(name);
    QCOMPARE(QString::fromStdString(*name), expectedName);
    const std::optional<OutputOrientation> orientation = OutputOrientation::FromName(*name);
    QVERIFY(orientation && orientation->SwapsWidthAndHeight());
    // Going from number to name and back must return the same EXIF number, or the names of 5 and 7
    // have been exchanged somewhere.
    QCOMPARE(orientation->ExifOrientation(), exifOrientation);

    // The name's transform restores the upright picture (within JPEG loss).
    const std::vector<float> loadedPixels = ImageTest::rgbOf(*loaded);
    double difference = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            int sx = 0;
            int sy = 0;
            orientation->SourcePixel(x, y, loaded->Width(), loaded->Height(), sx, sy);
            for (int c = 0; c < 3; ++c) {
                difference +=
                    std::abs(loadedPixels[(size_t(sy) * h + sx) * 3 + c] - reference[(size_t(y) * w + x) * 3 + c]);
            }
        }
    }
    // The mean over all channel values, which tolerates JPEG noise. A wrong turn or mirror
    // compares unrelated parts of the photo and lands far above the limit.
    QVERIFY2(difference / double(reference.size()) < 0.02, QByteArray::number(difference / double(reference.size())));

    // The program reads the name as its own number; its display transform of that number maps
    // directions as the name's pixel transform does (up to the translation a pixmap transform adds).
    QCOMPARE(programNumberOf(*name), programNumber);
    const QTransform display = programTransform(programNumber);
    // Where a stored pixel of a 10 x 20 picture appears in the output.
    auto outputOf = [&](int storedX, int storedY) {
        // SourcePixel works from output to stored pixel only, so the reverse is found by trying
        // every output position. With a swap the output of the 10 x 20 picture is 20 wide and 10
        // high.
        const bool swap = orientation->SwapsWidthAndHeight();
        for (int y = 0; y < (swap ? 10 : 20); ++y) {
            for (int x = 0; x < (swap ? 20 : 10); ++x) {
                int sx = 0;
                int sy = 0;
                orientation->SourcePixel(x, y, 10, 20, sx, sy);
                if (sx == storedX && sy == storedY)
                    return QPointF(x, y);
            }
        }
        // Lies outside any output, so a stored pixel that no output position uses makes the
        // comparisons below fail.
        return QPointF(-1, -1);
    };
    // Differences between neighbours cancel the translation. For EXIF 5, stored (4, 7) appears at
    // (7, 4) and (5, 7) at (7, 5), a step of (0, 1), which is what number 7 makes of (1, 0).
    const QPointF origin = outputOf(4, 7);
    QCOMPARE(outputOf(5, 7) - origin, display.map(QPointF(1, 0)));
    QCOMPARE(outputOf(4, 8) - origin, display.map(QPointF(0, 1)));
}

// The last column gives the sample type after the reload, since a save may narrow it: the 16-bit
// flower comes back as 16-bit or 8-bit depending on the force flag alone.
void CImageLoadingTest::saveThenReload_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("force8Bits");
    QTest::addColumn<int>("reloadedSampleType");
    QTest::newRow("adobe rgb jpeg to jpeg") << "canon_eos_6d_adobergb_small.jpg"
                                            << "out.jpg" << false << int(kSampleTypeUInt8);
    QTest::newRow("orientation 8 jpeg to tiff") << "canon_powershot_a85_orient8.jpg"
                                                << "out.tif" << false << int(kSampleTypeUInt8);
    QTest::newRow("16-bit tiff stays 16-bit") << "flower_rgb16_small.tif"
                                              << "out.tiff" << false << int(kSampleTypeUInt16);
    QTest::newRow("16-bit tiff forced to 8 bits") << "flower_rgb16_small.tif"
                                                  << "out.tif" << true << int(kSampleTypeUInt8);
    QTest::newRow("raw to 16-bit tiff") << "canon_eos_6d_linear.dng"
                                        << "out.tif" << false << int(kSampleTypeUInt16);
}

void CImageLoadingTest::saveThenReload()
{
    // The save task's sequence (EXIF copy with orientation 1, its profile, an image from the pixels,
    // SaveDeduceFormat) gives a file that reloads with the same size, profile, the software tag and
    // orientation 1.
    QFETCH(QString, source);
    QFETCH(QString, target);
    QFETCH(bool, force8Bits);
    QFETCH(int, reloadedSampleType);
    ImageStatus status;
    Image* original = LoadFullImage(photo(source.toUtf8().constData()), Dictionary(), status);
    CRelease releaseOriginal{original};
    QVERIFY(original);

    std::shared_ptr<Exif> exif = original->GetMetadata()->GetExifRepresentation();
    QVERIFY(exif);
    // The pixels are saved unturned, so the tag is set to 1. Left at 8, it would make a viewer
    // turn a picture that the caller regards as final.
    QVERIFY(exif->SetValue(Exif::kMetaDataOrientationKey, Value(1)));
    QCOMPARE(exif->GetValue(Exif::kMetaDataOrientationKey).AsInt(), 1);
    ColorSpace* profile = exif->GetICCProfileCopy();
    CRelease releaseProfile{profile};
    const std::unique_ptr<PixelData> pixels = original->GetPixelDataView();
    QVERIFY(pixels && pixels->GetStatus() == 0);
    // The EXIF may hold no profile, and then the image's own colour space is used. The new image
    // thus has a colour space in both cases, and the reloaded description can be compared.
    Image* rendered = profile ? CreateImageFromPixelData(*pixels, *exif, profile)
                              : CreateImageFromPixelData(*pixels, *exif, original->GetColorSpace());
    CRelease releaseRendered{rendered};
    QVERIFY(rendered);

    // One set of options serves JPEG and TIFF targets alike. The suffix of the path decides which
    // format is written.
    Dictionary options;
    options.SetValueForKey(kImageSaveOptionJPEGQuality, Value(92));
    options.SetValueForKey(kImageSaveOptionTIFFCompression, Value(true));
    options.SetValueForKey(kImageSaveOptionTIFFForce8bits, Value(force8Bits));
    options.SetValueForKey(kImageSaveOptionCustomSoftwareTag, Value("Qov Tintora 7"));
    options.SetValueForKey(kImageSaveOptionEXIFData, Value(true));
    QTemporaryDir folder;
    const std::string path = folder.filePath(target).toStdString();
    QVERIFY2(rendered->SaveDeduceFormat(path, options, status, nullptr), status.GetMessage().c_str());
    QCOMPARE(status.GetCode(), kImageStatusOK);

    Image* reloaded = LoadFullImage(path, Dictionary(), status);
    CRelease releaseReloaded{reloaded};
    QVERIFY2(reloaded, status.GetMessage().c_str());
    QCOMPARE(reloaded->Size(), original->Size());
    QCOMPARE(int(reloaded->GetSampleType()), reloadedSampleType);
    QCOMPARE(reloaded->GetColorSpace()->GetDescription(), original->GetColorSpace()->GetDescription());
    const auto metadata = reloaded->GetMetadata();
    // "None" is the name of orientation 1, so this shows that the value set in the EXIF copy
    // reached the file, in particular for the source that had 8.
    QCOMPARE(*Metadata::GetOutputOrientation(metadata), std::string("None"));
    QCOMPARE(std::get<std::string>(*metadata->GetTagItem(Metadata::kTagSoftware)), std::string("Qov Tintora 7"));
    const Value bits = reloaded->GetExif()->GetValue(Exif::kMetaDataBitsPerSampleKey);
    // Checked for TIFF targets only. Both sides are booleans: the first channel has at least 16
    // bits exactly when 16-bit samples are expected.
    if (target.endsWith(".tif") || target.endsWith(".tiff"))
        QCOMPARE(bits.AsValueArray().GetValueAtIndex(0).AsInt() >= 16, reloadedSampleType == kSampleTypeUInt16);
    const double before = ImageTest::meanOf(ImageTest::rgbOf(*original));
    const double after = ImageTest::meanOf(ImageTest::rgbOf(*reloaded));
    // Means are compared rather than pixels, because JPEG loss and the narrowing to 8 bits change
    // single values while the average barely moves.
    QVERIFY2(std::abs(before - after) < 0.01, QByteArray::number(before) + " " + QByteArray::number(after));
}

void CImageLoadingTest::failedSaveKeepsExistingFile()
{
    // A save that cannot be written reports a status and an unknown suffix is refused; an existing
    // file is left as it was.
    ImageStatus status;
    Image* image = LoadFullImage(photo("flower_rgb16_small.tif"), Dictionary(), status);
    CRelease release{image};
    QVERIFY(image);
    QTemporaryDir folder;
    // The parent folders do not exist, so the suffix is accepted and it is the writing that fails.
    QVERIFY(!image->SaveDeduceFormat(folder.filePath("missing/folder/out.jpg").toStdString(), Dictionary(), status));
    QVERIFY(status.GetCode() != kImageStatusOK);
    QVERIFY(!status.GetMessage().empty());
    const QString existing = folder.filePath("keep.png");
    QVERIFY(QovTest::writeFile(existing, "old contents"));
    // The refusal has to come before the target is opened for writing, as opening would already
    // have emptied the old file.
    QVERIFY(!image->SaveDeduceFormat(existing.toStdString(), Dictionary(), status));
    QCOMPARE(ImageTest::readBytes(existing.toStdString()), QByteArray("old contents"));
}

namespace {

// Kept at file scope because the callback is a plain function without a context argument. It has
// no lock, so it suits loads that log from the calling thread.
std::vector<std::string> g_logged;

void collectLog(const char* source, LogLevel level, const char* format, va_list arguments)
{
    char text[512];
    // Longer messages are cut to 511 characters and still end in a zero. The argument list is used
    // up by this call and must not be read again.
    std::vsnprintf(text, sizeof(text), format, arguments);
    g_logged.push_back(std::string(source) + ":" + std::to_string(int(level)) + ":" + text);
}

} // namespace

void CImageLoadingTest::loggingCallbackReceivesMessages()
{
    // With the callback set and debug level allowed, a failed load's reason reaches the callback;
    // after the reset nothing more arrives.
    g_logged.clear();
    // The level is lowered before the load, since a message below the minimum would not be passed
    // on to the callback.
    SetDefaultLoggerMinimumLevel(kLogLevelDebug);
    SetLoggingToUseCallback(collectLog);
    ImageStatus status;
    QVERIFY(!LoadFullImage(photo("no_such.jpg"), Dictionary(), status));
    // Exactly one message is expected: a failed load reports its reason once, not again at each
    // layer it passes through.
    QCOMPARE(g_logged.size(), size_t(1));
    QVERIFY2(g_logged.front().find("no_such.jpg") != std::string::npos, g_logged.front().c_str());
    // rfind with position 0 can match only at the start, so this is a prefix test on the source
    // name and level that collectLog puts in front.
    QVERIFY(g_logged.front().rfind("QovFramework:1:", 0) == 0);
    ResetToDefaultLogger();
    SetDefaultLoggerMinimumLevel(kLogLevelError);
    QVERIFY(!LoadFullImage(photo("no_such.jpg"), Dictionary(), status));
    // Still the one message from the first load, so the second failure did not reach collectLog
    // after the reset.
    QCOMPARE(g_logged.size(), size_t(1));
    // Leaves the minimum at warning instead of the error level set for the second load, as the
    // setting outlives this test.
    SetDefaultLoggerMinimumLevel(kLogLevelWarning);
}

// The class with Q_OBJECT is declared in this source file, so its moc output is included below.
// Without it the meta-object code would be undefined and the program would not link.
QOV_TEST_GUILESS_MAIN(CImageLoadingTest)
#include "tst_imageLoading.moc"
