// Render times of the correction engine per correction group, on a 24-megapixel image made from a
// real photo: full render and fit-to-screen preview for the neutral dictionary, every tone and
// colour group, a B&W film preset (grain, vignetting, frame) and a colour film preset (grain, light
// leak). Prints figures; never passes or fails. An argument limits the run to the dictionaries whose
// name contains it; a second one, "preview", times only previews, 101 times.

#include <Qov/Agent.h>
#include <Qov/Engine.h>
#include <Qov/LuaSerializer.h>
#include <Qov/RenderSource.h>
#include <Qov/Value.h>
#include <QovCodecs/codecs.h>
#include <QovCodecs/colourProfile.h>

#include <qovBuildTree.h>

#include "benchSupport.h"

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

using namespace QovBench;


// Every tone and colour group on.
const char* const kEveryToneGroup =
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

// The same film name selects both the rendering and its grain, so the row times the two together
// with vignetting and a frame.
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

// The edge texture at full opacity supplies the light leak; no frame or vignetting is set, unlike
// in the B&W preset.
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

int main(int argc, char** argv)
{
    // An argument: only the dictionaries whose name contains it (for a profiler).
    const std::string only = argc > 1 ? argv[1] : "";
    // A second argument "preview": only previews, many times.
    const bool previewOnly = argc > 2 && std::string(argv[2]) == "preview";
    const std::string data = QovBuildTree::path(QOV_ENGINE_DATA_DIR);
    // The paths to grain, frames, textures and defects have to be filled in before Initialize,
    // which receives the configuration.
    Qov::Engine::Configuration configuration;
    configuration.grainDataPath = data + "/lsn.gpa";
    configuration.framesPackPath = data + "/Resources/Frames.lua";
    configuration.texturesPackPath = data + "/Resources/Textures.lua";
    configuration.defectsPackPath = data + "/Resources/Defects.lua";
    Qov::Engine::Initialize(configuration);

    const std::string path = QovBuildTree::path(QOV_TEST_DATA_DIR) + "/photos/canon_powershot_a85_orient8.jpg";
    Qov::Codecs::CImageBuffer photo;
    Qov::Codecs::CMetadata metadata;
    if (!Qov::Codecs::loadFull(path, {}, photo, metadata).ok()) {
        std::printf("cannot load %s\n", path.c_str());
        return 1;
    }
    // 4000 x 6000 gives the 24 megapixels. This happens before any timing, so the slow per-pixel
    // enlargement does not enter the figures.
    const Qov::Codecs::CImageBuffer decoded = enlarge(photo, 4000, 6000);
    const Qov::CRenderSourcePtr source = Qov::CRenderSource::fromBuffer(decoded, metadata.iccProfile,
                                                                        metadata.orientation);
    if (!source)
        return 1;
    Qov::LuaSerializer serializer;
    // The name passed here must match the variable assigned in the Lua text.
    const std::unique_ptr<Qov::Value> tone = serializer.Read("params", kEveryToneGroup);
    struct CCase
    {
        const char* name;
        Qov::Dictionary params;
    };
    // If the Lua text yields no value, the second row falls back to an empty dictionary and so
    // times the same settings as the neutral one.
    const std::vector<CCase> cases = {
        {"neutral dictionary", Qov::Dictionary()},
        {"every tone and colour group", tone ? tone->AsDictionary() : Qov::Dictionary()},
        {"B&W film: Tri-X, grain, vignetting, frame", blackAndWhiteFilm()},
        {"colour film: Portra 400, grain, light leak", colourFilm()},
    };

    const int threads = workerThreads();
    std::printf("renders per correction group: %d worker threads, load average %.1f, source %dx%d (%.1f MP), "
                "canon_powershot_a85_orient8.jpg enlarged, orientation 8\n",
                threads, loadAverage(), source->width(), source->height(),
                source->width() * double(source->height()) / 1e6);
    // Zero full runs goes with skipping the full measurement below, and it is also the number
    // shown in the heading. 7 and 101 are odd, so each series has a single middle run.
    const int fullRuns = previewOnly ? 0 : 7;
    const int previewRuns = previewOnly ? 101 : 7;
    // The longest heading, with 0 and 101 runs, takes 46 characters, which fits both this array
    // and the 46-character first column.
    char heading[64];
    std::snprintf(heading, sizeof heading, "dictionary (medians: full %d, preview %d runs)", fullRuns, previewRuns);
    std::printf("  %-46s %14s %13s %16s %13s\n", heading, "full wall ms", "full CPU ms", "preview wall ms",
                "prev CPU ms");
    Qov::Agent agent(source);
    // Declared outside the loop so that the angles keep advancing from one dictionary to the next
    // instead of starting again.
    int toggle = 0;
    for (const CCase& item : cases) {
        // The match is a case-sensitive substring: "film" keeps both film rows, while "colour"
        // keeps the tone and colour group and the colour film.
        if (!only.empty() && std::string(item.name).find(only) == std::string::npos)
            continue;
        // Each timed render follows a change of the straightening angle to a value not used before,
        // so no cached stage stands in for the work.
        auto changed = [&](Qov::Dictionary base, bool preview) {
            // Only the preview gets an output size; the full target is left without one. The
            // dictionary arrives by value, so the entries set here do not pile up in the case's
            // own parameters.
            if (preview) {
                base.SetValueForKey("OutputSize", Qov::Value(1600.0));
                base.SetValueForKey("OutputSizeUnit", Qov::Value("px"));
            }
            base.SetValueForKey("CropActive", Qov::Value(true));
            base.SetValueForKey("CropRect", Qov::Value(Qov::ValueArray{Qov::Value(0.05), Qov::Value(0.05),
                                                                       Qov::Value(0.9), Qov::Value(0.9)}));
            base.SetValueForKey("KeystoningHorizonActive", Qov::Value(true));
            // The counter rises before use, so the first call gives 0.501 and the next 0.502. With
            // 7 runs a dictionary uses 16 angles, two for creating the targets and 14 for timed
            // renders, so four dictionaries end at 0.564 degrees. With 101 previews only, they end
            // at 0.912, still a small rotation.
            base.SetValueForKey("KeystoningHorizon", Qov::Value(0.5 + 0.001 * ++toggle));
            return base;
        };
        Qov::Target* full = agent.AddTarget("full", 1, changed(item.params, false));
        Qov::Target* preview = agent.AddTarget("preview", 2, changed(item.params, true));
        // Both buffers are sized once, from the targets' first parameters, and reused by every
        // run, so no allocation of output pixels falls inside the timing.
        COutputPixels fullOutput(full);
        COutputPixels previewOutput(preview);
        Qov::COutputBuffer& fullBuffer = fullOutput.buffer;
        Qov::COutputBuffer& previewBuffer = previewOutput.buffer;
        preview->ComputeScaledOutputImage(previewBuffer, 0); // warm-up: pyramid, data files, page faults
        full->ComputeScaledOutputImage(fullBuffer, 0);
        // In preview mode an empty figure stands in, because a median needs at least one run.
        // Otherwise the timed work includes building the changed dictionary and handing it to the
        // target as well as the render.
        const CFigure fullFigure = previewOnly ? CFigure{} : measure(fullRuns, [&] {
            full->SetParameters(changed(item.params, false));
            full->ComputeScaledOutputImage(fullBuffer, 0);
        });
        const CFigure previewFigure = measure(previewRuns, [&] {
            preview->SetParameters(changed(item.params, true));
            preview->ComputeScaledOutputImage(previewBuffer, 0);
        });
        // Dashes take the place of the full columns, since the zeros of the empty figure would
        // read as measurements.
        if (previewOnly)
            std::printf("  %-46s %14s %13s %16.1f %13.1f\n", item.name, "-", "-", previewFigure.wallMs,
                        previewFigure.cpuMs);
        else
            std::printf("  %-46s %14.1f %13.1f %16.1f %13.1f\n", item.name, fullFigure.wallMs, fullFigure.cpuMs,
                        previewFigure.wallMs, previewFigure.cpuMs);
        // The next dictionary adds its targets under the same two names, so these must go first.
        agent.RemoveTarget("full");
        agent.RemoveTarget("preview");
    }
    // The size printed is that of the source before cropping. The peak is the highest of the whole
    // process, so it covers loading, enlargement and every dictionary that ran, not just the last.
    std::printf("full render of the %dx%d source cropped to 90%% and straightened 0.5 degrees; preview 1600 px long "
                "side from the pyramid; process peak %.0f MiB\n",
                source->width(), source->height(), peakMiB());
    Qov::Engine::Finalize();
    return 0;
}
