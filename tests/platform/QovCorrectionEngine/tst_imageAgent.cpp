#include "engineTestUtil.h"

#include <qovBuildTree.h>

#include <Qov/CAFList.h>
#include <Qov/CalibrationModule.h>
#include <Qov/Engine.h>
#include <Qov/Exif.h>
#include <Qov/FramePack.h>
#include <Qov/Image.h>
#include <Qov/Metadata.h>
#include <Qov/ImageLoading.h>
#include <Qov/OutputOrientation.h>
#include <Qov/PixelData.h>
#include <Qov/TileImage.h>

#include <QovCodecs/codecs.h>

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdarg>
#include <cstring>
#include <mutex>
#include <thread>

using namespace EngineTest;

namespace {

struct CReleaser
{
    const Qov::Object* object;
    ~CReleaser()
    {
        if (object)
            object->Release();
    }
};

std::string photoPath(const char* name)
{
    return (QovTest::testDataDir() + "/photos/" + QString::fromUtf8(name)).toStdString();
}

Qov::Image* loadFull(const char* name)
{
    Qov::ImageStatus status;
    return Qov::LoadFullImage(photoPath(name), Qov::Dictionary(), status);
}

// Renders the whole output at a scale into a framework pixel buffer.
std::unique_ptr<Qov::PixelData> renderPixels(Qov::Target* target, int scale,
                                             Qov::SampleLayoutKind layout = Qov::kSampleLayoutRGB)
{
    Qov::Size size;
    if (!target || !target->ComputeScaledOutputSize(scale, size))
        return nullptr;
    auto pixels = std::make_unique<Qov::PixelData>(Qov::kSampleTypeUInt8, layout, size.Width(), size.Height());
    if (!target->ComputeScaledOutputImage(*pixels, scale))
        return nullptr;
    return pixels;
}

int largestDifference(const Qov::PixelData& a, const Qov::PixelData& b)
{
    if (a.Width() != b.Width() || a.Height() != b.Height() || a.Stride() != b.Stride())
        return -1;
    int worst = 0;
    for (size_t i = 0; i < a.Stride() * size_t(a.Height()); ++i)
        worst = std::max(worst, std::abs(int(a.Buffer(0)[i]) - int(b.Buffer(0)[i])));
    return worst;
}

// Engine log lines of the current test.
// The optics set the program writes for a raw image when a module is applied.
Qov::Dictionary opticsParams()
{
    Qov::Dictionary params;
    params.SetValueForKey("DCVCustomActive", Qov::Value(true));
    params.SetValueForKey("DistortionActive", Qov::Value(true));
    params.SetValueForKey("DistortionType", Qov::Value("Auto"));
    params.SetValueForKey("DistortionIntensity", Qov::Value(int32_t(1)));
    params.SetValueForKey("VignettingActive", Qov::Value(true));
    params.SetValueForKey("VignettingType", Qov::Value("Auto"));
    params.SetValueForKey("VignettingIntensityAuto", Qov::Value(true));
    params.SetValueForKey("ChromaticAberrationActive", Qov::Value(true));
    params.SetValueForKey("ChromaticAberrationLateralActive", Qov::Value(true));
    params.SetValueForKey("ChromaticAberrationIntensity", Qov::Value(int32_t(100)));
    return params;
}

// Mean of a channel over a square of the picture (x0, y0, side).
double meanOf(const Qov::PixelData& pixels, int x0, int y0, int side, int channel)
{
    double sum = 0;
    for (int y = y0; y < y0 + side; ++y)
        for (int x = x0; x < x0 + side; ++x)
            sum += pixels.Buffer(0)[size_t(y) * pixels.Stride() + size_t(x) * 3 + size_t(channel)];
    return sum / (side * side);
}

} // namespace

class CImageAgentTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void photoReproducedWithItsOrientation_data();
    void photoReproducedWithItsOrientation();
    void rawRendersPlausibly();
    void rawWhiteBalanceFollowsTheCamera();
    void opticsFollowTheCalibrationModule();
    void luminosityMapAndOutputImage();
    void maskChannelWithoutDrawerIsEmpty();
    void maskChannelShowsBrushStroke();
    void framePackLoadsEveryFrame();
    void framePackRefusesBadFiles();
    void twoAgentsOnOneImageOnTwoThreads();
    void pixelsConvertedOnFirstRead_data();
    void pixelsConvertedOnFirstRead();

