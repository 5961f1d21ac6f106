/*
 * Renders a photo and small synthetic pictures through Qov::Agent and Qov::Target under Qt Test,
 * and checks sizes, pixels, error codes and threads. initTestCase() loads the photo once; later
 * tests share it as a render source and as a plain buffer from which expected pixels are computed.
 * Each test builds its own Agent, adds a target with a Dictionary of settings, renders it and
 * compares the result with values worked out here or with a second render. Slots ending in _data
 * supply the rows for the test of the same name.
 */
#include "engineTestUtil.h"

#include <Qov/OutputOrientation.h>
#include <Qov/ThreadGraph.h>
#include <QovCodecs/workerPool.h>

#include <QTransform>
#include <QtTest>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

using namespace EngineTest;

namespace {

// The size is written out as numbers in many of the tests below (320 x 240 for a half-size crop,
// 160 x 120 at scale 2), so another photo would need those changed as well.
const char* kPhoto = "olympus_c7070wz_rgb8.tif"; // 640 x 480, no profile

// Crop, straightening and a quarter turn together, so that a render with these settings is not a
// plain copy of source pixels. The crop is given as fractions in the order x, y, width, height.
// Tests call this for every target that must match another, which keeps both sides on the same
// values.
Qov::Dictionary geometryParams()
{
    Qov::Dictionary params;
    params.SetValueForKey("CropActive", Qov::Value(true));
    params.SetValueForKey("CropRect", Qov::Value(numbers({0.1, 0.15, 0.7, 0.6})));
    params.SetValueForKey("KeystoningHorizonActive", Qov::Value(true));
    params.SetValueForKey("KeystoningHorizon", Qov::Value(7.5));
    params.SetValueForKey("OutputOrientation", Qov::Value("90CW"));
    return params;
}

// A 5 x 3 picture whose every pixel has its own colour.
Qov::Codecs::CImageBuffer asymmetricFixture()
{
    // The factors keep each channel inside 0 to 255 for this size: red runs from 20 to 180, green
    // from 30 to 190, blue from 200 down to 60. Any two pixels differ by at least 10 in blue, well
    // over the tolerance of 1 in orientations(), so a misplaced pixel cannot pass as the right
    // one. A larger picture would wrap around.
    return makeBuffer(5, 3, [](int x, int y, uint8_t* rgb) {
        rgb[0] = uint8_t(20 + 40 * x);
        rgb[1] = uint8_t(30 + 80 * y);
        rgb[2] = uint8_t(200 - 10 * (x + 5 * y));
    });
}

// A 3000 x 2000 picture, large enough that a render of it takes many tiles.
Qov::Codecs::CImageBuffer largeFixture()
{
    // The casts keep the low eight bits, so red repeats every 256 columns and green every 256
    // rows. The tests that use this picture look at cancelling and at threads, not at its colours;
    // its size is what counts.
    return makeBuffer(3000, 2000, [](int x, int y, uint8_t* rgb) {
        rgb[0] = uint8_t(x);
        rgb[1] = uint8_t(y);
        rgb[2] = uint8_t(x ^ y);
    });
}

// The codec layer's workers as this program reaches them: a job of one task a thread, each task
// held until every thread holds one, so that each worker takes exactly one. Empty when they did
// not all come within half a minute.
std::optional<std::set<std::thread::id>> codecWorkers()
{
    const int threads = Qov::Codecs::workerThreadCount();
    std::mutex mutex;
    std::condition_variable arrived;
    std::set<std::thread::id> seen;
    // A thread that waits inside its task cannot take a second one, so the set reaches the thread
    // count only when every task sits on a different thread. wait_for releases the mutex while it
    // waits, which lets the others add their ids. On a timeout the task returns false, and the
    // result then tells that the set is incomplete.
    const bool allCame = Qov::Codecs::runOnWorkers(threads, [&](int) {
        std::unique_lock<std::mutex> lock(mutex);
        seen.insert(std::this_thread::get_id());
        arrived.notify_all();
        return arrived.wait_for(lock, std::chrono::seconds(30), [&] { return int(seen.size()) == threads; });
    });
    if (!allCame)
        return std::nullopt;
    // The calling thread takes a task of the job too. Its id is removed so that the set holds the
    // workers alone, one fewer than the thread count.
    seen.erase(std::this_thread::get_id());
    return seen;
}

// Notes the threads a render polls it from. The first poll on the thread that made it waits (half
// a minute at most) until another thread polled, so that a worker is sure to take part.
class CPollingThreads final : public Qov::Progress
{
public:
    // Called from several threads at once during a render, and const in the base class, which is
    // why the state below is mutable and guarded by the mutex. The recording and the wait come on
    // top of the base class's answer, which is passed on unchanged.
    bool TestCancel() const override
    {
        const std::thread::id self = std::this_thread::get_id();
        std::unique_lock<std::mutex> lock(m_mutex);
        // The id goes in before the branches, so the starter's own entry is already counted when
        // it waits: a size above 1 then means that another thread has polled. If one polled
        // earlier, the condition holds at once and nothing is waited for.
        m_threads.insert(self);
        if (self != m_starter) {
            m_otherPolled.notify_all();
        } else if (!m_starterWaited) {
            // Set before the wait, so the starter is held back at most once in a render. Without
            // the flag, a render that no worker joins would stop for half a minute at every poll.
            m_starterWaited = true;
            m_otherPolled.wait_for(lock, std::chrono::seconds(30), [this] { return m_threads.size() > 1; });
        }
        return Progress::TestCancel();
    }
    // The threads other than the one that made it.
    std::set<std::thread::id> others() const
    {
        // Locked and copied, so the caller gets a set of its own that later polls cannot change.
        std::lock_guard<std::mutex> lock(m_mutex);
        std::set<std::thread::id> threads = m_threads;
        threads.erase(m_starter);
        return threads;
    }

private:
    // Taken when the object is made, so it must be made on the thread that then calls the render.
    // Made elsewhere, the rendering thread would count as another thread and appear in others().
    const std::thread::id m_starter = std::this_thread::get_id();
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_otherPolled;
    mutable std::set<std::thread::id> m_threads;
    mutable bool m_starterWaited = false;
};

} // namespace

