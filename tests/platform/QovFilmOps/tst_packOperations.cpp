#include <qovTestSupport.h>

#include "filmTestImage.h"

#include <QovFilmOps/filmAssets.h>
#include <QovFilmOps/frameOperation.h>
#include <QovFilmOps/lightLeakOperation.h>
#include <QovFilmOps/packImageLevels.h>
#include <QovFilmOps/textureOperation.h>

#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

#include <png.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <memory>

using namespace Qov::Film;
using namespace FilmTest;

class CPackOperationsTest : public QObject
{
    Q_OBJECT

private:
    std::string resources() const { return dataDir() + "/Resources"; }
    std::vector<std::string> ids(const std::string& index, const std::string& table) const
    {
        CAssetPack pack;
        if (!pack.load(resources() + "/" + index, table))
            return {};
        return pack.ids();
    }
    static Qov::Dictionary params(const char* key, const std::string& id)
    {
        Qov::Dictionary d;
        d.SetValueForKey(key, Qov::Value(id));
        return d;
    }
    // Largest difference between a tile and the region of a whole picture it covers.
    static double differenceInRegion(const CPicture& tile, const CPicture& whole, int x0, int y0)
    {
        double worst = 0.;
        for (int y = 0; y < tile.height; ++y)
            for (int x = 0; x < tile.width; ++x)
                for (int c = 0; c < 3; ++c)
                    worst = std::max(worst, double(std::fabs(tile.at(x, y)[c] - whole.at(x0 + x, y0 + y)[c])));
        return worst;
    }
    // Renders a w x h colour chart through the operation's pixel-by-pixel reference, which must change
    // it, and checks that process() on the tile of half the size at (x0, y0), in place, gives exactly
    // the same pixels.
    template <class Operation>
    static void checkTileMatchesPerPixel(const Operation& op, int w, int h, double scale, int x0, int y0)
    {
        CPicture chart = colourChart(w, h);
        CPicture expected(w, h, 0.f);
        auto inView = chart.view(scale);
        auto expectedView = expected.view(scale);
        op.processPerPixel(inView, expectedView);
        QVERIFY(maxDifference(expected, chart) > 0.01);
        const int tw = w / 2, th = h / 2;
        CPicture tile(tw, th);
        for (int y = 0; y < th; ++y)
            std::copy_n(chart.at(x0, y0 + y), tw * 3, tile.at(0, y));
        auto tileView = tile.view(scale, x0, y0);
        op.process(tileView, tileView);
        QCOMPARE(differenceInRegion(tile, expected, x0, y0), 0.);
    }
    // Checks that the operation, prepared with params, changes a mid-grey picture.
    static void checkChanges(Qov::IPixelOperation& op, const Qov::Dictionary& d, const std::string& id)
    {
        const CPicture grey(150, 100, 0.18f);
        QVERIFY2(op.prepare(d, {false, 150, 100}), id.c_str());
        QVERIFY2(!op.isNeutral(), id.c_str());
        const CPicture out = render(op, grey);
        QVERIFY2(maxDifference(out, grey) > 0.01, id.c_str());
    }