private:
    std::unique_ptr<CEngineLogCapture> m_upLog;
};

void CImageAgentTest::init()
{
    m_upLog = std::make_unique<CEngineLogCapture>();
}

void CImageAgentTest::cleanup()
{
    m_upLog.reset();
}

void CImageAgentTest::photoReproducedWithItsOrientation_data()
{
    QTest::addColumn<int>("scale");
    for (int scale = 0; scale <= 3; ++scale)
        QTest::addRow("scale %d", scale) << scale;
}

// A JPEG with EXIF orientation 8 rendered through an agent on its framework image with an empty
// dictionary: turned upright, each pixel the linear-light mean of its block, within rounding.
void CImageAgentTest::photoReproducedWithItsOrientation()
{
    QFETCH(int, scale);
    Qov::Image* image = loadFull("canon_powershot_a85_orient8.jpg");
    QVERIFY(image);
    CReleaser release{image};
    Qov::Agent agent(image);
    QVERIFY(agent.GetExif());
    QCOMPARE(agent.GetExif()->GetValue(Qov::Exif::kMetaDataMakeKey).AsString(), std::string("Canon"));
    const auto pixels = renderPixels(agent.AddTarget(1, {}), scale);
    QVERIFY(pixels);
    const int sourceWidth = image->Width();
    const int sourceHeight = image->Height();
    QCOMPARE(pixels->Width(), sourceHeight >> scale);
    QCOMPARE(pixels->Height(), sourceWidth >> scale);

    const auto stored = image->GetPixelDataView();
    QVERIFY(stored);
    const Qov::OutputOrientation upright = Qov::OutputOrientation::FromExifOrientation(8);
    const int block = 1 << scale;
    int worst = 0;
    for (int y = 0; y < pixels->Height(); ++y)
        for (int x = 0; x < pixels->Width(); ++x)
            for (int c = 0; c < 3; ++c) {
                double sum = 0;
                for (int by = 0; by < block; ++by)
                    for (int bx = 0; bx < block; ++bx) {
                        int sx = 0;
                        int sy = 0;
                        upright.SourcePixel(x * block + bx, y * block + by, sourceWidth, sourceHeight, sx, sy);
                        sum +=
                            srgbToLinear(stored->Buffer(0)[size_t(sy) * stored->Stride() + size_t(sx) * 3 + c] / 255.0);
                    }
                const int expected = int(std::lround(linearToSrgb(sum / (block * block)) * 255));
                const int got = pixels->Buffer(0)[size_t(y) * pixels->Stride() + size_t(x) * 3 + c];
                worst = std::max(worst, std::abs(expected - got));
            }
    QVERIFY2(worst <= 1, qPrintable(QString("largest difference %1").arg(worst)));
}

// A camera raw loaded by the framework (linear) renders to a picture of ordinary brightness and
// balance: not black, not clipped, no channel far from the others.
void CImageAgentTest::rawRendersPlausibly()
{
    Qov::Image* image = loadFull("canon_eos_6d_linear.dng");
    QVERIFY(image);
    CReleaser release{image};
    Qov::Agent agent(image);
    const auto pixels = renderPixels(agent.AddTarget(1, {}), 1);
    QVERIFY(pixels);
    double mean[3] = {0, 0, 0};
    size_t clipped = 0;
    const size_t count = size_t(pixels->Width()) * pixels->Height();
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* p = pixels->Buffer(0) + i * 3;
        for (int c = 0; c < 3; ++c)
            mean[c] += p[c] / 255.0 / double(count);
        clipped += p[0] == 255 && p[1] == 255 && p[2] == 255;
    }
    const double overall = (mean[0] + mean[1] + mean[2]) / 3;
    QVERIFY2(overall > 0.1 && overall < 0.85, qPrintable(QString("mean %1").arg(overall)));
    QVERIFY(double(clipped) / double(count) < 0.05);
    for (int c = 0; c < 3; ++c)
        QVERIFY2(mean[c] > overall * 0.6 && mean[c] < overall * 1.5,
                 qPrintable(QString("channel %1: %2").arg(c).arg(mean[c])));
}

