#include <QovEngineOps/toneCurveOperation.h>

#include <QovEngineOps/toneCurve.h>

#include "opSupport.h"

namespace Qov {

using namespace ops;

namespace {

bool isIdentity(const std::array<float, 256>& levels)
{
    for (int i = 0; i < 256; ++i) {
        if (levels[std::size_t(i)] != float(i))
            return false;
    }
    return true;
}

// The channel's table, or the identity when the array is unusable.
std::array<float, 256> channelLevels(const Qov::Dictionary& params, const char* key)
{
    std::array<float, 256> levels{};
    for (int i = 0; i < 256; ++i)
        levels[std::size_t(i)] = float(i);
    calculateToneCurve(toneCurveAnchors(numbers(params, key)), levels);
    return levels;
}

// A row through the three curves: table positions (vectorises), the three
// table reads side by side, then above white the curve goes on with the
// slope it has up to white (vectorises).
void applyCurves(float* __restrict r, float* __restrict g, float* __restrict b, float* __restrict work,
                 const std::array<CSqrtLut, 3>& curves, const float* whites, int width)
{
    float* __restrict pr = work;
    float* __restrict pg = work + width;
    float* __restrict pb = work + 2 * width;
    for (int x = 0; x < width; ++x) {
        pr[x] = CSqrtLut::position(r[x]);
        pg[x] = CSqrtLut::position(g[x]);
        pb[x] = CSqrtLut::position(b[x]);
    }
    for (int x = 0; x < width; ++x) {
        pr[x] = curves[0].at(pr[x]);
        pg[x] = curves[1].at(pg[x]);
        pb[x] = curves[2].at(pb[x]);
    }
    const float whiteR = whites[0], whiteG = whites[1], whiteB = whites[2];
    for (int x = 0; x < width; ++x) {
        // Everything read first, so the choices are selects.
        const float red = r[x], green = g[x], blue = b[x];
        const float mr = pr[x], mg = pg[x], mb = pb[x];
        r[x] = red > 1.f ? red * whiteR : mr;
        g[x] = green > 1.f ? green * whiteG : mg;
        b[x] = blue > 1.f ? blue * whiteB : mb;
    }
}

} // namespace

bool CToneCurveOperation::prepare(const Qov::Dictionary& params, const CImageInfo&)
{
    m_neutral = true;
    if (switchedOff(params, "ToneCurveActive"))
        return true;
    const std::array<float, 256> master = channelLevels(params, "ToneCurveMasterPoints");
    const std::array<std::array<float, 256>, 3> channels{channelLevels(params, "ToneCurveRedPoints"),
                                                         channelLevels(params, "ToneCurveGreenPoints"),
                                                         channelLevels(params, "ToneCurveBluePoints")};
    m_neutral = isIdentity(master) && isIdentity(channels[0]) && isIdentity(channels[1])
                && isIdentity(channels[2]);
    if (m_neutral)
        return true;
    for (int c = 0; c < 3; ++c) {
        const auto& channel = channels[std::size_t(c)];
        m_curves[std::size_t(c)].build([&](double y) {
            const float level = float(encode(y) * 255.0);
            const float out = toneCurveAt(master, toneCurveAt(channel, level));
            return decode(out / 255.0);
        });
    }
    return true;
}

void CToneCurveOperation::process(const CTileView& in, CTileView& out) const
{
    if (m_neutral) {
        copyTile(in, out);
        return;
    }
    const auto& curves = m_curves;
    const float whites[3] = {curves[0](1.f), curves[1](1.f), curves[2](1.f)};
    forEachRowPlanes(in, out, [&](float* __restrict r, float* __restrict g, float* __restrict b, int width) {
        applyCurves(r, g, b, rowExtra(3 * std::size_t(width)), curves, whites, width);
    });
}

} // namespace Qov