    // One block of the whole image averaged the plain way, colour weighted
    // by alpha (plain average when the block is fully transparent): the
    // reference for the reduced copies.
    static std::array<int, 4> blockAverage(const CAssetImage& image, int level, int bx, int by)
    {
        const int block = 1 << level;
        double weighted[3] = {}, plain[3] = {}, alpha = 0.;
        int count = 0;
        for (int y = by * block; y < std::min(image.height, (by + 1) * block); ++y)
            for (int x = bx * block; x < std::min(image.width, (bx + 1) * block); ++x) {
                const uint8_t* p = image.pixel(x, y);
                for (int c = 0; c < 3; ++c) {
                    weighted[c] += p[c] * double(p[3]);
                    plain[c] += p[c];
                }
                alpha += p[3];
                ++count;
            }
        std::array<int, 4> result{};
        for (int c = 0; c < 3; ++c)
            result[size_t(c)] = int(std::lround(alpha > 0. ? weighted[c] / alpha : plain[c] / count));
        result[3] = int(std::lround(alpha / count));
        return result;
    }
    // A stored value that varies in every direction and channel, so each row filter predicts it differently.
    static uint8_t fixtureValue(int x, int y, int c) { return uint8_t(x * 37 + y * 91 + c * 53 + (x * y % 7) * 29); }
    // A 67 x 29 fixture of fixtureValue with `channels` values a pixel (grey, RGB, RGBA), every row
    // filtered with the one filter libpng is told to use.
    static bool writeFilteredPng(const std::string& path, int channels, int filter)
    {
        const int w = 67, h = 29;
        FILE* file = std::fopen(path.c_str(), "wb");
        if (!file)
            return false;
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        std::vector<uint8_t> pixels(size_t(w) * h * size_t(channels));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                for (int c = 0; c < channels; ++c)
                    pixels[(size_t(y) * w + size_t(x)) * size_t(channels) + size_t(c)] = fixtureValue(x, y, c);
        std::vector<png_bytep> rows(static_cast<size_t>(h));
        for (int y = 0; y < h; ++y)
            rows[size_t(y)] = pixels.data() + size_t(y) * w * size_t(channels);
        const bool written = !setjmp(png_jmpbuf(png));
        if (written) {
            png_init_io(png, file);
            png_set_IHDR(png, info, w, h, 8,
                         channels == 1   ? PNG_COLOR_TYPE_GRAY
                         : channels == 3 ? PNG_COLOR_TYPE_RGB
                                         : PNG_COLOR_TYPE_RGB_ALPHA,
                         PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
            png_set_filter(png, 0, filter);
            png_write_info(png, info);
            png_write_image(png, rows.data());
            png_write_end(png, nullptr);
        }
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return written;
    }
    // A 37 x 23 palette image: not a pack kind, decoded the general way.
    static bool savePaletteImage(const QString& path)
    {
        QImage palette(37, 23, QImage::Format_Indexed8);
        palette.setColorTable({qRgb(250, 10, 10), qRgb(0, 128, 255), qRgb(7, 7, 7)});
        for (int y = 0; y < palette.height(); ++y)
            for (int x = 0; x < palette.width(); ++x)
                palette.setPixel(x, y, uint((x * 7 + y) % 3));
        return palette.save(path, "PNG");
    }
    // The first `bytes` bytes of a file, written to `to` (folders made).
    static void writeTruncatedCopy(const std::string& from, const std::string& to, size_t bytes)
    {
        std::filesystem::create_directories(std::filesystem::path(to).parent_path());
        std::ifstream src(from, std::ios::binary);
        std::string data(bytes, '\0');
        src.read(data.data(), std::streamsize(bytes));
        std::ofstream(to, std::ios::binary).write(data.data(), std::streamsize(bytes));
    }

private slots:
    void everyTextureChangesThePicture();
    void everyLeakChangesThePicture();
    void everyFrameChangesThePicture();
    void leakComesFromItsSide_data();
    void leakComesFromItsSide();
    void framingOutsideEnlargesTheOutput();
    void frameOfSizeZeroDrawsNothing_data();
    void frameOfSizeZeroDrawsNothing();
    void frameOverThePictureFitsIt_data();
    void frameOverThePictureFitsIt();
    void framePackAnswersCanBeOutside();
    void textureMatchesPixelByPixelSampling_data();
    void textureMatchesPixelByPixelSampling();
    void leakMatchesPixelByPixelSampling_data();
    void leakMatchesPixelByPixelSampling();
    void frameMatchesPixelByPixelClearTest_data();
    void frameMatchesPixelByPixelClearTest();
    void unknownOrBrokenAssetsFail();
    void packImagesDecodeToTheirStoredValues_data();
    void packImagesDecodeToTheirStoredValues();
    void imageCacheKeepsTheRecentlyUsedWithinItsBudget();
    void everyRowFilterDecodes_data();
    void everyRowFilterDecodes();
    void reducedCopiesAverageTheirBlocks_data();
    void reducedCopiesAverageTheirBlocks();
    void reducedCopyWeighsColourByAlpha();
    void onlyReducedRendersWithLargeStepsSampleACopy_data();
    void onlyReducedRendersWithLargeStepsSampleACopy();
    void thumbnailOfATextureFollowsTheFullRender();
    void imageBrokenAfterItsHeaderLeavesThePicture_data();
    void imageBrokenAfterItsHeaderLeavesThePicture();
};

void CPackOperationsTest::everyTextureChangesThePicture()
{
    // Every texture of the pack loads and changes the picture.
    const auto all = ids("Textures.lua", "Textures");
    QVERIFY(all.size() > 10);
    CTextureOperation op(resources(), dataDir() + "/FilmLooks.lua");
    for (const std::string& id : all) {
        Qov::Dictionary d = params("TextureID", id);
        d.SetValueForKey("TexturingOpacity", Qov::Value(1.0));
        checkChanges(op, d, id);
    }
}

void CPackOperationsTest::everyLeakChangesThePicture()
{
    // Every light leak and edge defect of the pack loads and changes the picture.
    const auto all = ids("Defects.lua", "Defects");
    QVERIFY(all.size() > 10);
    CLightLeakOperation op(resources());
    for (const std::string& id : all)
        checkChanges(op, params("EdgeTextureID", id), id);
}

void CPackOperationsTest::everyFrameChangesThePicture()
{
    // Every frame of the pack loads and changes the picture, inside and (where allowed) outside it.
    const auto all = ids("Frames.lua", "Frames");
    QVERIFY(all.size() > 10);
    CFrameOperation op(resources());
    for (const std::string& id : all) {
        checkChanges(op, params("FrameID", id), id);
        Qov::Dictionary outside = params("FrameID", id);
        outside.SetValueForKey("FramingOutside", Qov::Value(true));
        outside.SetValueForKey("FramingSeed", Qov::Value(int32_t(3)));
        QVERIFY2(op.prepare(outside, {false, 150, 100}), id.c_str());
        const CFramedLayout& layout = op.layout();
        CPicture in(150, 100, 0.18f);
        CPicture out(layout.outputWidth, layout.outputHeight, -1.f);
        auto inView = in.view();
        auto outView = out.view();
        op.process(inView, outView);
        for (float v : out.rgb)
            QVERIFY2(v >= 0.f && v <= 1.f, id.c_str());
    }
}

void CPackOperationsTest::leakComesFromItsSide_data()
{
    QTest::addColumn<QString>("side");
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::newRow("left") << "Left" << 2 << 50;
    QTest::newRow("top") << "Top" << 75 << 2;
    QTest::newRow("right") << "Right" << 147 << 50;
    QTest::newRow("bottom") << "Bottom" << 75 << 97;
}

void CPackOperationsTest::leakComesFromItsSide()
{
    // The light of a leak is brightest at the side asked for, brighter than at the opposite side.
    QFETCH(QString, side);
    QFETCH(int, x);
    QFETCH(int, y);
    Qov::Dictionary d = params("EdgeTextureID", ids("Defects.lua", "Defects").front());
    d.SetValueForKey("EdgeTexturingPosition", Qov::Value(side.toStdString()));
    d.SetValueForKey("EdgeTexturingOpacity", Qov::Value(1.0));
    CLightLeakOperation op(resources());
    QVERIFY(op.prepare(d, {false, 150, 100}));
    const CPicture out = render(op, CPicture(150, 100, 0.05f));
    const float near = luminance(out.at(x, y));
    const float far = luminance(out.at(149 - x, 99 - y));
    QVERIFY2(near > far, qPrintable(QString("%1 vs %2").arg(near).arg(far)));
}

void CPackOperationsTest::framingOutsideEnlargesTheOutput()
{
    // Outside the picture a frame enlarges the output by its borders; inside it keeps the size.
    Qov::Dictionary d = params("FrameID", "17");
    CFramedLayout inside;
    QVERIFY(computeFramedLayout(resources(), d, 3000, 2000, inside));
    QCOMPARE(inside.outputWidth, 3000);
    QCOMPARE(inside.outputHeight, 2000);
    d.SetValueForKey("FramingOutside", Qov::Value(true));
    CFramedLayout outside;
    QVERIFY(computeFramedLayout(resources(), d, 3000, 2000, outside));
    QVERIFY(outside.outside);
    QVERIFY(outside.borderLeft > 0 && outside.borderTop > 0);
    QCOMPARE(outside.outputWidth, 3000 + outside.borderLeft + outside.borderRight);
    QCOMPARE(outside.outputHeight, 2000 + outside.borderTop + outside.borderBottom);
    QCOMPARE(outside.pictureX, outside.borderLeft);
    // a larger scale factor gives wider borders
    d.SetValueForKey("FramingScaleFactor", Qov::Value(0.5));
    CFramedLayout wider;
    QVERIFY(computeFramedLayout(resources(), d, 3000, 2000, wider));
    QVERIFY(wider.borderLeft > outside.borderLeft);
}

void CPackOperationsTest::frameOfSizeZeroDrawsNothing_data()
{
    QTest::addColumn<bool>("outside");
    QTest::addColumn<double>("scale");
    QTest::newRow("over the picture, full size") << false << 1.0;
    QTest::newRow("over the picture, a preview") << false << 0.125;
    QTest::newRow("around the picture, full size") << true << 1.0;
    QTest::newRow("around the picture, a preview") << true << 0.125;
}

// A frame at size 0 (its slider at the left end) is a frame of no pixels:
// the output is the picture as it is, at any scale.
void CPackOperationsTest::frameOfSizeZeroDrawsNothing()
{
    QFETCH(bool, outside);
    QFETCH(double, scale);
    Qov::Dictionary d = params("FrameID", "17");
    d.SetValueForKey("FramingOutside", Qov::Value(outside));
    d.SetValueForKey("FramingScaleFactor", Qov::Value(0.0));
    CFrameOperation op(resources());
    QVERIFY(op.prepare(d, {false, 1500, 1000}));
    QCOMPARE(op.layout().outputWidth, 1500);
    QCOMPARE(op.layout().outputHeight, 1000);
    CPicture in(120, 80, 0.18f);
    CPicture out(120, 80, -1.f);
    auto inView = in.view(scale);
    auto outView = out.view(scale);
    op.process(inView, outView);
    QCOMPARE(maxDifference(out, in), 0.);
}

void CPackOperationsTest::frameOverThePictureFitsIt_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<double>("scaleFactor");
    QTest::addColumn<int>("seed");
    // Frame 17: a 35 mm strip, wide borders at top and bottom; 12: an instant print, deep bottom.
    QTest::newRow("film strip, wide picture") << "17" << 3000 << 1500 << 0.25 << 0;
    QTest::newRow("film strip, tall picture") << "17" << 1500 << 3000 << 0.25 << 0;
    QTest::newRow("film strip turned a quarter") << "17" << 3000 << 2000 << 0.25 << 1;
    QTest::newRow("instant print, square picture") << "12" << 2000 << 2000 << 0.25 << 0;
    QTest::newRow("film strip, large scale factor") << "17" << 3000 << 2000 << 1.0 << 0;
    QTest::newRow("instant print, large scale factor") << "12" << 3000 << 2000 << 2.0 << 0;
}

