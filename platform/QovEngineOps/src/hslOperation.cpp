/*
 * Changes hue, saturation and luminance by hue range. prepare() turns the slices and the master
 * values into a table of 361 hue rows by kWeightSteps + 1 saturation weights, each entry holding
 * the cosine and sine of the hue shift, a saturation factor and a gain. For each row of pixels,
 * hslRow() finds hue and saturation, blends the four nearest entries and applies the result, so no
 * trigonometry runs per pixel. prepare() has to run first, because the table, m_neutral and
 * m_shiftsHue are all set there and only read afterwards.
 */
#include <QovEngineOps/hslOperation.h>
#include <QovPixelOperation/operationRegistry.h>

#include <QovEngineOps/hslSlices.h>

#include "opSupport.h"

#include <Qov/ValueArray.h>

#include <numbers>
#include <vector>

namespace Qov {

using namespace ops;

namespace {

// One slice in the form both parameter layouts are brought to. Hue is in degrees, saturation and
// luminance in percent, uniformity from 0 to 1.
struct CSliceValues
{
    // Degrees in the order hslSliceWeight() takes them: fade-in start and end, then fade-out start
    // and end.
    int fades[4];
    double hue, saturation, luminance, uniformity;
};

// Rejecting non-finite values here matters because std::clamp passes a NaN through, and one NaN
// would spread into the table.
double entryNumber(const Qov::Dictionary& d, const char* key, double fallback)
{
    bool ok = false;
    const double value = d.GetValueForKey(key).AsDouble(&ok);
    return ok && std::isfinite(value) ? value : fallback;
}

// The nested array wins over the flat keys as soon as it is present, even when it is empty or
// every element is skipped. The flat keys are then not read at all.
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
            // One unusable angle discards all four, so a slice never mixes its own angles with
            // those of the table.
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
                // With neither angles nor a known label there is no hue range to act on, so the
                // slice is dropped and the others still count.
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
        // The flat keys carry no uniformity; 0 makes the whole effect follow the pixel's
        // saturation.
        CSliceValues s{{table.fadeInStart, table.fadeInEnd, table.fadeOutStart, table.fadeOutEnd},
                       clamped(params, prefix + "Hue"),
                       clamped(params, prefix + "Saturation"),
                       clamped(params, prefix + "Luminance"),
                       0.0};
        slices.push_back(s);
    }
    return slices;
}

} // namespace

