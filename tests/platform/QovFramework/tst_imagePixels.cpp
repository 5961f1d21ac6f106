// Pixel buffers, images made from them, sampling at a point, brush stamps, scales and EXIF from XMP.

#include "imageTestUtil.h"

#include <Qov/Color.h>
#include <Qov/ImageFramework.h>

#include <QImage>
#include <QTest>

using namespace Qov;
using ImageTest::CRelease;

namespace {

// An 8-bit RGB buffer whose left half is pure red and right half pure blue.
std::unique_ptr<PixelData> redBlueHalves(int width, int height)
{
    auto pixels = std::make_unique<PixelData>(kSampleTypeUInt8, kSampleLayoutRGB, width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint8_t* p = pixels->Buffer(0) + size_t(y) * pixels->Stride() + size_t(x) * 3;
            p[0] = x < width / 2 ? 255 : 0;
            p[2] = x < width / 2 ? 0 : 255;
        }
    }
    return pixels;
}

} // namespace

class CImagePixelsTest : public QObject
{
    Q_OBJECT

private slots:
    void pixelDataShapes_data();
    void pixelDataShapes();
    void noOwnershipWrapsCallerPixels();
    void imageFromPixelDataKeepsSamples_data();
    void imageFromPixelDataKeepsSamples();
    void imageFromPixelDataWithExifAndProfile();
    void colorAtPoint();
    void grayLevelOfTileImage();
    void linearReadOfSrgb();
    void brushStamp_data();
    void brushStamp();
    void brushStampRefusesWrongBuffer();
    void scales();
    void whiteBalanceFromPickedColor();
    void rawWhiteBalance();
    void fakeExifFromXmp();
};

void CImagePixelsTest::pixelDataShapes_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("layout");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("stride");
    QTest::addColumn<bool>("zeroed");
    for (const bool zeroed : {true, false}) {
        const auto row = [zeroed](const char* name) -> QTestData& {
            return QTest::newRow(qPrintable(QString::fromLatin1(name) + (zeroed ? "" : ", unset")));
        };
        row("8-bit RGB") << 1 << 9 << 7 << 0 << 21 << zeroed;
        row("16-bit RGB") << 2 << 9 << 7 << 0 << 42 << zeroed;
        row("host 16-bit RGB") << 4 << 9 << 3 << 0 << 18 << zeroed;
        row("8-bit gray") << 1 << 1 << 5 << 0 << 5 << zeroed;
        row("ARGB32 stamp") << 1 << 14 << 21 << 0 << 84 << zeroed;
        row("16-bit ARGB32 refused") << 2 << 14 << 21 << 1 << 0 << zeroed;
        row("unknown layout") << 1 << 5 << 4 << 1 << 0 << zeroed;
        row("unknown type") << 3 << 9 << 4 << 1 << 0 << zeroed;
        row("zero width") << 1 << 9 << 0 << 1 << 0 << zeroed;
        row("too wide") << 1 << 9 << 70000 << 2 << 0 << zeroed;
    }
}

void CImagePixelsTest::pixelDataShapes()
{
    // Owned buffers have rows without padding and start zeroed unless asked not to be; bad shapes
    // give a status and no buffer either way.
    QFETCH(int, type);
    QFETCH(int, layout);
    QFETCH(int, width);
    QFETCH(int, status);
    QFETCH(int, stride);
    QFETCH(bool, zeroed);
    const PixelData pixels(SampleType(type), SampleLayoutKind(layout), width, 3, "",
                           zeroed ? PixelData::EContent::Zeroed : PixelData::EContent::Unset);
    QCOMPARE(int(pixels.GetStatus()), status);
    if (status != 0) {
        QVERIFY(!pixels.Buffer(0));
        QCOMPARE(pixels.BufferCount(), 0);
        return;
    }
    QCOMPARE(pixels.SampleLayout(), layout);
    QCOMPARE(pixels.Width(), width);
    QCOMPARE(pixels.Height(), 3);
    QCOMPARE(pixels.Stride(), size_t(stride));
    QCOMPARE(pixels.BufferCount(), 1);
    QVERIFY(!pixels.Buffer(1));
    const uint8_t* bytes = pixels.Buffer(0);
    if (zeroed)
        QVERIFY(std::all_of(bytes, bytes + pixels.Stride() * 3, [](uint8_t b) { return b == 0; }));
}