// A frame over the picture is the frame image fitted to the picture: one scale for both axes, so
// its borders keep their designed proportions; at the default scale the whole frame fits; a large
// scale factor is limited to 90 % cover without distorting the frame.
void CPackOperationsTest::frameOverThePictureFitsIt()
{
    QFETCH(QString, id);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(double, scaleFactor);
    QFETCH(int, seed);
    CAssetPack pack;
    QVERIFY(pack.load(resources() + "/Frames.lua", "Frames"));
    const Qov::Dictionary entry = pack.entry(id.toStdString());
    const Qov::ValueArray slice = entry.GetValueForKey("slice").AsValueArray();
    QCOMPARE(slice.Count(), 4);
    double frameW = entry.GetValueForKey("width").AsDouble(), frameH = entry.GetValueForKey("height").AsDouble();
    double across = slice[0].AsDouble() + slice[2].AsDouble(), down = slice[1].AsDouble() + slice[3].AsDouble();
    if (seed & 1) {
        std::swap(frameW, frameH);
        std::swap(across, down);
    }
    Qov::Dictionary d = params("FrameID", id.toStdString());
    d.SetValueForKey("FramingScaleFactor", Qov::Value(scaleFactor));
    d.SetValueForKey("FramingSeed", Qov::Value(int32_t(seed)));
    CFramedLayout layout;
    QVERIFY(computeFramedLayout(resources(), d, width, height, layout));
    QVERIFY(!layout.outside);
    QCOMPARE(layout.outputWidth, width);
    QCOMPARE(layout.outputHeight, height);
    const double bordersAcross = layout.borderLeft + layout.borderRight;
    const double bordersDown = layout.borderTop + layout.borderBottom;
    // One scale (measured on the axis with the wider borders, where rounding matters least): the
    // borders of both axes follow the image's slices within rounding.
    const double scale = across > down ? bordersAcross / across : bordersDown / down;
    const QString what = QString("borders %1 x %2, scale %3").arg(bordersAcross).arg(bordersDown).arg(scale);
    QVERIFY2(std::abs(bordersAcross - scale * across) <= 2 && std::abs(bordersDown - scale * down) <= 2,
             qPrintable(what));
    QVERIFY2(bordersAcross <= 0.9 * width + 1 && bordersDown <= 0.9 * height + 1, qPrintable(what));
    if (scaleFactor == 0.25) {
        // The whole frame image fits the picture and fills one of its sides.
        QVERIFY2(scale * frameW <= width + 2 && scale * frameH <= height + 2, qPrintable(what));
        QVERIFY2(std::max(scale * frameW / width, scale * frameH / height) > 0.98, qPrintable(what));
    } else {
        // Enlarged as asked, or up to the 90 % limit.
        const double fitted = std::min(width / frameW, height / frameH);
        QVERIFY2(scale > 1.5 * fitted, qPrintable(what));
    }
}

