// Times the film operations on a 24-megapixel frame (6000 x 4000), tiled in
// 512-pixel tiles over every core, as a full render and as a 1/8 preview.
// Presets: a B&W film with grain, vignetting and a frame; a colour film with
// grain and a light leak. Figures only; nothing passes or fails.

#include <QovFilmOps/artisticVignetteOperation.h>
#include <QovFilmOps/filmRenderingOperation.h>
#include <QovFilmOps/frameOperation.h>
#include <QovFilmOps/grainOperation.h>
#include <QovFilmOps/lightLeakOperation.h>

#include <qovBuildTree.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace {

using namespace Qov;
using namespace Qov::Film;

constexpr int kFullWidth = 6000;
constexpr int kFullHeight = 4000;
// At full size this gives 12 columns by 8 rows, 96 tiles; the 750 x 500 preview has only 2, so at
// most two threads find work there.
constexpr int kTile = 512;

std::string dataDir()
{
    return QovBuildTree::path(QOV_ENGINE_DATA_DIR);
}

std::vector<float> makePicture(int w, int h)
{
    std::vector<float> rgb(size_t(w) * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float* p = &rgb[(size_t(y) * w + x) * 3];
            p[0] = 0.02f + 0.6f * float(x) / float(w);
            p[1] = 0.02f + 0.6f * float(y) / float(h);
            p[2] = 0.18f;
        }
    return rgb;
}

// Runs the operations over the picture in tiles on every core (in place; the
// operations of these presets need no margin).
void renderTiled(const std::vector<std::unique_ptr<IPixelOperation>>& ops, std::vector<float>& rgb, int w, int h,
                 double scale)
{
    const int tilesX = (w + kTile - 1) / kTile, tilesY = (h + kTile - 1) / kTile;
    std::atomic<int> next{0};
    auto work = [&] {
        // The atomic counter gives each tile index to one thread. Tiles do not overlap, so the
        // threads write separate pixels without a lock.
        for (int t = next++; t < tilesX * tilesY; t = next++) {
            const int x0 = (t % tilesX) * kTile, y0 = (t / tilesX) * kTile;
            // The view points into the whole picture, so its row step is the full width in floats,
            // not the tile's. Edge tiles are cut: the last full-size column starts at x = 5632 and
            // is 368 pixels wide.
            CTileView view{&rgb[(size_t(y0) * w + x0) * 3],
                           std::min(kTile, w - x0),
                           std::min(kTile, h - y0),
                           std::ptrdiff_t(w) * 3,
                           x0,
                           y0,
                           scale};
            // Each operation finishes the tile before the next reads its result from the same
            // pixels. The threads share the operation objects, so process must allow concurrent
            // calls.
            for (const auto& op : ops)
                op->process(view, view);
        }
    };
    std::vector<std::thread> threads;
    // Counts from 1 because the calling thread works too. hardware_concurrency may return 0, and
    // then no thread is added.
    for (unsigned i = 1; i < std::max(1u, std::thread::hardware_concurrency()); ++i)
        threads.emplace_back(work);
    work();
    // The workers use this function's locals by reference, so they must end before it returns.
    for (auto& thread : threads)
        thread.join();
}

std::vector<std::unique_ptr<IPixelOperation>> preset(bool blackAndWhite)
{
    Qov::Dictionary params;
    if (blackAndWhite) {
        params.SetValueForKey("ColorRenderingType", Qov::Value("KodakTriX400"));
        params.SetValueForKey("GrainType", Qov::Value("KodakTriX400"));
        params.SetValueForKey("ArtisticVignettingCornerAttenuation", Qov::Value(int32_t(40)));
        params.SetValueForKey("FrameID", Qov::Value("17"));
    } else {
        params.SetValueForKey("ColorRenderingType", Qov::Value("KodakPortra400"));
        params.SetValueForKey("GrainType", Qov::Value("KodakPortra400"));
        params.SetValueForKey("EdgeTextureID", Qov::Value("lightleak04"));
    }
    const std::string looks = dataDir() + "/FilmLooks.lua";
    std::vector<std::unique_ptr<IPixelOperation>> ops;
    ops.push_back(std::make_unique<CFilmRenderingOperation>(looks, dataDir() + "/lsn.gpa"));
    ops.push_back(std::make_unique<CGrainOperation>(dataDir() + "/lsn.gpa", looks));
    ops.push_back(std::make_unique<CArtisticVignetteOperation>());
    ops.push_back(std::make_unique<CLightLeakOperation>(dataDir() + "/Resources"));
    ops.push_back(std::make_unique<CFrameOperation>(dataDir() + "/Resources"));
    // prepare gets the full frame size even for the preview; the reduction reaches the operations
    // through the scale in each tile view.
    const CImageInfo info{false, kFullWidth, kFullHeight};
    std::vector<std::unique_ptr<IPixelOperation>> active;
    // An operation that fails to prepare or has no effect is dropped without a message, and the
    // rest keep their order. The count in the benchmark's label shows how many ran.
    for (auto& op : ops)
        if (op->prepare(params, info) && !op->isNeutral())
            active.push_back(std::move(op));
    return active;
}

void filmPreset(benchmark::State& state)
{
    const bool blackAndWhite = state.range(0) != 0;
    const double scale = state.range(1) != 0 ? 0.125 : 1.0;
    const int w = int(kFullWidth * scale), h = int(kFullHeight * scale);
    const auto ops = preset(blackAndWhite);
    const std::vector<float> source = makePicture(w, h);
    std::vector<float> rgb;
    for (auto _ : state) {
        // The operations overwrite the picture, so each pass starts from a fresh copy, made while
        // the clock is stopped.
        state.PauseTiming();
        rgb = source;
        state.ResumeTiming();
        renderTiled(ops, rgb, w, h, scale);
        benchmark::DoNotOptimize(rgb.data());
    }
    state.SetLabel(std::string(blackAndWhite ? "B&W film, grain, vignette, frame" : "colour film, grain, leak")
                   + (scale < 1. ? ", preview 1/8" : ", full 24 MP") + ", operations " + std::to_string(ops.size()));
}

} // namespace

// The first argument selects the B&W film, the second the preview. Wall time is used because CPU
// time would by default cover only the main thread, not the workers.
BENCHMARK(filmPreset)
    ->Args({1, 0})
    ->Args({1, 1})
    ->Args({0, 0})
    ->Args({0, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK_MAIN();
