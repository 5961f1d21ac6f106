// A render source filled band by band and a target's output rendered in bands of rows: the same
// source pixels as a source made in one go, the same output pixels as a whole render, and bands
// that read only the source rows they report.

#include "engineTestUtil.h"

#include <qovBuildTree.h>

#include <Qov/Engine.h>
#include <Qov/Image.h>
#include <Qov/ImageBandSaver.h>
#include <Qov/ImageLoading.h>
#include <Qov/ImageStatus.h>
#include <Qov/RenderStrips.h>
#include <Qov/StreamingRender.h>

#include <QovCodecs/fileCalls.h>
#include <QovCodecs/jpegStream.h>

#include <QTemporaryDir>
#include <QtTest>

#include <sys/mman.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <latch>
#include <thread>

using namespace EngineTest;

namespace {

const char* kPhoto = "canon_eos_6d_adobergb_small.jpg"; // 497 x 331, Adobe RGB profile

Qov::Dictionary dictionaryOf(std::initializer_list<std::pair<const char*, Qov::Value>> entries)
{
    Qov::Dictionary params;
    for (const auto& [key, value] : entries)
        params.SetValueForKey(key, value);
    return params;
}

// The film look the end-to-end benchmark times: a B&W film, a contrast curve, grain and vignetting.
Qov::Dictionary filmLook()
{
    return dictionaryOf({{"ColorRenderingType", Qov::Value("DefaultBW")},
                         {"ToneCurveMasterPoints", Qov::Value(numbers({0, 0, 0.25, 0.16, 0.5, 0.5, 0.75, 0.86, 1, 1}))},
                         {"GrainType", Qov::Value("KodakTriX400")},
                         {"GrainIntensity", Qov::Value(int32_t(100))},
                         {"ArtisticVignettingCornerAttenuation", Qov::Value(int32_t(60))}});
}

Qov::Dictionary presetNamed(const QString& name)
{
    Qov::Dictionary params = filmLook();
    if (name == "framed") {
        params.SetValueForKey("FrameID", Qov::Value("17"));
        params.SetValueForKey("FramingOutside", Qov::Value(true));
        params.SetValueForKey("FramingScaleFactor", Qov::Value(0.5));
    } else if (name == "tilted" || name == "turned") {
        params.SetValueForKey("CropActive", Qov::Value(true));
        params.SetValueForKey("CropRect", Qov::Value(numbers({0.1, 0.15, 0.7, 0.6})));
        params.SetValueForKey("KeystoningHorizonActive", Qov::Value(true));
        params.SetValueForKey("KeystoningHorizon", Qov::Value(7.5));
        if (name == "turned")
            params.SetValueForKey("OutputOrientation", Qov::Value("90CW"));
    } else if (name == "blurred") {
        params.SetValueForKey("VignettedBlurRadius", Qov::Value(int32_t(30)));
        params.SetValueForKey("VignettedBlurBlendFactor", Qov::Value(int32_t(50)));
    } else if (name == "cropped") {
        params.SetValueForKey("CropActive", Qov::Value(true));
        params.SetValueForKey("CropRect", Qov::Value(numbers({0.25, 0.1, 0.5, 0.5})));
        params.SetValueForKey("OutputOrientation", Qov::Value("180CW"));
    }
    return params;
}

// Converts the decoded photo into a band source in uneven bands.
std::unique_ptr<Qov::CRenderSourceBands> bandSource(const Qov::Codecs::CImageBuffer& buffer,
                                                    const std::vector<uint8_t>& icc)
{
    auto bands = Qov::CRenderSourceBands::create(buffer.width, buffer.height, buffer.channels, buffer.bitsPerSample,
                                                 icc);
    if (!bands)
        return {};
    const uint32_t heights[] = {1, 40, 7, 64};
    uint32_t y = 0;
    for (size_t i = 0; y < buffer.height; ++i) {
        const uint32_t rows = std::min(heights[i % 4], buffer.height - y);
        bands->convertRows(y, rows, buffer.row(y), buffer.strideBytes);
        y += rows;
    }
    return bands;
}

// Box filters (the vignetted blur) keep running sums from a tile's edge, so another tiling may round
// one 8-bit level differently; everything else is bit for bit.
int toleranceFor(const QString& preset)
{
    return preset == "blurred" ? 1 : 0;
}

// Rows of 8-bit RGB, `width` pixels each, as an image.
QImage imageOfRows(const std::vector<uint8_t>& rows, int width)
{
    return QImage(rows.data(), width, int(rows.size() / (size_t(width) * 3)), qsizetype(width) * 3,
                  QImage::Format_RGB888);
}

// Bytes of [data, data + bytes) that hold memory now (mincore; `data` starts on a page).
size_t residentBytes(const void* data, size_t bytes)
{
    const size_t page = size_t(::sysconf(_SC_PAGESIZE));
    std::vector<unsigned char> pages((bytes + page - 1) / page);
    if (::mincore(const_cast<void*>(data), bytes, pages.data()) != 0)
        return bytes; // unknown: counts as all
    size_t resident = 0;
    for (unsigned char flags : pages)
        resident += (flags & 1) ? page : 0;
    return resident;
}

// The photo tiled 3 x 3, so that its float copy spans several huge pages.
Qov::Codecs::CImageBuffer tiledThrice(const Qov::Codecs::CImageBuffer& photo)
{
    return makeBuffer(photo.width * 3, photo.height * 3, [&](int x, int y, uint8_t* rgb) {
        std::memcpy(rgb, photo.row(uint32_t(y) % photo.height) + (uint32_t(x) % photo.width) * 3, 3);
    });
}

// The system's file calls, counted, with a rename that fails on demand as a full disk's would.
class CWatchedFileCalls final : public Qov::Codecs::CSystemFileCalls
{
public:
    explicit CWatchedFileCalls(bool renameFails)
        : m_renameFails(renameFails)
    {
    }
    ssize_t write(int fd, const void* data, size_t size) override
    {
        ++writes;
        return CSystemFileCalls::write(fd, data, size);
    }
    int rename(const char* from, const char* to) override
    {
        renamedTo = QString::fromUtf8(to);
        if (!m_renameFails)
            return CSystemFileCalls::rename(from, to);
        errno = ENOSPC;
        return -1;
    }