void CPackOperationsTest::framePackAnswersCanBeOutside()
{
    // The frame pack tells which frames may lie outside; unknown names and a missing pack say no.
    Qov::Film::CFrameIndex pack;
    QVERIFY(!pack.LoadFramePack("/nonexistent/Frames.lua"));
    QVERIFY(!pack.CanBeOutside("17"));
    QVERIFY(pack.LoadFramePack(resources() + "/Frames.lua"));
    QVERIFY(pack.CanBeOutside("17"));
    QVERIFY(!pack.CanBeOutside("no such frame"));
    int inside = 0;
    for (const std::string& id : ids("Frames.lua", "Frames"))
        inside += pack.CanBeOutside(id) ? 0 : 1;
    QVERIFY(inside > 0);
}

void CPackOperationsTest::unknownOrBrokenAssetsFail()
{
    // An unknown id, a truncated PNG and a missing pack fail with a reason instead of crashing.
    CTextureOperation texture(resources());
    QVERIFY(!texture.prepare(params("TextureID", "no such texture"), {false, 10, 10}));
    QVERIFY(texture.isNeutral());
    QVERIFY(!texture.lastError().empty());

    QTemporaryDir dir;
    const std::string bad = dir.filePath("truncated.png").toStdString();
    {
        std::ifstream src(resources() + "/Framing/17.png", std::ios::binary);
        std::string bytes(4000, '\0');
        src.read(bytes.data(), std::streamsize(bytes.size()));
        std::ofstream(bad, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
    }
    std::string error;
    QVERIFY(!loadPng(bad, &error));
    QVERIFY(!error.empty());

    CLightLeakOperation leak(dir.path().toStdString());
    QVERIFY(!leak.prepare(params("EdgeTextureID", "lightleak04"), {false, 10, 10}));
    QVERIFY(leak.isNeutral());
}

void CPackOperationsTest::leakMatchesPixelByPixelSampling_data()
{
    QTest::addColumn<double>("scale");
    QTest::newRow("full resolution") << 1.0;
    QTest::newRow("preview at 0.5 (whole image)") << 0.5;
    QTest::newRow("preview at 0.3 (reduced copy)") << 0.3;
    QTest::newRow("thumbnail at 0.1 (reduced copy)") << 0.1;
}

void CPackOperationsTest::leakMatchesPixelByPixelSampling()
{
    // With every turn and mirror, a leak sampled through per-column and per-row taps equals sampling each pixel.
    QFETCH(double, scale);
    const int fullWidth = 900, fullHeight = 600;
    const int w = int(fullWidth * scale), h = int(fullHeight * scale);
    CLightLeakOperation op(resources());
    for (int seed = 0; seed < 8; ++seed) {
        Qov::Dictionary d = params("EdgeTextureID", "fuitelum1");
        d.SetValueForKey("EdgeTexturingSeed", Qov::Value(int32_t(seed)));
        d.SetValueForKey("EdgeTexturingOpacity", Qov::Value(0.8));
        QVERIFY(op.prepare(d, {false, fullWidth, fullHeight}));
        QVERIFY(!op.isNeutral());
        checkTileMatchesPerPixel(op, w, h, scale, 17, 11);
        if (QTest::currentTestFailed())
            return;
    }
}

void CPackOperationsTest::textureMatchesPixelByPixelSampling_data()
{
    QTest::addColumn<double>("scale");
    QTest::addColumn<bool>("portrait");
    QTest::addColumn<bool>("blackAndWhite");
    QTest::newRow("landscape") << 1.0 << false << false;
    QTest::newRow("landscape preview, B&W") << 0.3 << false << true;
    QTest::newRow("portrait (turned texture)") << 1.0 << true << false;
    QTest::newRow("portrait preview") << 0.3 << true << false;
    QTest::newRow("landscape preview at 0.5 (whole image)") << 0.5 << false << false;
    QTest::newRow("landscape thumbnail (reduced copy)") << 0.1 << false << false;
    QTest::newRow("portrait thumbnail (reduced copy)") << 0.1 << true << false;
}

void CPackOperationsTest::textureMatchesPixelByPixelSampling()
{
    // With every mirror and crop, a texture sampled through per-column and per-row taps equals sampling each pixel.
    QFETCH(double, scale);
    QFETCH(bool, portrait);
    QFETCH(bool, blackAndWhite);
    const int fullWidth = portrait ? 600 : 900, fullHeight = portrait ? 900 : 600;
    const int w = int(fullWidth * scale), h = int(fullHeight * scale);
    CTextureOperation op(resources(), dataDir() + "/FilmLooks.lua");
    const std::string id = ids("Textures.lua", "Textures").front();
    for (int seed = 0; seed < 4; ++seed) {
        Qov::Dictionary d = params("TextureID", id);
        d.SetValueForKey("TexturingSeed", Qov::Value(int32_t(seed)));
        d.SetValueForKey("TexturingOpacity", Qov::Value(1.0));
        d.SetValueForKey("BlackAndWhiteActive", Qov::Value(blackAndWhite));
        QVERIFY(op.prepare(d, {false, fullWidth, fullHeight}));
        QVERIFY(!op.isNeutral());
        checkTileMatchesPerPixel(op, w, h, scale, 13, 21);
        if (QTest::currentTestFailed())
            return;
    }
}

void CPackOperationsTest::frameMatchesPixelByPixelClearTest_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("outside");
    QTest::addColumn<double>("scale");
    QTest::newRow("strip with tiled edges") << "17" << false << 1.0;
    QTest::newRow("strip with tiled edges, preview") << "17" << false << 0.3;
    QTest::newRow("strip outside, preview") << "17" << true << 0.3;
    QTest::newRow("stretched edges, outside") << "18" << true << 1.0;
    QTest::newRow("strip, thumbnail (reduced copy)") << "17" << false << 0.1;
    QTest::newRow("strip outside, thumbnail (reduced copy)") << "17" << true << 0.1;
    QTest::newRow("instant print, thumbnail (reduced copy)") << "12" << false << 0.08;
}