void CImagePixelsTest::noOwnershipWrapsCallerPixels()
{
    // The wrapper points at the caller's bytes with the caller's stride; bad arguments are refused.
    std::vector<uint16_t> host(3 * 3 * 2, 0);
    void* buffers[] = {host.data()};
    auto wrapper = PixelData::CreateNoOwnership(buffers, 1, kSampleTypeHost16, kSampleLayoutRGB, 3, 2, 18);
    QVERIFY(wrapper);
    QCOMPARE(wrapper->GetStatus(), PixelData::kStatusOK);
    QCOMPARE(static_cast<void*>(wrapper->Buffer(0)), buffers[0]);
    QCOMPARE(wrapper->Stride(), size_t(18));
    QVERIFY(!wrapper->OwnsPixels());
    QVERIFY(!PixelData::CreateNoOwnership(nullptr, 1, kSampleTypeUInt8, kSampleLayoutRGB, 3, 2, 9));
    QVERIFY(PixelData::CreateNoOwnership(buffers, 2, kSampleTypeUInt8, kSampleLayoutRGB, 3, 2, 9)->GetStatus() != 0);
    QVERIFY(PixelData::CreateNoOwnership(buffers, 1, kSampleTypeUInt8, kSampleLayoutRGB, 3, 2, 8)->GetStatus() != 0);
}

void CImagePixelsTest::imageFromPixelDataKeepsSamples_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("layout");
    QTest::addColumn<int>("stored");     // the sample written into every channel
    QTest::addColumn<int>("expected16"); // what ReadPixels gives as 16-bit
    QTest::addColumn<int>("sampleType");
    QTest::newRow("8-bit RGB") << 1 << 9 << 200 << 200 * 257 << 1;
    QTest::newRow("16-bit RGB") << 2 << 9 << 40000 << 40000 << 2;
    QTest::newRow("host 16-bit white") << 4 << 9 << 32768 << 65535 << 2;
    QTest::newRow("host 16-bit half") << 4 << 9 << 16384 << 32768 << 2;
    QTest::newRow("8-bit gray") << 1 << 1 << 10 << 10 * 257 << 1;
}

void CImagePixelsTest::imageFromPixelDataKeepsSamples()
{
    // An image made from a buffer copies its samples (host 16-bit rescaled to the full range), and
    // changing the buffer afterwards leaves the image alone.
    QFETCH(int, type);
    QFETCH(int, layout);
    QFETCH(int, stored);
    QFETCH(int, expected16);
    QFETCH(int, sampleType);
    PixelData pixels(SampleType(type), SampleLayoutKind(layout), 4, 2);
    const int channels = PixelData::ChannelCount(layout);
    for (int i = 0; i < 4 * 2 * channels; ++i) {
        if (type == 1)
            pixels.Buffer(0)[i] = uint8_t(stored);
        else
            reinterpret_cast<uint16_t*>(pixels.Buffer(0))[i] = uint16_t(stored);
    }
    Image* image = CreateImageFromPixelData(pixels);
    CRelease release{image};
    QVERIFY(image);
    std::fill(pixels.Buffer(0), pixels.Buffer(0) + pixels.Stride() * 2, uint8_t(0));
    QCOMPARE(image->Size(), Size(4, 2));
    QCOMPARE(int(image->GetSampleType()), sampleType);
    QVERIFY(!image->GetMetadata());
    std::vector<uint16_t> rgb(4 * 2 * 3);
    QVERIFY(image->ReadPixels(Rect(0, 0, 4, 2), PixelFormat::RGB16, rgb.data(), 4 * 3 * 2));
    QVERIFY(std::all_of(rgb.begin(), rgb.end(), [&](uint16_t v) { return v == expected16; }));
    QVERIFY(!image->ReadPixels(Rect(1, 0, 4, 2), PixelFormat::RGB16, rgb.data(), 4 * 3 * 2));
    QVERIFY(!image->ReadPixels(Rect(0, 0, 4, 2), PixelFormat::RGB16, rgb.data(), 4 * 3 * 2 - 1));
}

