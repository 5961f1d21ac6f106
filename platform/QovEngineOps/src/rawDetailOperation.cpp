#include <QovEngineOps/rawDetailOperation.h>

#include "opSupport.h"

namespace Qov {

using namespace ops;

namespace {
constexpr int kRadiusFullPx = 1;
}

bool CRawDetailOperation::prepare(const Qov::Dictionary& params, const CImageInfo& info)
{
    const double intensity = hasValue(params, "BlurIntensity")
                                 ? std::clamp(number(params, "BlurIntensity"), 0.0, 1.0)
                                 : 0.0;
    const double details = std::clamp(number(params, "BlurDetails", 50.0), 0.0, 100.0) / 100.0;
    const double smooth = std::clamp(number(params, "BlurSmoothTransitions", 50.0), 0.0, 100.0) / 100.0;
    m_neutral = !info.isRaw || switchedOff(params, "BlurActive") || intensity == 0.0;
    m_amount = float(intensity * (1.0 - 0.6 * details));
    m_epsilon = float(std::pow(0.005 + 0.03 * smooth, 2.0));
    return true;
}

int CRawDetailOperation::overlapPx(double scale) const
{
    return m_neutral ? 0 : 2 * scaledRadius(kRadiusFullPx, scale);
}

void CRawDetailOperation::process(const CTileView& in, CTileView& out) const
{
    // Below half resolution the smoothing is finer than a pixel.
    if (m_neutral || in.scale < 0.5) {
        copyTile(in, out);
        return;
    }
    if (!covers(in, out))
        return;
    const int w = in.width;
    const int h = in.height;
    const std::size_t n = std::size_t(w) * std::size_t(h);
    float* lightness = scratch(6 * n);
    float* smooth = lightness + n;
    float* work = lightness + 2 * n;
    for (int y = 0; y < h; ++y) {
        const float* src = in.rgb + y * in.strideFloats;
        float* l = lightness + std::ptrdiff_t(y) * w;
        for (int x = 0; x < w; ++x)
            l[x] = filterLightness(luminance(src[3 * x], src[3 * x + 1], src[3 * x + 2]));
    }
    guidedSmooth(lightness, smooth, work, w, h, scaledRadius(kRadiusFullPx, in.scale), m_epsilon);
    const int dx = out.originX - in.originX;
    const int dy = out.originY - in.originY;
    const float amount = m_amount;
    for (int y = 0; y < out.height; ++y) {
        const std::size_t row = std::size_t(y + dy) * std::size_t(w) + std::size_t(dx);
        const float* src = in.rgb + (y + dy) * in.strideFloats + std::ptrdiff_t(dx) * 3;
        float* dst = out.rgb + y * out.strideFloats;
        for (int x = 0; x < out.width; ++x) {
            const float l = lightness[row + x];
            const float lNew = l + amount * (smooth[row + x] - l);
            const float gain = l > 1e-4f ? (lNew * lNew) / (l * l) : 1.f;
            dst[3 * x] = src[3 * x] * gain;
            dst[3 * x + 1] = src[3 * x + 1] * gain;
            dst[3 * x + 2] = src[3 * x + 2] * gain;
        }
    }
}

} // namespace Qov