// Qt Test finds the private slots through the meta-object and runs them in the order of
// declaration, with initTestCase() first. If that one fails, the tests are not run, so they can
// use the two members without checking them again.
class CRenderTargetTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void neutralAtDefaults_data();
    void neutralAtDefaults();
    void sizesAtScales_data();
    void sizesAtScales();
    void subImageMatchesFullRender_data();
    void subImageMatchesFullRender();
    void cropCopiesItsRegion();
    void downscaledRampStaysCentred_data();
    void downscaledRampStaysCentred();
    void orientations_data();
    void orientations();
    void horizonAutomaticCrop_data();
    void horizonAutomaticCrop();
    void outsideFrameBorderIsBlank();
    void histogramCountsEveryPixel();
    void cancellationStopsRender();
    void rendersRunOnTheProcessWorkers();
    void twoAgentsOnTwoThreadsAgree();
    void reRenderAfterChangeMatchesFreshTarget();
    void sampleTypesAgree();
    void scheduledProcessGivesOutputParameters();
    void badRequestsFailCleanly();

private:
    // The same photo twice: the source is handed to each agent that renders it, and the buffer
    // gives the tests the untouched pixels to compare with.
    Qov::CRenderSourcePtr m_photo;
    Qov::Codecs::CImageBuffer m_photoBuffer;
};

void CRenderTargetTest::initTestCase()
{
    Qov::Codecs::CMetadata metadata;
    const std::string path = (QovTest::testDataDir() + "/photos/" + kPhoto).toStdString();
    QVERIFY(Qov::Codecs::loadFull(path, {}, m_photoBuffer, metadata).ok());
    // The buffer is kept and not moved into the source, because neutralAtDefaults() and
    // cropCopiesItsRegion() read their expected pixels from it.
    m_photo = Qov::CRenderSource::fromBuffer(m_photoBuffer, metadata.iccProfile);
    QVERIFY(m_photo);
    QCOMPARE(m_photo->width(), 640);
}

void CRenderTargetTest::neutralAtDefaults_data()
{
    QTest::addColumn<int>("scale");
    for (int scale = 0; scale <= 3; ++scale)
        QTest::addRow("scale %d", scale) << scale;
}

// An empty dictionary renders the photo unchanged; at scale n each pixel is the linear-light mean
// of its 2^n x 2^n block.
void CRenderTargetTest::neutralAtDefaults()
{
    QFETCH(int, scale);
    Qov::Agent agent(m_photo);
    Qov::Target* target = agent.AddTarget(1, {});
    QVERIFY(target);
    CRendered out;
    QVERIFY(renderWhole(target, scale, out));
    QCOMPARE(out.width, 640 >> scale);
    QCOMPARE(out.height, 480 >> scale);
    const int block = 1 << scale;
    int worst = 0;
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x)
            for (int c = 0; c < 3; ++c) {
                // The expected value is computed from the source: decode each sample of the block
                // to linear light, average, encode again. At scale 3 a block is 8 x 8, so output
                // pixel (2, 1) averages columns 16 to 23 of rows 8 to 15. Averaging the encoded
                // values would give a darker result wherever a block has contrast. At scale 0 the
                // block is one pixel and the sum is that sample itself.
                double sum = 0;
                for (int by = 0; by < block; ++by)
                    for (int bx = 0; bx < block; ++bx)
                        sum +=
                            srgbToLinear(m_photoBuffer.row(uint32_t(y * block + by))[(x * block + bx) * 3 + c] / 255.0);
                const int expected = int(std::lround(linearToSrgb(sum / (block * block)) * 255));
                worst = std::max(worst, std::abs(expected - int(out.at(x, y)[c])));
            }
    // One level of difference is allowed, for rounding to 8 bits. The worst case is gathered
    // first, so a failure reports its size and not just the first pixel that is off.
    QVERIFY2(worst <= 1, qPrintable(QString("largest difference %1").arg(worst)));
}

void CRenderTargetTest::sizesAtScales_data()
{
    // Width and height are those at scale 0; the test derives the smaller scales from them.
    QTest::addColumn<Qov::Dictionary>("params");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    auto row = [](const char* name, std::vector<Qov::Dictionary::Entry> entries, int w, int h) {
        QTest::newRow(name) << Qov::Dictionary::FromEntries(std::move(entries)) << w << h;
    };
    row("default", {}, 640, 480);
    row("quarter turn", {{"OutputOrientation", Qov::Value("90CW")}}, 480, 640);
    row("mirrored quarter turn", {{"OutputOrientation", Qov::Value("270CWAndHorizontalFlip")}}, 480, 640);
    row("half turn", {{"OutputOrientation", Qov::Value("180CW")}}, 640, 480);
    // Fractions of the picture: 0.5 x 640 = 320 and 0.5 x 480 = 240. The next row turns the same
    // crop, which swaps the two sides.
    row("crop", {{"CropActive", Qov::Value(true)}, {"CropRect", Qov::Value(numbers({0.25, 0.1, 0.5, 0.5}))}}, 320, 240);
    row("crop then turn",
        {{"CropActive", Qov::Value(true)},
         {"CropRect", Qov::Value(numbers({0.25, 0.1, 0.5, 0.5}))},
         {"OutputOrientation", Qov::Value("270CW")}},
        240, 320);
    row("crop switched off",
        {{"CropActive", Qov::Value(false)}, {"CropRect", Qov::Value(numbers({0.25, 0.1, 0.5, 0.5}))}}, 640, 480);
    // The factor is taken of the shorter side and added to both sides: 0.25 x 480 = 120, so 640 +
    // 120 = 760 and 480 + 120 = 600. With the frame inside, the size stays that of the picture.
    row("frame outside",
        {{"FrameID", Qov::Value("Classic")},
         {"FramingOutside", Qov::Value(true)},
         {"FramingScaleFactor", Qov::Value(0.25)}},
        760, 600);
    row("frame inside", {{"FrameID", Qov::Value("Classic")}, {"FramingOutside", Qov::Value(false)}}, 640, 480);
    // The print size sets the longer side and the shorter one follows the 4:3 shape: 320 gives
    // 240. With a unit of length the resolution turns it into pixels: 2 in at 100 per inch is 200,
    // and 5 cm / 2.54 x 254 is 500.
    row("print pixels", {{"OutputSize", Qov::Value(320.0)}, {"OutputSizeUnit", Qov::Value("px")}}, 320, 240);
    row("print inches",
        {{"OutputSize", Qov::Value(2.0)},
         {"OutputSizeUnit", Qov::Value("in")},
         {"OutputResolution", Qov::Value(int32_t(100))}},
        200, 150);
    row("print centimetres",
        {{"OutputSize", Qov::Value(5.0)},
         {"OutputSizeUnit", Qov::Value("cm")},
         {"OutputResolution", Qov::Value(int32_t(254))}},
        500, 375);
}

