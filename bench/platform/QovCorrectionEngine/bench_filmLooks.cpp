// Render figures of the correction engine with the tone, colour and film groups on, on a
// 24-megapixel image made from a real photo: full render and fit-to-screen preview for the neutral
// dictionary, every tone and colour group, a B&W film preset (grain, vignetting, frame) and a colour
// film preset (grain, light leak). Prints figures; never passes or fails.

#include <Qov/Agent.h>
#include <Qov/Engine.h>
#include <Qov/LuaSerializer.h>
#include <Qov/RenderSource.h>
#include <Qov/Value.h>
#include <QovCodecs/codecs.h>
#include <QovCodecs/colourProfile.h>

#include <sched.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

// Linux reports ru_maxrss in KiB. It is a high-water mark that does not fall when memory is
// released, so a reading at the end covers the whole run.
double peakMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

// Adds user and system time of all threads in the process, so a render spread over several cores
// can show more CPU than wall-clock time. Seconds are multiplied and microseconds divided: 2 s and
// 250,000 us give 2250 ms.
double cpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

// Reads the first number of the line, the average over one minute. If the file cannot be read the
// result is 0.
double loadAverage()
{
    std::ifstream file("/proc/loadavg");
    double load = 0;
    file >> load;
    return load;
}

struct CFigure {
    double wallMs = 0;
    double cpuMs = 0;
};

// Medians of `runs` calls: wall-clock and CPU (all threads) milliseconds.
CFigure measure(int runs, const std::function<void()> &work)
{
    std::vector<double> walls;
    std::vector<double> cpus;
    for (int i = 0; i < runs; ++i) {
        const double cpuStart = cpuMs();
        // The wall clock starts after the CPU reading and stops before the next one, so the cost
        // of reading CPU time stays out of the wall figure.
        const auto start = std::chrono::steady_clock::now();
        work();
        walls.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        cpus.push_back(cpuMs() - cpuStart);
    }
    // Each list is sorted on its own, so the two medians may belong to different runs. With 7 runs
    // index 3 is the fourth smallest; an even count would take the upper of the two middle values.
    // At least one run is required, as an empty list has no element to return.
    std::sort(walls.begin(), walls.end());
    std::sort(cpus.begin(), cpus.end());
    return {walls[walls.size() / 2], cpus[cpus.size() / 2]};
}

// Bilinear enlargement of an 8-bit RGB photo to width x height (bench set-up only).
Qov::Codecs::CImageBuffer enlarge(const Qov::Codecs::CImageBuffer &photo, uint32_t width, uint32_t height)
{
    Qov::Codecs::CPixelStorage storage;
    Qov::Codecs::CStatus status;
    Qov::Codecs::CImageBuffer::allocate(width, height, 3, 8, storage, status);
    uint8_t *out = storage->data();
    for (uint32_t y = 0; y < height; ++y) {
        const double fy = std::min((y + 0.5) * photo.height / height - 0.5, photo.height - 1.001);
        // The first rows can map to slightly negative positions. They are raised to 0 before the
        // cast, because converting a negative double to an unsigned type is undefined; the weight
        // is then 0 as well and the top row is used unblended.
        const uint32_t y0 = uint32_t(std::max(0.0, fy));
        const double ty = std::max(0.0, fy - y0);
        for (uint32_t x = 0; x < width; ++x) {
            // Going from 1000 to 4000 columns, x = 2 maps to 2.5 / 4 - 0.5 = 0.125, which takes
            // 7/8 of column 0 and 1/8 of column 1. The upper limit keeps column x0 + 1 inside the
            // photo, which therefore needs at least two columns.
            const double fx = std::min((x + 0.5) * photo.width / width - 0.5, photo.width - 1.001);
            const uint32_t x0 = uint32_t(std::max(0.0, fx));
            const double tx = std::max(0.0, fx - x0);
            for (int c = 0; c < 3; ++c) {
                auto at = [&](uint32_t xx, uint32_t yy) { return double(photo.row(yy)[xx * 3 + c]); };
                const double top = at(x0, y0) + tx * (at(x0 + 1, y0) - at(x0, y0));
                const double bottom = at(x0, y0 + 1) + tx * (at(x0 + 1, y0 + 1) - at(x0, y0 + 1));
                // Rows are written without padding, three bytes per pixel. Adding 0.5 before the
                // cast rounds to the nearest value: 99.6 becomes 100, and 255 stays 255.
                out[(size_t(y) * width + x) * 3 + c] = uint8_t(top + ty * (bottom - top) + 0.5);
            }
        }
    }
    return Qov::Codecs::CImageBuffer::fromStorage(width, height, 3, 8, std::move(storage));
}

// The result points into the caller's vector, so that vector must stay alive and must not be
// resized while the buffer is in use. At 1600 x 1200 it holds 5,760,000 bytes with 4800 bytes per
// row. The size_t conversion keeps the product from overflowing an int.
Qov::COutputBuffer bufferFor(const Qov::Size &size, std::vector<uint8_t> &pixels)
{
    pixels.resize(size_t(size.Width()) * size.Height() * 3);
    return {1, 9, size.Width(), size.Height(), size_t(size.Width()) * 3, pixels.data()};
}


