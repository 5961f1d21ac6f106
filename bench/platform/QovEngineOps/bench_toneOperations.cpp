// Timings of the tone and colour operations over a 24-megapixel float
// picture (6000 x 4000, linear RGB) on worker threads:
//  - each operation alone, over the whole picture in 512-pixel tiles;
//  - a full render with every operation on, each tile running the whole
//    chain (padded by the sum of the overlaps, as the engine does);
//  - the same at preview scale (a quarter of the size each way);
//  - the neutral dictionary (every operation skipped).
// Each figure is the median wall time, followed in brackets by the
// process CPU time divided by the thread count: on a machine shared with
// other work that second figure is what the threads would take alone.
// Usage: bench_toneOperations [threads] [runs] [tile size]

#include <QovPixelOperation/operationRegistry.h>

#include <Qov/LuaSerializer.h>

#include "benchMedian.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <time.h>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kFullWidth = 6000;
constexpr int kFullHeight = 4000;
// Not a constant because the third argument can replace it. The workers read it without a lock, so
// it may change only while none are running, as main does before the first timing.
int kTile = 512;

// Owns one operation together with the settings its last prepare call gave it. The same objects
// serve the single, chained, preview and neutral timings, so what a timing measures depends on the
// prepare call before it.
struct COperation
{
    std::string name;
    std::unique_ptr<Qov::IPixelOperation> operation;
};

// Every operation of the library, in the pipeline's order.
std::vector<COperation> makeOperations()
{
    std::vector<COperation> ops;
    // The order of the registry is kept, because timeChain runs the operations in the order of
    // this vector.
    for (const Qov::CPixelOperationEntry& entry : Qov::registeredPixelOperations())
        ops.push_back({entry.name, entry.make({})});
    return ops;
}

// Lua text whose variable name must match the name main passes to the serializer. An operation
// left neutral by these settings would be skipped by timeChain, and the full-render figure would
// then no longer cover it.
const char* const kEverythingOn =
    "params = {WhiteBalanceRawTemperature = 4300, WhiteBalanceRawTint = 12, ExposureBias = 0.3, HLRActive = true, "
    "LightingV3Shadows = 30, LightingV3Highlights = -20, LightingV3MidTones = 10, LightingV3BlackPoint = 5, "
    "HazeRemovalActive = true, DehazingValue = 15, ColorModeContrast = 25, LightingV2LocalContrastAmount = 40, "
    "ContrastEnhancementActive = true, ContrastEnhancementGlobalIntensity = 30, "
    "ContrastEnhancementHighlightIntensity = 10, ContrastEnhancementMidlightIntensity = 10, "
    "ContrastEnhancementLowlightIntensity = 10, VibrancyIntensity = 20, "
    "HSLActive = true, HSLMaster = {Hue = 0, Saturation = 10}, HSLHueSlices = {{Label = \"Red\", FadeInStart = 325, "
    "FadeInEnd = 340, FadeOutStart = 9, FadeOutEnd = 26, Hue = 10, Saturation = 10, Luminance = 5, Uniformity = 0}, "
    "{Label = \"Blue\", FadeInStart = 195, FadeInEnd = 210, FadeOutStart = 245, FadeOutEnd = 268, Hue = -5, "
    "Saturation = 20, Luminance = -10, Uniformity = 0}}, ChannelMixerRed = 10, ChannelMixerBlue = -20, "
    "ColorModeFilter = \"WarmTone\", ColorModeFilterIntensity = 80, ToneCurveMasterPoints = {0, 0, 0.25, 0.22, 0.75, 0.8, 1, 1}, "
    "ToneCurveBluePoints = {0, 0.05, 1, 1}, HighlightToningStyle = \"Sepia\", LowlightToningStyle = \"Custom\", "
    "LowlightToningCustomHue = 210, ToningActive = true, ToningMode = \"split\", NoiseActive = true, "
    "NoiseLuminance = 60, NoiseChrominanceAuto = true, NoiseRemovalMethod = \"standard\", BlurActive = true, "
    "BlurIntensity = 0.5}";