    std::atomic<int> writes{0};
    QString renamedTo;

private:
    const bool m_renameFails;
};

bool renderInStrips(const Qov::CStripRenderer& strips, int stripHeight, CRendered& out)
{
    out.width = strips.outputSize().Width();
    out.height = strips.outputSize().Height();
    out.sampleType = 1;
    out.bytes.assign(size_t(out.width) * out.height * 3, 0);
    for (int y = 0; y < out.height; y += stripHeight) {
        const int rows = std::min(stripHeight, out.height - y);
        Qov::COutputBuffer buffer{
            1, 9, out.width, rows, size_t(out.width) * 3, out.bytes.data() + size_t(y) * out.width * 3};
        if (!strips.render(y, rows, buffer))
            return false;
    }
    return true;
}

} // namespace

class CRenderStripsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void bandSourceMatchesWholeSource();
    void stripsMatchWholeRender_data();
    void stripsMatchWholeRender();
    void stripReadsOnlyItsSourceRows_data();
    void stripReadsOnlyItsSourceRows();
    void onePassWithReleasedRowsMatchesWholeRender();
    void topDownRenderConvertsOnlyTheRowsInFlight_data();
    void topDownRenderConvertsOnlyTheRowsInFlight();
    void streamedSaveMakesTheProcessFileCalls_data();
    void streamedSaveMakesTheProcessFileCalls();
    void wholeLoadAndBandedDecodeShowOneGrain();
    void pyramidWithoutTheFullSize();
    void pyramidWhileTheFullSizeConverts();
    void badRequestsFail();

