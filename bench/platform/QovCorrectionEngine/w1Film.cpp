// The film-look workload W1, end to end, as one command (for timing beside other tools with
// hyperfine): decode a JPEG, black-and-white film rendering with a contrast curve, grain and
// vignetting, encode JPEG quality 90 with the source's EXIF.
//
// Usage: w1_film [--data <folder with lsn.gpa, FilmLooks.lua, Resources/>] in.jpg out.jpg
// Without --data the folder of this program's engine data (the build's bin/) is used.
// Prints nothing on success; with QOV_W1_TIMES set, prints the time of each step to stderr.

#include <Qov/Agent.h>
#include <Qov/Engine.h>
#include <Qov/RenderSource.h>
#include <Qov/Value.h>
#include <QovCodecs/codecs.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

double msSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The list stays one flat array in the order written, so the tone curve's ten numbers go in as ten
// plain values, not as nested pairs.
Qov::Value numbers(std::initializer_list<double> values)
{
    Qov::ValueArray array;
    for (double v : values)
        array.Append(Qov::Value(v));
    return Qov::Value(array);
}

} // namespace

int main(int argc, char **argv)
{
    std::string dataFolder = QOV_ENGINE_DATA_DIR;
    int arg = 1;
    // Recognised only as the first argument. The test on argc comes first so that argv[2] exists
    // when it is read. With the option, the two file names sit at argv[3] and argv[4], so argc is
    // 5 and 5 - 3 leaves the 2 the check below wants.
    if (argc > 2 && std::string(argv[1]) == "--data") {
        dataFolder = argv[2];
        arg = 3;
    }
    if (argc - arg != 2) {
        std::fprintf(stderr, "usage: w1_film [--data folder] in.jpg out.jpg\n");
        return 2;
    }
    const std::string inPath = argv[arg];
    const std::string outPath = argv[arg + 1];
    const bool times = std::getenv("QOV_W1_TIMES") != nullptr;

    Qov::Engine::Configuration configuration;
    configuration.mode = 1;
    configuration.grainDataPath = dataFolder + "/lsn.gpa";
    configuration.framesPackPath = dataFolder + "/Resources/Frames.lua";
    configuration.texturesPackPath = dataFolder + "/Resources/Textures.lua";
    configuration.defectsPackPath = dataFolder + "/Resources/Defects.lua";
    Qov::Engine::Initialize(configuration);

    // The clock starts after the engine is initialised, so engine start-up is in none of the
    // printed step times.
    auto start = std::chrono::steady_clock::now();
    Qov::Codecs::CImageBuffer decoded;
    Qov::Codecs::CMetadata metadata;
    const Qov::Codecs::CStatus loaded = Qov::Codecs::loadFull(inPath, {}, decoded, metadata);
    if (!loaded.ok()) {
        std::fprintf(stderr, "w1_film: cannot read %s\n", inPath.c_str());
        return 1;
    }
    const double decodeMs = msSince(start);

    start = std::chrono::steady_clock::now();
    // The orientation is fixed at 1 here instead of taken from the metadata, so the photo is
    // rendered as its pixels are stored.
    const Qov::CRenderSourcePtr source = Qov::CRenderSource::fromBuffer(decoded, metadata.iccProfile, 1);
    // Drops this function's hold on the decoded image before the output is allocated. A 24 MP
    // picture with 3 bytes per pixel is about 72 MB, and everything below reads the photo through
    // source.
    decoded = {};
    if (!source)
        return 1;
    Qov::Dictionary params;
    params.SetValueForKey("ColorRenderingType", Qov::Value("DefaultBW"));
    params.SetValueForKey("ToneCurveMasterPoints", numbers({0, 0, 0.25, 0.16, 0.5, 0.5, 0.75, 0.86, 1, 1}));
    params.SetValueForKey("GrainType", Qov::Value("KodakTriX400"));
    params.SetValueForKey("GrainIntensity", Qov::Value(int32_t(100)));
    params.SetValueForKey("ArtisticVignettingCornerAttenuation", Qov::Value(int32_t(60)));
    Qov::Agent agent(source);
    Qov::Target *target = agent.AddTarget("w1", 1, params);
    Qov::Size size;
    // The output size is asked of the target, since it is the target that carries the parameters.
    // The null test has to stand first.
    if (!target || !target->ComputeOutputSize(size))
        return 1;
    Qov::Codecs::CPixelStorage storage;
    Qov::Codecs::CStatus status;
    if (!Qov::Codecs::CImageBuffer::allocate(uint32_t(size.Width()), uint32_t(size.Height()), 3, 8, storage, status))
        return 1;
    // The row stride is in bytes with no padding: a 6000 pixel wide output has rows of 18000
    // bytes. The buffer only points into storage, which must stay in place until the render
    // returns.
    Qov::COutputBuffer buffer{1, 9, size.Width(), size.Height(), size_t(size.Width()) * 3, storage->data()};
    if (!target->ComputeScaledOutputImage(buffer, 0)) {
        std::fprintf(stderr, "w1_film: render failed\n");
        return 1;
    }
    const double renderMs = msSince(start);

    start = std::chrono::steady_clock::now();
    Qov::Codecs::CSaveOptions options;
    options.jpegQuality = 90;
    options.exif = metadata.exif;
    // Ownership of the rendered pixels moves into the image here, so storage must not be used
    // afterwards.
    const Qov::Codecs::CImageBuffer rendered = Qov::Codecs::CImageBuffer::fromStorage(
        uint32_t(size.Width()), uint32_t(size.Height()), 3, 8, std::move(storage));
    if (!Qov::Codecs::saveImage(outPath, rendered, options).ok()) {
        std::fprintf(stderr, "w1_film: cannot write %s\n", outPath.c_str());
        return 1;
    }
    if (times)
        std::fprintf(stderr, "decode %.0f ms, source + render %.0f ms, encode %.0f ms\n", decodeMs, renderMs,
                     msSince(start));
    Qov::Engine::Finalize();
    return 0;
}
