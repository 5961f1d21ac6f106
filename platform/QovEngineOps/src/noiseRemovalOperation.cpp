#include <QovEngineOps/noiseRemovalOperation.h>

#include "opSupport.h"

namespace Qov {

using namespace ops;

namespace {

constexpr double kAutoStrength = 50.0;

double strength(const Qov::Dictionary& params, const char* valueKey, const char* autoKey)
{
    if (hasValue(params, valueKey))
        return std::clamp(number(params, valueKey), 0.0, 100.0);
    return explicitlyOn(params, autoKey) ? kAutoStrength : 0.0;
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
    const int w = in.width;
    const int h = in.height;
    const int r = scaledRadius(m_radiusFullPx, in.scale);
    const std::size_t n = std::size_t(w) * std::size_t(h);
    float* planes = scratch(10 * n);
    float* lightness = planes;
    float* cr = planes + n;
    float* cb = planes + 2 * n;
    float* meanL = planes + 3 * n;
    float* meanLL = planes + 4 * n;
    float* meanCr = planes + 5 * n;
    float* meanLCr = planes + 6 * n;
    float* meanCb = planes + 7 * n;
    float* meanLCb = planes + 8 * n;
    float* tmp = planes + 9 * n;

    for (int y = 0; y < h; ++y) {
        const float* src = in.rgb + y * in.strideFloats;
        const std::size_t row = std::size_t(y) * std::size_t(w);
        for (int x = 0; x < w; ++x) {
            const float rr = src[3 * x], gg = src[3 * x + 1], bb = src[3 * x + 2];
            const float lum = luminance(rr, gg, bb);
            const float l = filterLightness(lum);
            const float red = filterValue(rr - lum);
            const float blue = filterValue(bb - lum);
            lightness[row + x] = l;
            cr[row + x] = red;
            cb[row + x] = blue;
            meanLL[row + x] = l * l;
            meanLCr[row + x] = l * red;
            meanLCb[row + x] = l * blue;
        }
    }
    boxMean(lightness, meanL, tmp, w, h, r);
    if (m_luminance)
        boxMean(meanLL, meanLL, tmp, w, h, r);
    if (m_chrominance) {
        boxMean(cr, meanCr, tmp, w, h, r);
        boxMean(meanLCr, meanLCr, tmp, w, h, r);
        boxMean(cb, meanCb, tmp, w, h, r);
        boxMean(meanLCb, meanLCb, tmp, w, h, r);
    }
    // Guided-filter coefficients: lightness guided by itself, each chroma
    // plane guided by lightness.
    const float epsL = m_lumEpsilon;
    const float epsC = m_chromaEpsilon;
    const bool lumOn = m_luminance;
    const bool chromaOn = m_chrominance;
    for (std::size_t i = 0; i < n; ++i) {
        const float mL = meanL[i];
        if (chromaOn) {
            const float varL = std::max(0.f, (lumOn ? meanLL[i] : lightness[i] * lightness[i]) - mL * mL);
            const float denominator = varL + epsC;
            const float aCr = (meanLCr[i] - mL * meanCr[i]) / denominator;
            const float aCb = (meanLCb[i] - mL * meanCb[i]) / denominator;
            meanCr[i] -= aCr * mL;
            meanCb[i] -= aCb * mL;
            meanLCr[i] = aCr;
            meanLCb[i] = aCb;
        }
        if (lumOn) {
            const float varL = std::max(0.f, meanLL[i] - mL * mL);
            const float a = varL / (varL + epsL);
            meanLL[i] = a;
            meanL[i] = mL * (1.f - a);
        }
    }
    if (lumOn) {
        boxMean(meanLL, meanLL, tmp, w, h, r);
        boxMean(meanL, meanL, tmp, w, h, r);
    }
    if (chromaOn) {
        // Colour noise is coarser than lightness noise; its larger epsilon
        // makes the colour planes follow the box mean except at edges.
        boxMean(meanLCr, meanLCr, tmp, w, h, r);
        boxMean(meanCr, meanCr, tmp, w, h, r);
        boxMean(meanLCb, meanLCb, tmp, w, h, r);
        boxMean(meanCb, meanCb, tmp, w, h, r);
    }

    const int dx = out.originX - in.originX;
    const int dy = out.originY - in.originY;
    const float kept = m_textureKept;
    for (int y = 0; y < out.height; ++y) {
        const std::size_t row = std::size_t(y + dy) * std::size_t(w) + std::size_t(dx);
        float* dst = out.rgb + y * out.strideFloats;
        for (int x = 0; x < out.width; ++x) {
            const std::size_t i = row + std::size_t(x);
            const float l = lightness[i];
            float lNew = l;
            if (lumOn) {
                const float smooth = meanLL[i] * l + meanL[i];
                lNew = smooth + kept * (l - smooth);
            }
            const float yNew = lNew * lNew;
            float crNew = cr[i], cbNew = cb[i];
            if (chromaOn) {
                crNew = meanLCr[i] * l + meanCr[i];
                cbNew = meanLCb[i] * l + meanCb[i];
            } else if (lumOn && l > 1e-4f) {
                // Keep the pixel's own colour at its new lightness.
                const float ratio = yNew / (l * l);
                crNew *= ratio;
                cbNew *= ratio;
            }
            const float rr = yNew + crNew;
            const float bb = yNew + cbNew;
            const float gg = (yNew - kLumR * rr - kLumB * bb) / kLumG;
            dst[3 * x] = rr;
            dst[3 * x + 1] = gg;
            dst[3 * x + 2] = bb;
        }
    }
}

} // namespace Qov