private:
    Qov::Codecs::CImageBuffer m_buffer;
    Qov::Codecs::CMetadata m_metadata;
};

void CRenderStripsTest::initTestCase()
{
    QCOMPARE(EngineTest::startEngineWithFilmData(QovBuildTree::path(QOV_ENGINE_DATA_DIR)), int(Qov::Engine::kStarted));
    const std::string path = (QovTest::testDataDir() + "/photos/" + kPhoto).toStdString();
    QVERIFY(Qov::Codecs::loadFull(path, {}, m_buffer, m_metadata).ok());
    QVERIFY(!m_metadata.iccProfile.empty());
}

void CRenderStripsTest::cleanupTestCase()
{
    Qov::Engine::Finalize();
}

void CRenderStripsTest::bandSourceMatchesWholeSource()
{
    // Rows converted band by band hold the floats of the source made from the whole buffer, with the
    // same profile and a new identity.
    const Qov::CRenderSourcePtr whole = Qov::CRenderSource::fromBuffer(m_buffer, m_metadata.iccProfile, 1);
    const auto bands = bandSource(m_buffer, m_metadata.iccProfile);
    QVERIFY(whole && bands);
    const Qov::CRenderSource& banded = *bands->source();
    QCOMPARE(banded.width(), whole->width());
    QCOMPARE(banded.height(), whole->height());
    QCOMPARE(banded.levelCount(), whole->levelCount());
    QCOMPARE(banded.iccProfile(), whole->iccProfile());
    QVERIFY(banded.id() != whole->id());
    const size_t bytes = size_t(whole->width()) * whole->height() * 3 * sizeof(float);
    QCOMPARE(std::memcmp(banded.level(0).pixels(), whole->level(0).pixels(), bytes), 0);
    QVERIFY(!Qov::CRenderSourceBands::create(0, 10, 3, 8, {}));
    QVERIFY(!Qov::CRenderSourceBands::create(10, 10, 2, 8, {}));
}

void CRenderStripsTest::stripsMatchWholeRender_data()
{
    QTest::addColumn<QString>("preset");
    QTest::addColumn<int>("stripHeight");
    QTest::newRow("film look, one-row strips") << "film" << 1;
    QTest::newRow("film look, 37-row strips") << "film" << 37;
    QTest::newRow("outside frame, 64-row strips") << "framed" << 64;
    QTest::newRow("crop, horizon and quarter turn, 50-row strips") << "turned" << 50;
    QTest::newRow("vignetted blur, 40-row strips") << "blurred" << 40;
}

void CRenderStripsTest::stripsMatchWholeRender()
{
    // Every band of rows equals the same rows of the target's whole render, grain included.
    QFETCH(QString, preset);
    QFETCH(int, stripHeight);
    const Qov::Dictionary params = presetNamed(preset);
    const auto bands = bandSource(m_buffer, m_metadata.iccProfile);
    QVERIFY(bands);
    Qov::Agent agent(bands->source());
    Qov::Target* target = agent.AddTarget("strips", 1, params);
    QVERIFY(target);
    CRendered whole;
    QVERIFY(renderWhole(target, 0, whole));
    const Qov::CStripRenderer strips(*target, 0);
    QCOMPARE(strips.outputSize().Width(), whole.width);
    QCOMPARE(strips.outputSize().Height(), whole.height);
    CRendered banded;
    QVERIFY(renderInStrips(strips, stripHeight, banded));
    QOV_COMPARE_IMAGES(imageOf(banded), imageOf(whole), toleranceFor(preset), 0);
}

void CRenderStripsTest::stripReadsOnlyItsSourceRows_data()
{
    QTest::addColumn<QString>("preset");
    QTest::newRow("film look") << "film";
    QTest::newRow("crop and half turn") << "cropped";
    QTest::newRow("outside frame") << "framed";
    QTest::newRow("crop and tilted horizon") << "tilted";
    QTest::newRow("vignetted blur (stages read around the band)") << "blurred";
}