void CPackOperationsTest::frameMatchesPixelByPixelClearTest()
{
    // With every turn and mirror, skipping the frame's clear spans gives what testing each pixel gives, in place too.
    QFETCH(QString, id);
    QFETCH(bool, outside);
    QFETCH(double, scale);
    const int fullWidth = 900, fullHeight = 600;
    const int w = int(fullWidth * scale), h = int(fullHeight * scale);
    CFrameOperation op(resources());
    for (int seed = 0; seed < 8; ++seed) {
        Qov::Dictionary d = params("FrameID", id.toStdString());
        d.SetValueForKey("FramingSeed", Qov::Value(int32_t(seed)));
        d.SetValueForKey("FramingOutside", Qov::Value(outside));
        QVERIFY(op.prepare(d, {false, fullWidth, fullHeight}));
        QVERIFY(!op.isNeutral());
        const CFramedLayout& layout = op.layout();
        QCOMPARE(layout.outside, outside);
        const int ow = int(std::lround(layout.outputWidth * scale)), oh = int(std::lround(layout.outputHeight * scale));
        CPicture chart = colourChart(w, h);
        CPicture expected(ow, oh, -1.f), fast(ow, oh, -1.f);
        auto inView = chart.view(scale);
        auto expectedView = expected.view(scale);
        auto fastView = fast.view(scale);
        op.processPerPixel(inView, expectedView);
        op.process(inView, fastView);
        QCOMPARE(maxDifference(fast, expected), 0.);
        if (!outside) {
            op.process(inView, inView);
            QCOMPARE(maxDifference(chart, expected), 0.);
        }
    }
}

void CPackOperationsTest::packImagesDecodeToTheirStoredValues_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("madeHere");
    QTest::newRow("grey pack image") << "Defects/lightleak01BW.png" << false;
    QTest::newRow("colour pack image") << "Defects/fuitelum1.png" << false;
    QTest::newRow("pack image with alpha") << "Framing/10.png" << false;
    // Not a pack kind: decoded the general way.
    QTest::newRow("palette image") << "palette.png" << true;
}