void CImagePixelsTest::imageFromPixelDataWithExifAndProfile()
{
    // The four creation forms: EXIF gives metadata, a profile becomes the colour space, a profile
    // that cannot read data is ignored, and a failed buffer gives no image.
    const auto pixels = redBlueHalves(8, 4);
    ColorSpace* adobe = ColorSpace::CreateAdobeRGB();
    CRelease releaseAdobe{adobe};
    QVERIFY(adobe->IsValidForReadingData());
    const std::vector<uint8_t> adobeBytes = adobe->GetICCProfile();
    const char xmp[] = "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF "
                       "xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'><rdf:Description "
                       "xmlns:tiff='http://ns.adobe.com/tiff/1.0/' tiff:Make='Qovcam' tiff:Model='QX-1'/></rdf:RDF>"
                       "</x:xmpmeta>";
    Exif exif;
    QVERIFY(
        XmpHelpers::CreateFakeExifFromBuffer(xmp, sizeof(xmp) - 1, adobeBytes.data(), adobeBytes.size(), 8, 4, exif));

    Image* plain = CreateImageFromPixelData(*pixels);
    CRelease releasePlain{plain};
    QVERIFY(plain->GetColorSpace()->IsValidForReadingData());
    QVERIFY(QString::fromStdString(plain->GetColorSpace()->GetDescription()).contains("sRGB"));

    Image* withExif = CreateImageFromPixelData(*pixels, exif);
    CRelease releaseExif{withExif};
    QVERIFY(withExif->GetMetadata());
    QCOMPARE(std::get<std::string>(*withExif->GetMetadata()->GetTagItem(Metadata::kTagModel)), std::string("QX-1"));
    QCOMPARE(withExif->GetColorSpace()->GetDescription(), adobe->GetDescription());
    QCOMPARE(withExif->GetMetadata()->GetRGBImageSize(), Size(8, 4));

    Image* withSpace = CreateImageFromPixelData(*pixels, adobe);
    CRelease releaseSpace{withSpace};
    QCOMPARE(withSpace->GetColorSpace()->GetDescription(), adobe->GetDescription());
    QCOMPARE(adobe->RetainCount(), 2); // ours and the image's; the EXIF form made its own

    const uint8_t notAProfile[] = "not an icc profile at all";
    ColorSpace* broken = new ColorSpace(notAProfile, sizeof(notAProfile));
    CRelease releaseBroken{broken};
    QVERIFY(!broken->IsValidForReadingData());
    Image* both = CreateImageFromPixelData(*pixels, exif, broken);
    CRelease releaseBoth{both};
    QCOMPARE(both->GetColorSpace()->GetDescription(), adobe->GetDescription());

    const PixelData failed(kSampleTypeUInt8, kSampleLayoutRGB, 0, 4);
    QVERIFY(!CreateImageFromPixelData(failed));
}

