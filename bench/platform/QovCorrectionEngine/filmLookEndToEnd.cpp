// A film look end to end as one command, for timing beside other tools (e.g. with hyperfine):
// 24 MP JPEG -> B&W film rendering, tone curve, grain, vignette -> JPEG quality 90 with the
// source's EXIF.
//
// The three steps overlap in bands of rows (the engine's streaming render, Qov::CStreamingRender,
// which the program's saves take too): one thread decodes into a ring of bands, one converts the
// decoded bands into the render source on all cores, two render bands of output rows (on all
// cores) as soon as the source rows they read are in, and the main thread encodes the rendered
// bands in order. The pixels are those of a whole render of the same target.
//
// Usage: film_look_end_to_end [--data <folder with lsn.gpa, FilmLooks.lua, Resources/>] [--whole]
//        in.jpg out.jpg
// Without --data the folder of this program's engine data (the build's bin/) is used. --whole
// decodes, renders and encodes one step after the other (the reference for the banded timing).
// Both give the same pixels: the grain is seeded from the file's identity either way. A photo whose
// EXIF orientation turns or mirrors it is turned as the program's save turns it (the look names
// the framework's output orientation for the file's EXIF orientation) and written upright, with
// orientation 1.
// Prints nothing on success; with QOV_FILM_LOOK_TIMES set, prints the engine's log and the time
// of each step to stderr.

#include "benchFilmLook.h"

#include <qovBuildTree.h>

#include <Qov/Agent.h>
#include <Qov/Engine.h>
#include <Qov/OutputOrientation.h>
#include <Qov/RenderSource.h>
#include <Qov/RenderStrips.h>
#include <Qov/StreamingRender.h>
#include <Qov/Value.h>
#include <QovCodecs/codecs.h>
#include <QovCodecs/jpegStream.h>

#include <algorithm>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>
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

// The benchmarks' film look with the turn that shows the file upright, named as the program's
// save names it.
Qov::Dictionary filmLookFor(const Qov::Codecs::CMetadata& metadata)
{
    Qov::Dictionary params = QovBench::filmLook();
    params.SetValueForKey("OutputOrientation",
                          Qov::Value(Qov::OutputOrientation::FromExifOrientation(int(metadata.orientation)).Name()));
    return params;
}

// The file's rows, decoded band by band as the streaming render asks for them.
class CDecoderRows final : public Qov::IRowReader
{
public:
    Qov::Codecs::CJpegBandDecoder decoder;
    bool readRows(uint8_t* rows, size_t stride, uint32_t count, uint32_t& read, std::string& error) override
    {
        const Qov::Codecs::CStatus status = decoder.readRows(rows, stride, count, read);
        if (!status.ok())
            error = status.message;
        return status.ok();
    }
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
    const Qov::CRenderSourcePtr source = Qov::CRenderSource::fromBuffer(decoded, metadata.iccProfile,
                                                                        metadata.orientation, nullptr,
                                                                        metadata.contentId);
    decoded = {};
    if (!source)
        return 1;
    Qov::Agent agent(source);
    Qov::Target* target = agent.AddTarget("filmLook", 1, filmLookFor(metadata));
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

// Decoding, conversion, rendering and encoding overlapping in bands: the engine's streaming render,
// the one the program's saves take.
int runBanded(const std::vector<uint8_t>& bytes, const std::string& outPath, bool times)
{
    const auto start = Clock::now();
    Qov::Codecs::CMetadata metadata;
    if (!Qov::Codecs::loadInfoFromMemory(bytes.data(), bytes.size(), {}, metadata).ok()
        || metadata.format != Qov::Codecs::EFileFormat::Jpeg) {
        std::fprintf(stderr, "film_look_end_to_end: the input is not a readable JPEG\n");
        return 1;
    }
    const Qov::FOpenRows openRows = [&bytes]() -> std::unique_ptr<Qov::IRowReader> {
        auto rows = std::make_unique<CDecoderRows>();
        if (!rows->decoder.open(bytes.data(), bytes.size()).ok())
            return nullptr;
        return rows;
    };
    const Qov::CRenderSourcePtr source = Qov::CRenderSource::fromRowsOnFirstUse(
        metadata.width, metadata.height, 3, 8, metadata.iccProfile, metadata.orientation, openRows,
        Qov::CRenderSourceBands::contentIdOfEncoded(bytes.data(), bytes.size()));
    if (!source)
        return 1;
    Qov::Agent agent(source);
    Qov::Target* target = agent.AddTarget("filmLook", 1, filmLookFor(metadata));
    if (!target)
        return 1;
    Qov::CStreamingRender render(*target, 0);
    const Qov::Size size = render.outputSize();
    Qov::Codecs::CSaveOptions options;
    options.jpegQuality = 90;
    options.exif = metadata.exif;
    Qov::Codecs::CJpegStreamWriter writer;
    // Written as the program writes every file: synced to the disk before it is in place.
    if (!writer.open(outPath, uint32_t(size.Width()), uint32_t(size.Height()), 3, options).ok()) {
        std::fprintf(stderr, "film_look_end_to_end: cannot write %s\n", outPath.c_str());
        return 1;
    }
    const double setupMs = msSince(start);
    double encodeBusy = 0;
    const bool rendered = render.run(1, 9, [&](const uint8_t* rows, size_t stride, int count) {
        const auto t = Clock::now();
        const bool ok = writer.writeRows(rows, stride, uint32_t(count)).ok();
        encodeBusy += msSince(t);
        return ok;
    });
    if (!rendered || !writer.finish().ok()) {
        std::fprintf(stderr, "film_look_end_to_end: cannot write %s: %s\n", outPath.c_str(), render.error().c_str());
        return 1;
    }
    if (times)
        std::fprintf(stderr,
                     "set-up %.0f ms, banded total %.0f ms, encoder busy %.0f ms, at most %u source rows held, %s\n",
                     setupMs, msSince(start), encodeBusy, render.mostSourceRowsHeld(),
                     render.convertsInBands() ? "converted in bands" : "source read as it was");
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