void CPackOperationsTest::packImagesDecodeToTheirStoredValues()
{
    // Every asset decodes to its stored values as RGBA: grey into R, G and B, opaque alpha added.
    QFETCH(QString, file);
    QFETCH(bool, madeHere);
    QTemporaryDir dir;
    QString path = QString::fromStdString(resources()) + QLatin1Char('/') + file;
    if (madeHere) {
        path = dir.filePath(file);
        QVERIFY(savePaletteImage(path));
    }
    std::string error;
    const auto decoded = loadPng(path.toStdString(), &error);
    QVERIFY2(decoded, error.c_str());
    const QImage expected = QImage(path).convertToFormat(QImage::Format_RGBA8888);
    QVERIFY(!expected.isNull());
    QCOMPARE(decoded->width, expected.width());
    QCOMPARE(decoded->height, expected.height());
    QCOMPARE(decoded->rgba.size(), size_t(expected.width()) * size_t(expected.height()) * 4);
    for (int y = 0; y < expected.height(); ++y)
        QVERIFY2(std::equal(expected.constScanLine(y), expected.constScanLine(y) + expected.width() * 4,
                            decoded->pixel(0, y)),
                 qPrintable(QStringLiteral("row %1").arg(y)));
}

// The cache of decoded pack images holds the most recently used ones within
// its byte budget; an image dropped from it stays valid for whoever holds it.
void CPackOperationsTest::imageCacheKeepsTheRecentlyUsedWithinItsBudget()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    std::vector<std::string> paths;
    for (int i = 0; i < 3; ++i) {
        QImage image(64, 64, QImage::Format_RGB888);
        image.fill(QColor(40 * i, 90, 200 - 40 * i));
        const QString path = dir.filePath(QStringLiteral("asset%1.png").arg(i));
        QVERIFY(image.save(path));
        paths.push_back(path.toStdString());
    }
    const size_t imageBytes = size_t(64) * 64 * 4;
    const size_t before = Qov::Film::setPngCacheBudget(0);
    auto restore = qScopeGuard([before] { Qov::Film::setPngCacheBudget(before); });
    QCOMPARE(Qov::Film::pngCacheBytes(), size_t(0));
    Qov::Film::setPngCacheBudget(2 * imageBytes + imageBytes / 2);

    const auto first = Qov::Film::cachedPng(paths[0]);
    const auto second = Qov::Film::cachedPng(paths[1]);
    QVERIFY(first && second);
    QCOMPARE(Qov::Film::cachedPng(paths[0]), first); // used again: now the most recent
    QCOMPARE(Qov::Film::pngCacheBytes(), 2 * imageBytes);

    const auto third = Qov::Film::cachedPng(paths[2]);
    QVERIFY(third);
    QCOMPARE(Qov::Film::pngCacheBytes(), 2 * imageBytes);
    QCOMPARE(Qov::Film::cachedPng(paths[0]), first); // kept
    QCOMPARE(Qov::Film::cachedPng(paths[2]), third); // kept
    // The second was the least recently used: it left the cache, and the
    // copy its holder has is intact.
    QCOMPARE(second->rgba.size(), imageBytes);
    QCOMPARE(int(second->rgba[0]), 40);
    const auto secondAgain = Qov::Film::cachedPng(paths[1]);
    QVERIFY(secondAgain && secondAgain != second);
    QVERIFY(Qov::Film::pngCacheBytes() <= 2 * imageBytes + imageBytes / 2);
}

void CPackOperationsTest::everyRowFilterDecodes_data()
{
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("filter");
    const std::pair<const char*, int> kinds[] = {{"grey", 1}, {"RGB", 3}, {"RGBA", 4}};
    const std::pair<const char*, int> filters[] = {{"none", PNG_FILTER_NONE},
                                                   {"sub", PNG_FILTER_SUB},
                                                   {"up", PNG_FILTER_UP},
                                                   {"average", PNG_FILTER_AVG},
                                                   {"Paeth", PNG_FILTER_PAETH}};
    for (const auto& [kind, channels] : kinds)
        for (const auto& [name, filter] : filters)
            QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(QLatin1String(kind), QLatin1String(name))))
                << channels << filter;
}

void CPackOperationsTest::everyRowFilterDecodes()
{
    // A plain pack image decodes to its stored values whichever filter its rows use, whole and reduced;
    // one byte changed in its pixel data fails the checksum instead of showing.
    QFETCH(int, channels);
    QFETCH(int, filter);
    QTemporaryDir dir;
    const std::string path = dir.filePath(QStringLiteral("filtered.png")).toStdString();
    QVERIFY(writeFilteredPng(path, channels, filter));
    std::string error;
    const auto decoded = loadPng(path, &error);
    QVERIFY2(decoded, error.c_str());
    CAssetImage expected;
    expected.width = decoded->width;
    expected.height = decoded->height;
    expected.rgba.resize(decoded->rgba.size());
    for (int y = 0; y < expected.height; ++y)
        for (int x = 0; x < expected.width; ++x) {
            uint8_t* p = expected.rgba.data() + (size_t(y) * size_t(expected.width) + size_t(x)) * 4;
            for (int c = 0; c < 3; ++c)
                p[c] = fixtureValue(x, y, channels == 1 ? 0 : c);
            p[3] = channels == 4 ? fixtureValue(x, y, 3) : 255;
        }
    QCOMPARE(decoded->width, 67);
    QCOMPARE(decoded->height, 29);
    QVERIFY(std::equal(decoded->rgba.begin(), decoded->rgba.end(), expected.rgba.begin()));
    const auto reduced = cachedReducedPng(path, 3);
    QVERIFY(reduced);
    for (int by = 0; by < reduced->height; ++by)
        for (int bx = 0; bx < reduced->width; ++bx) {
            const std::array<int, 4> average = blockAverage(expected, 3, bx, by);
            QVERIFY(std::equal(average.begin(), average.end(), reduced->pixel(bx, by)));
        }

    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    file.seekg(0, std::ios::end);
    const std::streamoff size = file.tellg();
    file.seekp(size - 20); // inside the last IDAT chunk's data, before its checksum and IEND
    char byte = 0;
    file.seekg(size - 20);
    file.get(byte);
    file.seekp(size - 20);
    file.put(char(byte ^ 0x5a));
    file.close();
    QVERIFY(!loadPng(path));
}