void CImagePixelsTest::colorAtPoint()
{
    // The colour at a point is the mean within the radius, in the colour's space (linear working RGB
    // by default); a point outside the image leaves the colour unchanged.
    const auto pixels = redBlueHalves(40, 20);
    Image* image = CreateImageFromPixelData(*pixels);
    CRelease release{image};
    ColorSpace* space = new ColorSpace();
    Color color(space, 0.f, 0.f, 0.f);
    space->Release();

    QVERIFY(image->GetColorAtPoint(5.f, 10.f, 5.f, color));
    QVERIFY(std::abs(color.GetComponent(0) - 1.f) < 0.01f);
    QVERIFY(std::abs(color.GetComponent(2)) < 0.01f);
    // Across the edge the light mixes: the linear components add up to one.
    QVERIFY(image->GetColorAtPoint(20.f, 10.f, 5.f, color));
    QVERIFY(color.GetComponent(0) > 0.3f && color.GetComponent(2) > 0.3f);
    QVERIFY(std::abs(color.GetComponent(0) + color.GetComponent(2) - 1.f) < 0.01f);

    ColorSpace* srgb = ColorSpace::CreateSRGB();
    Color encoded(srgb, 0.f, 0.f, 0.f);
    srgb->Release();
    QVERIFY(image->GetColorAtPoint(35.f, 3.f, 1.f, encoded));
    QCOMPARE(encoded.GetColorSpaceObject(), static_cast<const Object*>(encoded.GetColorSpace()));
    QVERIFY(std::abs(encoded.GetComponent(2) - 1.f) < 0.01f);

    const Color before = color;
    QVERIFY(!image->GetColorAtPoint(-1.f, 3.f, 5.f, color));
    QVERIFY(!image->GetColorAtPoint(40.f, 3.f, 5.f, color));
    QVERIFY(color == before);
}

void CImagePixelsTest::grayLevelOfTileImage()
{
    // A rendered gray map read back as a tile image: sample type 1 and the gray level at a point.
    PixelData map(kSampleTypeUInt8, kSampleLayoutGray, 10, 10);
    for (int y = 0; y < 10; ++y)
        std::fill_n(map.Buffer(0) + size_t(y) * map.Stride(), 10, uint8_t(y < 5 ? 51 : 204));
    TileImage* tile = TileImage::Create(map);
    CRelease release{tile};
    QVERIFY(tile);
    QCOMPARE(tile->GetSampleType(), kSampleTypeUInt8);
    QVERIFY(std::abs(*tile->GetGrayLevelAtPoint(5.f, 1.f, 1.f) - 0.2f) < 0.002f);
    QVERIFY(std::abs(*tile->GetGrayLevelAtPoint(5.f, 9.f, 1.f) - 0.8f) < 0.002f);
    QVERIFY(!tile->GetGrayLevelAtPoint(10.f, 1.f, 1.f));
}

void CImagePixelsTest::linearReadOfSrgb()
{
    // Reading as linear floats goes through the image's profile: sRGB 128 is about 0.216 linear.
    PixelData pixels(kSampleTypeUInt8, kSampleLayoutRGB, 2, 1);
    std::fill_n(pixels.Buffer(0), 6, uint8_t(128));
    Image* image = CreateImageFromPixelData(pixels);
    CRelease release{image};
    float linear[6] = {};
    QVERIFY(image->ReadPixels(Rect(0, 0, 2, 1), PixelFormat::LinearRGBFloat, linear, sizeof(linear)));
    for (float v : linear)
        QVERIFY2(std::abs(v - 0.2158f) < 0.003f, QByteArray::number(v));
    float encoded[6] = {};
    QVERIFY(image->ReadPixels(Rect(0, 0, 2, 1), PixelFormat::RGBFloat, encoded, sizeof(encoded)));
    QVERIFY(std::abs(encoded[0] - 128.f / 255.f) < 1e-6f);
}

void CImagePixelsTest::brushStamp_data()
{
    QTest::addColumn<int>("radius");
    QTest::addColumn<float>("feather");
    QTest::addColumn<float>("opacity");
    QTest::newRow("size 0") << 0 << 0.5f << 1.f;
    QTest::newRow("hard edge") << 10 << 0.f << 1.f;
    QTest::newRow("soft, half opacity") << 10 << 1.f << 0.5f;
    QTest::newRow("feather out of range") << 6 << 3.f << 0.8f;
}

