// A film look end to end as one command, for timing beside other tools (e.g. with hyperfine):
// 24 MP JPEG -> B&W film rendering, tone curve, grain, vignette -> JPEG quality 90 with the
// source's EXIF.
//
// The three steps overlap in bands of rows: one thread decodes into a ring of bands, one converts
// the decoded bands into the render source on all cores, one renders bands of output rows (on all
// cores) as soon as the source rows they read are in, and the main thread encodes the rendered
// bands in order. The pixels are those of a whole render of the same target.
//
// Usage: film_look_end_to_end [--data <folder with lsn.gpa, FilmLooks.lua, Resources/>] [--whole]
//        in.jpg out.jpg
// Without --data the folder of this program's engine data (the build's bin/) is used. --whole
// decodes, renders and encodes one step after the other (the reference for the banded timing).
// Both give the same pixels: the grain is seeded from the file's identity either way.
// Prints nothing on success; with QOV_FILM_LOOK_TIMES set, prints the engine's log and the time
// of each step to stderr.

#include "benchFilmLook.h"

#include <qovBuildTree.h>

#include <Qov/Agent.h>
#include <Qov/Engine.h>
#include <Qov/RenderSource.h>
#include <Qov/RenderStrips.h>
#include <Qov/Value.h>
#include <QovCodecs/codecs.h>
#include <QovCodecs/jpegStream.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Engine log lines: errors always, the rest with QOV_FILM_LOOK_TIMES set.
bool g_verbose = false;

void logLine(const char* source, int level, const char* format, va_list arguments)
{
    if (level < 4 && !g_verbose)
        return;
    std::fprintf(stderr, "%s: ", source ? source : "engine");
    std::vfprintf(stderr, format, arguments);
    std::fputc('\n', stderr);
}

using QovBench::filmLook;

constexpr uint32_t kDecodeBand = 64;      // rows per decoded band
constexpr uint32_t kDecodeSlots = 8;      // decoded bands held at once
constexpr int kRenderBand = 128;          // output rows per rendered band
constexpr int kRenderSlots = 6;           // rendered bands held at once
constexpr int kRenderThreads = 2;         // bands rendering at once
constexpr bool kReleaseSourceRows = true; // give back source rows that no later band reads
constexpr uint32_t kRowsAhead = 640;      // source rows converted ahead of the first one still read

// Progress of the three producers, under one lock: the amounts are bands of tens of rows, so the
// lock is taken a few hundred times per picture.
struct CProgress
{
    std::mutex mutex;
    std::condition_variable changed;
    uint32_t decodedRows = 0;
    uint32_t convertedRows = 0;
    int encodedBands = 0;
    bool failed = false;

    template <class Predicate>
    bool waitFor(Predicate ready)
    {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return failed || ready(); });
        return !failed;
    }
    template <class Update>
    void update(Update apply)
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            apply();
        }
        changed.notify_all();
    }
    void fail()
    {
        update([this] { failed = true; });
    }
};

struct CTimes
{
    double decodeBusy = 0;     // inside the decoder
    double renderBusy = 0;     // inside the strip renders
    double encodeBusy = 0;     // inside the encoder
    double convertBusy = 0;    // inside the conversions to the source
    double renderWaitRows = 0; // strip renders waiting for source rows
    double renderWaitSlot = 0; // strip renders waiting for a free output band
};