// A camera raw's agent knows the camera's as-shot balance: "AsShot" leaves the render alone, a preset
// warmer than the as-shot temperature (the one the program shows, daylight here) warms the render and
// a much colder one cools it a lot more.
void CImageAgentTest::rawWhiteBalanceFollowsTheCamera()
{
    Qov::Image* image = loadFull("canon_eos_6d_linear.dng");
    QVERIFY(image);
    CReleaser release{image};
    const auto metadata = image->GetMetadata();
    QVERIFY(metadata && metadata->GetRawCameraColour());
    const auto asShotBalance = metadata->GetWhiteBalanceAsShot();
    QVERIFY(asShotBalance && asShotBalance->temperature > 5500 && asShotBalance->temperature < 7000);
    Qov::Agent agent(image);
    auto redOverBlue = [](const Qov::PixelData& pixels) {
        double red = 0, blue = 0;
        const size_t count = size_t(pixels.Width()) * pixels.Height();
        for (size_t i = 0; i < count; ++i) {
            red += pixels.Buffer(0)[i * 3];
            blue += pixels.Buffer(0)[i * 3 + 2];
        }
        return (red - blue) / 255.0 / double(count);
    };
    const auto plain = renderPixels(agent.AddTarget(1, {}), 2);
    const auto asShot = renderPixels(
        agent.AddTarget(1, Qov::Dictionary::FromEntries({{"WhiteBalanceRawPreset", Qov::Value("AsShot")}})), 2);
    const auto shade = renderPixels(
        agent.AddTarget(1, Qov::Dictionary::FromEntries({{"WhiteBalanceRawPreset", Qov::Value("Shade")}})), 2);
    const auto tungsten = renderPixels(
        agent.AddTarget(1, Qov::Dictionary::FromEntries({{"WhiteBalanceRawPreset", Qov::Value("Tungsten")}})), 2);
    QVERIFY(plain && asShot && shade && tungsten);
    QCOMPARE(largestDifference(*plain, *asShot), 0);
    const double warmer = redOverBlue(*shade) - redOverBlue(*plain);
    const double colder = redOverBlue(*tungsten) - redOverBlue(*plain);
    QVERIFY2(warmer > 0.01 && colder < -0.1 && -colder > 4 * warmer,
             qPrintable(QString("red - blue moved by %1 (shade) and %2 (tungsten), as shot %3 K")
                            .arg(warmer)
                            .arg(colder)
                            .arg(asShotBalance->temperature)));
}