void CPackOperationsTest::reducedCopiesAverageTheirBlocks_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("level");
    // Pack images are averaged as they decode; other kinds from the whole decode.
    QTest::newRow("grey pack image, 1/8") << "Textures/texture01.png" << 3;
    QTest::newRow("colour pack image, 1/2") << "Defects/fuitelum1.png" << 1;
    QTest::newRow("pack image with alpha, 1/16") << "Framing/10.png" << 4;
    QTest::newRow("tall pack image with alpha, 1/64") << "Framing/12BW.png" << 6;
    QTest::newRow("palette image, partial blocks") << "palette.png" << 2;
}

void CPackOperationsTest::reducedCopiesAverageTheirBlocks()
{
    // A reduced copy holds the rounded average of each block of the whole image, partial blocks at the right
    // and bottom edges included.
    QFETCH(QString, file);
    QFETCH(int, level);
    QTemporaryDir dir;
    QString path = QString::fromStdString(resources()) + QLatin1Char('/') + file;
    if (file == QLatin1String("palette.png")) {
        path = dir.filePath(file);
        QVERIFY(savePaletteImage(path));
    }
    const auto whole = loadPng(path.toStdString());
    QVERIFY(whole);
    // The level asked for first, then the coarsest, which a pack image's decode makes beside it.
    for (const int asked : {level, 6}) {
        const auto reduced = cachedReducedPng(path.toStdString(), asked);
        QVERIFY(reduced);
        const int block = 1 << asked;
        QCOMPARE(reduced->width, (whole->width + block - 1) / block);
        QCOMPARE(reduced->height, (whole->height + block - 1) / block);
        for (int by = 0; by < reduced->height; ++by)
            for (int bx = 0; bx < reduced->width; ++bx) {
                const std::array<int, 4> expected = blockAverage(*whole, asked, bx, by);
                const uint8_t* got = reduced->pixel(bx, by);
                for (int c = 0; c < 4; ++c)
                    QVERIFY2(int(got[c]) == expected[size_t(c)],
                             qPrintable(QStringLiteral("level %1, block %2,%3 channel %4: %5, expected %6")
                                            .arg(asked)
                                            .arg(bx)
                                            .arg(by)
                                            .arg(c)
                                            .arg(got[c])
                                            .arg(expected[size_t(c)])));
            }
        QCOMPARE(cachedReducedPng(path.toStdString(), asked), reduced); // cached
    }
}

