#pragma once

// Fixtures shared by the correction-engine tests: real photos as render sources, small generated
// images, render helpers and an independent sRGB formula to compute expected values.

#include <Qov/Agent.h>
#include <Qov/Engine.h>
#include <Qov/LuaSerializer.h>
#include <Qov/Progress.h>
#include <Qov/RenderSource.h>
#include <Qov/Target.h>
#include <Qov/Value.h>
#include <QovCodecs/codecs.h>
#include <QovCodecs/colourProfile.h>
#include <imageComparison.h>
#include <qovTestSupport.h>

#include <QImage>
#include <QStringList>

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <memory>
#include <mutex>
#include <vector>

namespace EngineTest {

// The engine's log lines (Qov::Engine::SetLogCallback) from any thread, collected while a capture
// is installed.
class CEngineLogCapture
{
public:
    CEngineLogCapture()
    {
        clear();
        Qov::Engine::SetLogCallback(&collect);
    }
    ~CEngineLogCapture() { Qov::Engine::SetLogCallback(nullptr); }
    static QStringList lines()
    {
        std::lock_guard<std::mutex> lock(mutex());
        return store();
    }
    static void clear()
    {
        std::lock_guard<std::mutex> lock(mutex());
        store().clear();
    }

private:
    static void collect(const char*, int, const char* format, va_list arguments)
    {
        char text[1024];
        std::vsnprintf(text, sizeof(text), format, arguments);
        std::lock_guard<std::mutex> lock(mutex());
        store() << QString::fromUtf8(text);
    }
    static std::mutex& mutex()
    {
        static std::mutex m;
        return m;
    }
    static QStringList& store()
    {
        static QStringList lines;
        return lines;
    }
};

// Every tone and colour group switched on.
inline const char* const kEveryToneGroup =
    "params = {WhiteBalanceRGBActive = true, WhiteBalanceRGBTemperature = 5600, ExposureBias = 0.3, "
    "LightingV3Shadows = 30, LightingV3Highlights = -20, LightingV3MidTones = 10, LightingV3BlackPoint = 5, "
    "HazeRemovalActive = true, DehazingValue = 15, ColorModeContrast = 25, LightingV2LocalContrastAmount = 40, "
    "ContrastEnhancementActive = true, ContrastEnhancementGlobalIntensity = 30, "
    "ContrastEnhancementHighlightIntensity = 10, ContrastEnhancementMidlightIntensity = 10, "
    "ContrastEnhancementLowlightIntensity = 10, VibrancyIntensity = 20, "
    "HSLActive = true, HSLMaster = {Hue = 0, Saturation = 10}, HSLHueSlices = {{Label = \"Red\", FadeInStart = 325, "
    "FadeInEnd = 340, FadeOutStart = 9, FadeOutEnd = 26, Hue = 10, Saturation = 10, Luminance = 5, Uniformity = 0}}, "
    "ChannelMixerRed = 10, ChannelMixerBlue = -20, ColorModeFilter = \"WarmTone\", ColorModeFilterIntensity = 80, "
    "ToneCurveMasterPoints = {0, 0, 0.25, 0.22, 0.75, 0.8, 1, 1}, HighlightToningStyle = \"Sepia\", "
    "ToningActive = true, ToningMode = \"split\", NoiseActive = true, NoiseLuminance = 60, "
    "NoiseChrominanceAuto = true, NoiseRemovalMethod = \"standard\"}";

inline Qov::Dictionary everyToneGroup()
{
    Qov::LuaSerializer serializer;
    std::unique_ptr<Qov::Value> value = serializer.Read("params", kEveryToneGroup);
    return value ? value->AsDictionary() : Qov::Dictionary();
}

// Starts the engine with the film data the build writes into dataDir (grain data and the texture,
// defect and frame packs); answers Qov::Engine::Initialize's status.
inline int startEngineWithFilmData(const std::string& dataDir)
{
    Qov::Engine::Configuration configuration;
    configuration.grainDataPath = dataDir + "/lsn.gpa";
    configuration.texturesPackPath = dataDir + "/Resources/Textures.lua";
    configuration.defectsPackPath = dataDir + "/Resources/Defects.lua";
    configuration.framesPackPath = dataDir + "/Resources/Frames.lua";
    return Qov::Engine::Initialize(configuration);
}

inline Qov::CRenderSourcePtr photoSource(const char* name, Qov::Codecs::CMetadata* metadataOut = nullptr)
{
    Qov::Codecs::CImageBuffer buffer;
    Qov::Codecs::CMetadata metadata;
    const std::string path = (QovTest::testDataDir() + "/photos/" + QString::fromUtf8(name)).toStdString();
    if (!Qov::Codecs::loadFull(path, {}, buffer, metadata).ok())
        return {};
    if (metadataOut)
        *metadataOut = metadata;
    return Qov::CRenderSource::fromBuffer(buffer, metadata.iccProfile, 1);
}

// An 8-bit RGB buffer filled by pixel(x, y, rgb).
template <typename F>
Qov::Codecs::CImageBuffer makeBuffer(uint32_t width, uint32_t height, F pixel)
{
    std::vector<uint8_t> bytes(size_t(width) * height * 3);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            pixel(int(x), int(y), &bytes[(size_t(y) * width + x) * 3]);
    return Qov::Codecs::CImageBuffer::fromStorage(width, height, 3, 8, std::move(bytes));
}

// A rendered image in the caller's memory.
struct CRendered
{
    int width = 0;
    int height = 0;
    int sampleType = 1;
    std::vector<uint8_t> bytes;
    Qov::COutputBuffer buffer()
    {
        const size_t bytesPerSample = sampleType == 1 ? 1 : 2;
        bytes.resize(size_t(width) * height * 3 * bytesPerSample);
        return {sampleType, 9, width, height, size_t(width) * 3 * bytesPerSample, bytes.data()};
    }
    const uint8_t* at(int x, int y) const { return &bytes[(size_t(y) * width + x) * 3]; }
    uint16_t sample16(int x, int y, int c) const
    {
        return reinterpret_cast<const uint16_t*>(bytes.data())[(size_t(y) * width + x) * 3 + c];
    }
};

inline bool renderWhole(Qov::Target* target, int scale, CRendered& out, int sampleType = 1,
                        Qov::Progress* progress = nullptr)
{
    Qov::Size size;
    if (!target->ComputeScaledOutputSize(scale, size))
        return false;
    out.width = size.Width();
    out.height = size.Height();
    out.sampleType = sampleType;
    Qov::COutputBuffer buffer = out.buffer();
    return target->ComputeScaledOutputImage(buffer, scale, progress);
}

// Renders `params` on a target of `mode` of a new agent over `source`, so that nothing cached by
// earlier renders takes part.
inline bool renderOnNewAgent(const Qov::CRenderSourcePtr& source, int mode, const Qov::Dictionary& params, int scale,
                             CRendered& out, int sampleType = 1)
{
    Qov::Agent agent(source);
    return renderWhole(agent.AddTarget(mode, params), scale, out, sampleType);
}

inline double srgbToLinear(double v)
{
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

inline double linearToSrgb(double v)
{
    v = std::clamp(v, 0.0, 1.0);
    return v <= 0.0031308 ? v * 12.92 : 1.055 * std::pow(v, 1 / 2.4) - 0.055;
}

inline Qov::ValueArray numbers(std::initializer_list<double> values)
{
    Qov::ValueArray array;
    for (double v : values)
        array.Append(Qov::Value(v));
    return array;
}

// "LocalParameters" with one local adjustment of +1 EV under one hard brush stroke through `path`
// (x, y pairs, fractions of the stored image) with a diameter of `size` stored-image pixels.
inline Qov::Dictionary brushAdjustment(std::initializer_list<double> path, int size, const char* id = "1")
{
    Qov::Dictionary stroke;
    stroke.SetValueForKey("Opacity", Qov::Value(int32_t(100)));
    stroke.SetValueForKey("Path", Qov::Value(numbers(path)));
    Qov::Dictionary element;
    element.SetValueForKey("Type", Qov::Value("Brush"));
    element.SetValueForKey("Size", Qov::Value(int32_t(size)));
    element.SetValueForKey("FeatherIntensity", Qov::Value(int32_t(0)));
    element.SetValueForKey("Strokes", Qov::Value(Qov::ValueArray{Qov::Value(stroke)}));
    Qov::Dictionary blend;
    blend.SetValueForKey("Element", Qov::Value(element));
    blend.SetValueForKey("Blend", Qov::Value("Add"));
    Qov::Dictionary blendList;
    blendList.SetValueForKey("Type", Qov::Value("BlendList"));
    blendList.SetValueForKey("Elements", Qov::Value(Qov::ValueArray{Qov::Value(blend)}));
    Qov::Dictionary geometry;
    geometry.SetValueForKey("Type", Qov::Value("Opacity"));
    geometry.SetValueForKey("Opacity", Qov::Value(100.0));
    geometry.SetValueForKey("Element", Qov::Value(blendList));
    Qov::Dictionary corrections;
    corrections.SetValueForKey("ExposureBias", Qov::Value(1.0));
    Qov::Dictionary entry;
    entry.SetValueForKey("Geometry", Qov::Value(geometry));
    entry.SetValueForKey("Corrections", Qov::Value(corrections));
    entry.SetValueForKey("Id", Qov::Value(id));
    Qov::Dictionary d;
    d.SetValueForKey("LocalParameters", Qov::Value(Qov::ValueArray{Qov::Value(entry)}));
    d.SetValueForKey("LocalParametersActive", Qov::Value(true));
    return d;
}

// Renders the part of `target`'s output at `scale` that covers `rect` (full-resolution output
// pixels) into `piece`; `scaled` receives where that part lies in the output at the scale.
inline bool renderSubImage(Qov::Target* target, int scale, const Qov::Rect& rect, CRendered& piece, Qov::Rect& scaled)
{
    if (!target->ComputeScaledDownOutputRect(scale, rect, scaled))
        return false;
    piece.width = scaled.Width();
    piece.height = scaled.Height();
    Qov::COutputBuffer buffer = piece.buffer();
    return target->ComputeScaledOutputSubImage(buffer, scale, rect);
}

// An 8-bit render as an image (a copy), to compare with QOV_COMPARE_IMAGES, which shows the pictures
// of a failure; null for a 16-bit render.
inline QImage imageOf(const CRendered& rendered)
{
    if (rendered.sampleType != 1)
        return {};
    return QImage(rendered.bytes.data(), rendered.width, rendered.height, qsizetype(rendered.width) * 3,
                  QImage::Format_RGB888)
        .copy();
}

// The largest difference between the samples of two renders of one size, 8 or 16 bits, in that
// sample's unit (16-bit renders byte by byte); -1 when the sizes differ.
inline int maxDifference(const CRendered& a, const CRendered& b)
{
    if (a.width != b.width || a.height != b.height || a.bytes.size() != b.bytes.size())
        return -1;
    int worst = 0;
    for (size_t i = 0; i < a.bytes.size(); ++i)
        worst = std::max(worst, std::abs(int(a.bytes[i]) - int(b.bytes[i])));
    return worst;
}

// Cancels after a number of polls.
class CCancelAfter final : public Qov::Progress
{
public:
    explicit CCancelAfter(int polls)
        : m_remaining(polls)
    {
    }
    bool TestCancel() const override { return --m_remaining < 0; }
    int polls() const { return m_remaining; }

private:
    mutable std::atomic<int> m_remaining;
};

} // namespace EngineTest