// Output sizes follow the geometry keys, and each scale halves both sides (floored).
void CRenderTargetTest::sizesAtScales()
{
    QFETCH(Qov::Dictionary, params);
    QFETCH(int, width);
    QFETCH(int, height);
    Qov::Agent agent(m_photo);
    Qov::Target* target = agent.AddTarget(1, params);
    QVERIFY(target);
    for (int scale = 0; scale <= 4; ++scale) {
        Qov::Size size;
        QVERIFY(target->ComputeScaledOutputSize(scale, size));
        // A shift rounds down, so the 375 of the centimetre row goes 375, 187, 93, 46, 23 over the
        // scales. The limit of 1 states that a side never shrinks to zero; the sizes in these rows
        // stay above it.
        QCOMPARE(size.Width(), std::max(1, width >> scale));
        QCOMPARE(size.Height(), std::max(1, height >> scale));
    }
    CRendered out;
    // Sizes alone could agree while the render fails, so one render per row, at a scale with
    // reduced sides, must succeed as well.
    QVERIFY(renderWhole(target, 2, out));
}

void CRenderTargetTest::subImageMatchesFullRender_data()
{
    QTest::addColumn<bool>("geometry");
    QTest::addColumn<int>("scale");
    // The rectangle is in pixels of the full-size output, whatever the scale. At scale 3, (80, 80,
    // 8, 8) becomes the single pixel (10, 10).
    QTest::addColumn<QRect>("rect");
    for (bool geometry : {false, true}) {
        const char* kind = geometry ? "geometry" : "default";
        QTest::addRow("%s top-left tile s0", kind) << geometry << 0 << QRect(0, 0, 100, 70);
        QTest::addRow("%s odd interior s0", kind) << geometry << 0 << QRect(37, 91, 301, 77);
        // Reaches past the right and bottom edges on purpose: 200 + 500 is more than 640, and 250
        // + 500 more than 480. The rendered part must be cut to the output.
        QTest::addRow("%s bottom-right s1", kind) << geometry << 1 << QRect(200, 250, 500, 500);
        QTest::addRow("%s interior s2", kind) << geometry << 2 << QRect(64, 128, 192, 96);
        QTest::addRow("%s single pixel s3", kind) << geometry << 3 << QRect(80, 80, 8, 8);
    }
}

// A region rendered alone equals, pixel for pixel, the same region of the whole render at that scale.
void CRenderTargetTest::subImageMatchesFullRender()
{
    QFETCH(bool, geometry);
    QFETCH(int, scale);
    QFETCH(QRect, rect);
    Qov::Agent agent(m_photo);
    // Two targets with equal settings, so the piece comes from a target that has not rendered the
    // whole picture itself.
    Qov::Target* full = agent.AddTarget(2, geometry ? geometryParams() : Qov::Dictionary());
    Qov::Target* part = agent.AddTarget(2, geometry ? geometryParams() : Qov::Dictionary());
    CRendered whole;
    QVERIFY(renderWhole(full, scale, whole));
    Qov::Rect scaled;
    CRendered piece;
    QVERIFY(renderSubImage(part, scale, Qov::Rect(rect.x(), rect.y(), rect.width(), rect.height()), piece, scaled));
    // Must hold before the rows are compared, since whole.at() is read at the offset of the scaled
    // rectangle, and a piece that reached outside would be compared with memory beyond the image.
    QVERIFY(scaled.X() + scaled.Width() <= whole.width && scaled.Y() + scaled.Height() <= whole.height);
    // Compared a row at a time, as bytes and with no tolerance. Where a tile or region begins must
    // therefore not influence the value of a pixel.
    for (int y = 0; y < piece.height; ++y)
        QVERIFY2(std::equal(piece.at(0, y), piece.at(0, y) + piece.width * 3, whole.at(scaled.X(), scaled.Y() + y)),
                 qPrintable(QString("row %1 differs").arg(y)));
}