void CPackOperationsTest::reducedCopyWeighsColourByAlpha()
{
    // Transparent pixels lend a block none of their colour, unless the whole block is transparent; alpha is
    // the plain average.
    QTemporaryDir dir;
    QImage image(3, 2, QImage::Format_RGBA8888);
    const QRgb pixels[2][3] = {{qRgba(255, 0, 0, 255), qRgba(0, 255, 0, 0), qRgba(10, 20, 30, 0)},
                               {qRgba(0, 255, 0, 0), qRgba(0, 255, 0, 0), qRgba(50, 60, 70, 0)}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            image.setPixelColor(x, y, QColor::fromRgba(pixels[y][x]));
    const QString path = dir.filePath(QStringLiteral("alpha.png"));
    QVERIFY(image.save(path, "PNG"));
    const auto reduced = cachedReducedPng(path.toStdString(), 1);
    QVERIFY(reduced);
    QCOMPARE(reduced->width, 2);
    QCOMPARE(reduced->height, 1);
    const uint8_t* opaqueCorner = reduced->pixel(0, 0);
    QCOMPARE(QList<int>({opaqueCorner[0], opaqueCorner[1], opaqueCorner[2], opaqueCorner[3]}),
             QList<int>({255, 0, 0, 64}));
    const uint8_t* allClear = reduced->pixel(1, 0);
    QCOMPARE(QList<int>({allClear[0], allClear[1], allClear[2], allClear[3]}), QList<int>({30, 40, 50, 0}));
}

void CPackOperationsTest::onlyReducedRendersWithLargeStepsSampleACopy_data()
{
    QTest::addColumn<double>("scale");
    QTest::addColumn<float>("step");
    QTest::addColumn<int>("level");
    QTest::newRow("full size, small picture under a large image") << 1.0 << 16.f << 0;
    QTest::newRow("preview, small step") << 0.25 << 2.f << 0;
    QTest::newRow("just under eight") << 0.1 << 7.99f << 0;
    QTest::newRow("eight: 1/8 copy") << 0.05 << 8.f << 3;
    QTest::newRow("thumbnail of a 24 MP picture") << 0.048 << 8.4f << 3;
    QTest::newRow("sixteen: 1/16 copy") << 0.02 << 20.f << 4;
    QTest::newRow("huge step: the smallest copy") << 0.001 << 1000.f << 6;
}

void CPackOperationsTest::onlyReducedRendersWithLargeStepsSampleACopy()
{
    // Full-size renders always sample the whole image (saved files do not change), and so do reduced renders
    // that step over fewer than eight of its pixels per output pixel.
    QFETCH(double, scale);
    QFETCH(float, step);
    QFETCH(int, level);
    QCOMPARE(CPackImageLevels::levelFor(scale, step), level);
}

void CPackOperationsTest::thumbnailOfATextureFollowsTheFullRender()
{
    // A thumbnail samples a reduced copy of a fine-grained texture: it is close to the full render averaged
    // down to the thumbnail's size, where sampling every eighth pixel of the whole texture would show a few
    // grains at full strength.
    const int w = 1200, h = 800, factor = 8;
    CTextureOperation op(resources(), dataDir() + "/FilmLooks.lua");
    Qov::Dictionary d = params("TextureID", "grain6");
    d.SetValueForKey("TexturingOpacity", Qov::Value(1.0));
    QVERIFY(op.prepare(d, {false, w, h}));
    const CPicture grey(w, h, 0.18f);
    const CPicture full = render(op, grey);
    CPicture thumbnail(w / factor, h / factor, 0.18f);
    auto view = thumbnail.view(1.0 / factor);
    op.process(view, view);
    double offAverage = 0., offGrey = 0.;
    for (int y = 0; y < thumbnail.height; ++y)
        for (int x = 0; x < thumbnail.width; ++x) {
            double average = 0.;
            for (int dy = 0; dy < factor; ++dy)
                for (int dx = 0; dx < factor; ++dx)
                    average += full.at(x * factor + dx, y * factor + dy)[1];
            average /= factor * factor;
            offAverage += std::fabs(thumbnail.at(x, y)[1] - average);
            offGrey += std::fabs(full.at(x * factor, y * factor)[1] - 0.18);
        }
    // The full render's own grain, pixel by pixel, is the scale of a point-sampled thumbnail's error.
    QVERIFY(offGrey > 0.);
    QVERIFY2(offAverage < 0.25 * offGrey, qPrintable(QStringLiteral("%1 against %2").arg(offAverage).arg(offGrey)));
}

void CPackOperationsTest::imageBrokenAfterItsHeaderLeavesThePicture_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<double>("scale");
    QTest::newRow("texture, full size") << "texture" << 1.0;
    QTest::newRow("texture, thumbnail") << "texture" << 0.05;
    QTest::newRow("leak, full size") << "leak" << 1.0;
    QTest::newRow("frame, thumbnail") << "frame" << 0.05;
}

void CPackOperationsTest::imageBrokenAfterItsHeaderLeavesThePicture()
{
    // An image whose header reads but whose pixels do not decode prepares (its size is known) and then
    // leaves the picture as it is, at every scale.
    QFETCH(QString, kind);
    QFETCH(double, scale);
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString();
    struct CKind
    {
        const char* index;
        const char* file;
        const char* key;
        const char* id;
    };
    const CKind k = kind == QLatin1String("texture")
                        ? CKind{"Textures.lua", "Textures/texture01.png", "TextureID", "texture01"}
                    : kind == QLatin1String("leak")
                        ? CKind{"Defects.lua", "Defects/fuitelum1.png", "EdgeTextureID", "fuitelum1"}
                        : CKind{"Frames.lua", "Framing/17.png", "FrameID", "17"};
    std::filesystem::copy_file(resources() + "/" + k.index, folder + "/" + k.index);
    writeTruncatedCopy(resources() + "/" + k.file, folder + "/" + k.file, 4000);
    std::unique_ptr<Qov::IPixelOperation> op;
    if (kind == QLatin1String("texture"))
        op = std::make_unique<CTextureOperation>(folder);
    else if (kind == QLatin1String("leak"))
        op = std::make_unique<CLightLeakOperation>(folder);
    else
        op = std::make_unique<CFrameOperation>(folder);
    Qov::Dictionary d = params(k.key, k.id);
    d.SetValueForKey("TexturingOpacity", Qov::Value(1.0));
    const int fullWidth = 1200, fullHeight = 800;
    QVERIFY(op->prepare(d, {false, fullWidth, fullHeight}));
    QVERIFY(!op->isNeutral());
    const CPicture chart = colourChart(int(fullWidth * scale), int(fullHeight * scale));
    CPicture out(chart.width, chart.height, -1.f);
    CPicture in = chart;
    auto inView = in.view(scale);
    auto outView = out.view(scale);
    op->process(inView, outView);
    QCOMPARE(maxDifference(out, chart), 0.);
}

QOV_TEST_GUILESS_MAIN(CPackOperationsTest)
#include "tst_packOperations.moc"