void CImagePixelsTest::brushStamp()
{
    // The stamp read as a QImage in ARGB32: full opacity at the centre, transparent corners, alpha
    // never rising from the centre outwards.
    QFETCH(int, radius);
    QFETCH(float, feather);
    QFETCH(float, opacity);
    const int side = 2 * radius + 1;
    PixelData pixels(kSampleTypeUInt8, kSampleLayoutARGB32, side, side);
    QVERIFY(GenerateOneBrushStampPattern(radius, feather, opacity, pixels));
    const QImage stamp(pixels.Buffer(0), side, side, int(pixels.Stride()), QImage::Format_ARGB32);
    QCOMPARE(stamp.size(), QSize(side, side));
    const QColor centre = stamp.pixelColor(radius, radius);
    QCOMPARE(centre.alpha(), int(std::lround(opacity * 255.f)));
    QCOMPARE(centre.red(), 255);
    if (radius == 0)
        return;
    QCOMPARE(stamp.pixelColor(0, 0).alpha(), 0);
    int previous = 256;
    for (int x = radius; x < side; ++x) {
        const int alpha = stamp.pixelColor(x, radius).alpha();
        QVERIFY(alpha <= previous);
        previous = alpha;
    }
    const int halfway = stamp.pixelColor(radius + radius / 2, radius).alpha();
    if (feather == 0.f)
        QCOMPARE(halfway, 255);
    else
        QVERIFY(halfway > 0 && halfway < centre.alpha());
}

void CImagePixelsTest::brushStampRefusesWrongBuffer()
{
    // A buffer of the wrong size or layout, or a negative radius, is refused and left untouched.
    PixelData wrongSize(kSampleTypeUInt8, kSampleLayoutARGB32, 20, 20);
    QVERIFY(!GenerateOneBrushStampPattern(10, 0.5f, 1.f, wrongSize));
    QCOMPARE(wrongSize.Buffer(0)[0], uint8_t(0));
    PixelData wrongLayout(kSampleTypeUInt8, kSampleLayoutRGB, 21, 21);
    QVERIFY(!GenerateOneBrushStampPattern(10, 0.5f, 1.f, wrongLayout));
    PixelData one(kSampleTypeUInt8, kSampleLayoutARGB32, 1, 1);
    QVERIFY(!GenerateOneBrushStampPattern(-1, 0.5f, 1.f, one));
}

void CImagePixelsTest::scales()
{
    // Full renders use scale 0; small renders halve until the long side would drop below 1024.
    QCOMPARE(FullScaleForImage(nullptr), 0u);
    QCOMPARE(LowScaleForImage(nullptr), 0u);
    const PixelData big(kSampleTypeUInt8, kSampleLayoutGray, 4100, 100);
    const PixelData small(kSampleTypeUInt8, kSampleLayoutGray, 100, 2047);
    Image* bigImage = CreateImageFromPixelData(big);
    Image* smallImage = CreateImageFromPixelData(small);
    CRelease releaseBig{bigImage};
    CRelease releaseSmall{smallImage};
    QCOMPARE(FullScaleForImage(bigImage), 0u);
    QCOMPARE(LowScaleForImage(bigImage), 2u);
    QCOMPARE(LowScaleForImage(smallImage), 0u);
}

void CImagePixelsTest::whiteBalanceFromPickedColor()
{
    // Without camera data a picked colour is made neutral in linear sRGB: neutralising a bluish
    // pick takes a higher temperature than a reddish one.
    const auto metadata = Metadata::Metadata::CreateEmptyMetadata();
    ColorSpace* space = new ColorSpace();
    const Color bluish(space, 0.30f, 0.35f, 0.45f);
    const Color reddish(space, 0.45f, 0.35f, 0.30f);
    space->Release();
    const auto blue = metadata->GetWhiteBalanceCustom(bluish);
    const auto red = metadata->GetWhiteBalanceCustom(reddish);
    QVERIFY(blue && red);
    QVERIFY2(blue->temperature > red->temperature,
             QByteArray::number(blue->temperature) + " " + QByteArray::number(red->temperature));
    QVERIFY(!metadata->GetWhiteBalanceAsShot());
    QCOMPARE(metadata->GetRGBImageSize(), Size(0, 0));
    QVERIFY(!metadata->GetTagItem(Metadata::kTagCaptureDate));
    QCOMPARE(*Metadata::GetOutputOrientation(metadata), std::string("None"));
    QVERIFY(!Metadata::GetOutputOrientation(std::shared_ptr<const Metadata::Metadata>()));
}