// A crop without straightening shows exactly the source pixels of its rectangle, its edges
// rounded to whole pixels (160.3, 48.3 -> 160, 48), not a resampled copy.
void CRenderTargetTest::cropCopiesItsRegion()
{
    Qov::Agent agent(m_photo);
    // 0.2504 x 640 is 160.256 and 0.1007 x 480 is 48.336. The far edges, 480.256 and 288.336,
    // round down too, which leaves 320 x 240. An interpolating render would mix in about a quarter
    // of the neighbouring column and show up as a larger difference.
    Qov::Target* target = agent.AddTarget(
        1, Qov::Dictionary::FromEntries(
               {{"CropActive", Qov::Value(true)}, {"CropRect", Qov::Value(numbers({0.2504, 0.1007, 0.5, 0.5}))}}));
    CRendered out;
    QVERIFY(renderWhole(target, 0, out));
    QCOMPARE(out.width, 320);
    int worst = 0;
    for (int y = 0; y < out.height; ++y)
        for (int i = 0; i < out.width * 3; ++i)
            worst = std::max(worst,
                             std::abs(int(out.at(0, y)[i]) - int(m_photoBuffer.row(uint32_t(48 + y))[160 * 3 + i])));
    QVERIFY2(worst <= 1, qPrintable(QString("largest difference %1").arg(worst)));
}

void CRenderTargetTest::downscaledRampStaysCentred_data()
{
    // The longer side of the 600 x 300 ramp after the print size is applied; 600 divided by it is
    // the number of source pixels in each row's name, for example 600 / 250 = 2.4.
    QTest::addColumn<int>("longSide");
    QTest::addRow("1.5 source pixels per pixel, full level") << 400;
    QTest::addRow("2 source pixels per pixel, exact level") << 300;
    QTest::addRow("2.4 source pixels per pixel, box on a level") << 250;
    QTest::addRow("3.5 source pixels per pixel, box on a level") << 170;
}

void CRenderTargetTest::downscaledRampStaysCentred()
{
    // A horizontal ramp shrunk by a print size: each pixel holds the ramp at its centre (a filter
    // off its centre or blending the wrong pixels shows as a shift).
    QFETCH(int, longSide);
    // 16-bit, so a shift of a fraction of a source pixel is many levels.
    std::vector<uint8_t> bytes(600 * 300 * 3 * 2);
    // Writes the samples through the byte storage in the machine's byte order. The pointer is not
    // used after the vector is moved into the buffer below.
    auto* samples = reinterpret_cast<uint16_t*>(bytes.data());
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 600; ++x)
            for (int c = 0; c < 3; ++c)
                samples[(y * 600 + x) * 3 + c] = uint16_t(std::lround(x * 65535.0 / 599.0));
    const Qov::Codecs::CImageBuffer ramp = Qov::Codecs::CImageBuffer::fromStorage(600, 300, 3, 16, std::move(bytes));
    Qov::Agent agent(Qov::CRenderSource::fromBuffer(ramp, {}));
    Qov::Target* target = agent.AddTarget(1, Qov::Dictionary::FromEntries({{"OutputSize", Qov::Value(double(longSide))},
                                                                           {"OutputSizeUnit", Qov::Value("px")}}));
    QVERIFY(target);
    CRendered out;
    QVERIFY(renderWhole(target, 0, out, 2));
    QCOMPARE(out.width, longSide);
    // Away from the dark end, where averaging in linear light bends the encoded ramp most.
    const double perPixel = 65535.0 / 599.0;
    for (int y = 1; y < out.height - 1; y += 7)
        for (int x = out.width / 4; x < out.width - 1; ++x) {
            // Pixel centres lie at half positions, hence the 0.5 on both sides. At a long side of
            // 300, pixel 100 covers source columns 200 and 201, and the formula gives 100.5 x 2 -
            // 0.5 = 200.5, their middle.
            const double sourceX = (x + 0.5) * 600.0 / out.width - 0.5;
            // One source pixel is about 109.4 levels of the ramp, so dividing by that turns the
            // difference in level into a distance. The limit of 0.25 is then about 27 levels of 16
            // bits. The first and last rows and the last column are left out, and as all source
            // rows are alike, every seventh is enough.
            const double shift = (out.sample16(x, y, 1) - sourceX * perPixel) / perPixel;
            QVERIFY2(std::abs(shift) <= 0.25,
                     qPrintable(QString("pixel %1,%2 is %3 source pixels off").arg(x).arg(y).arg(shift)));
        }
}

void CRenderTargetTest::orientations_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("angle");
    QTest::addColumn<int>("scaleX");
    QTest::addColumn<int>("scaleY");
    // False: no name given, the source made with the EXIF orientation the name shows upright.
    QTest::addColumn<bool>("named");
    // Orientation transforms of the program: turn by the angle after scaling.
    const struct
    {
        // A label for the test row and nothing more. The EXIF number is asked of the name in the
        // loop below, so the two need not be the same.
        const char* row;
        const char* name;
        int angle;
        int scaleX;
        int scaleY;
    } kTransforms[] = {
        {"1", "None", 0, 1, 1},
        {"2", "HorizontalFlip", 0, -1, 1},
        {"3", "180CW", 180, 1, 1},
        {"4", "VerticalFlip", 0, 1, -1},
        {"5", "270CWAndHorizontalFlip", 90, -1, 1},
        {"6", "90CW", 90, 1, 1},
        {"7", "90CWAndHorizontalFlip", 270, -1, 1},
        {"8", "270CW", 270, 1, 1},
    };
    for (const auto& transform : kTransforms) {
        // The result is used without a check, so every name in the table has to be one that
        // FromName() knows.
        const int exif = Qov::OutputOrientation::FromName(transform.name)->ExifOrientation();
        QTest::addRow("%s named", transform.row)
            << transform.name << transform.angle << transform.scaleX << transform.scaleY << true;
        QTest::addRow("%s as the file's EXIF %d", transform.row, exif)
            << transform.name << transform.angle << transform.scaleX << transform.scaleY << false;
    }
}