// The optics keys change nothing without a calibration module (and the log says why); with the
// module of the raw's camera and lens the picture changes and its corners brighten; clearing the
// module restores the neutral render.
void CImageAgentTest::opticsFollowTheCalibrationModule()
{
    Qov::Image* image = loadFull("canon_eos_6d_linear.dng");
    QVERIFY(image);
    CReleaser release{image};
    Qov::Agent agent(image);
    const auto neutral = renderPixels(agent.AddTarget(1, {}), 1);
    Qov::Target* optics = agent.AddTarget(1, opticsParams());
    const auto withoutModule = renderPixels(optics, 1);
    QVERIFY(neutral && withoutModule);
    QCOMPARE(largestDifference(*neutral, *withoutModule), 0);
    QVERIFY(!CEngineLogCapture::lines().filter("no calibration module").isEmpty());

    const auto exif = agent.GetExif();
    QVERIFY(exif);
    Qov::CAFList::Entry entry;
    QVERIFY(Qov::CAFList::EntryForCamera(exif->GetValue(Qov::Exif::kMetaDataMakeKey).AsString(),
                                         exif->GetValue(Qov::Exif::kMetaDataModelKey).AsString(),
                                         exif->GetValue(Qov::Exif::kMetaDataLensKey).AsString(), entry));
    QTemporaryDir folder;
    const std::string path = folder.filePath(QString::fromStdString(entry.cid + ".caf")).toStdString();
    QVERIFY(Qov::CalibrationModule::WriteModuleFile(path, entry.cid, entry.maker, entry.model, entry.lensMaker,
                                                    entry.lens));
    auto* module = new Qov::CalibrationModule(path);
    CReleaser releaseModule{module};
    QVERIFY(!agent.SetProfile(module)); // not loaded yet
    QVERIFY(!agent.GetProfile());
    QVERIFY(module->Load());
    QVERIFY(agent.SetProfileWithImageInfo(module, exif, Qov::Agent::kImageOrientationModeGiven,
                                          Qov::ImageOrientation::kNone));
    QCOMPARE(agent.GetProfile(), module);
    const auto corrected = renderPixels(optics, 1);
    QVERIFY(corrected);
    QVERIFY(largestDifference(*neutral, *corrected) > 10);
    const auto correction = module->GetCorrection(*exif);
    QVERIFY(correction);
    QVERIFY(correction->hasVignetting);
    {
        const int side = 16;
        double before = 0;
        double after = 0;
        for (int c = 0; c < 3; ++c) {
            before += meanOf(*neutral, 0, 0, side, c)
                      + meanOf(*neutral, neutral->Width() - side, neutral->Height() - side, side, c);
            after += meanOf(*corrected, 0, 0, side, c)
                     + meanOf(*corrected, corrected->Width() - side, corrected->Height() - side, side, c);
        }
        QVERIFY2(after > before, qPrintable(QString("corners %1 -> %2").arg(before).arg(after)));
    }
    // Projections follow the corrections: an output corner comes from elsewhere in the stored
    // picture than without them, and points go there and back.
    const auto converter = optics->GetCoordConverterFromOutputParams(optics->GetOutputParams(0));
    QVERIFY(converter);
    double ix = 0;
    double iy = 0;
    QVERIFY(converter->Project(Qov::kOutputImage, 100, 80, Qov::kInputImage, ix, iy));
    QVERIFY(std::abs(ix - 100) + std::abs(iy - 80) > 1.0);
    double ox = 0;
    double oy = 0;
    QVERIFY(converter->Project(Qov::kInputImage, ix, iy, Qov::kOutputImage, ox, oy));
    QVERIFY(std::abs(ox - 100) < 1e-3 && std::abs(oy - 80) < 1e-3);
    // A target added after the module gets it too.
    const auto later = renderPixels(agent.AddTarget(1, opticsParams()), 1);
    QVERIFY(later);
    QCOMPARE(largestDifference(*corrected, *later), 0);

    QVERIFY(agent.SetProfile(nullptr));
    QVERIFY(!agent.GetProfile());
    const auto cleared = renderPixels(optics, 1);
    QVERIFY(cleared);
    QCOMPARE(largestDifference(*neutral, *cleared), 0);
}

// "LuminosityMapActive" gives a gray map whose value is the sRGB encoding of the luminance; the
// target's output image holds it and answers gray levels.
void CImageAgentTest::luminosityMapAndOutputImage()
{
    const uint8_t colours[2][3] = {{200, 100, 50}, {30, 160, 220}};
    Qov::PixelData input(Qov::kSampleTypeUInt8, Qov::kSampleLayoutRGB, 64, 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x)
            std::copy_n(colours[x < 32 ? 0 : 1], 3, input.Buffer(0) + size_t(y) * input.Stride() + size_t(x) * 3);
    Qov::Image* image = Qov::CreateImageFromPixelData(input);
    QVERIFY(image);
    CReleaser release{image};
    Qov::Agent agent(image);
    Qov::Target* target = agent.AddTarget(1, Qov::Dictionary::FromEntries({{"LuminosityMapActive", Qov::Value(true)}}),
                                          Qov::Filter::IdentityFilter);
    const auto gray = renderPixels(target, 0, Qov::kSampleLayoutGray);
    QVERIFY(gray);
    Qov::TileImage* output = target->GetOutputImage(0);
    QVERIFY(output);
    QCOMPARE(output->GetSampleType(), Qov::kSampleTypeUInt8);
    for (int i = 0; i < 2; ++i) {
        const double luminance = 0.2126 * srgbToLinear(colours[i][0] / 255.0)
                                 + 0.7152 * srgbToLinear(colours[i][1] / 255.0)
                                 + 0.0722 * srgbToLinear(colours[i][2] / 255.0);
        const int expected = int(std::lround(linearToSrgb(luminance) * 255));
        const int x = i == 0 ? 10 : 50;
        QVERIFY(std::abs(int(gray->Buffer(0)[size_t(16) * gray->Stride() + size_t(x)]) - expected) <= 1);
        const std::optional<float> level = output->GetGrayLevelAtPoint(float(x), 16.f, 5.f);
        QVERIFY(level);
        QVERIFY(std::abs(*level * 255.0 - expected) <= 1.0);
    }
    // The same image again without a new render; a parameter change gives a new one.
    QCOMPARE(target->GetOutputImage(0), output);
    QVERIFY(target->SetParameters({}));
    Qov::TileImage* colour = target->GetOutputImage(0);
    QVERIFY(colour);
    QCOMPARE(colour->ChannelCount(), 3);
}

