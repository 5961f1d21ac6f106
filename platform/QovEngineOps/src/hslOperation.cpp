#include <QovEngineOps/hslOperation.h>

#include <QovEngineOps/hslSlices.h>

#include "opSupport.h"

#include <Qov/ValueArray.h>

#include <numbers>
#include <vector>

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

} // namespace

bool CHslOperation::prepare(const Qov::Dictionary& params, const CImageInfo&)
{
    m_neutral = true;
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

    // Per hue degree: the parts that apply to every pixel (uniformity) and
    // the parts that apply in proportion to the pixel's saturation.
    std::array<double, 361> hueUniform{}, hueWeighted{}, satUniform{}, satWeighted{}, lumUniform{}, lumWeighted{};
    bool anySlice = false;
    m_shiftsHue = masterHue != 0.0;
    for (const CSliceValues& s : readSlices(params)) {
        if (s.hue == 0 && s.saturation == 0 && s.luminance == 0)
            continue;
        anySlice = true;
        m_shiftsHue = m_shiftsHue || s.hue != 0.0;
        for (std::size_t degree = 0; degree <= 360; ++degree) {
            const double w = hslSliceWeight(double(degree), s.fades[0], s.fades[1], s.fades[2], s.fades[3]);
            const double u = w * s.uniformity;
            const double v = w * (1.0 - s.uniformity);
            hueUniform[degree] += u * s.hue;
            hueWeighted[degree] += v * s.hue;
            satUniform[degree] += u * s.saturation / 100.0;
            satWeighted[degree] += v * s.saturation / 100.0;
            lumUniform[degree] += u * s.luminance / 100.0;
            lumWeighted[degree] += v * s.luminance / 100.0;
        }
    }
    m_neutral = !anySlice && masterHue == 0.0 && masterSaturation == 0.0;
    if (m_neutral)
        return true;
    const double masterScale = 1.0 + masterSaturation / 100.0;
    for (std::size_t degree = 0; degree <= 360; ++degree) {
        for (int step = 0; step <= kWeightSteps; ++step) {
            const double w = double(step) / kWeightSteps;
            const double shift = (masterHue + hueUniform[degree] + w * hueWeighted[degree]) * std::numbers::pi / 180.0;
            CEntry& e = m_table[degree * (kWeightSteps + 1) + std::size_t(step)];
            e.cosine = float(std::cos(shift));
            e.sine = float(std::sin(shift));
            e.saturation = float(masterScale * std::max(0.0, 1.0 + satUniform[degree] + w * satWeighted[degree]));
            // Luminance -100..100 spans one stop down to one stop up.
            e.gain = float(std::exp2(lumUniform[degree] + w * lumWeighted[degree]));
        }
    }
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
    const bool shiftsHue = m_shiftsHue;
    const CEntry* table = m_table.data();
    constexpr int rowLength = kWeightSteps + 1;
    constexpr float inverseSqrt3 = 0.57735026919f;
    forEachRow(in, out, [&](const float* src, float* dst, int width) {
        // First pass, vectorisable: hue and saturation weight of the row.
        thread_local std::vector<float> hues, weights;
        if (hues.size() < std::size_t(width)) {
            hues.resize(std::size_t(width));
            weights.resize(std::size_t(width));
        }
        float* rowHue = hues.data();
        float* rowWeight = weights.data();
        for (int x = 0; x < width; ++x) {
            float hue, saturation;
            hueSaturation(src[3 * x], src[3 * x + 1], src[3 * x + 2], m, hue, saturation);
            // Slices leave greys alone: full effect from 20 % saturation on.
            float satWeight = std::min(1.f, saturation * 5.f);
            rowHue[x] = hue;
            rowWeight[x] = satWeight * satWeight * (3.f - 2.f * satWeight);
        }
        for (int x = 0; x < width; ++x) {
            const float r = src[3 * x], g = src[3 * x + 1], b = src[3 * x + 2];
            const float hue = rowHue[x];
            const float satWeight = rowWeight[x];
            const int i = int(hue);
            const float t = hue - float(i);
            const float ws = satWeight * float(kWeightSteps);
            const int j = std::min(kWeightSteps - 1, int(ws));
            const float u = ws - float(j);
            const CEntry& e00 = table[i * rowLength + j];
            const CEntry& e01 = table[i * rowLength + j + 1];
            const CEntry& e10 = table[(i + 1) * rowLength + j];
            const CEntry& e11 = table[(i + 1) * rowLength + j + 1];
            auto blend = [t, u](float a00, float a01, float a10, float a11) {
                const float a0 = a00 + u * (a01 - a00);
                const float a1 = a10 + u * (a11 - a10);
                return a0 + t * (a1 - a0);
            };
            const float satScale = blend(e00.saturation, e01.saturation, e10.saturation, e11.saturation);
            const float lumGain = blend(e00.gain, e01.gain, e10.gain, e11.gain);
            float nr = r, ng = g, nb = b;
            if (shiftsHue) {
                // Hue shift: rotation about the grey axis.
                const float c = blend(e00.cosine, e01.cosine, e10.cosine, e11.cosine);
                const float s = blend(e00.sine, e01.sine, e10.sine, e11.sine);
                const float mean = (r + g + b) * (1.f / 3.f);
                const float k = s * inverseSqrt3;
                nr = c * r + (1.f - c) * mean + k * (b - g);
                ng = c * g + (1.f - c) * mean + k * (r - b);
                nb = c * b + (1.f - c) * mean + k * (g - r);
            }
            // Saturation about the pixel's luminance, then luminance.
            const float y = luminance(nr, ng, nb);
            dst[3 * x] = (y + (nr - y) * satScale) * lumGain;
            dst[3 * x + 1] = (y + (ng - y) * satScale) * lumGain;
            dst[3 * x + 2] = (y + (nb - y) * satScale) * lumGain;
        }
    });
}

} // namespace Qov