void CImagePixelsTest::rawWhiteBalance()
{
    // A raw file has an as-shot balance and presets; a neutral patch picked from it gives back about
    // the as-shot balance.
    ImageStatus status;
    Image* raw = LoadFullImage(ImageTest::photo("canon_eos_6d_linear.dng"), Dictionary(), status);
    CRelease release{raw};
    QVERIFY2(raw, status.GetMessage().c_str());
    const auto metadata = raw->GetMetadata();
    QVERIFY(metadata->IsRaw());
    QVERIFY(!metadata->IsPocketa() && !metadata->IsNightMode() && !metadata->IsBodyCalibrated());
    const auto asShot = metadata->GetWhiteBalanceAsShot();
    QVERIFY(asShot);
    QCOMPARE(asShot->name, std::string("AsShot"));
    // The file's as-shot neutral lies in its analog-balanced camera space: daylight, near the locus
    // (without the analog balance it read as about 2200 K, far off the locus).
    QVERIFY2(asShot->temperature > 5500.f && asShot->temperature < 7000.f && std::abs(asShot->tint) < 40.f,
             QByteArray::number(asShot->temperature) + " " + QByteArray::number(asShot->tint));
    QVERIFY(metadata->GetWhiteBalancePresetsForCurrentImage().size() >= 5);
    ColorSpace* space = new ColorSpace();
    const Color grey(space, 0.2f, 0.2f, 0.2f);
    space->Release();
    const auto neutral = metadata->GetWhiteBalanceCustom(grey);
    QVERIFY(neutral);
    QVERIFY2(std::abs(neutral->temperature - asShot->temperature) < 0.05f * asShot->temperature,
             QByteArray::number(neutral->temperature) + " " + QByteArray::number(asShot->temperature));
}

void CImagePixelsTest::fakeExifFromXmp()
{
    // XMP from a host becomes EXIF with the pixel size and orientation; text that is not XMP fails.
    const char xmp[] = "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF "
                       "xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'><rdf:Description "
                       "xmlns:tiff='http://ns.adobe.com/tiff/1.0/' tiff:Make='Qovcam' tiff:Orientation='6'/>"
                       "</rdf:RDF></x:xmpmeta>";
    Exif exif;
    QVERIFY(XmpHelpers::CreateFakeExifFromBuffer(xmp, sizeof(xmp) - 1, nullptr, 0, 300, 200, exif));
    QVERIFY(!exif.GetICCProfileCopy());
    const auto metadata = Metadata::Metadata::CreateMetadata_Legacy(exif);
    QVERIFY(metadata);
    QCOMPARE(metadata->GetRGBImageSize(), Size(300, 200));
    QCOMPARE(*Metadata::GetOutputOrientation(metadata), std::string("90CW"));
    QVERIFY(metadata->GetExifRepresentation());

    Exif untouched;
    const char text[] = "just a caption";
    QVERIFY(!XmpHelpers::CreateFakeExifFromBuffer(text, sizeof(text) - 1, nullptr, 0, 300, 200, untouched));
    QVERIFY(untouched.IsEmpty());
    QVERIFY(!Metadata::Metadata::CreateMetadata_Legacy(untouched));
    QVERIFY(!untouched.SetValue(Exif::kMetaDataOrientationKey, Value(1)));
    QVERIFY(!exif.SetValue(Exif::kMetaDataOrientationKey, Value(9)));
    QVERIFY(exif.SetValue(Exif::kMetaDataOrientationKey, Value(3)));
    QCOMPARE(exif.GetValue(Exif::kMetaDataOrientationKey).AsInt(), 3);
}

QOV_TEST_GUILESS_MAIN(CImagePixelsTest)
#include "tst_imagePixels.moc"