// A mask render of a local adjustment that no operation draws yet is an empty (black) picture of
// the output's size, and the log says so.
void CImageAgentTest::maskChannelWithoutDrawerIsEmpty()
{
    Qov::Image* image = loadFull("olympus_c7070wz_rgb8.tif");
    QVERIFY(image);
    CReleaser release{image};
    Qov::Agent agent(image);
    Qov::ValueArray ids;
    ids.Append(Qov::Value("3"));
    const auto params = Qov::Dictionary::FromEntries({{"RasterizationMaskArray", Qov::Value(ids)}});
    const auto mask = renderPixels(agent.AddTarget(2, params), 2);
    QVERIFY(mask);
    QCOMPARE(mask->Width(), 640 >> 2);
    QVERIFY(std::all_of(mask->Buffer(0), mask->Buffer(0) + mask->Stride() * size_t(mask->Height()),
                        [](uint8_t v) { return v == 0; }));
    QVERIFY(!CEngineLogCapture::lines().filter("the mask is empty").isEmpty());
}

// A mask render of a brushed local adjustment is its coverage: white on the stroke, black away
// from it, whatever the picture under it; the picture render is not a mask.
void CImageAgentTest::maskChannelShowsBrushStroke()
{
    Qov::Image* image = loadFull("olympus_c7070wz_rgb8.tif");
    QVERIFY(image);
    CReleaser release{image};
    Qov::Agent agent(image);
    Qov::Dictionary params = EngineTest::brushAdjustment({0.2, 0.5, 0.8, 0.5}, 80, "7");
    const auto picture = renderPixels(agent.AddTarget(2, params), 2);
    params.SetValueForKey("RasterizationMaskArray", Qov::Value(Qov::ValueArray{Qov::Value("7")}));
    const auto mask = renderPixels(agent.AddTarget(2, params), 2);
    QVERIFY(picture && mask);
    QCOMPARE(mask->Width(), picture->Width());
    const int w = mask->Width();
    const int h = mask->Height();
    auto at = [](const auto& pixels, int x, int y, int c) {
        return int(pixels->Buffer(0)[size_t(y) * pixels->Stride() + size_t(x) * 3 + size_t(c)]);
    };
    for (int c = 0; c < 3; ++c) {
        QCOMPARE(at(mask, w / 2, h / 2, c), 255);
        QCOMPARE(at(mask, w / 2, h / 10, c), 0);
        QCOMPARE(at(mask, w / 20, h / 2, c), 0);
    }
    QVERIFY(at(picture, w / 2, h / 10, 0) != 0 || at(picture, w / 2, h / 10, 1) != 0);
}