// Each orientation name moves every pixel of an asymmetric picture where the orientation's
// QTransform (rotate, then scale) moves it; with no name, so does a source whose file has the EXIF
// orientation that the name shows upright (the framework's table: EXIF 5 is the transpose, 7 the
// transverse).
void CRenderTargetTest::orientations()
{
    QFETCH(QString, name);
    QFETCH(int, angle);
    QFETCH(int, scaleX);
    QFETCH(int, scaleY);
    QFETCH(bool, named);
    const Qov::Codecs::CImageBuffer fixture = asymmetricFixture();
    const int exif = Qov::OutputOrientation::FromName(name.toStdString())->ExifOrientation();
    // Orientation 1 is an upright file, so in the named rows the setting alone turns the picture.
    // In the others the dictionary is empty and the file's orientation does it.
    Qov::Agent agent(Qov::CRenderSource::fromBuffer(fixture, {}, named ? 1 : uint32_t(exif)));
    Qov::Target* target = agent.AddTarget(
        1, named ? Qov::Dictionary::FromEntries({{"OutputOrientation", Qov::Value(name.toStdString())}})
                 : Qov::Dictionary());
    QVERIFY(target);
    CRendered out;
    QVERIFY(renderWhole(target, 0, out));
    // Each call on a QTransform acts before those made earlier, so a point is scaled first and
    // then turned.
    const QTransform transform = QTransform().rotate(angle).scale(scaleX, scaleY);
    const QRectF bounds = transform.mapRect(QRectF(0, 0, 5, 3));
    QCOMPARE(out.width, int(bounds.width()));
    QCOMPARE(out.height, int(bounds.height()));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) {
            // Turning about the origin moves the picture to negative coordinates, so the corner of
            // its bounds is taken off again. For 90CW, the centre (0.5, 0.5) maps to (-0.5, 0.5),
            // the bounds start at (-3, 0), and the result (2.5, 0.5) is pixel (2, 0): the top left
            // goes to the top right. Using centres keeps the floor away from pixel borders.
            const QPointF p = transform.map(QPointF(x + 0.5, y + 0.5)) - bounds.topLeft();
            const uint8_t* expected = fixture.row(uint32_t(y)) + x * 3;
            const uint8_t* actual = out.at(int(std::floor(p.x())), int(std::floor(p.y())));
            for (int c = 0; c < 3; ++c)
                QVERIFY2(std::abs(int(expected[c]) - int(actual[c])) <= 1,
                         qPrintable(QString("pixel %1,%2 channel %3").arg(x).arg(y).arg(c)));
        }
}

void CRenderTargetTest::horizonAutomaticCrop_data()
{
    QTest::addColumn<double>("angle");
    // Zero stands for no ratio given, and the crop then keeps the 300:200 shape of the picture,
    // 1.5.
    QTest::addColumn<double>("ratio");
    QTest::newRow("small clockwise, own ratio") << 3.0 << 0.0;
    QTest::newRow("counter-clockwise, own ratio") << -10.0 << 0.0;
    QTest::newRow("steep, square") << 25.0 << 1.0;
    QTest::newRow("wide ratio") << -12.0 << 2.0;
}

// Straightening crops to the largest rectangle of the ratio inside the turned picture: its
// corners turned back lie inside the source, one lies on the edge, and no blank pixel shows.
void CRenderTargetTest::horizonAutomaticCrop()
{
    QFETCH(double, angle);
    QFETCH(double, ratio);
    // Blue is 40 everywhere and the other channels stay below 60, while blank pixels are white.
    // The check of blue at the end relies on this to tell them apart.
    const Qov::Codecs::CImageBuffer dark = makeBuffer(300, 200, [](int x, int y, uint8_t* rgb) {
        rgb[0] = uint8_t(x % 50);
        rgb[1] = uint8_t(y % 60);
        rgb[2] = 40;
    });
    Qov::Agent agent(Qov::CRenderSource::fromBuffer(dark, {}));
    Qov::Dictionary params;
    params.SetValueForKey("KeystoningHorizonActive", Qov::Value(true));
    params.SetValueForKey("KeystoningHorizon", Qov::Value(angle));
    params.SetValueForKey("AutoCropCalculations", Qov::Value(true));
    if (ratio > 0) {
        params.SetValueForKey("CropRatio", Qov::Value(ratio));
        params.SetValueForKey("CropAuto", Qov::Value(true));
    }
    Qov::Target* target = agent.AddTarget(2, params);
    const Qov::ValueArray rect = target->GetOutputParams(0).GetValueForKey("CropRectAuto").AsValueArray();
    QCOMPARE(rect.Count(), 4);
    // The rectangle is in fractions of the picture, so it is scaled by 300 and 200 to get a true
    // shape and true angles.
    const double w = rect[2].AsDouble() * 300;
    const double h = rect[3].AsDouble() * 200;
    QVERIFY(std::abs(rect[0].AsDouble() + rect[2].AsDouble() / 2 - 0.5) < 1e-9);
    QVERIFY(std::abs(w / h - (ratio > 0 ? ratio : 1.5)) < 1e-6);
    const double radians = angle * M_PI / 180;
    double slack = 1e9;
    // Turns each corner about the common centre into the frame of the source, whose half sides are
    // 150 and 100. As the corners and the source are both symmetric, the sign of the angle does
    // not matter. For 25 degrees and a square, the reach is s / 2 x (0.906 + 0.423), which meets
    // 100 at s of about 150.5.
    for (double sx : {-1.0, 1.0})
        for (double sy : {-1.0, 1.0}) {
            const double x = sx * w / 2 * std::cos(radians) - sy * h / 2 * std::sin(radians);
            const double y = sx * w / 2 * std::sin(radians) + sy * h / 2 * std::cos(radians);
            QVERIFY(std::abs(x) <= 150 + 1e-6 && std::abs(y) <= 100 + 1e-6);
            // The smallest distance from a corner to an edge. A centred rectangle of fixed ratio
            // moves all its corners outwards as it grows, so a distance of zero means that it
            // cannot be larger.
            slack = std::min({slack, 150 - std::abs(x), 100 - std::abs(y)});
        }
    QVERIFY2(slack < 1e-6, "the rectangle could grow");
    Qov::Size size;
    QVERIFY(target->ComputeOutputSize(size));
    QCOMPARE(size.Width(), int(std::lround(w)));
    QCOMPARE(size.Height(), int(std::lround(h)));
    CRendered out;
    QVERIFY(renderWhole(target, 0, out));
    for (size_t i = 0; i < out.bytes.size(); i += 3)
        QVERIFY2(out.bytes[i + 2] < 100, "a blank pixel shows inside the automatic crop");
}

