// What a target's stage cache keeps between renders of one region: the resampled picture, and the
// input of the pixel stage an edit changed, so that the next edit of that stage starts there.

#include "engineTestUtil.h"
#include "pipeline.h"
#include "renderer.h"
#include "stageCache.h"

#include <qovBuildTree.h>

#include <Qov/Engine.h>

#include <QtTest>

using namespace EngineTest;

namespace {

constexpr int kWidth = 64;
constexpr int kHeight = 48;

// Exposure and vibrancy on: two per-pixel stages, before the output conversion.
Qov::Dictionary exposureAndVibrancy(double exposure, int vibrancy)
{
    return Qov::Dictionary::FromEntries(
        {{"ExposureBias", Qov::Value(exposure)}, {"VibrancyIntensity", Qov::Value(int32_t(vibrancy))}});
}

} // namespace

class CStageKeepingTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void keepsTheInputOfTheEditedStage();
};

void CStageKeepingTest::initTestCase()
{
    QCOMPARE(EngineTest::startEngineWithFilmData(QovBuildTree::path(QOV_ENGINE_DATA_DIR)), int(Qov::Engine::kStarted));
}

void CStageKeepingTest::cleanupTestCase()
{
    Qov::Engine::Finalize();
}

// An edit of the first pixel stage keeps nothing new (its input is the resampled picture, kept
// already); an edit of the second keeps that stage's input.
void CStageKeepingTest::keepsTheInputOfTheEditedStage()
{
    const Qov::CRenderSourcePtr source = Qov::CRenderSource::fromBuffer(makeBuffer(kWidth, kHeight,
                                                                                   [](int x, int y, uint8_t* rgb) {
                                                                                       rgb[0] = uint8_t(x * 4);
                                                                                       rgb[1] = uint8_t(y * 5);
                                                                                       rgb[2] = 128;
                                                                                   }),
                                                                        {});
    QVERIFY(source);
    Qov::CPrepareContext context;
    context.sourceWidth = source->width();
    context.sourceHeight = source->height();
    context.sourceIcc = &source->iccProfile();
    context.contentId = source->contentId();
    const Qov::CPipeline first(exposureAndVibrancy(0.3, 20), context);
    const Qov::CPipeline exposureEdited(exposureAndVibrancy(-0.2, 20), context);
    const Qov::CPipeline vibrancyEdited(exposureAndVibrancy(-0.2, 45), context);
    // The stages: exposure, vibrancy, output conversion. The first edit changes the first stage,
    // the second edit the second one.
    QCOMPARE(first.pixelStages().size(), size_t(3));
    QCOMPARE(exposureEdited.stageHash(0), first.stageHash(0));
    QVERIFY(exposureEdited.stageHash(1) != first.stageHash(1));
    QCOMPARE(vibrancyEdited.stageHash(1), exposureEdited.stageHash(1));
    QVERIFY(vibrancyEdited.stageHash(2) != exposureEdited.stageHash(2));

    Qov::CStageCache cache;
    std::vector<uint8_t> pixels(size_t(kWidth) * kHeight * 3);
    auto render = [&](const Qov::CPipeline& pipeline) {
        Qov::COutputBuffer output{1, 9, kWidth, kHeight, size_t(kWidth) * 3, pixels.data()};
        Qov::CRenderRequest request;
        request.source = source.get();
        request.pipeline = &pipeline;
        request.width = kWidth;
        request.height = kHeight;
        request.output = &output;
        request.cache = &cache;
        return Qov::render(request) == Qov::ERenderStatus::Ok;
    };
    // Per-pixel stages need no padding: a kept stage is the region's floats.
    const size_t region = size_t(kWidth) * kHeight * 3 * sizeof(float);
    QVERIFY(render(first));
    QCOMPARE(cache.bytes(), region);
    QVERIFY(render(exposureEdited));
    QCOMPARE(cache.bytes(), region);
    QVERIFY(render(vibrancyEdited));
    QCOMPARE(cache.bytes(), 2 * region);
}

QOV_TEST_GUILESS_MAIN(CStageKeepingTest)
#include "tst_stageKeeping.moc"