// The generated frame pack loads; every frame id of the file is known, with its own
// "canBeOutside"; unknown and empty names cannot be outside.
void CImageAgentTest::framePackLoadsEveryFrame()
{
    const QString path = QovBuildTree::qPath(QOV_BIN_DIR) + "/Resources/Frames.lua";
    const QString text = QovTest::readTextFile(path);
    QVERIFY(!text.isEmpty());
    Qov::FramePack pack;
    QVERIFY(pack.LoadFramePack(path.toStdString()));
    QVERIFY(pack.IsLoaded());
    // Each entry: its id, then its fields up to the next entry.
    const QRegularExpression entry(QStringLiteral("\\[\"([^\"]+)\"\\]\\s*=\\s*\\{([^}]*\\{[^}]*\\}[^}]*)\\}"));
    int count = 0;
    for (auto it = entry.globalMatch(text); it.hasNext();) {
        const auto match = it.next();
        const std::string id = match.captured(1).toStdString();
        const bool outside = match.captured(2).contains(QStringLiteral("canBeOutside = true"));
        QVERIFY2(pack.GetFrame(id), id.c_str());
        QCOMPARE(pack.CanBeOutside(id), outside);
        QVERIFY(QFileInfo::exists(QString::fromStdString(pack.GetFrame(id)->file)));
        ++count;
    }
    QVERIFY(count > 10);
    QCOMPARE(int(pack.GetFrameIds().size()), count);
    QVERIFY(!pack.CanBeOutside("no such frame"));
    QVERIFY(!pack.CanBeOutside(""));
}

// Missing files, texts that are not a frame table and code are refused and leave the pack empty;
// an entry without a file or with a bad slice is skipped.
void CImageAgentTest::framePackRefusesBadFiles()
{
    QTemporaryDir folder;
    auto write = [&](const char* name, const QByteArray& text) {
        QFile file(folder.filePath(name));
        file.open(QIODevice::WriteOnly);
        file.write(text);
        return folder.filePath(name).toStdString();
    };
    Qov::FramePack pack;
    QVERIFY(!pack.LoadFramePack(folder.filePath("missing.lua").toStdString()));
    QVERIFY(!pack.LoadFramePack(write("code.lua", "Frames = os.execute(\"true\")")));
    QVERIFY(!pack.LoadFramePack(write("other.lua", "Textures = { a = { file = \"a.png\" } }")));
    QVERIFY(!pack.IsLoaded());
    QVERIFY(pack.LoadFramePack(
        write("mixed.lua", "Frames = { good = { file = \"g.png\", slice = { 1, 2, 3, 4 }, canBeOutside = true },\n"
                           "  nofile = { slice = { 1, 2, 3, 4 }, canBeOutside = true },\n"
                           "  badslice = { file = \"b.png\", slice = { 1, -2, 3 }, canBeOutside = true } }")));
    QCOMPARE(pack.GetFrameIds(), std::vector<std::string>{"good"});
    QVERIFY(pack.CanBeOutside("good"));
    QVERIFY(!pack.CanBeOutside("nofile"));
}

// Two agents on one image share its render source and, rendering at once on two threads, give
// the same pixels as one agent alone; a sub-image equals its region of the whole render.
void CImageAgentTest::twoAgentsOnOneImageOnTwoThreads()
{
    Qov::Image* image = loadFull("canon_eos_6d_adobergb_small.jpg");
    QVERIFY(image);
    CReleaser release{image};
    Qov::Dictionary params;
    params.SetValueForKey("KeystoningHorizon", Qov::Value(4.0));
    std::unique_ptr<Qov::PixelData> reference;
    {
        Qov::Agent alone(image);
        reference = renderPixels(alone.AddTarget(2, params), 0);
    }
    QVERIFY(reference);
    std::unique_ptr<Qov::PixelData> results[2];
    {
        Qov::Agent first(image);
        Qov::Agent second(image);
        QCOMPARE(first.Source(), second.Source());
        Qov::Target* targets[2] = {first.AddTarget(2, params), second.AddTarget(2, params)};
        std::thread other([&] { results[1] = renderPixels(targets[1], 0); });
        results[0] = renderPixels(targets[0], 0);
        other.join();

        Qov::PixelData part(Qov::kSampleTypeUInt8, Qov::kSampleLayoutRGB, 100, 60);
        QVERIFY(targets[0]->ComputeScaledOutputSubImage(part, 0, Qov::Rect(120, 90, 100, 60)));
        int worst = 0;
        for (int y = 0; y < 60; ++y)
            for (int i = 0; i < 300; ++i)
                worst = std::max(
                    worst,
                    std::abs(int(part.Buffer(0)[size_t(y) * part.Stride() + size_t(i)])
                             - int(reference->Buffer(0)[size_t(90 + y) * reference->Stride() + 360 + size_t(i)])));
        QCOMPARE(worst, 0);
    }
    for (const auto& result : results) {
        QVERIFY(result);
        QCOMPARE(largestDifference(*reference, *result), 0);
    }
    QCOMPARE(image->RetainCount(), 1);
}

