// The brightness LibRaw's own conversion gives a raw by default, for a linear decode: the white
// point sits where 1 % of the pixels of the brightest channel lie above it (LibRaw's automatic
// brightening), raised by a DNG's baseline exposure. Where LibRaw clips everything above that white,
// the highlights here roll off over a shoulder that ends at the sensor's clip, so they keep their
// texture.

#include "rawBrightness.h"

#include "parallelRanges.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace Qov::Codecs::Internal {

namespace {

constexpr int kBins = 0x2000;           // LibRaw's histogram: 16-bit values / 8
constexpr double kBrightShare = 0.01;   // LibRaw's default auto-brightening threshold
constexpr double kMaxGain = 16.0;       // a nearly black frame is not lifted into noise
constexpr double kShoulderStart = 0.75; // linear level where the roll-off begins
// Where the sensor's clip lands: just under full white (253 of 255 once sRGB-encoded), so a blown
// area still reads as white while no channel sits at the code limit.
constexpr double kClipWhite = 0.985;

// Slope of the shoulder's exponential at its start, for a curve from (0, 0) to (1, 1):
// f(u) = (1 - exp(-a u)) / (1 - exp(-a)) has f'(0) = a / (1 - exp(-a)).
double shoulderRate(double slope)
{
    double low = 1e-6;
    double high = 64.0;
    for (int i = 0; i < 60; ++i) {
        const double a = 0.5 * (low + high);
        (a / (1.0 - std::exp(-a)) < slope ? low : high) = a;
    }
    return 0.5 * (low + high);
}

} // namespace

double defaultRawGain(const uint16_t* pixels, size_t pixelCount, double baselineExposureEv)
{
    std::vector<std::array<uint32_t, 3>> histogram(kBins);
    // A histogram a part is 96 KiB of fresh memory: one part a thread, not a few.
    const size_t threads = size_t(std::max(1, workerThreadCount()));
    std::vector<std::vector<std::array<uint32_t, 3>>> parts(std::min(partCount(pixelCount), threads));
    forEachPartOf(pixelCount, parts.size(), [&](size_t part, size_t begin, size_t end) {
        std::vector<std::array<uint32_t, 3>>& counts = parts[part];
        counts.assign(kBins, {});
        for (size_t i = begin; i < end; ++i)
            for (size_t c = 0; c < 3; ++c)
                ++counts[pixels[i * 3 + c] >> 3][c];
    });
    for (const auto& counts : parts)
        for (size_t bin = 0; bin < counts.size(); ++bin)
            for (size_t c = 0; c < 3; ++c)
                histogram[bin][c] += counts[bin][c];
    const double above = double(pixelCount) * kBrightShare;
    int white = 0;
    for (int c = 0; c < 3; ++c) {
        int value = kBins;
        double total = 0;
        while (--value > 32) {
            total += histogram[size_t(value)][size_t(c)];
            if (total > above)
                break;
        }
        white = std::max(white, value);
    }
    const double gain = double(kBins) / std::max(white, 1);
    const double baseline = std::isfinite(baselineExposureEv) ? std::clamp(baselineExposureEv, -4.0, 4.0) : 0.0;
    return std::clamp(gain, 1.0, kMaxGain) * std::exp2(baseline);
}

void applyRawGain(uint16_t* pixels, size_t pixelCount, double gain)
{
    if (!(gain > 0.0))
        return;
    // Scene level t = gain * v (v the decoded level, 1 at the sensor's clip) to output: straight up to
    // the shoulder, then an exponential that leaves with the straight line's slope and meets
    // kClipWhite exactly at the clip. A gain that keeps the clip below that needs no shoulder.
    const double top = gain;
    const bool shoulder = top > kClipWhite;
    const double knee = std::min(kShoulderStart, top);
    const double rate = shoulder ? shoulderRate((top - knee) / (kClipWhite - knee)) : 0.0;
    const double norm = shoulder ? 1.0 / (1.0 - std::exp(-rate)) : 0.0;
    std::vector<uint16_t> table(65536);
    // The shoulder's entries are an exp() each: the table is filled on the workers too.
    forEachPart(table.size(), [&](size_t, size_t begin, size_t end) {
        for (size_t v = begin; v < end; ++v) {
            const double t = gain * double(v) / 65535.0;
            double out = t;
            if (shoulder && t > knee)
                out = knee + (kClipWhite - knee) * norm * (1.0 - std::exp(-rate * (t - knee) / (top - knee)));
            table[v] = uint16_t(std::lround(std::clamp(out, 0.0, 1.0) * 65535.0));
        }
    });
    const uint16_t* levels = table.data();
    forEachPart(pixelCount * 3, [&](size_t, size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i)
            pixels[i] = levels[pixels[i]];
    });
}

} // namespace Qov::Codecs::Internal
