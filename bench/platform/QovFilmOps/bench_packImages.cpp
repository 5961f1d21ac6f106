// Times the decode of one texture, light-leak and frame image of the packs
// (2400 x 1600 grey, RGB and RGBA PNGs): whole, as full-size renders and
// previews read them, and as the 1/8 copy (with its coarser levels) that
// thumbnails read. The cache is emptied before each decode. Figures only;
// nothing passes or fails.

#include <QovFilmOps/filmAssets.h>

#include <qovBuildTree.h>

#include <benchmark/benchmark.h>

#include <string>

namespace {

const char* const kImages[] = {"Textures/texture01.png", "Defects/lightleak02.png", "Framing/8.png"};

std::string imagePath(int index)
{
    return QovBuildTree::path(QOV_ENGINE_DATA_DIR) + "/Resources/" + kImages[index];
}

void wholeImage(benchmark::State& state)
{
    const std::string path = imagePath(int(state.range(0)));
    for (auto _ : state) {
        const auto image = Qov::Film::loadPng(path);
        if (!image) {
            state.SkipWithError("the image does not decode");
            return;
        }
        benchmark::DoNotOptimize(image->rgba.data());
    }
    state.SetLabel(kImages[state.range(0)]);
}

void reducedCopy(benchmark::State& state)
{
    const std::string path = imagePath(int(state.range(0)));
    const size_t budget = Qov::Film::setPngCacheBudget(0);
    for (auto _ : state) {
        Qov::Film::setPngCacheBudget(0);
        Qov::Film::setPngCacheBudget(budget);
        const auto image = Qov::Film::cachedReducedPng(path, 3);
        if (!image) {
            state.SkipWithError("the image does not decode");
            return;
        }
        benchmark::DoNotOptimize(image->rgba.data());
    }
    state.SetLabel(kImages[state.range(0)]);
}

} // namespace

BENCHMARK(wholeImage)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(reducedCopy)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