// A picture of interleaved RGB floats without row padding, so pixels must hold width * height * 3
// values.
struct CPlane
{
    int width = 0, height = 0;
    std::vector<float> pixels;
    // Gives a window into the plane without copying, valid as long as pixels is not resized. The
    // position is passed on in picture coordinates. In a plane 6000 wide, x = 512 and y = 1 start
    // at float (6000 + 512) * 3 = 19536.
    Qov::CTileView view(int x, int y, int w, int h, double scale)
    {
        return {pixels.data() + (std::ptrdiff_t(y) * width + x) * 3, w, h, std::ptrdiff_t(width) * 3, x, y, scale};
    }
};

CPlane makePicture(int w, int h)
{
    CPlane p{w, h, std::vector<float>(std::size_t(w) * h * 3)};
    std::vector<std::thread> workers;
    // Fixed rather than taken from the command line: rows and random seeds are dealt out by thread
    // number, so the picture stays the same whatever thread count is being timed.
    const int threads = 8;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&, t] {
            // The + 1 keeps the eight noise sequences distinct. This generator turns a seed of 0
            // into 1, so seeding with t would give threads 0 and 1 the same noise.
            std::minstd_rand random(unsigned(t + 1));
            std::uniform_real_distribution<float> noise(-0.02f, 0.02f);
            // Each thread takes every eighth row, so no two threads write the same row and no lock
            // is needed.
            for (int y = t; y < h; y += threads) {
                float* row = p.pixels.data() + std::size_t(y) * w * 3;
                for (int x = 0; x < w; ++x) {
                    const float u = float(x) / w, v = float(y) / h;
                    // Red climbs to about 1.1 at the right edge, which puts values above 1 in the
                    // input. The clamp keeps noise from making a channel negative, as it otherwise
                    // could where blue fades towards 0.
                    row[3 * x] = std::max(0.f, 0.02f + 1.1f * u * u + noise(random));
                    row[3 * x + 1] = std::max(0.f,
                                              0.05f + 0.5f * v * (0.5f + 0.5f * std::sin(40.f * u)) + noise(random));
                    // The 64-pixel checkerboard adds steps of 0.1 in blue, giving hard edges among
                    // the smooth gradients.
                    row[3 * x + 2] = std::max(0.f, 0.4f * (1.f - u) + ((x / 64 + y / 64) % 2) * 0.1f + noise(random));
                }
            }
        });
    }
    for (auto& w0 : workers)
        w0.join();
    return p;
}

// Runs `job(tileIndex)` for every tile on `threads` workers.
template <typename Job>
void forEachTile(int tiles, int threads, Job&& job)
{
    std::atomic<int> next{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&] {
            // The shared counter hands out each index once, and a worker that finishes early
            // simply takes the next tile. The counter runs past the tile count by one for each
            // worker, which does no harm because the index is tested before use.
            for (int i = next++; i < tiles; i = next++)
                job(i);
        });
    }
    // The join makes the callers' timings cover the last tile, and keeps the captured references
    // valid while workers use them.
    for (auto& w : workers)
        w.join();
}