// An outside frame enlarges the output around the untouched picture; the border is blank.
void CRenderTargetTest::outsideFrameBorderIsBlank()
{
    const Qov::Codecs::CImageBuffer grey = makeBuffer(40, 20,
                                                      [](int, int, uint8_t* rgb) { rgb[0] = rgb[1] = rgb[2] = 60; });
    Qov::Agent agent(Qov::CRenderSource::fromBuffer(grey, {}));
    Qov::Target* target = agent.AddTarget(1, Qov::Dictionary::FromEntries({{"FrameID", Qov::Value("Classic")},
                                                                           {"FramingOutside", Qov::Value(true)},
                                                                           {"FramingScaleFactor", Qov::Value(0.5)}}));
    CRendered out;
    QVERIFY(renderWhole(target, 0, out));
    // The factor 0.5 of the shorter side, 20, adds 10 to each dimension, 5 on each side. The
    // picture therefore covers columns 5 to 44 and rows 5 to 24, and the checks below sit on both
    // sides of those borders.
    QCOMPARE(out.width, 50);
    QCOMPARE(out.height, 30);
    QCOMPARE(int(out.at(0, 0)[0]), 255);
    QCOMPARE(int(out.at(4, 15)[1]), 255);
    QCOMPARE(int(out.at(5, 5)[0]), 60);
    QCOMPARE(int(out.at(44, 24)[2]), 60);
    QCOMPARE(int(out.at(45, 24)[2]), 255);
}

// "HistogramData" counts every output pixel once per channel, and "Peak" is the largest count.
void CRenderTargetTest::histogramCountsEveryPixel()
{
    Qov::Agent agent(m_photo);
    Qov::Dictionary params = geometryParams();
    params.SetValueForKey("HistogramActive", Qov::Value(true));
    Qov::Target* target = agent.AddTarget(2, params);
    // No render is asked for beforehand: requesting the output parameters at scale 1 has to bring
    // the histogram about. The pixel count below is therefore taken at scale 1 too.
    const Qov::Dictionary data = target->GetOutputParams(1).GetValueForKey("HistogramData").AsDictionary();
    Qov::Size size;
    QVERIFY(target->ComputeScaledOutputSize(1, size));
    int64_t peak = 0;
    for (const char* channel : {"Red", "Green", "Blue"}) {
        const Qov::ByteArray bytes = data.GetValueForKey(channel).AsByteArray();
        // Each channel is 256 counts of 32 bits, 1024 bytes. The size is checked first because the
        // bytes are then read as integers.
        QCOMPARE(bytes.Count(), size_t(256 * 4));
        const auto* counts = reinterpret_cast<const int32_t*>(bytes.Bytes());
        int64_t sum = 0;
        int nonEmpty = 0;
        for (int i = 0; i < 256; ++i) {
            sum += counts[i];
            // Carried across the three channels, as there is one peak for all of them and not one
            // per channel.
            peak = std::max<int64_t>(peak, counts[i]);
            nonEmpty += counts[i] > 0;
        }
        QCOMPARE(sum, int64_t(size.Width()) * size.Height());
        QVERIFY2(nonEmpty > 50, "a photo spreads over many levels");
    }
    QCOMPARE(int64_t(data.GetValueForKey("Peak").AsInt()), peak);
}

// A render cancelled after its first tiles returns false and reports code 3; the next one works.
void CRenderTargetTest::cancellationStopsRender()
{
    const Qov::Codecs::CImageBuffer big = largeFixture();
    Qov::Agent agent(Qov::CRenderSource::fromBuffer(big, {}));
    Qov::Target* target = agent.AddTarget(1, geometryParams());
    CCancelAfter cancel(5);
    CRendered out;
    QVERIFY(!renderWhole(target, 0, out, 1, &cancel));
    QCOMPARE(target->GetError(0).code, 3);
    // The count may go on below zero for a while, because threads that are busy at the moment of
    // the cancel can still poll. The bound sets how far that may go.
    QVERIFY2(cancel.polls() > -50, "tiles went on being handed out after the cancel");
    // The same target is used again without a reset, so a cancelled render must not leave it
    // unable to work, and its error for this scale must return to 0.
    QVERIFY(renderWhole(target, 0, out));
    QCOMPARE(target->GetError(0).code, 0);
}

// Two agents rendering one image at once, on two threads, give the pixels of a single render.
void CRenderTargetTest::rendersRunOnTheProcessWorkers()
{
    // The process has one set of workers, one a core: the engine's renders run their tiles on the
    // threads that the codec layer's loops (the decodes, the conversions) run on, not on a set of
    // the engine's own.
    if (Qov::Codecs::workerThreadCount() < 2)
        QSKIP("one core: every job runs on its caller's thread");
    // Below two threads there would be no other thread to wait for, and the first poll of
    // CPollingThreads would sit out its whole half minute; hence the skip above.
    const std::optional<std::set<std::thread::id>> workers = codecWorkers();
    QVERIFY2(workers, "the codec layer's workers did not all take a task");
    QCOMPARE(int(workers->size()), Qov::Codecs::workerThreadCount() - 1);

    const Qov::Codecs::CImageBuffer big = largeFixture();
    Qov::Agent agent(Qov::CRenderSource::fromBuffer(big, {}));
    Qov::Target* target = agent.AddTarget(1, geometryParams());
    CPollingThreads polls;
    CRendered out;
    QVERIFY(renderWhole(target, 0, out, 1, &polls));
    const std::set<std::thread::id> renderers = polls.others();
    // With no worker in the set the loop below would check nothing and pass, so an empty set is a
    // failure of its own.
    QVERIFY2(!renderers.empty(), "no worker took a tile");
    for (const std::thread::id& thread : renderers)
        QVERIFY2(workers->count(thread) == 1, "a tile was rendered on a thread that is none of the codec layer's workers");
}

