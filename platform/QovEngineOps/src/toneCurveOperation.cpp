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

// One channel of a row through its curve; above white the curve goes on
// with the slope it has up to white.
void applyCurve(float* __restrict v, float* __restrict work, const CSqrtLut& curve, float white, int width)
{
    for (int x = 0; x < width; ++x)
        work[x] = CSqrtLut::position(v[x]);
    for (int x = 0; x < width; ++x)
        work[x] = curve.at(work[x]);
    for (int x = 0; x < width; ++x) {
        // Both read first, so the choice is a select and the loop vectorises.
        const float value = v[x];
        const float mapped = work[x];
        v[x] = value > 1.f ? value * white : mapped;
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
        float* position = rowExtra(std::size_t(width));
        applyCurve(r, position, curves[0], whites[0], width);
        applyCurve(g, position, curves[1], whites[1], width);
        applyCurve(b, position, curves[2], whites[2], width);
    });
}

} // namespace Qov