// Steps one after the other through the whole-image calls (loadFull, a whole render, saveImage).
int runWhole(const std::vector<uint8_t>& bytes, const std::string& outPath, bool times)
{
    auto start = Clock::now();
    Qov::Codecs::CImageBuffer decoded;
    Qov::Codecs::CMetadata metadata;
    if (!Qov::Codecs::loadFullFromMemory(bytes.data(), bytes.size(), {}, decoded, metadata).ok()) {
        std::fprintf(stderr, "film_look_end_to_end: cannot decode the input\n");
        return 1;
    }
    const double decodeMs = msSince(start);
    start = Clock::now();
    const Qov::CRenderSourcePtr source = Qov::CRenderSource::fromBuffer(decoded, metadata.iccProfile, 1, nullptr,
                                                                        metadata.contentId);
    decoded = {};
    if (!source)
        return 1;
    Qov::Agent agent(source);
    Qov::Target* target = agent.AddTarget("filmLook", 1, filmLook());
    Qov::Size size;
    if (!target || !target->ComputeOutputSize(size))
        return 1;
    Qov::Codecs::CPixelStorage storage;
    Qov::Codecs::CStatus status;
    if (!Qov::Codecs::CImageBuffer::allocate(uint32_t(size.Width()), uint32_t(size.Height()), 3, 8, storage, status))
        return 1;
    Qov::COutputBuffer buffer{1, 9, size.Width(), size.Height(), size_t(size.Width()) * 3, storage->data()};
    if (!target->ComputeScaledOutputImage(buffer, 0)) {
        std::fprintf(stderr, "film_look_end_to_end: render failed\n");
        return 1;
    }
    const double renderMs = msSince(start);
    start = Clock::now();
    Qov::Codecs::CSaveOptions options;
    options.jpegQuality = 90;
    options.exif = metadata.exif;
    const Qov::Codecs::CImageBuffer rendered = Qov::Codecs::CImageBuffer::fromStorage(
        uint32_t(size.Width()), uint32_t(size.Height()), 3, 8, std::move(storage));
    if (!Qov::Codecs::saveImage(outPath, rendered, options).ok()) {
        std::fprintf(stderr, "film_look_end_to_end: cannot write %s\n", outPath.c_str());
        return 1;
    }
    if (times)
        std::fprintf(stderr, "decode %.0f ms, source + render %.0f ms, encode %.0f ms\n", decodeMs, renderMs,
                     msSince(start));
    return 0;
}