// Both agents share one source and render at the same moment, so whatever they share must not
// change the pixels. The two results are compared with each other in each round, and at the end a
// render by the first agent with one made before the threads started.
void CRenderTargetTest::twoAgentsOnTwoThreadsAgree()
{
    Qov::Agent reference(m_photo);
    CRendered expected;
    QVERIFY(renderWhole(reference.AddTarget(1, geometryParams()), 0, expected));
    Qov::Agent first(m_photo);
    Qov::Agent second(m_photo);
    CRendered a;
    CRendered b;
    bool okA = false;
    bool okB = false;
    for (int round = 0; round < 3; ++round) {
        // The outcome travels in a variable because a failed QVERIFY would return from the lambda
        // alone. Each thread writes its own image and flag, and they are read after both joins.
        // The scale alternates 0, 1, 0, so the output size changes between rounds.
        std::thread threadA([&] { okA = renderWhole(first.AddTarget(1, geometryParams()), round % 2, a); });
        std::thread threadB([&] { okB = renderWhole(second.AddTarget(1, geometryParams()), round % 2, b); });
        threadA.join();
        threadB.join();
        QVERIFY(okA && okB);
        QOV_COMPARE_NAMED_IMAGES(QStringLiteral("round %1").arg(round), imageOf(b), imageOf(a), 0, 0);
    }
    QVERIFY(renderWhole(first.AddTarget(1, geometryParams()), 0, a));
    QOV_COMPARE_IMAGES(imageOf(a), imageOf(expected), 0, 0);
}

// After a parameter change, a target that starts from its cached stages renders what a fresh
// target renders.
void CRenderTargetTest::reRenderAfterChangeMatchesFreshTarget()
{
    const QString profilePath = QDir::temp().filePath("engine-adobe.icc");
    const std::vector<uint8_t> adobe = Qov::Codecs::CColourProfile::adobeRgb().iccBytes();
    QFile file(profilePath);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(reinterpret_cast<const char*>(adobe.data()), qint64(adobe.size()));
    // Closed before any render, so that the whole profile is on disk when the engine opens it by
    // its path.
    file.close();

    Qov::Agent agent(m_photo);
    Qov::Dictionary params = geometryParams();
    Qov::Target* target = agent.AddTarget("preview", 2, params);
    CRendered first;
    QVERIFY(renderWhole(target, 1, first));
    std::vector<Qov::Dictionary> changes;
    // The settings build on each other: first the profile alone changes, then the angle too, then
    // the profile goes back to sRGB while the new angle stays. This covers changes of colour
    // without geometry, of geometry without colour, and of colour once more.
    params.SetValueForKey("OutputICCProfile", Qov::Value("Custom"));
    params.SetValueForKey("OutputICCProfilePath", Qov::Value(profilePath.toStdString()));
    changes.push_back(params);
    params.SetValueForKey("KeystoningHorizon", Qov::Value(-4.0));
    changes.push_back(params);
    params.SetValueForKey("OutputICCProfile", Qov::Value("sRGB"));
    changes.push_back(params);
    for (const Qov::Dictionary& change : changes) {
        QVERIFY(agent.UpdateParameters("preview", change));
        CRendered again;
        QVERIFY(renderWhole(target, 1, again));
        CRendered fresh;
        QVERIFY(renderOnNewAgent(m_photo, 2, change, 1, fresh));
        QOV_COMPARE_IMAGES(imageOf(again), imageOf(fresh), 0, 0);
        // Guards against a change that is ignored by both targets, which would pass the comparison
        // above. The last step still differs from the first render through its angle of -4.0.
        QVERIFY(maxDifference(again, first) != 0);
    }
}

// 8-bit, 16-bit, the host's 16-bit and the gray outputs of one render agree.
void CRenderTargetTest::sampleTypesAgree()
{
    Qov::Agent agent(m_photo);
    Qov::Target* target = agent.AddTarget(1, geometryParams());
    CRendered eight;
    CRendered sixteen;
    CRendered host;
    // The last argument chooses the sample type: 1 for 8 bits, 2 for 16 bits up to 65535, 4 for
    // the host's 16 bits, where white is 32768.
    QVERIFY(renderWhole(target, 1, eight, 1));
    QVERIFY(renderWhole(target, 1, sixteen, 2));
    QVERIFY(renderWhole(target, 1, host, 4));
    int worstSixteen = 0;
    int worstHost = 0;
    int hostMaximum = 0;
    for (int y = 0; y < eight.height; ++y)
        for (int x = 0; x < eight.width; ++x)
            for (int c = 0; c < 3; ++c) {
                const double v = eight.at(x, y)[c] / 255.0;
                // The 8-bit value is the reference. A level of 200 stands for 51400 in 16 bits and
                // 25700 in the host's range. The limits 257 and 129 are one 8-bit step on each
                // scale, since the finer outputs hold detail that 8 bits round away.
                worstSixteen = std::max(worstSixteen,
                                        std::abs(int(sixteen.sample16(x, y, c)) - int(std::lround(v * 65535))));
                worstHost = std::max(worstHost, std::abs(int(host.sample16(x, y, c)) - int(std::lround(v * 32768))));
                hostMaximum = std::max(hostMaximum, int(host.sample16(x, y, c)));
            }
    QVERIFY(worstSixteen <= 257);
    QVERIFY(worstHost <= 129);
    QVERIFY(hostMaximum <= 32768);

    // The gray layout (luminosity map) holds the luma of the RGB render.
    std::vector<uint8_t> gray(size_t(eight.width) * eight.height);
    // One byte a pixel with no padding, so a row is as many bytes as the picture is wide.
    Qov::COutputBuffer grayBuffer{1, 1, eight.width, eight.height, size_t(eight.width), gray.data()};
    QVERIFY(target->ComputeScaledOutputImage(grayBuffer, 1));
    int worstGray = 0;
    for (int y = 0; y < eight.height; ++y)
        for (int x = 0; x < eight.width; ++x) {
            const uint8_t* rgb = eight.at(x, y);
            // The weights add up to 1 and are applied to the encoded values, not to linear light.
            // For (200, 100, 50) the sum is 42.52 + 71.52 + 3.61 = 117.65, which rounds to 118.
            const int luma = int(std::lround(0.2126 * rgb[0] + 0.7152 * rgb[1] + 0.0722 * rgb[2]));
            worstGray = std::max(worstGray, std::abs(luma - int(gray[size_t(y) * eight.width + x])));
        }
    QVERIFY(worstGray <= 1);
}