void CRenderStripsTest::stripReadsOnlyItsSourceRows()
{
    // With every source row outside the reported range spoilt, a middle band still renders exactly
    // as in the whole render: a decoder may hand over rows while bands render.
    QFETCH(QString, preset);
    const Qov::Dictionary params = presetNamed(preset);
    const auto bands = bandSource(m_buffer, m_metadata.iccProfile);
    QVERIFY(bands);
    Qov::Agent agent(bands->source());
    Qov::Target* target = agent.AddTarget("rows", 1, params);
    QVERIFY(target);
    CRendered whole;
    QVERIFY(renderWhole(target, 0, whole));
    const Qov::CStripRenderer strips(*target, 0);
    const int y = whole.height / 2 - 20;
    const int rows = 40;
    int firstRow = -1;
    int endRow = -1;
    strips.sourceRowsFor(y, rows, firstRow, endRow);
    QVERIFY(firstRow >= 0 && firstRow < endRow && endRow <= int(m_buffer.height));
    QVERIFY(firstRow > 0 && endRow < int(m_buffer.height));

    // Spoil the rows outside the range with a pattern far from the photo.
    std::vector<uint8_t> spoilt(m_buffer.strideBytes);
    for (size_t i = 0; i < spoilt.size(); ++i)
        spoilt[i] = (i / 3) % 2 ? 255 : 0;
    for (int row = 0; row < int(m_buffer.height); ++row)
        if (row < firstRow || row >= endRow)
            bands->convertRows(uint32_t(row), 1, spoilt.data(), spoilt.size());

    std::vector<uint8_t> band(size_t(whole.width) * rows * 3);
    Qov::COutputBuffer buffer{1, 9, whole.width, rows, size_t(whole.width) * 3, band.data()};
    QVERIFY(strips.render(y, rows, buffer));
    const QImage wholeImage = imageOf(whole);
    QOV_COMPARE_IMAGES(imageOfRows(band, whole.width), wholeImage.copy(0, y, whole.width, rows), toleranceFor(preset),
                       0);
    // A band taller on each side by the rows the first one reads sees spoilt rows, and they show.
    const int top = std::max(0, y - (endRow - firstRow));
    const int tallerRows = std::min(whole.height, y + rows + (endRow - firstRow)) - top;
    std::vector<uint8_t> taller(size_t(whole.width) * tallerRows * 3);
    Qov::COutputBuffer tallerBuffer{1, 9, whole.width, tallerRows, size_t(whole.width) * 3, taller.data()};
    QVERIFY(strips.render(top, tallerRows, tallerBuffer));
    QVERIFY(
        QovTest::largestDifference(imageOfRows(taller, whole.width), wholeImage.copy(0, top, whole.width, tallerRows))
        > 16);
}

