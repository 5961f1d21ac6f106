/*
 * Tints bright and dark tones with two different colours, optionally greying the picture first.
 * prepare() turns the parameters into four tables over luminance, three tint offsets and a
 * desaturation strength, and interleaves them in m_entries. process() then sends each row through
 * processPlanes() to toneRow(), which reads all four tables at one position per pixel. prepare()
 * therefore has to finish before any tile is processed, and processing only reads what it stored.
 */
#include <QovEngineOps/splitToningOperation.h>
#include <QovPixelOperation/operationRegistry.h>

#include "opSupport.h"

#include <optional>

namespace Qov {

using namespace ops;

namespace {

// A tint as hueColour() takes it, with the name that the style parameter is matched against.
struct CToningColour
{
    const char* name;
    double hueDegrees;
    double saturation; // 0..1
};

// The toning colours of the toning list.
constexpr CToningColour kToningColours[] = {
    {"Sepia", 35.0, 0.45},     {"SepiaTerra", 22.0, 0.5}, {"SepiaGold", 45.0, 0.5}, {"Gold", 50.0, 0.55},
    {"Selenium", 318.0, 0.22}, {"Iron", 205.0, 0.5},      {"Platinum", 35.0, 0.2},  {"Cyanotype", 200.0, 0.6},
    {"Copper", 15.0, 0.5},     {"Blue", 220.0, 0.5},      {"Green", 120.0, 0.35},
};

// The tone of one half (hue, saturation), or none when the style is empty or
// unknown.
std::optional<CToningColour> toneOf(const Qov::Dictionary& params, const std::string& prefix)
{
    // The prefix selects the half: "Highlight" reads "HighlightToningStyle".
    const std::string style = text(params, prefix + "ToningStyle");
    if (style.empty())
        return std::nullopt;
    if (style == "Custom") {
        // The hue needs no clamping because hueColour() wraps it to one turn; the saturation
        // arrives in percent.
        return CToningColour{"Custom", number(params, prefix + "ToningCustomHue"),
                             clamped(params, prefix + "ToningCustomSaturation") / 100.0};
    }
    for (const CToningColour& colour : kToningColours) {
        if (style == colour.name)
            return colour;
    }
    return std::nullopt;
}

} // namespace

bool CSplitToningOperation::prepare(const Qov::Dictionary& params, const CImageInfo&)
{
    // Set first so that each early return leaves the operation neutral, whatever an earlier
    // prepare() stored.
    m_neutral = true;
    const std::string mode = text(params, "ToningMode");
    if (switchedOff(params, "ToningActive") || !(mode.empty() || mode == "split"))
        return true;
    const auto high = toneOf(params, "Highlight");
    const auto low = toneOf(params, "Lowlight");
    // A half without a tone gets amount 0 whatever its intensity parameter says.
    const double highAmount = high ? clamped(params, "HighlightToningIntensity") / 100.0 : 0.0;
    const double lowAmount = low ? clamped(params, "LowlightToningIntensity") / 100.0 : 0.0;
    if (highAmount == 0.0 && lowAmount == 0.0)
        return true;
    // White makes colour - 1 zero, so an untoned half adds nothing to the tint.
    const std::array<float, 3> highColour = high ? hueColour(high->hueDegrees, high->saturation)
                                                 : std::array<float, 3>{1, 1, 1};
    const std::array<float, 3> lowColour = low ? hueColour(low->hueDegrees, low->saturation)
                                               : std::array<float, 3>{1, 1, 1};
    const double split = clamped(params, "HighlighsLowlightsSeparation");
    // The adapter always writes the switches true (keep saturation); only an
    // explicit false desaturates.
    const bool desaturateAll = switchedOff(params, "ToningDisableDesaturation");
    const bool desaturateHigh = desaturateAll || switchedOff(params, "HighlightToningDisableDesaturation");
    const bool desaturateLow = desaturateAll || switchedOff(params, "LowlightToningDisableDesaturation");
    // Desaturation counts only for a half that is also toned; otherwise toneRow() can skip that
    // pass.
    m_desaturates = (desaturateHigh && highAmount > 0) || (desaturateLow && lowAmount > 0);

    // The blend runs over encoded luminance, 0.35 to each side of the split. With split 0.5,
    // linear 0.218 encodes to about 0.5 and weighs 0.5; encoded values up to 0.15 belong wholly to
    // the lowlights, those from 0.85 to the highlights.
    auto highWeight = [split](double y) { return smoothstep(split - 0.35, split + 0.35, encode(y)); };
    for (int c = 0; c < 3; ++c) {
        // The table holds an offset to add, not a gain. At y = 0.8 with amount 0.5, full highlight
        // weight and a channel of 1.2 it is 0.8 * 0.5 * 0.2 = 0.08. As hueColour() returns
        // luminance 1, the three offsets cancel in luminance up to rounding.
        m_tint[std::size_t(c)].build([&, c](double y) {
            const double wh = highWeight(y);
            const double wl = 1.0 - wh;
            return y
                   * (highAmount * wh * (highColour[std::size_t(c)] - 1.0)
                      + lowAmount * wl * (lowColour[std::size_t(c)] - 1.0));
        });
    }
    m_desaturation.build([&](double y) {
        const double wh = highWeight(y);
        // Amounts are capped at 1 because a strength above 1 would push a pixel past grey into the
        // opposite hue.
        return std::min(1.0, (desaturateHigh ? std::min(1.0, highAmount) * wh : 0.0)
                                 + (desaturateLow ? std::min(1.0, lowAmount) * (1.0 - wh) : 0.0));
    });
    const CSqrtLut* tables[4] = {&m_tint[0], &m_tint[1], &m_tint[2], &m_desaturation};
    for (int i = 0; i < CSqrtLut::kSize + 2; ++i) {
        // entries() alternates value and step. Here each index gets four values, then four steps:
        // index 2 fills 16-19 and 20-23, so one pixel needs just two vector loads.
        for (int k = 0; k < 4; ++k) {
            m_entries[std::size_t(8 * i + k)] = tables[k]->entries()[2 * i];
            m_entries[std::size_t(8 * i + 4 + k)] = tables[k]->entries()[2 * i + 1];
        }
    }
    // Cleared only once the tables are complete.
    m_neutral = false;
    return true;
}

namespace {

// One table position per pixel serves all four tables. `extra` holds
// 6 * width floats.
QOV_VECTOR_CLONES
void toneRow(float* __restrict r, float* __restrict g, float* __restrict b, float* __restrict extra, int width,
             const float* entries, bool desaturates)
{
    const std::size_t n = std::size_t(width);
    // The original luminance is kept because both later passes need it after r, g and b have begun
    // to change.
    float* __restrict luma = extra;
    float* __restrict position = luma + n;
    float* __restrict tintR = position + n;
    float* __restrict tintG = tintR + n;
    float* __restrict tintB = tintG + n;
    float* __restrict desaturate = tintB + n;
    for (int x = 0; x < width; ++x) {
        luma[x] = luminance(r[x], g[x], b[x]);
        position[x] = CSqrtLut::position(luma[x]);
    }
    // The reads of CSqrtLut::at() on the four tables at once.
    int x = 0;
#if defined(__SSE2__)
    auto read = [&](int p) {
        const int i = int(position[p]);
        const float t = position[p] - float(i);
        const float* entry = entries + 8 * i;
        return _mm_add_ps(_mm_loadu_ps(entry), _mm_mul_ps(_mm_set1_ps(t), _mm_loadu_ps(entry + 4)));
    };
    // Returns the first pixel not done: for width 10 that is 8, and the loop below finishes 8 and
    // 9. Without SSE2 that loop does the whole row.
    x = transposeIntoPlanes(width, tintR, tintG, tintB, desaturate, read);
#endif
    for (; x < width; ++x) {
        const int i = int(position[x]);
        const float t = position[x] - float(i);
        const float* entry = entries + 8 * i;
        tintR[x] = entry[0] + t * entry[4];
        tintG[x] = entry[1] + t * entry[5];
        tintB[x] = entry[2] + t * entry[6];
        desaturate[x] = entry[3] + t * entry[7];
    }
    if (desaturates) {
        for (int x = 0; x < width; ++x) {
            const float y = luma[x];
            const float d = desaturate[x];
            // Moves each channel towards the pixel's own luminance, which keeps its brightness; d
            // = 1 gives pure grey.
            r[x] += d * (y - r[x]);
            g[x] += d * (y - g[x]);
            b[x] += d * (y - b[x]);
        }
    }
    for (int x = 0; x < width; ++x) {
        const float y = luma[x];
        // Above white the tint grows with the light, as it does below.
        const float scale = y > 1.f ? y : 1.f;
        // The table already contains the factor y, so the scale stays 1 up to white; at y = 2 the
        // tint read is doubled.
        r[x] = r[x] + tintR[x] * scale;
        g[x] = g[x] + tintG[x] * scale;
        b[x] = b[x] + tintB[x] * scale;
    }
}

} // namespace

void CSplitToningOperation::process(const CTileView& in, CTileView& out) const
{
    processAsPlanes(*this, in, out);
}

void CSplitToningOperation::processPlanes(const CRowPlanes& row) const
{
    // processAsPlanes() has dealt with the neutral case already; this check covers callers that
    // pass planes directly, as a neutral prepare() fills no tables. The work planes come from
    // rowExtra() since the row itself may lie in rowScratch().
    if (!m_neutral)
        toneRow(row.r, row.g, row.b, rowExtra(6 * std::size_t(row.width)), row.width, m_entries.data(), m_desaturates);
}

} // namespace Qov

namespace {

// The group's place in the pipeline (docs/QovCorrectionEngine.md lists the order keys).
// After the film and colour / B&W: a toned B&W picture keeps its toning.
const Qov::CPixelOperationRegistration
    kRegistration({.order = 3200, .name = "splitToning", .make = &Qov::makePlainOperation<Qov::CSplitToningOperation>});

} // namespace