// Every tone and colour group on.
const char *const kEveryToneGroup =
    "params = {WhiteBalanceRGBActive = true, WhiteBalanceRGBTemperature = 5600, ExposureBias = 0.3, "
    "LightingV3Shadows = 30, LightingV3Highlights = -20, LightingV3MidTones = 10, LightingV3BlackPoint = 5, "
    "HazeRemovalActive = true, DehazingValue = 15, ColorModeContrast = 25, LightingV2LocalContrastAmount = 40, "
    "ContrastEnhancementActive = true, ContrastEnhancementGlobalIntensity = 30, "
    "ContrastEnhancementHighlightIntensity = 10, ContrastEnhancementMidlightIntensity = 10, "
    "ContrastEnhancementLowlightIntensity = 10, VibrancyIntensity = 20, "
    "HSLActive = true, HSLMaster = {Hue = 0, Saturation = 10}, HSLHueSlices = {{Label = \"Red\", FadeInStart = 325, "
    "FadeInEnd = 340, FadeOutStart = 9, FadeOutEnd = 26, Hue = 10, Saturation = 10, Luminance = 5, Uniformity = 0}, "
    "{Label = \"Blue\", FadeInStart = 195, FadeInEnd = 210, FadeOutStart = 245, FadeOutEnd = 268, Hue = -5, "
    "Saturation = 20, Luminance = -10, Uniformity = 0}}, ChannelMixerRed = 10, ChannelMixerBlue = -20, "
    "ColorModeFilter = \"WarmTone\", ColorModeFilterIntensity = 80, "
    "ToneCurveMasterPoints = {0, 0, 0.25, 0.22, 0.75, 0.8, 1, 1}, ToneCurveBluePoints = {0, 0.05, 1, 1}, "
    "HighlightToningStyle = \"Sepia\", LowlightToningStyle = \"Custom\", LowlightToningCustomHue = 210, "
    "ToningActive = true, ToningMode = \"split\", NoiseActive = true, NoiseLuminance = 60, "
    "NoiseChrominanceAuto = true, NoiseRemovalMethod = \"standard\"}";

// Film rendering and grain share one name here. The frame is chosen by a string, even though it
// looks like a number.
Qov::Dictionary blackAndWhiteFilm()
{
    Qov::Dictionary d;
    d.SetValueForKey("ColorRenderingType", Qov::Value("KodakTriX400"));
    d.SetValueForKey("GrainType", Qov::Value("KodakTriX400"));
    d.SetValueForKey("GrainIntensity", Qov::Value(int32_t(100)));
    d.SetValueForKey("ArtisticVignettingCornerAttenuation", Qov::Value(int32_t(70)));
    d.SetValueForKey("FrameID", Qov::Value("17"));
    return d;
}

// The light leak of this preset is the edge texture, applied at full opacity.
Qov::Dictionary colourFilm()
{
    Qov::Dictionary d;
    d.SetValueForKey("ColorRenderingType", Qov::Value("KodakPortra400"));
    d.SetValueForKey("GrainType", Qov::Value("KodakPortra400"));
    d.SetValueForKey("GrainIntensity", Qov::Value(int32_t(100)));
    d.SetValueForKey("EdgeTextureID", Qov::Value("fuitelum1"));
    d.SetValueForKey("EdgeTexturingOpacity", Qov::Value(1.0));
    return d;
}

} // namespace

