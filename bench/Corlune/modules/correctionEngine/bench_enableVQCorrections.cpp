// Cost of preparing a render dictionary, which runs before every render
// (previews included): default removal, key collection, the group enablers
// and the nested HSL form, for a film preset with edits on a raw image.

#include <correctionEngine/CEutils.h>

#include <benchmark/benchmark.h>

namespace {

// Mixes real edits with zero values, such as HSLRedSaturation -10 beside HSLGreenLuminance 0, so
// that the preparation meets both kinds. The int32_t braces and the decimal points fix the type
// each number is stored with.
Qov::Dictionary filmPresetWithEdits()
{
    Qov::Dictionary d;
    d.SetValueForKey("PresetType", "ColorPreset");
    d.SetValueForKey("ColorRenderingType", "Film");
    d.SetValueForKey("ColorRenderingIntensity", int32_t{100});
    d.SetValueForKey("GrainType", "CurrentColorRendering");
    d.SetValueForKey("GrainIntensity", int32_t{120});
    d.SetValueForKey("GrainSize", 1.0);
    d.SetValueForKey("ExposureBias", 0.3);
    d.SetValueForKey("LightingV3Shadows", 12.0);
    d.SetValueForKey("LightingV3Highlights", 0.0);
    d.SetValueForKey("CropAuto", true);
    d.SetValueForKey("CropRect", Qov::ValueArray{0.05, 0.05, 0.9, 0.9});
    // Taken as x, y pairs, the master curve lifts the middle from 0.5 to 0.55, while the red curve
    // has just its end points and changes nothing.
    d.SetValueForKey("ToneCurveMasterPoints", Qov::ValueArray{0.0, 0.0, 0.5, 0.55, 1.0, 1.0});
    d.SetValueForKey("ToneCurveRedPoints", Qov::ValueArray{0.0, 0.0, 1.0, 1.0});
    d.SetValueForKey("HSLActive", true);
    d.SetValueForKey("HSLRedSaturation", int32_t{-10});
    d.SetValueForKey("HSLBlueHue", int32_t{5});
    d.SetValueForKey("HSLGreenLuminance", int32_t{0});
    d.SetValueForKey("ArtisticVignettingCornerAttenuation", int32_t{-30});
    d.SetValueForKey("ArtisticVignettingMidFieldAttenuation", int32_t{50});
    d.SetValueForKey("ArtisticVignettingCenterPoint", Qov::ValueArray{0.5, 0.5});
    d.SetValueForKey("VignettedBlurRadius", int32_t{0});
    d.SetValueForKey("FrameID", "");
    d.SetValueForKey("TextureID", "Paper");
    d.SetValueForKey("TexturingOpacity", 0.5);
    d.SetValueForKey("WhiteBalanceRawPreset", "AsShot");
    d.SetValueForKey("NoiseCustomActive", true);
    d.SetValueForKey("DCVCustomActive", true);
    d.SetValueForKey("OutputOrientation", "90CW");
    return d;
}

// The dictionary and the image description are built once, outside the timed loop, so the figure
// is the call's alone. Both are const, so each iteration starts from the same input.
void enableVQCorrections(benchmark::State& state)
{
    const Qov::Dictionary parameters = filmPresetWithEdits();
    const CeUtils::ImageDescription image{{true, false, false},
                                          CeUtils::ImageFlags::kOpticsAllowed | CeUtils::ImageFlags::kAutoNoiseAllowed,
                                          ImageOrientation(6)};
    for (auto _ : state)
        benchmark::DoNotOptimize(CeUtils::enableVQCorrections(parameters, image));
}
// Registers the function before main() runs; the library picks the number of iterations itself.
BENCHMARK(enableVQCorrections)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
