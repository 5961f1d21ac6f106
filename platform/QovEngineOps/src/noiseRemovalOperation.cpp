#include <QovEngineOps/noiseRemovalOperation.h>
#include <QovPixelOperation/operationRegistry.h>

#include "opSupport.h"

namespace Qov {

using namespace ops;

namespace {

constexpr double kAutoStrength = 50.0;
// Output rows per band.
constexpr int kBandRows = 32;

double strength(const Qov::Dictionary& params, const char* valueKey, const char* autoKey)
{
    if (hasValue(params, valueKey))
        return clamped(params, valueKey);
    return explicitlyOn(params, autoKey) ? kAutoStrength : 0.0;
}

// The planes the filters start from, for one row.
struct CFilterPlanes
{
    float* lightness;
    float* cr;
    float* cb;
    float* lightnessSquared;
};

QOV_VECTOR_CLONES
void filterPlanesRow(const float* __restrict r, const float* __restrict g, const float* __restrict b,
                     const CFilterPlanes& p, int width)
{
    float* __restrict lightness = p.lightness;
    float* __restrict cr = p.cr;
    float* __restrict cb = p.cb;
    float* __restrict squared = p.lightnessSquared;
    for (int x = 0; x < width; ++x) {
        const float lum = luminance(r[x], g[x], b[x]);
        const float l = filterLightness(lum);
        lightness[x] = l;
        cr[x] = filterValue(r[x] - lum);
        cb[x] = filterValue(b[x] - lum);
        squared[x] = l * l;
    }
}

// The filtered planes of one output row.
struct CDenoisedRow
{
    const float* lightness;
    const float* a;    // guided-filter slope (mean)
    const float* b;    // guided-filter offset (mean)
    const float* cr;   // smoothed red minus luminance
    const float* cb;   // smoothed blue minus luminance
    const float* keep; // share of the pixel's own colour
};

// The new colour of a row (planes r, g, b, overwritten). The switches are
// fixed for the whole row, so each combination is a loop of its own that
// vectorises.
template <bool kLum, bool kChroma>
QOV_VECTOR_CLONES void denoiseRowOf(const CDenoisedRow& p, float* __restrict r, float* __restrict g,
                                    float* __restrict b, int width, float kept)
{
    const float* __restrict lightness = p.lightness;
    const float* __restrict slope = p.a;
    const float* __restrict offset = p.b;
    const float* __restrict smoothR = p.cr;
    const float* __restrict smoothB = p.cb;
    const float* __restrict keepOwn = p.keep;
    for (int x = 0; x < width; ++x) {
        const float rr = r[x], gg = g[x], bb = b[x];
        const float lum = luminance(rr, gg, bb);
        const float l = lightness[x];
        float lNew = l;
        if constexpr (kLum) {
            const float smooth = slope[x] * l + offset[x];
            lNew = smooth + kept * (l - smooth);
        }
        const float yNew = lNew * lNew;
        float crNew = rr - lum;
        float cbNew = bb - lum;
        if constexpr (kChroma) {
            const float keep = keepOwn[x];
            crNew = smoothR[x] + keep * (crNew - smoothR[x]);
            cbNew = smoothB[x] + keep * (cbNew - smoothB[x]);
        }
        if constexpr (kLum && !kChroma) {
            // Keep the pixel's own colour at its new lightness.
            const float ratio = l > 1e-4f ? yNew / (l * l) : 1.f;
            crNew *= ratio;
            cbNew *= ratio;
        }
        const float red = yNew + crNew;
        const float blue = yNew + cbNew;
        r[x] = red;
        g[x] = (yNew - kLumR * red - kLumB * blue) / kLumG;
        b[x] = blue;
    }
}

void denoiseRow(const CDenoisedRow& p, float* r, float* g, float* b, int width, bool lum, bool chroma, float kept)
{
    if (lum && chroma)
        denoiseRowOf<true, true>(p, r, g, b, width, kept);
    else if (lum)
        denoiseRowOf<true, false>(p, r, g, b, width, kept);
    else if (chroma)
        denoiseRowOf<false, true>(p, r, g, b, width, kept);
    else
        denoiseRowOf<false, false>(p, r, g, b, width, kept);
}

} // namespace

bool CNoiseRemovalOperation::prepare(const Qov::Dictionary& params, const CImageInfo&)
{
    const double lum = strength(params, "NoiseLuminance", "NoiseLuminanceAuto");
    const double chroma = strength(params, "NoiseChrominance", "NoiseChrominanceAuto");
    const bool active = !switchedOff(params, "NoiseActive");
    m_luminance = active && lum > 0.0;
    m_chrominance = active && chroma > 0.0;
    m_neutral = !m_luminance && !m_chrominance;
    m_radiusFullPx = text(params, "NoiseRemovalMethod") == "ultra" ? 4 : 2;
    // Noise levels in sqrt-luminance units: at 100 the filter flattens
    // ripples of about 0.07 (a noisy high-ISO picture), edges well above
    // that stay.
    m_lumEpsilon = float(std::pow(0.07 * lum / 100.0, 2.0));
    m_chromaEpsilon = float(std::pow(0.12 * chroma / 100.0, 2.0));
    m_textureKept = flag(params, "NoiseLuminanceContrastAuto") ? 0.15f : 0.f;
    return true;
}

int CNoiseRemovalOperation::overlapPx(double scale) const
{
    return m_neutral ? 0 : 2 * scaledRadius(m_radiusFullPx, scale);
}

void CNoiseRemovalOperation::process(const CTileView& in, CTileView& out) const
{
    if (m_neutral) {
        copyTile(in, out);
        return;
    }
    if (!covers(in, out))
        return;
    // The six planes of a whole tile outgrow the core's cache: bands of rows
    // keep them there, for a few rows of context computed twice.
    const int r = scaledRadius(m_radiusFullPx, in.scale);
    forEachStrip(in, out, 2 * r, std::max(kBandRows, 8 * r),
                 [this, r](const CTileView& inBand, CTileView& outBand) { processBand(inBand, outBand, r); });
}

void CNoiseRemovalOperation::processBand(const CTileView& in, CTileView& out, int r) const
{
    const int w = in.width;
    const int h = in.height;
    const std::size_t n = std::size_t(w) * std::size_t(h);
    float* planes = scratch(6 * n);
    float* lightness = planes;
    float* cr = planes + n;
    float* cb = planes + 2 * n;
    float* meanL = planes + 3 * n;
    float* meanLL = planes + 4 * n;
    float* chromaKeep = planes + 5 * n;

    const std::size_t inRow = std::size_t(w);
    float* inPlanes = rowScratch(3 * inRow);
    for (int y = 0; y < h; ++y) {
        const std::size_t row = std::size_t(y) * std::size_t(w);
        splitRgbRow(in.rgb + y * in.strideFloats, inPlanes, inPlanes + inRow, inPlanes + 2 * inRow, w);
        CFilterPlanes planesOfRow{lightness + row, cr + row, cb + row, meanLL + row};
        filterPlanesRow(inPlanes, inPlanes + inRow, inPlanes + 2 * inRow, planesOfRow, w);
    }
    // Guided filter of lightness by itself: a is near 1 on edges and
    // texture and near 0 on flat areas, b carries the local mean.
    const bool lumOn = m_luminance;
    const bool chromaOn = m_chrominance;
    const float epsL = m_lumEpsilon;
    const float epsC = m_chromaEpsilon;
    boxMean(lightness, meanL, w, h, r);
    boxMean(meanLL, meanLL, w, h, r);
    for (std::size_t i = 0; i < n; ++i) {
        const float mL = meanL[i];
        const float variance = std::max(0.f, meanLL[i] - mL * mL);
        // Colour keeps its own value where lightness has structure well
        // above the colour noise level, so it does not bleed across edges.
        chromaKeep[i] = variance / (variance + epsC);
        const float a = lumOn ? variance / (variance + epsL) : 1.f;
        meanLL[i] = a;
        meanL[i] = mL * (1.f - a);
    }
    if (lumOn) {
        boxMean(meanLL, meanLL, w, h, r);
        boxMean(meanL, meanL, w, h, r);
    }
    if (chromaOn) {
        boxMean(cr, cr, w, h, r);
        boxMean(cb, cb, w, h, r);
        boxMean(chromaKeep, chromaKeep, w, h, r);
    }

    const int dx = out.originX - in.originX;
    const int dy = out.originY - in.originY;
    const std::size_t rowLength = std::size_t(out.width);
    float* rowPlanes = rowScratch(3 * rowLength);
    for (int y = 0; y < out.height; ++y) {
        const std::size_t row = std::size_t(y + dy) * std::size_t(w) + std::size_t(dx);
        splitRgbRow(in.rgb + (y + dy) * in.strideFloats + std::ptrdiff_t(dx) * 3, rowPlanes, rowPlanes + rowLength,
                    rowPlanes + 2 * rowLength, out.width);
        CDenoisedRow planesOfRow{lightness + row, meanLL + row, meanL + row, cr + row, cb + row, chromaKeep + row};
        denoiseRow(planesOfRow, rowPlanes, rowPlanes + rowLength, rowPlanes + 2 * rowLength, out.width, lumOn, chromaOn,
                   m_textureKept);
        joinRgbRow(rowPlanes, rowPlanes + rowLength, rowPlanes + 2 * rowLength, out.rgb + y * out.strideFloats,
                   out.width);
    }
}

} // namespace Qov

namespace {

// The group's place in the pipeline (docs/QovCorrectionEngine.md lists the order keys).
const Qov::CPixelOperationRegistration kRegistration({.order = 2300,
                                                      .name = "noiseRemoval",
                                                      .make = &Qov::makePlainOperation<Qov::CNoiseRemovalOperation>});

} // namespace