void CRenderStripsTest::onePassWithReleasedRowsMatchesWholeRender()
{
    // Rows converted band by band, bands rendered as soon as their rows are in and rows released
    // behind them (their memory moved under the next rows): the output of a whole render, and the
    // source's memory never holds much more than the rows in flight.
    const Qov::Codecs::CImageBuffer tiled = tiledThrice(m_buffer);
    const uint32_t width = tiled.width;
    const uint32_t height = tiled.height;
    // Grain included: the band source is given the whole source's identity, which seeds the grain.
    const Qov::Dictionary params = presetNamed("framed");
    const Qov::CRenderSourcePtr whole = Qov::CRenderSource::fromBuffer(tiled, m_metadata.iccProfile, 1);
    Qov::Agent wholeAgent(whole);
    CRendered expected;
    QVERIFY(renderWhole(wholeAgent.AddTarget("whole", 1, params), 0, expected));

    const auto bands = Qov::CRenderSourceBands::create(width, height, 3, 8, m_metadata.iccProfile);
    QVERIFY(bands);
    bands->setContentId(whole->contentId());
    Qov::Agent agent(bands->source());
    const Qov::CStripRenderer strips(*agent.AddTarget("bands", 1, params), 0);
    QCOMPARE(strips.outputSize().Height(), expected.height);
    const int bandHeight = 48;
    const int bandCount = (expected.height + bandHeight - 1) / bandHeight;
    std::vector<int> firstRow(size_t(bandCount) + 1, int(height));
    std::vector<int> endRow(size_t(bandCount), 0);
    for (int band = 0; band < bandCount; ++band)
        strips.sourceRowsFor(band * bandHeight, std::min(bandHeight, expected.height - band * bandHeight),
                             firstRow[size_t(band)], endRow[size_t(band)]);
    for (int band = bandCount; band-- > 0;)
        firstRow[size_t(band)] = std::min(firstRow[size_t(band)], firstRow[size_t(band) + 1]);

    CRendered banded{expected.width, expected.height, 1, std::vector<uint8_t>(expected.bytes.size(), 0)};
    // Rows read by a band and the 64 converted ahead, in huge pages, one more at each end.
    const Qov::CFloatImage& pixels = bands->source()->level(0);
    const size_t rowBytes = size_t(width) * 3 * sizeof(float);
    const size_t hugePage = size_t(2) << 20;
    size_t mostRowsRead = 0;
    for (int band = 0; band < bandCount; ++band)
        mostRowsRead = std::max(mostRowsRead, size_t(endRow[size_t(band)] - firstRow[size_t(band)]));
    const size_t inFlight = ((mostRowsRead + 64) * rowBytes + hugePage - 1) / hugePage * hugePage + 2 * hugePage;
    QVERIFY2(inFlight < pixels.bytes() * 3 / 4, "the fixture is too small to tell the rows in flight from the whole");
    size_t mostResident = 0;
    int next = 0;
    for (uint32_t y = 0; y < height || next < bandCount;) {
        if (y < height) {
            const uint32_t rows = std::min<uint32_t>(64, height - y);
            bands->convertRows(y, rows, tiled.row(y), tiled.strideBytes);
            y += rows;
        }
        for (; next < bandCount && endRow[size_t(next)] <= int(y); ++next) {
            const int top = next * bandHeight;
            const int rows = std::min(bandHeight, expected.height - top);
            Qov::COutputBuffer buffer{1,
                                      9,
                                      banded.width,
                                      rows,
                                      size_t(banded.width) * 3,
                                      banded.bytes.data() + size_t(top) * banded.width * 3};
            QVERIFY(strips.render(top, rows, buffer));
            bands->releaseRowsBefore(uint32_t(firstRow[size_t(next) + 1]));
            mostResident = std::max(mostResident, residentBytes(pixels.pixels(), pixels.bytes()));
        }
    }
    QOV_COMPARE_IMAGES(imageOf(banded), imageOf(expected), 0, 0);
    QVERIFY2(mostResident <= inFlight, qPrintable(QStringLiteral("the source held %1 KiB at once, the rows in flight "
                                                                 "take %2 KiB")
                                                      .arg(mostResident >> 10)
                                                      .arg(inFlight >> 10)));
}

void CRenderStripsTest::topDownRenderConvertsOnlyTheRowsInFlight_data()
{
    QTest::addColumn<QString>("preset");
    QTest::addColumn<bool>("inBands");
    // The most of the picture's rows held at once: a band's rows, the rows its stages read around
    // it and the rows converted ahead; a tilted column reads a slanted run of rows.
    QTest::addColumn<double>("mostShare");
    QTest::newRow("film look") << "film" << true << 0.5;
    QTest::newRow("outside frame") << "framed" << true << 0.5;
    QTest::newRow("crop and tilted horizon") << "tilted" << true << 0.5;
    // The bands go from the bottom, or across: the output is held, the source still streams.
    QTest::newRow("crop and half turn") << "cropped" << true << 1.0 / 3;
    QTest::newRow("crop, horizon and quarter turn") << "turned" << true << 0.75;
}