int main()
{
    const std::string data = QOV_ENGINE_DATA_DIR;
    Qov::Engine::Configuration configuration;
    configuration.grainDataPath = data + "/lsn.gpa";
    configuration.framesPackPath = data + "/Resources/Frames.lua";
    configuration.texturesPackPath = data + "/Resources/Textures.lua";
    configuration.defectsPackPath = data + "/Resources/Defects.lua";
    // Comes before any source or target is made, so that the film cases have their grain, frames
    // and textures.
    Qov::Engine::Initialize(configuration);

    const std::string path = std::string(QOV_TEST_DATA_DIR) + "/photos/canon_powershot_a85_orient8.jpg";
    Qov::Codecs::CImageBuffer photo;
    Qov::Codecs::CMetadata metadata;
    if (!Qov::Codecs::loadFull(path, {}, photo, metadata).ok()) {
        std::printf("cannot load %s\n", path.c_str());
        return 1;
    }
    // Done once and shared by all dictionaries, so every row is measured on the same 24-megapixel
    // picture.
    const Qov::Codecs::CImageBuffer decoded = enlarge(photo, 4000, 6000);
    const Qov::CRenderSourcePtr source =
        Qov::CRenderSource::fromBuffer(decoded, metadata.iccProfile, metadata.orientation);
    if (!source)
        return 1;
    Qov::LuaSerializer serializer;
    const std::unique_ptr<Qov::Value> tone = serializer.Read("params", kEveryToneGroup);
    struct CCase {
        const char *name;
        Qov::Dictionary params;
    };
    // The names are what the table prints. A Lua text that gives no value leaves the second case
    // with an empty dictionary, equal to the neutral case.
    const std::vector<CCase> cases = {
        {"neutral dictionary", Qov::Dictionary()},
        {"every tone and colour group", tone ? tone->AsDictionary() : Qov::Dictionary()},
        {"B&W film: Tri-X, grain, vignetting, frame", blackAndWhiteFilm()},
        {"colour film: Portra 400, grain, light leak", colourFilm()},
    };

    cpu_set_t cores;
    // Clearing the set first means that a failed query counts no cores, and the maximum then gives
    // 1.
    CPU_ZERO(&cores);
    sched_getaffinity(0, sizeof(cores), &cores);
    const int threads = std::max(1, CPU_COUNT(&cores));
    std::printf("film looks: %d worker threads, load average %.1f, source %dx%d (%.1f MP), "
                "canon_powershot_a85_orient8.jpg enlarged, orientation 8\n",
                threads, loadAverage(), source->width(), source->height(),
                source->width() * double(source->height()) / 1e6);
    // The column widths repeat those of the row format in the loop, and the 7 in the heading
    // repeats the run count passed to measure; each pair has to be changed together.
    std::printf("  %-46s %14s %10s %16s %10s\n", "dictionary (medians of 7)", "full wall ms", "full CPU",
                "preview wall ms", "prev CPU");
    Qov::Agent agent(source);
    // Lives outside the loop, so a later dictionary does not return to an angle an earlier one has
    // used.
    int toggle = 0;
    for (const CCase &item : cases) {
        // Each timed render follows a change of the straightening angle to a value not used before,
        // so no cached stage stands in for the work.
        auto changed = [&](Qov::Dictionary base, bool preview) {
            // The size limit applies to the preview alone. Because base is a copy, the stored
            // parameters stay as they were for the next call.
            if (preview) {
                base.SetValueForKey("OutputSize", Qov::Value(1600.0));
                base.SetValueForKey("OutputSizeUnit", Qov::Value("px"));
            }
            base.SetValueForKey("CropActive", Qov::Value(true));
            base.SetValueForKey("CropRect", Qov::Value(Qov::ValueArray{Qov::Value(0.05), Qov::Value(0.05),
                                                                       Qov::Value(0.9), Qov::Value(0.9)}));
            base.SetValueForKey("KeystoningHorizonActive", Qov::Value(true));
            // Each call moves the angle by 0.001 degrees, starting at 0.501. A dictionary takes 16
            // steps, two for adding the targets and 14 for timed runs, so the four of them stop at
            // 0.564.
            base.SetValueForKey("KeystoningHorizon", Qov::Value(0.5 + 0.001 * ++toggle));
            return base;
        };
        Qov::Target *full = agent.AddTarget("full", 1, changed(item.params, false));
        Qov::Target *preview = agent.AddTarget("preview", 2, changed(item.params, true));
        Qov::Size fullSize;
        Qov::Size previewSize;
        // The sizes must be known before the buffers are made. They are taken at the first angle
        // and kept for all runs of this dictionary, which keeps allocation out of the timing.
        full->ComputeOutputSize(fullSize);
        preview->ComputeOutputSize(previewSize);
        std::vector<uint8_t> fullPixels;
        std::vector<uint8_t> previewPixels;
        Qov::COutputBuffer fullBuffer = bufferFor(fullSize, fullPixels);
        Qov::COutputBuffer previewBuffer = bufferFor(previewSize, previewPixels);
        preview->ComputeScaledOutputImage(previewBuffer, 0);  // warm-up: pyramid, data files, page faults
        full->ComputeScaledOutputImage(fullBuffer, 0);
        // Setting the parameters belongs to the timed work; rendering again without a new angle
        // could be answered from cached stages.
        const CFigure fullFigure = measure(7, [&] {
            full->SetParameters(changed(item.params, false));
            full->ComputeScaledOutputImage(fullBuffer, 0);
        });
        const CFigure previewFigure = measure(7, [&] {
            preview->SetParameters(changed(item.params, true));
            preview->ComputeScaledOutputImage(previewBuffer, 0);
        });
        std::printf("  %-46s %14.1f %10.1f %16.1f %10.1f\n", item.name, fullFigure.wallMs, fullFigure.cpuMs,
                    previewFigure.wallMs, previewFigure.cpuMs);
        // Frees both names for the next dictionary, which adds targets called the same.
        agent.RemoveTarget("full");
        agent.RemoveTarget("preview");
    }
    // The dimensions are those of the source, not of the cropped output. The peak includes the
    // enlarged photo and all four dictionaries.
    std::printf("full render %dx%d cropped to 90%% and straightened 0.5 degrees; preview 1600 px long side from the pyramid; "
                "process peak %.0f MiB\n", source->width(), source->height(), peakMiB());
    Qov::Engine::Finalize();
    return 0;
}
