#include <QovEngineOps/hslOperation.h>

#include <QovEngineOps/hslSlices.h>

#include "opSupport.h"

#include <Qov/ValueArray.h>

#include <numbers>

namespace Qov {

using namespace ops;

namespace {

struct CSliceValues
{
    int fades[4];
    double hue, saturation, luminance, uniformity;
};

double entryNumber(const Qov::Dictionary& d, const char* key, double fallback)
{
    bool ok = false;
    const double value = d.GetValueForKey(key).AsDouble(&ok);
    return ok && std::isfinite(value) ? value : fallback;
}

std::vector<CSliceValues> readSlices(const Qov::Dictionary& params)
{
    std::vector<CSliceValues> slices;
    bool nested = false;
    const Qov::ValueArray array = params.GetValueForKey("HSLHueSlices").AsValueArray(&nested);
    if (nested) {
        for (const Qov::Value& value : array) {
            bool ok = false;
            const Qov::Dictionary d = value.AsDictionary(&ok);
            if (!ok)
                continue;
            CSliceValues s{};
            const char* fadeKeys[] = {"FadeInStart", "FadeInEnd", "FadeOutStart", "FadeOutEnd"};
            bool fadesOk = true;
            for (int i = 0; i < 4; ++i) {
                bool fadeOk = false;
                s.fades[i] = int(std::lround(d.GetValueForKey(fadeKeys[i]).AsDouble(&fadeOk)));
                fadesOk = fadesOk && fadeOk;
            }
            if (!fadesOk) {
                // A slice without angles takes those of its label.
                const std::string label = d.GetValueForKey("Label").AsString();
                bool known = false;
                for (const CHslSlice& table : hslSlices()) {
                    if (table.label == label) {
                        s.fades[0] = table.fadeInStart;
                        s.fades[1] = table.fadeInEnd;
                        s.fades[2] = table.fadeOutStart;
                        s.fades[3] = table.fadeOutEnd;
                        known = true;
                    }
                }
                if (!known)
                    continue;
            }
            s.hue = std::clamp(entryNumber(d, "Hue", 0), -180.0, 180.0);
            s.saturation = std::clamp(entryNumber(d, "Saturation", 0), -100.0, 100.0);
            s.luminance = std::clamp(entryNumber(d, "Luminance", 0), -100.0, 100.0);
            s.uniformity = std::clamp(entryNumber(d, "Uniformity", 0), 0.0, 1.0);
            slices.push_back(s);
        }
        return slices;
    }
    for (const CHslSlice& table : hslSlices()) {
        const std::string prefix = "HSL" + std::string(table.label);
        CSliceValues s{{table.fadeInStart, table.fadeInEnd, table.fadeOutStart, table.fadeOutEnd},
                       std::clamp(number(params, prefix + "Hue"), -180.0, 180.0),
                       std::clamp(number(params, prefix + "Saturation"), -100.0, 100.0),
                       std::clamp(number(params, prefix + "Luminance"), -100.0, 100.0),
                       0.0};
        slices.push_back(s);
    }
    return slices;
}

// sin and cos of x in radians, for |x| up to a few turns; accurate to about
// 1e-6, which is far below what a hue shift can show.
inline void sinCos(float x, float& s, float& c)
{
    constexpr float twoPi = 6.28318530718f;
    x -= twoPi * std::nearbyint(x / twoPi);
    const float x2 = x * x;
    s = x * (1.f + x2 * (-1.f / 6 + x2 * (1.f / 120 + x2 * (-1.f / 5040 + x2 * (1.f / 362880 + x2 * (-1.f / 39916800))))));
    c = 1.f + x2 * (-0.5f + x2 * (1.f / 24 + x2 * (-1.f / 720 + x2 * (1.f / 40320 + x2 * (-1.f / 3628800 + x2 * (1.f / 479001600))))));
}

} // namespace

bool CHslOperation::prepare(const Qov::Dictionary& params, const CImageInfo&)
{
    m_neutral = true;
    m_hues.fill({});
    if (switchedOff(params, "HSLActive"))
        return true;
    double masterHue = 0.0, masterSaturation = 0.0;
    bool nested = false;
    const Qov::Dictionary master = params.GetValueForKey("HSLMaster").AsDictionary(&nested);
    if (nested) {
        masterHue = entryNumber(master, "Hue", 0.0);
        masterSaturation = entryNumber(master, "Saturation", 0.0);
    } else {
        masterHue = number(params, "HSLMasterHue");
        masterSaturation = number(params, "HSLMasterSaturation");
    }
    masterHue = std::clamp(masterHue, -180.0, 180.0);
    masterSaturation = std::clamp(masterSaturation, -100.0, 100.0);
    m_masterHueDegrees = float(masterHue);
    m_masterSaturation = float(1.0 + masterSaturation / 100.0);
    bool anySlice = false;
    for (const CSliceValues& s : readSlices(params)) {
        if (s.hue == 0 && s.saturation == 0 && s.luminance == 0)
            continue;
        anySlice = true;
        for (int degree = 0; degree <= 360; ++degree) {
            const double w = hslSliceWeight(degree, s.fades[0], s.fades[1], s.fades[2], s.fades[3]);
            if (w == 0.0)
                continue;
            CHueEntry& e = m_hues[std::size_t(degree)];
            const double u = w * s.uniformity;
            const double v = w * (1.0 - s.uniformity);
            e.hueUniform += float(u * s.hue);
            e.hueWeighted += float(v * s.hue);
            e.satUniform += float(u * s.saturation / 100.0);
            e.satWeighted += float(v * s.saturation / 100.0);
            e.lumUniform += float(u * s.luminance / 100.0);
            e.lumWeighted += float(v * s.luminance / 100.0);
        }
    }
    m_neutral = !anySlice && masterHue == 0.0 && masterSaturation == 0.0;
    return true;
}

void CHslOperation::process(const CTileView& in, CTileView& out) const
{
    if (m_neutral) {
        copyTile(in, out);
        return;
    }
    const CMatrix3& md = rec2020ToSrgb();
    const float m[9] = {float(md[0]), float(md[1]), float(md[2]), float(md[3]), float(md[4]),
                        float(md[5]), float(md[6]), float(md[7]), float(md[8])};
    const float masterHue = m_masterHueDegrees;
    const float masterSat = m_masterSaturation;
    const auto& hues = m_hues;
    constexpr float degToRad = float(std::numbers::pi / 180.0);
    constexpr float inverseSqrt3 = 0.57735026919f;
    forEachRow(in, out, [&](const float* src, float* dst, int width) {
        for (int x = 0; x < width; ++x) {
            const float r = src[3 * x], g = src[3 * x + 1], b = src[3 * x + 2];
            // Hue and saturation on the sRGB wheel (HSV).
            const float sr = m[0] * r + m[1] * g + m[2] * b;
            const float sg = m[3] * r + m[4] * g + m[5] * b;
            const float sb = m[6] * r + m[7] * g + m[8] * b;
            const float top = std::max(sr, std::max(sg, sb));
            const float bottom = std::min(sr, std::min(sg, sb));
            const float chroma = top - bottom;
            float hue = 0.f;
            if (chroma > 1e-8f) {
                if (top == sr)
                    hue = 60.f * (sg - sb) / chroma;
                else if (top == sg)
                    hue = 60.f * (sb - sr) / chroma + 120.f;
                else
                    hue = 60.f * (sr - sg) / chroma + 240.f;
                if (hue < 0.f)
                    hue += 360.f;
            }
            const float saturation = top > 1e-8f ? std::clamp(chroma / top, 0.f, 1.f) : 0.f;
            // Slices leave greys alone: full effect from 20 % saturation on.
            float satWeight = std::min(1.f, saturation * 5.f);
            satWeight = satWeight * satWeight * (3.f - 2.f * satWeight);
            const int i = std::min(359, int(hue));
            const float t = hue - float(i);
            const CHueEntry& e0 = hues[std::size_t(i)];
            const CHueEntry& e1 = hues[std::size_t(i) + 1];
            auto mix = [t](float a, float c) { return a + t * (c - a); };
            const float shift = masterHue + mix(e0.hueUniform, e1.hueUniform)
                                + satWeight * mix(e0.hueWeighted, e1.hueWeighted);
            const float satScale = masterSat * std::max(0.f, 1.f + mix(e0.satUniform, e1.satUniform)
                                                                  + satWeight * mix(e0.satWeighted, e1.satWeighted));
            const float lumGain = std::exp2(mix(e0.lumUniform, e1.lumUniform)
                                            + satWeight * mix(e0.lumWeighted, e1.lumWeighted));
            // Hue shift: rotation about the grey axis.
            float s, c;
            sinCos(shift * degToRad, s, c);
            const float mean = (r + g + b) * (1.f / 3.f);
            const float k = s * inverseSqrt3;
            float nr = c * r + (1.f - c) * mean + k * (b - g);
            float ng = c * g + (1.f - c) * mean + k * (r - b);
            float nb = c * b + (1.f - c) * mean + k * (g - r);
            // Saturation about the pixel's luminance, then luminance.
            const float y = luminance(nr, ng, nb);
            nr = (y + (nr - y) * satScale) * lumGain;
            ng = (y + (ng - y) * satScale) * lumGain;
            nb = (y + (nb - y) * satScale) * lumGain;
            dst[3 * x] = nr;
            dst[3 * x + 1] = ng;
            dst[3 * x + 2] = nb;
        }
    });
}

} // namespace Qov