void CRenderStripsTest::topDownRenderConvertsOnlyTheRowsInFlight()
{
    // A save renders from the top down over a source that has not converted its pixels yet: the
    // rows are converted as the bands reach them and given back behind them, the source itself is
    // never converted, and the pixels are those of a whole render of a converted source.
    QFETCH(QString, preset);
    QFETCH(bool, inBands);
    QFETCH(double, mostShare);
    const Qov::Codecs::CImageBuffer tiled = tiledThrice(m_buffer);
    const Qov::Dictionary params = presetNamed(preset);
    const Qov::CRenderSourcePtr whole = Qov::CRenderSource::fromBuffer(tiled, m_metadata.iccProfile, 1);
    Qov::Agent wholeAgent(whole);
    CRendered expected;
    QVERIFY(renderWhole(wholeAgent.AddTarget("whole", 1, params), 0, expected));

    const Qov::CRenderSourcePtr unconverted =
        Qov::CRenderSource::fromBufferOnFirstUse(tiled, m_metadata.iccProfile, 1, nullptr, nullptr, whole->contentId());
    QVERIFY(unconverted);
    Qov::Agent agent(unconverted);
    Qov::CStreamingRender strips(*agent.AddTarget("top down", 1, params), 0);
    QCOMPARE(strips.convertsInBands(), inBands);
    QCOMPARE(strips.outputSize().Width(), expected.width);
    QCOMPARE(strips.outputSize().Height(), expected.height);
    CRendered banded{expected.width, expected.height, 1, std::vector<uint8_t>()};
    QVERIFY(strips.run(1, 9, [&](const uint8_t* rows, size_t stride, int count) {
        for (int row = 0; row < count; ++row)
            banded.bytes.insert(banded.bytes.end(), rows + stride * size_t(row),
                                rows + stride * size_t(row) + size_t(expected.width) * 3);
        return true;
    }));
    QCOMPARE(banded.bytes.size(), expected.bytes.size());
    QOV_COMPARE_IMAGES(imageOf(banded), imageOf(expected), 0, 0);
    // A streaming render runs once.
    QVERIFY(!strips.run(1, 9, [](const uint8_t*, size_t, int) { return true; }));
    const uint32_t mostHeld = strips.mostSourceRowsHeld();
    if (inBands) {
        QCOMPARE(unconverted->memoryBytes(), size_t(0));
        // A band's rows and the rows its stages read around it, never the picture.
        QVERIFY2(mostHeld > 0 && mostHeld <= uint32_t(tiled.height * mostShare),
                 qPrintable(QStringLiteral("%1 of %2 source rows held at once").arg(mostHeld).arg(tiled.height)));
    } else {
        QCOMPARE(mostHeld, 0u);
        QVERIFY(unconverted->memoryBytes() > 0);
    }
}

void CRenderStripsTest::streamedSaveMakesTheProcessFileCalls_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("renameFails");
    QTest::newRow("a JPEG") << QStringLiteral("saved.jpg") << false;
    QTest::newRow("a TIFF") << QStringLiteral("saved.tif") << false;
    QTest::newRow("a JPEG whose rename fails") << QStringLiteral("saved.jpg") << true;
}

