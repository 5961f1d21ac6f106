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
    m_shiftsHue = masterHue != 0.0;
    std::array<double, 361> lumUniform{}, lumWeighted{};
    for (const CSliceValues& s : readSlices(params)) {
        if (s.hue == 0 && s.saturation == 0 && s.luminance == 0)
            continue;
        anySlice = true;
        m_shiftsHue = m_shiftsHue || s.hue != 0.0;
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
            lumUniform[std::size_t(degree)] += u * s.luminance / 100.0;
            lumWeighted[std::size_t(degree)] += v * s.luminance / 100.0;
        }
    }
    // Luminance -100..100 spans one stop down to one stop up.
    for (std::size_t degree = 0; degree <= 360; ++degree) {
        m_hues[degree].gainUniform = float(std::exp2(lumUniform[degree]));
        m_hues[degree].gainWeighted = float(std::exp2(lumWeighted[degree]));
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
    const std::array<float, 9> toSrgb = toFloats(rec2020ToSrgb());
    const float* m = toSrgb.data();
    const float masterHue = m_masterHueDegrees;
    const float masterSat = m_masterSaturation;
    const bool shiftsHue = m_shiftsHue;
    const auto& hues = m_hues;
    constexpr float degToRad = float(std::numbers::pi / 180.0);
    constexpr float inverseSqrt3 = 0.57735026919f;
    forEachRow(in, out, [&](const float* src, float* dst, int width) {
        for (int x = 0; x < width; ++x) {
            const float r = src[3 * x], g = src[3 * x + 1], b = src[3 * x + 2];
            float hue, saturation;
            hueSaturation(r, g, b, m, hue, saturation);
            // Slices leave greys alone: full effect from 20 % saturation on.
            float satWeight = std::min(1.f, saturation * 5.f);
            satWeight = satWeight * satWeight * (3.f - 2.f * satWeight);
            const int i = int(hue);
            const float t = hue - float(i);
            const CHueEntry& e0 = hues[std::size_t(i)];
            const CHueEntry& e1 = hues[std::size_t(i) + 1];
            auto mix = [t](float a, float c) { return a + t * (c - a); };
            const float satScale = masterSat * std::max(0.f, 1.f + mix(e0.satUniform, e1.satUniform)
                                                                  + satWeight * mix(e0.satWeighted, e1.satWeighted));
            const float weightedGain = mix(e0.gainWeighted, e1.gainWeighted);
            const float lumGain = mix(e0.gainUniform, e1.gainUniform) * (1.f + satWeight * (weightedGain - 1.f));
            float nr = r, ng = g, nb = b;
            if (shiftsHue) {
                // Hue shift: rotation about the grey axis.
                const float shift = masterHue + mix(e0.hueUniform, e1.hueUniform)
                                    + satWeight * mix(e0.hueWeighted, e1.hueWeighted);
                float s, c;
                sinCos(shift * degToRad, s, c);
                const float mean = (r + g + b) * (1.f / 3.f);
                const float k = s * inverseSqrt3;
                nr = c * r + (1.f - c) * mean + k * (b - g);
                ng = c * g + (1.f - c) * mean + k * (r - b);
                nb = c * b + (1.f - c) * mean + k * (g - r);
            }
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