// A process scheduled on a thread graph renders the target and leaves its histogram behind.
void CRenderTargetTest::scheduledProcessGivesOutputParameters()
{
    Qov::Agent agent(m_photo);
    QVERIFY(agent.AddTarget("histogram", 2, Qov::Dictionary::FromEntries({{"HistogramActive", Qov::Value(true)}})));
    Qov::ThreadGraph graph;
    QVERIFY(agent.ScheduleProcess("histogram", 2, nullptr, "preview", "histogram", graph));
    // An unknown target is refused when it is scheduled, and the graph must still run the process
    // added before it.
    QVERIFY(!agent.ScheduleProcess("missing", 2, nullptr, "preview", "histogram", graph));
    QVERIFY(graph.Run(nullptr, "histogram"));
    // Starts at a value that is no scale, so the later check shows that LastOutput() filled it in.
    // The byte count is 640 x 480 at scale 2, 160 x 120, with three channels.
    int scale = -1;
    Qov::Size size;
    QCOMPARE(agent.GetTarget("histogram")->LastOutput(scale, size).size(), size_t(160 * 120 * 3));
    QCOMPARE(scale, 2);
    const Qov::Dictionary data =
        agent.GetOutputParameters("histogram", 2).GetValueForKey("HistogramData").AsDictionary();
    QVERIFY(data.GetValueForKey("Peak").AsInt() > 0);
    QVERIFY(agent.RemoveTarget("histogram"));
    // The second removal finds nothing under the name and says so with false.
    QVERIFY(!agent.RemoveTarget("histogram"));
}

// Wrong buffers, unusable values and impossible requests fail with false, never a crash.
void CRenderTargetTest::badRequestsFailCleanly()
{
    Qov::Agent agent(m_photo);
    Qov::Target* target = agent.AddTarget("t", 1, {});
    // A name can be taken once in an agent; the second target is refused and the first stays
    // usable, as the rest of the test shows.
    QVERIFY(!agent.AddTarget("t", 1, {}));
    QVERIFY(!agent.AddTarget(7, {}));
    CRendered wrong;
    wrong.width = 10;
    wrong.height = 10;
    Qov::COutputBuffer buffer = wrong.buffer();
    // The buffer is 10 x 10 while the output at scale 0 is 640 x 480. The size has to match
    // exactly, and the error is kept for that scale.
    QVERIFY(!target->ComputeScaledOutputImage(buffer, 0));
    QCOMPARE(target->GetError(0).code, 1);
    buffer.data = nullptr;
    QVERIFY(!target->ComputeScaledOutputImage(buffer, 6));
    Qov::Size size;
    QVERIFY(!target->ComputeScaledOutputSize(-1, size));
    Qov::Rect scaled;
    // Starts at column 700 of a picture 640 wide, so nothing of it is left after cutting. A
    // rectangle that overlaps the output in part is cut and accepted, as the bottom-right rows of
    // the region test show.
    QVERIFY(!target->ComputeScaledDownOutputRect(0, Qov::Rect(700, 0, 10, 10), scaled));

    // Refused settings must leave the earlier ones in force as a whole. The size is asked for
    // after each refusal: it stays 640 x 480, where a crop or print size taken over in part would
    // change it.
    QVERIFY(!target->SetParameters(Qov::Dictionary::FromEntries({{"OutputOrientation", Qov::Value("Sideways")}})));
    QVERIFY(target->ComputeOutputSize(size));
    QCOMPARE(size, Qov::Size(640, 480));
    QVERIFY(!target->SetParameters(Qov::Dictionary::FromEntries(
        {{"CropActive", Qov::Value(true)}, {"CropRect", Qov::Value(numbers({0.1, 0.1, -0.5, 0.2}))}})));
    QVERIFY(target->ComputeOutputSize(size));
    QCOMPARE(size, Qov::Size(640, 480));
    QVERIFY(!target->SetParameters(
        Qov::Dictionary::FromEntries({{"OutputSize", Qov::Value(1e9)}, {"OutputSizeUnit", Qov::Value("px")}})));
    QVERIFY(target->ComputeOutputSize(size));
    QCOMPARE(size, Qov::Size(640, 480));

    Qov::Codecs::CImageBuffer empty;
    QVERIFY(!Qov::CRenderSource::fromBuffer(empty, {}));
    // A picture without pixels gives a null source, and an agent can be made with one. The refusal
    // then comes when a target is added.
    Qov::Agent nothing(Qov::CRenderSourcePtr{});
    QVERIFY(!nothing.AddTarget(1, {}));
}

// The class with Q_OBJECT is defined in this source file and not in a header, so the generated
// meta-object code is included below, after the definition. Without it the program does not link.
QOV_TEST_GUILESS_MAIN(CRenderTargetTest)
#include "tst_renderTarget.moc"