// Decoding, conversion, rendering and encoding overlapping in bands.
int runBanded(const std::vector<uint8_t>& bytes, const std::string& outPath, bool times)
{
    const auto start = Clock::now();
    Qov::Codecs::CMetadata metadata;
    if (!Qov::Codecs::loadInfoFromMemory(bytes.data(), bytes.size(), {}, metadata).ok()
        || metadata.format != Qov::Codecs::EFileFormat::Jpeg) {
        std::fprintf(stderr, "film_look_end_to_end: the input is not a readable JPEG\n");
        return 1;
    }
    const double metadataMs = msSince(start);
    Qov::Codecs::CJpegBandDecoder decoder;
    if (!decoder.open(bytes.data(), bytes.size()).ok()) {
        std::fprintf(stderr, "film_look_end_to_end: cannot decode the input\n");
        return 1;
    }
    const uint32_t width = decoder.width();
    const uint32_t height = decoder.height();
    const auto bands = Qov::CRenderSourceBands::create(width, height, 3, 8, metadata.iccProfile, 1);
    if (!bands)
        return 1;
    bands->setContentId(Qov::CRenderSourceBands::contentIdOfEncoded(bytes.data(), bytes.size()));
    const double sourceMs = msSince(start);
    Qov::Agent agent(bands->source());
    Qov::Target* target = agent.AddTarget("filmLook", 1, filmLook());
    if (!target)
        return 1;
    const Qov::CStripRenderer strips(*target, 0);
    const double targetMs = msSince(start);
    const Qov::Size size = strips.outputSize();
    Qov::Codecs::CSaveOptions options;
    options.jpegQuality = 90;
    options.exif = metadata.exif;
    Qov::Codecs::CJpegStreamWriter writer;
    // A benchmark output: the rename still replaces the file whole, the disk flush is left to the
    // system as other tools do.
    if (!writer.open(outPath, uint32_t(size.Width()), uint32_t(size.Height()), 3, options, false).ok()) {
        std::fprintf(stderr, "film_look_end_to_end: cannot write %s\n", outPath.c_str());
        return 1;
    }
    const double setupMs = msSince(start);

    CProgress progress;
    CTimes busy;
    const size_t inStride = size_t(width) * 3;
    std::vector<uint8_t> decodeRing(inStride * kDecodeBand * kDecodeSlots);
    const uint32_t decodeBands = (height + kDecodeBand - 1) / kDecodeBand;

    const size_t outStride = size_t(size.Width()) * 3;
    const int renderBands = (size.Height() + kRenderBand - 1) / kRenderBand;
    // Source rows each band reads, and the first row any band from there on reads (the rows
    // before it can be given back once the bands before are rendered).
    std::vector<std::pair<int, int>> sourceRows(size_t(renderBands) + 1, {int(height), int(height)});
    for (int band = 0; band < renderBands; ++band) {
        const int y = band * kRenderBand;
        strips.sourceRowsFor(y, std::min(kRenderBand, size.Height() - y), sourceRows[size_t(band)].first,
                             sourceRows[size_t(band)].second);
    }
    std::vector<int> firstRowFrom(size_t(renderBands) + 1, int(height));
    for (int band = renderBands; band-- > 0;)
        firstRowFrom[size_t(band)] = std::min(firstRowFrom[size_t(band) + 1], sourceRows[size_t(band)].first);

    std::thread decodeThread([&] {
        for (uint32_t band = 0; band < decodeBands; ++band) {
            // Wait for the slot's previous band to be converted.
            if (!progress.waitFor([&] {
                    return band < kDecodeSlots || progress.convertedRows >= (band - kDecodeSlots + 1) * kDecodeBand;
                }))
                return;
            const auto t = Clock::now();
            uint8_t* slot = decodeRing.data() + inStride * kDecodeBand * (band % kDecodeSlots);
            uint32_t decoded = 0;
            if (!decoder.readRows(slot, inStride, kDecodeBand, decoded).ok()) {
                std::fprintf(stderr, "film_look_end_to_end: the input is corrupt\n");
                progress.fail();
                return;
            }
            busy.decodeBusy += msSince(t);
            progress.update([&] { progress.decodedRows += decoded; });
        }
    });

    std::thread convertThread([&] {
        for (uint32_t band = 0; band < decodeBands; ++band) {
            const uint32_t first = band * kDecodeBand;
            const uint32_t rows = std::min(kDecodeBand, height - first);
            // Converting far ahead of the renders would only hold memory: stay a window ahead of
            // the rows still read, or as far as the next band to encode needs.
            if (!progress.waitFor([&] {
                    const size_t next = size_t(std::min(progress.encodedBands, renderBands));
                    const uint32_t needed = next < size_t(renderBands) ? uint32_t(sourceRows[next].second) : height;
                    const uint32_t limit = std::max(uint32_t(firstRowFrom[next]) + kRowsAhead, needed);
                    return progress.decodedRows >= first + rows && (first < limit || first == 0);
                }))
                return;
            const auto t = Clock::now();
            const uint8_t* slot = decodeRing.data() + inStride * kDecodeBand * (band % kDecodeSlots);
            bands->convertRows(first, rows, slot, inStride);
            busy.convertBusy += msSince(t);
            progress.update([&] { progress.convertedRows = first + rows; });
        }
    });

    std::vector<uint8_t> renderRing(outStride * kRenderBand * kRenderSlots);
    std::vector<char> rendered(size_t(renderBands), 0);
    std::atomic<int> nextBand{0};
    std::mutex busyMutex;
    auto renderLoop = [&] {
        for (;;) {
            const int band = nextBand.fetch_add(1);
            if (band >= renderBands)
                return;
            const int y = band * kRenderBand;
            const int rows = std::min(kRenderBand, size.Height() - y);
            const uint32_t endRow = uint32_t(sourceRows[size_t(band)].second);
            const auto waitStart = Clock::now();
            if (!progress.waitFor([&] { return progress.convertedRows >= endRow; }))
                return;
            const double waitRows = msSince(waitStart);
            if (!progress.waitFor([&] { return progress.encodedBands > band - kRenderSlots; }))
                return;
            const double waitSlot = msSince(waitStart) - waitRows;
            const auto t = Clock::now();
            Qov::COutputBuffer buffer{
                1,    9,         size.Width(),
                rows, outStride, renderRing.data() + outStride * kRenderBand * size_t(band % kRenderSlots)};
            if (!strips.render(y, rows, buffer)) {
                std::fprintf(stderr, "film_look_end_to_end: render failed\n");
                progress.fail();
                return;
            }
            {
                std::lock_guard<std::mutex> lock(busyMutex);
                busy.renderBusy += msSince(t);
                busy.renderWaitRows += waitRows;
                busy.renderWaitSlot += waitSlot;
            }
            progress.update([&] { rendered[size_t(band)] = 1; });
        }
    };
    // Two bands render at once, so the cores that finish one band's last tiles start on the next.
    std::thread renderThreads[kRenderThreads];
    for (auto& thread : renderThreads)
        thread = std::thread(renderLoop);

    bool ok = true;
    for (int band = 0; band < renderBands && ok; ++band) {
        if (!progress.waitFor([&] { return rendered[size_t(band)] != 0; })) {
            ok = false;
            break;
        }
        const auto t = Clock::now();
        const int rows = std::min(kRenderBand, size.Height() - band * kRenderBand);
        ok = writer
                 .writeRows(renderRing.data() + outStride * kRenderBand * size_t(band % kRenderSlots), outStride,
                            uint32_t(rows))
                 .ok();
        busy.encodeBusy += msSince(t);
        if (ok)
            progress.update([&] { progress.encodedBands = band + 1; });
        // Every band up to this one is rendered: source rows no later band reads can go.
        if (ok && kReleaseSourceRows)
            bands->releaseRowsBefore(uint32_t(firstRowFrom[size_t(band) + 1]));
    }
    if (!ok)
        progress.fail();
    decodeThread.join();
    convertThread.join();
    for (auto& thread : renderThreads)
        thread.join();
    if (!ok || progress.failed || !writer.finish().ok()) {
        std::fprintf(stderr, "film_look_end_to_end: cannot write %s\n", outPath.c_str());
        return 1;
    }
    if (times && renderBands > 1)
        std::fprintf(stderr, "output rows %d..%d read source rows %d..%d\n", kRenderBand, 2 * kRenderBand,
                     sourceRows[1].first, sourceRows[1].second);
    if (times)
        std::fprintf(stderr,
                     "metadata %.0f ms, decoder + source %.0f ms, target %.0f ms, set-up in all %.0f ms, banded "
                     "total %.0f ms\n"
                     "decoder busy %.0f ms, conversions %.0f ms, strip renders %.0f ms summed over %d threads "
                     "(waiting %.0f ms for rows and %.0f ms for room, also summed), encoder busy %.0f ms\n",
                     metadataMs, sourceMs - metadataMs, targetMs - sourceMs, setupMs, msSince(start), busy.decodeBusy,
                     busy.convertBusy, busy.renderBusy, kRenderThreads, busy.renderWaitRows, busy.renderWaitSlot,
                     busy.encodeBusy);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const auto processStart = Clock::now();
    std::string dataFolder = QovBuildTree::path(QOV_ENGINE_DATA_DIR);
    bool whole = false;
    int arg = 1;
    for (; arg < argc; ++arg) {
        const std::string option = argv[arg];
        if (option == "--data" && arg + 1 < argc)
            dataFolder = argv[++arg];
        else if (option == "--whole")
            whole = true;
        else
            break;
    }
    if (argc - arg != 2) {
        std::fprintf(stderr, "usage: film_look_end_to_end [--data folder] [--whole] in.jpg out.jpg\n");
        return 2;
    }
    const std::string inPath = argv[arg];
    const std::string outPath = argv[arg + 1];
    const bool times = std::getenv("QOV_FILM_LOOK_TIMES") != nullptr;
    g_verbose = times;
    Qov::Engine::SetLogCallback(logLine);

    Qov::Engine::Configuration configuration;
    configuration.mode = 1;
    configuration.grainDataPath = dataFolder + "/lsn.gpa";
    configuration.framesPackPath = dataFolder + "/Resources/Frames.lua";
    configuration.texturesPackPath = dataFolder + "/Resources/Textures.lua";
    configuration.defectsPackPath = dataFolder + "/Resources/Defects.lua";
    Qov::Engine::Initialize(configuration);

    std::vector<uint8_t> bytes;
    if (!Qov::Codecs::readWholeFile(inPath, bytes).ok()) {
        std::fprintf(stderr, "film_look_end_to_end: cannot read %s\n", inPath.c_str());
        return 1;
    }
    const double startMs = msSince(processStart);
    const int result = whole ? runWhole(bytes, outPath, times) : runBanded(bytes, outPath, times);
    if (times)
        std::fprintf(stderr, "engine start and file read %.0f ms, whole run %.0f ms\n", startMs, msSince(processStart));
    Qov::Engine::Finalize();
    return result;
}