void CRenderStripsTest::streamedSaveMakesTheProcessFileCalls()
{
    // The program's streamed save: the engine renders bands of rows, the framework's band saver
    // writes them. Its writes and its rename are the process's file calls, the ones set here through
    // the codec layer, whichever library makes them; a rename that fails is a failed save that
    // leaves no file.
    QFETCH(QString, name);
    QFETCH(bool, renameFails);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const std::string path = folder.filePath(name).toStdString();
    CWatchedFileCalls calls(renameFails);
    const Qov::Codecs::CFileCallsOverride watched(calls);

    Qov::Agent agent(Qov::CRenderSource::fromBuffer(m_buffer, m_metadata.iccProfile, 1));
    Qov::CStreamingRender render(*agent.AddTarget("saved", 1, filmLook()), 0);
    const Qov::Size size = render.outputSize();
    Qov::CImageBandSaver saver;
    Qov::ImageStatus status;
    QVERIFY(saver.Open(path, size.Width(), size.Height(), Qov::kSampleLayoutRGB, Qov::kSampleTypeUInt8,
                       Qov::Dictionary(), nullptr, status));
    QVERIFY(render.run(1, 9, [&](const uint8_t* rows, size_t stride, int count) {
        return saver.WriteRows(rows, stride, count, status);
    }));
    QCOMPARE(saver.Finish(status), !renameFails);
    QVERIFY(calls.writes > 0);
    QCOMPARE(calls.renamedTo, QString::fromStdString(path));
    QCOMPARE(QFileInfo::exists(QString::fromStdString(path)), !renameFails);
}

void CRenderStripsTest::wholeLoadAndBandedDecodeShowOneGrain()
{
    // One photo, read the two ways the program reads a file: loaded whole (the window's preview and
    // saves) and decoded band by band into strips (the streamed save). The grain is the photo's
    // own either way, so the two renders of a grain look are the same pixels.
    const QString path = QovTest::testDataDir() + "/photos/" + kPhoto;
    Qov::ImageStatus status;
    Qov::Image* image = Qov::LoadFullImage(path.toStdString(), Qov::Dictionary(), status);
    QVERIFY(image);
    CRendered whole;
    {
        Qov::Agent agent(image);
        image->Release(); // the agent keeps its own reference
        QVERIFY(renderWhole(agent.AddTarget("whole", 1, filmLook()), 0, whole));
    }

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.constData());
    Qov::Codecs::CJpegBandDecoder decoder;
    QVERIFY(decoder.open(data, size_t(bytes.size())).ok());
    const auto bands = Qov::CRenderSourceBands::create(decoder.width(), decoder.height(), 3, 8, m_metadata.iccProfile);
    QVERIFY(bands);
    bands->setContentId(Qov::CRenderSourceBands::contentIdOfEncoded(data, size_t(bytes.size())));
    std::vector<uint8_t> rows(size_t(decoder.width()) * 3 * 16);
    while (decoder.nextRow() < decoder.height()) {
        const uint32_t y = decoder.nextRow();
        uint32_t decoded = 0;
        QVERIFY(decoder.readRows(rows.data(), size_t(decoder.width()) * 3, 16, decoded).ok());
        QVERIFY(decoded > 0);
        bands->convertRows(y, decoded, rows.data(), size_t(decoder.width()) * 3);
    }
    Qov::Agent agent(bands->source());
    const Qov::CStripRenderer strips(*agent.AddTarget("bands", 1, filmLook()), 0);
    CRendered banded;
    QVERIFY(renderInStrips(strips, 40, banded));
    QOV_COMPARE_IMAGES(imageOf(banded), imageOf(whole), 0, 0);

    // The grain really is there and seeded: another identity gives other pixels.
    bands->setContentId(Qov::CRenderSourceBands::contentIdOfEncoded(data, size_t(bytes.size()) - 1));
    Qov::Agent reseeded(bands->source());
    CRendered other;
    QVERIFY(renderInStrips(Qov::CStripRenderer(*reseeded.AddTarget("reseeded", 1, filmLook()), 0), 40, other));
    QVERIFY(other.bytes != whole.bytes);
}