bool CHslOperation::prepare(const Qov::Dictionary& params, const CImageInfo&)
{
    // Set first so that the early return below leaves the operation neutral, whatever an earlier
    // call had set.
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
    // Master values from either layout pass through the same limits, under the flat key names.
    masterHue = heldToRange("HSLMasterHue", masterHue);
    masterSaturation = heldToRange("HSLMasterSaturation", masterSaturation);

    // Per hue degree: the parts that apply to every pixel (uniformity) and
    // the parts that apply in proportion to the pixel's saturation.
    std::array<double, 361> hueUniform{}, hueWeighted{}, satUniform{}, satWeighted{}, lumUniform{}, lumWeighted{};
    bool anySlice = false;
    // While this stays false every shift in the table is 0, with cosine 1 and sine 0, so hslRow()
    // can leave the rotation out.
    m_shiftsHue = masterHue != 0.0;
    for (const CSliceValues& s : readSlices(params)) {
        // Uniformity alone changes nothing, as it only divides an effect between the two parts.
        if (s.hue == 0 && s.saturation == 0 && s.luminance == 0)
            continue;
        anySlice = true;
        m_shiftsHue = m_shiftsHue || s.hue != 0.0;
        // Degree 360 repeats degree 0, so a hue between 359 and 360 blends with the next row and
        // needs no wrap.
        for (std::size_t degree = 0; degree <= 360; ++degree) {
            // Slices add up where they overlap. With a weight of 1, hue 40 and uniformity 0.5, 20
            // degrees go to the uniform part and 20 to the weighted part: the shift is 20 at
            // saturation weight 0 and 40 at weight 1.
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
    // A factor from 0 at -100 to 2 at +100, applied on top of the slices at every hue and weight.
    const double masterScale = 1.0 + masterSaturation / 100.0;
    for (std::size_t degree = 0; degree <= 360; ++degree) {
        for (int step = 0; step <= kWeightSteps; ++step) {
            const double w = double(step) / kWeightSteps;
            const double shift = (masterHue + hueUniform[degree] + w * hueWeighted[degree]) * std::numbers::pi / 180.0;
            // The weight step runs fastest within a hue row. hslRow() computes its positions from
            // this same layout, so the two must change together.
            CEntry& e = m_table[degree * (kWeightSteps + 1) + std::size_t(step)];
            e.cosine = float(std::cos(shift));
            e.sine = float(std::sin(shift));
            // Held at 0 because overlapping slices can add up to less than -1: two at -100 on the
            // same hue give 1 - 2 = -1, which would turn colours into their opposites.
            e.saturation = float(masterScale * std::max(0.0, 1.0 + satUniform[degree] + w * satWeighted[degree]));
            // Luminance -100..100 spans one stop down to one stop up.
            e.gain = float(std::exp2(lumUniform[degree] + w * lumWeighted[degree]));
        }
    }
    return true;
}

namespace {

// Entries per hue row: the steps from 0 to kWeightSteps, both ends included.
constexpr int kRowLength = CHslOperation::kWeightSteps + 1;

// One row of planes. `table` holds the operation's entries (four floats
// each), `extra` 8 * width floats.
QOV_VECTOR_CLONES
void hslRow(float* __restrict r, float* __restrict g, float* __restrict b, float* __restrict extra, int width,
            const float* table, const float* toSrgb, bool shiftsHue)
{
    constexpr int kWeightSteps = CHslOperation::kWeightSteps;
    constexpr int rowLength = kRowLength;

    // Passes over the row: table positions (vectorises), the table reads
    // (four entries of four values, blended), the colour change
    // (vectorises).
    const std::size_t n = std::size_t(width);
    float* __restrict hue = extra;
    float* __restrict weight = hue + n;
    // The table positions are ints kept in the float buffer; the assertion below makes sure that a
    // plane of n floats has room for them.
    int* __restrict entry = reinterpret_cast<int*>(weight + n);
    float* __restrict blended = weight + 2 * n; // cosine, sine, saturation, gain per pixel
    static_assert(sizeof(int) == sizeof(float));
    float m[9];
    for (int i = 0; i < 9; ++i)
        m[i] = toSrgb[i];
    for (int x = 0; x < width; ++x)
        hueSaturation(r[x], g[x], b[x], m, hue[x], weight[x]);
    for (int x = 0; x < width; ++x) {
        const float h = hue[x];
        // Slices leave greys alone: full effect from 20 % saturation on.
        const float satWeight = std::min(1.f, weight[x] * 5.f);
        const float w = satWeight * satWeight * (3.f - 2.f * satWeight);
        // The blend also reads row i + 1, so the hue must lie in [0, 360) for row 360 to be the
        // last one touched.
        const int i = int(h);
        const float ws = w * float(kWeightSteps);
        // Held one below the last step so that j + 1 exists. At full weight ws equals
        // kWeightSteps, which gives j = kWeightSteps - 1 and a fraction of 1, exactly the last
        // entry.
        const int j = std::min(kWeightSteps - 1, int(ws));
        // From here on the two planes hold blend fractions, not hue and saturation: a hue of 30.25
        // leaves 0.25 towards row 31.
        hue[x] = h - float(i);
        weight[x] = ws - float(j);
        // Counted in floats, hence the factor 4 for the values of an entry.
        entry[x] = (i * rowLength + j) * 4;
    }
    // The blended entries as four planes: cosine, sine, saturation, gain.
    float* __restrict cosine = blended;
    float* __restrict sine = cosine + n;
    float* __restrict saturation = sine + n;
    float* __restrict gain = saturation + n;
    // Blends along the saturation weight within both hue rows first, then between the rows.
    auto blendOne = [&](int x, float* e) {
        const float* e00 = table + entry[x];
        const float* e01 = e00 + 4;
        const float* e10 = e00 + 4 * rowLength;
        const float* e11 = e10 + 4;
        const float t = hue[x];
        const float u = weight[x];
        for (int k = 0; k < 4; ++k) {
            const float a0 = e00[k] + u * (e01[k] - e00[k]);
            const float a1 = e10[k] + u * (e11[k] - e10[k]);
            e[k] = a0 + t * (a1 - a0);
        }
    };
    int x = 0;
#if defined(__SSE2__)
    // The four values of an entry side by side: one vector per pixel, four
    // pixels turned into four planes.
    auto blendVector = [&](int p) {
        // The same blend as blendOne(), with the four values in one vector. A change to one has to
        // be made in the other, or pixels of the same row would differ.
        const float* e00 = table + entry[p];
        const float* e10 = e00 + 4 * rowLength;
        const __m128 vu = _mm_set1_ps(weight[p]);
        const __m128 v00 = _mm_loadu_ps(e00), v01 = _mm_loadu_ps(e00 + 4);
        const __m128 v10 = _mm_loadu_ps(e10), v11 = _mm_loadu_ps(e10 + 4);
        const __m128 a0 = _mm_add_ps(v00, _mm_mul_ps(vu, _mm_sub_ps(v01, v00)));
        const __m128 a1 = _mm_add_ps(v10, _mm_mul_ps(vu, _mm_sub_ps(v11, v10)));
        return _mm_add_ps(a0, _mm_mul_ps(_mm_set1_ps(hue[p]), _mm_sub_ps(a1, a0)));
    };
    x = transposeIntoPlanes(width, cosine, sine, saturation, gain, blendVector);
#endif
    // Takes the pixels the vector pass left over, or the whole row without SSE2.
    for (; x < width; ++x) {
        float e[4];
        blendOne(x, e);
        cosine[x] = e[0];
        sine[x] = e[1];
        saturation[x] = e[2];
        gain[x] = e[3];
    }
    constexpr float inverseSqrt3 = 0.57735026919f;
    if (shiftsHue) {
        for (int x = 0; x < width; ++x) {
            const float red = r[x], green = g[x], blue = b[x];
            // Hue shift: rotation about the grey axis.
            const float c = cosine[x];
            const float s = sine[x];
            // The rotation keeps this mean but not the luminance, which is why y is taken from the
            // rotated colour. A shift of 120 degrees has c = -0.5 and k = 0.5 and turns pure red
            // (1, 0, 0) into pure green (0, 1, 0).
            const float mean = (red + green + blue) * (1.f / 3.f);
            const float k = s * inverseSqrt3;
            const float nr = c * red + (1.f - c) * mean + k * (blue - green);
            const float ng = c * green + (1.f - c) * mean + k * (red - blue);
            const float nb = c * blue + (1.f - c) * mean + k * (green - red);
            // Saturation about the pixel's luminance, then luminance.
            const float y = luminance(nr, ng, nb);
            r[x] = (y + (nr - y) * saturation[x]) * gain[x];
            g[x] = (y + (ng - y) * saturation[x]) * gain[x];
            b[x] = (y + (nb - y) * saturation[x]) * gain[x];
        }
        return;
    }
    // The same saturation and gain steps without the rotation. Scaling the distance from y keeps
    // the luminance, so only the gain changes it.
    for (int x = 0; x < width; ++x) {
        const float red = r[x], green = g[x], blue = b[x];
        const float y = luminance(red, green, blue);
        r[x] = (y + (red - y) * saturation[x]) * gain[x];
        g[x] = (y + (green - y) * saturation[x]) * gain[x];
        b[x] = (y + (blue - y) * saturation[x]) * gain[x];
    }
}

} // namespace

void CHslOperation::process(const CTileView& in, CTileView& out) const
{
    processAsPlanes(*this, in, out);
}

void CHslOperation::processPlanes(const CRowPlanes& row) const
{
    if (m_neutral)
        return;
    // hslRow() walks the table as plain floats from the first cosine, so an entry may hold nothing
    // but its four values, without padding.
    static_assert(sizeof(CEntry) == 4 * sizeof(float));
    hslRow(row.r, row.g, row.b, rowExtra(8 * std::size_t(row.width)), row.width, &m_table[0].cosine,
           rec2020ToSrgbFloats().data(), m_shiftsHue);
}

} // namespace Qov

namespace {

// The group's place in the pipeline (docs/QovCorrectionEngine.md lists the order keys).
const Qov::CPixelOperationRegistration
    kRegistration({.order = 1900, .name = "hsl", .make = &Qov::makePlainOperation<Qov::CHslOperation>});

} // namespace