double milliseconds(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// One operation over the whole picture, tile by tile.
double timeOperation(const Qov::IPixelOperation& op, CPlane& in, CPlane& out, double scale, int threads)
{
    // Rounded up so that partial tiles at the right and bottom count. With 512-pixel tiles, 6000 x
    // 4000 gives 12 x 8 = 96 tiles, the last column 6000 - 5632 = 368 pixels wide.
    const int tilesX = (in.width + kTile - 1) / kTile, tilesY = (in.height + kTile - 1) / kTile;
    const int margin = op.overlapPx(scale);
    const auto start = Clock::now();
    forEachTile(tilesX * tilesY, threads, [&](int i) {
        const int x0 = (i % tilesX) * kTile, y0 = (i / tilesX) * kTile;
        const int w = std::min(kTile, in.width - x0), h = std::min(kTile, in.height - y0);
        // The input region is the tile plus the margin, cut at the picture's edges. With a margin
        // of 20 the second tile reads from x = 492 for 552 pixels, while the first starts at 0 and
        // reads 532.
        const int ix = std::max(0, x0 - margin), iy = std::max(0, y0 - margin);
        const int iw = std::min(in.width, x0 + w + margin) - ix, ih = std::min(in.height, y0 + h + margin) - iy;
        // The target is the bare tile, smaller than the input region by the margins. Targets of
        // different tiles do not overlap, so the workers can write to the one output plane without
        // a lock.
        Qov::CTileView target = out.view(x0, y0, w, h, scale);
        op.process(in.view(ix, iy, iw, ih, scale), target);
    });
    return milliseconds(start);
}

struct CRect
{
    int x, y, w, h;
};

// Widens a rectangle on all four sides and cuts it to the picture, so at an edge the result grows
// by less than the margin.
CRect grow(CRect r, int margin, int width, int height)
{
    const int x0 = std::max(0, r.x - margin), y0 = std::max(0, r.y - margin);
    const int x1 = std::min(width, r.x + r.w + margin), y1 = std::min(height, r.y + r.h + margin);
    return {x0, y0, x1 - x0, y1 - y0};
}

// The whole chain per tile: the tile is read with the sum of all overlaps
// around it, and each operation writes the region the later ones still need.
double timeChain(const std::vector<COperation>& ops, CPlane& in, CPlane& out, double scale, int threads)
{
    // Borrowed pointers: ops must outlive the call. Neutral operations are left out here, so they
    // add neither work nor overlap.
    std::vector<const Qov::IPixelOperation*> active;
    for (const auto& e : ops)
        if (!e.operation->isNeutral())
            active.push_back(e.operation.get());
    // Entry i is the margin around the tile that operations i and later still need. It is summed
    // from the back: overlaps of 4, 0 and 10 give 14, 10, 10, 0. The final 0 makes the last
    // operation's output exactly the tile.
    std::vector<int> marginAfter(active.size() + 1, 0);
    for (int i = int(active.size()) - 1; i >= 0; --i)
        marginAfter[std::size_t(i)] = marginAfter[std::size_t(i) + 1] + active[std::size_t(i)]->overlapPx(scale);
    const int tilesX = (in.width + kTile - 1) / kTile, tilesY = (in.height + kTile - 1) / kTile;
    const auto start = Clock::now();
    forEachTile(tilesX * tilesY, threads, [&](int i) {
        const CRect tile{(i % tilesX) * kTile, (i / tilesX) * kTile, std::min(kTile, in.width - (i % tilesX) * kTile),
                         std::min(kTile, in.height - (i / tilesX) * kTile)};
        // With nothing active the loop below would write no output, so the tile is copied. This is
        // the path the neutral timing measures.
        if (active.empty()) {
            Qov::CTileView target = out.view(tile.x, tile.y, tile.w, tile.h, scale);
            const Qov::CTileView source = in.view(tile.x, tile.y, tile.w, tile.h, scale);
            for (int y = 0; y < tile.h; ++y)
                std::copy_n(source.rgb + y * source.strideFloats, tile.w * 3, target.rgb + y * target.strideFloats);
            return;
        }
        // Kept per worker and reused from tile to tile. forEachTile starts new threads on each
        // call, so every run allocates them again, within the measured time.
        thread_local std::vector<float> bufferA, bufferB;
        const CRect first = grow(tile, marginAfter[0], in.width, in.height);
        const std::size_t size = std::size_t(first.w) * first.h * 3;
        // Sized for the widest region, the one read by the first operation. The margins shrink
        // along the chain, so later results fit too.
        if (bufferA.size() < size) {
            bufferA.resize(size);
            bufferB.resize(size);
        }
        Qov::CTileView current = in.view(first.x, first.y, first.w, first.h, scale);
        float* buffers[2] = {bufferA.data(), bufferB.data()};
        // The first operation reads the source picture and the last writes straight to the output.
        // Those between alternate between the two buffers, so none writes into the buffer it is
        // reading. With a single active operation neither buffer is used.
        for (std::size_t k = 0; k < active.size(); ++k) {
            const bool last = k + 1 == active.size();
            // What operation k must produce is the tile plus the margin of the operations after
            // it. With the margins 14, 10, 10, 0 the first reads 14 pixels around the tile and
            // writes 10.
            const CRect need = grow(tile, marginAfter[k + 1], in.width, in.height);
            Qov::CTileView target = last ? out.view(tile.x, tile.y, tile.w, tile.h, scale)
                                         : Qov::CTileView{buffers[k % 2], need.w, need.h, std::ptrdiff_t(need.w) * 3,
                                                          need.x,         need.y, scale};
            active[k]->process(current, target);
            current = target;
        }
    });
    return milliseconds(start);
}

// This clock adds up the CPU time of all threads in the process, including workers that have
// already ended.
double cpuMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

int g_threads = 8;
// Overwritten by every medianOf call, so it has to be read before the next one.
double g_lastCpuPerThread = 0.0;

// Median wall time of `runs` runs; g_lastCpuPerThread gets the median CPU
// time per thread.
template <typename F>
double medianOf(int runs, F&& f)
{
    // The two medians are taken separately, so the wall time and the CPU time reported may come
    // from different runs. For scale, 800 ms of CPU time on 8 threads counts as 100 ms per thread.
    std::vector<double> times, cpu;
    for (int i = 0; i < runs; ++i) {
        const double cpuStart = cpuMilliseconds();
        times.push_back(f());
        cpu.push_back((cpuMilliseconds() - cpuStart) / g_threads);
    }
    g_lastCpuPerThread = QovBench::median(cpu);
    return QovBench::median(times);
}

} // namespace