void CImageAgentTest::pixelsConvertedOnFirstRead_data()
{
    QTest::addColumn<QString>("photo");
    QTest::newRow("jpeg, 8-bit") << "canon_eos_6d_adobergb_small.jpg";
    QTest::newRow("raw, 16-bit linear") << "canon_eos_6d_linear.dng";
}

// An agent asked only its output's size (as the loader checks a new image) makes no float copy of
// the picture; the first render does. A source converted on first read holds the floats and the
// pyramid of one converted at once.
void CImageAgentTest::pixelsConvertedOnFirstRead()
{
    QFETCH(QString, photo);
    Qov::Image* image = loadFull(photo.toUtf8().constData());
    QVERIFY(image);
    CReleaser release{image};
    {
        Qov::Agent agent(image);
        Qov::Target* target = agent.AddTarget(2, {});
        Qov::Size size;
        QVERIFY(target && target->ComputeScaledOutputSize(0, size));
        QCOMPARE(size.Width(), image->Width());
        QCOMPARE(agent.Source()->memoryBytes(), size_t(0));
        QVERIFY(renderPixels(target, 0));
        QVERIFY(agent.Source()->memoryBytes() >= size_t(image->Width()) * size_t(image->Height()) * 3 * sizeof(float));
    }
    QCOMPARE(image->RetainCount(), 1);

    Qov::Codecs::CImageBuffer buffer;
    Qov::Codecs::CMetadata metadata;
    QVERIFY(Qov::Codecs::loadFull(photoPath(photo.toUtf8().constData()), {}, buffer, metadata).ok());
    const Qov::CRawCamera camera{{2.f, 1.f, 1.5f}, {}, 5000.0, 0.0};
    const Qov::CRenderSourcePtr atOnce = Qov::CRenderSource::fromRawBuffer(buffer, metadata.iccProfile, 6, camera);
    const Qov::CRenderSourcePtr onFirstRead = Qov::CRenderSource::fromBufferOnFirstUse(buffer, metadata.iccProfile, 6,
                                                                                       &camera);
    QVERIFY(atOnce && onFirstRead);
    QCOMPARE(onFirstRead->width(), atOnce->width());
    QCOMPARE(onFirstRead->height(), atOnce->height());
    QCOMPARE(onFirstRead->levelCount(), atOnce->levelCount());
    QCOMPARE(onFirstRead->contentId(), atOnce->contentId());
    QCOMPARE(onFirstRead->exifOrientation(), 6u);
    QVERIFY(onFirstRead->rawCamera());
    QCOMPARE(onFirstRead->rawCamera()->asShotMultipliers, camera.asShotMultipliers);
    QCOMPARE(onFirstRead->memoryBytes(), size_t(0));
    // The pyramid first: it must convert the full size before it reads it.
    for (const int level : {2, 0}) {
        const Qov::CFloatImage& converted = onFirstRead->level(level);
        const Qov::CFloatImage& expected = atOnce->level(level);
        QCOMPARE(converted.width, expected.width);
        QVERIFY(converted.pixels());
        QCOMPARE(std::memcmp(converted.pixels(), expected.pixels(), expected.bytes()), 0);
    }
    QVERIFY(!Qov::CRenderSource::fromBufferOnFirstUse(Qov::Codecs::CImageBuffer(), {}, 1));
}

QOV_TEST_GUILESS_MAIN(CImageAgentTest)
#include "tst_imageAgent.moc"
