/*
 * Times two pieces of curve and mask work in-process with Google Benchmark, then hands over to the
 * editor-window run. The mask list is made once, outside the timed loop; each iteration builds a
 * fresh parameter builder from it and sends the result to a sink engine that only stores the array
 * it is given. The curve benchmark sets the same five anchors again and reads the whole table in
 * each iteration.
 */
#include "curvesMasksWindow.h"

#include <luminosityMask/LocalParametersBuilder.h>
#include <processEngine/IProcessEngine.h>
#include <toneCurves/ToneCurvesSplineInterpolator.h>

#include <benchmark/benchmark.h>

#include <string_view>

namespace {

// Takes the list as the document engine would (a copy), renders nothing.
class CSinkEngine final : public IProcessEngine
{
public:
    QByteArray serialize() const override { return {}; }
    void deserialize(const QByteArray&, bool, const QString&) override {}
    bool equal(const QByteArray& a, const QByteArray& b) const override { return a == b; }
    QString id() const override { return QStringLiteral("sink"); }
    bool isPictureLoaded() const override { return true; }
    bool isImageProcessingNeeded(const QByteArray&, const QByteArray&) const override { return false; }
    void onCEPropertyValueArrayChanged(const std::string&, const Qov::ValueArray& value) override { m_last = value; }

private:
    Qov::ValueArray m_last;
};

QList<LuminosityMaskItem> masks(int count, int strokesEach, int pointsEach)
{
    QList<LuminosityMaskItem> list;
    for (int m = 0; m < count; ++m) {
        LuminosityMaskItem item;
        item.id = m + 1;
        item.exposure = float(m % 50);
        for (int s = 0; s < strokesEach; ++s) {
            BrushStroke stroke;
            stroke.size = 40;
            // Strokes 0, 3, 6 and 9 erase, so a mask of ten strokes holds four Erase and six Add.
            stroke.type = s % 3 == 0 ? Erase : Add;
            // Coordinates are fractions below 1: with 100 points x runs from 0 to 0.99, and with
            // ten strokes y runs from 1/11 to 10/11.
            for (int p = 0; p < pointsEach; ++p)
                stroke.points.append(QPointF(p / double(pointsEach), (s + 1) / double(strokesEach + 1)));
            item.strokes.append(stroke);
        }
        list.append(item);
    }
    return list;
}

void BM_buildAndSendMasks(benchmark::State& state)
{
    const QList<LuminosityMaskItem> list = masks(100, 10, 100);
    CSinkEngine engine;
    uint32_t hash = 0;
    for (auto _ : state) {
        LocalParametersBuilder builder(true, list);
        builder.buildIntoEgine(&engine);
        hash ^= builder.hash();
    }
    benchmark::DoNotOptimize(hash);
    state.counters["points"] = 100.0 * 10 * 100;
}
BENCHMARK(BM_buildAndSendMasks)->Unit(benchmark::kMillisecond);

void BM_curveEditorSamples(benchmark::State& state)
{
    ToneCurvesQovSplineInterpolator curve;
    const ToneCurvesPoints anchors{{0, 0}, {64, 40}, {128, 90}, {192, 200}, {255, 255}};
    double sum = 0;
    for (auto _ : state) {
        // Set inside the loop, so the cost of taking new anchors counts along with the 256 reads.
        curve.setAnchors(anchors);
        for (int i = 0; i < 256; ++i)
            sum += curve.valueAt(i);
    }
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_curveEditorSamples)->Unit(benchmark::kMicrosecond);

} // namespace

// The builder and the curve table first, then the window figures (left out
// with --no-window).
int main(int argc, char** argv)
{
    // Initialize removes the flags it knows from argv, so the loop below still finds --no-window.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]) == "--no-window")
            return 0;
    }
    return CurvesMasksWindowBench::run(argc, argv);
}