void CRenderStripsTest::pyramidWithoutTheFullSize()
{
    // A preview of a source not converted yet reads the pyramid: it is built from the stored rows
    // without converting the full size, and holds the values of the pyramid of a converted source.
    const Qov::Codecs::CImageBuffer tiled = tiledThrice(m_buffer);
    const Qov::CRenderSourcePtr converted = Qov::CRenderSource::fromBuffer(tiled, m_metadata.iccProfile, 1);
    const Qov::CRenderSourcePtr unconverted =
        Qov::CRenderSource::fromBufferOnFirstUse(tiled, m_metadata.iccProfile, 1, nullptr, nullptr, 1);
    QVERIFY(converted && unconverted);
    QVERIFY(unconverted->levelCount() > 2);
    size_t pyramidBytes = 0;
    for (int n = unconverted->levelCount() - 1; n >= 1; --n) {
        const Qov::CFloatImage& level = unconverted->level(n);
        const Qov::CFloatImage& reference = converted->level(n);
        QCOMPARE(level.width, reference.width);
        QCOMPARE(level.height, reference.height);
        QVERIFY(level.pixels() && std::equal(level.pixels(), level.pixels() + level.bytes() / sizeof(float),
                                             reference.pixels()));
        pyramidBytes += level.bytes();
    }
    QCOMPARE(unconverted->memoryBytes(), pyramidBytes);
    // The full size is converted when a render first reads it, to the same values.
    const Qov::CFloatImage& full = unconverted->level(0);
    QVERIFY(full.pixels());
    QVERIFY(std::equal(full.pixels(), full.pixels() + full.bytes() / sizeof(float), converted->level(0).pixels()));
}

void CRenderStripsTest::pyramidWhileTheFullSizeConverts()
{
    // A render reading the full size and a preview reading the pyramid of one source at once (as
    // a save's whole-picture conversion ahead and the screen's preview do): the pyramid is the
    // halving of the converted full size, never of a part of it.
    const Qov::Codecs::CImageBuffer tiled = tiledThrice(m_buffer);
    const Qov::CRenderSourcePtr converted = Qov::CRenderSource::fromBuffer(tiled, m_metadata.iccProfile, 1);
    QVERIFY(converted);
    const Qov::CFloatImage& reference = converted->level(2);
    for (int round = 0; round < 12; ++round) {
        const Qov::CRenderSourcePtr source =
            Qov::CRenderSource::fromBufferOnFirstUse(tiled, m_metadata.iccProfile, 1, nullptr, nullptr, 1);
        QVERIFY(source);
        std::latch start(2);
        std::thread render([&] {
            start.arrive_and_wait();
            source->level(0);
        });
        start.arrive_and_wait();
        // The render takes the pending rows first, most rounds; the preview then halves the full size.
        std::this_thread::sleep_for(std::chrono::microseconds(200 * (round % 4)));
        const Qov::CFloatImage& level = source->level(2);
        render.join();
        QCOMPARE(level.width, reference.width);
        QVERIFY2(level.pixels() && std::equal(level.pixels(), level.pixels() + level.bytes() / sizeof(float),
                                              reference.pixels()),
                 qPrintable(QStringLiteral("round %1").arg(round)));
    }
}

void CRenderStripsTest::badRequestsFail()
{
    // Bands outside the output or buffers of the wrong size are refused.
    const auto bands = bandSource(m_buffer, m_metadata.iccProfile);
    Qov::Agent agent(bands->source());
    Qov::Target* target = agent.AddTarget("bad", 1, filmLook());
    const Qov::CStripRenderer strips(*target, 1);
    const Qov::Size size = strips.outputSize();
    QCOMPARE(size.Width(), int(m_buffer.width) / 2);
    std::vector<uint8_t> band(size_t(size.Width()) * 8 * 3);
    Qov::COutputBuffer buffer{1, 9, size.Width(), 8, size_t(size.Width()) * 3, band.data()};
    QVERIFY(!strips.render(size.Height() - 4, 8, buffer));
    QVERIFY(!strips.render(-1, 8, buffer));
    Qov::COutputBuffer narrow{1, 9, size.Width() - 1, 8, size_t(size.Width()) * 3, band.data()};
    QVERIFY(!strips.render(0, 8, narrow));
    QVERIFY(strips.render(0, 8, buffer));
}

QOV_TEST_GUILESS_MAIN(CRenderStripsTest)
#include "tst_renderStrips.moc"