int main(int argc, char** argv)
{
    // Text that is not a number reads as 0 and is raised to 1, so there is at least one worker and
    // one run.
    const int threads = argc > 1 ? std::max(1, std::atoi(argv[1])) : 8;
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    g_threads = threads;
    if (argc > 3)
        kTile = std::max(64, std::atoi(argv[3]));
    Qov::LuaSerializer serializer;
    const Qov::Dictionary everything = serializer.Read("params", kEverythingOn)->AsDictionary();
    Qov::CImageInfo info;
    info.isRaw = true;
    info.fullWidth = kFullWidth;
    info.fullHeight = kFullHeight;
    info.asShotTemperature = 5200;

    std::printf(
        "Tone and colour operations, %d x %d float RGB (%.1f MP), %d threads, %d-pixel tiles, median of %d runs\n",
        kFullWidth, kFullHeight, kFullWidth * kFullHeight / 1e6, threads, kTile, runs);
    CPlane picture = makePicture(kFullWidth, kFullHeight);
    // Allocated and filled with zeros before any timing starts, so that cost is not charged to the
    // first operation.
    CPlane output{kFullWidth, kFullHeight, std::vector<float>(picture.pixels.size())};

    std::vector<COperation> ops = makeOperations();
    double slowest = 0.0;
    std::string slowestName;
    double sum = 0.0;
    for (auto& entry : ops) {
        // Preparation is outside the timed part. Each operation reads the original picture here,
        // not the result of the one before, and keeps these settings for the chained runs below.
        entry.operation->prepare(everything, info);
        const double ms = medianOf(runs,
                                   [&] { return timeOperation(*entry.operation, picture, output, 1.0, threads); });
        std::printf("  %-22s %8.1f ms [%7.1f]  (overlap %d px)\n", std::string(entry.name).c_str(), ms,
                    g_lastCpuPerThread, entry.operation->overlapPx(1.0));
        // Sums the CPU figure, not the wall time, and the slowest operation is chosen by the same
        // figure.
        sum += g_lastCpuPerThread;
        if (g_lastCpuPerThread > slowest) {
            slowest = g_lastCpuPerThread;
            slowestName = std::string(entry.name);
        }
    }
    std::printf("Sum of single operations [CPU per thread]: %.1f ms; slowest by CPU per thread: %s (%.1f ms)\n", sum,
                slowestName.c_str(), slowest);

    const double full = medianOf(runs, [&] { return timeChain(ops, picture, output, 1.0, threads); });
    std::printf("Full render, every operation on, chained per tile: %.1f ms [%.1f]\n", full, g_lastCpuPerThread);

    // A quarter each way is 1500 x 1000. The operations are not prepared again: they keep the
    // full-size image info and learn of the smaller size only through the 0.25 scale.
    CPlane preview = makePicture(kFullWidth / 4, kFullHeight / 4);
    CPlane previewOut{preview.width, preview.height, std::vector<float>(preview.pixels.size())};
    const double previewMs = medianOf(runs, [&] { return timeChain(ops, preview, previewOut, 0.25, threads); });
    std::printf("Preview (%d x %d, scale 0.25), every operation on: %.1f ms [%.1f]\n", preview.width, preview.height,
                previewMs, g_lastCpuPerThread);

    // Replaces the settings in the shared operations, so it must come after the full and preview
    // timings.
    for (auto& entry : ops)
        entry.operation->prepare(Qov::Dictionary(), info);
    const double neutral = medianOf(runs, [&] { return timeChain(ops, picture, output, 1.0, threads); });
    std::printf("Full render, neutral dictionary (every operation skipped, tile copy only): %.1f ms [%.1f]\n", neutral,
                g_lastCpuPerThread);
    return 0;
}
