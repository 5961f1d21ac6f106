#include <QovEngineOps/toneCurveOperation.h>
#include <QovPixelOperation/operationRegistry.h>

#include <Qov/ToneCurve.h>

#include "opSupport.h"

namespace Qov {

using namespace ops;

namespace {

bool isIdentity(const Lut& levels)
{
    for (unsigned int i = 0; i < levels.Count(); ++i) {
        if (levels[i] != float(i))
            return false;
    }
    return true;
}

// The channel's table (the one the curve editor draws), or the identity when
// the array is unusable.
Lut channelLevels(const Qov::Dictionary& params, const char* key)
{
    Lut levels(kSampleTypeFloat32, 256, Lut::kLutInitIdentity);
    CalculateToneCurve(ToneCurveAnchors(numbers(params, key)), 1.f, levels);
    return levels;
}

} // namespace

bool CToneCurveOperation::prepare(const Qov::Dictionary& params, const CImageInfo&)
{
    m_neutral = true;
    if (switchedOff(params, "ToneCurveActive"))
        return true;
    const Lut master = channelLevels(params, "ToneCurveMasterPoints");
    const std::array<Lut, 3> channels{channelLevels(params, "ToneCurveRedPoints"),
                                      channelLevels(params, "ToneCurveGreenPoints"),
                                      channelLevels(params, "ToneCurveBluePoints")};
    m_neutral = isIdentity(master) && isIdentity(channels[0]) && isIdentity(channels[1]) && isIdentity(channels[2]);
    if (m_neutral)
        return true;
    for (int c = 0; c < 3; ++c) {
        const auto& channel = channels[std::size_t(c)];
        m_curves[std::size_t(c)].build([&](double y) {
            const float level = float(encode(y) * 255.0);
            const float out = ToneCurveAt(master, ToneCurveAt(channel, level));
            return decode(out / 255.0);
        });
        m_white[std::size_t(c)] = m_curves[std::size_t(c)](1.f);
    }
    return true;
}

namespace {

// One channel of a row through its curve; above 1 the curve's slope at
// white continues linearly. `work` is room for the table positions.
QOV_VECTOR_CLONES
void curveRow(float* __restrict v, float* __restrict work, int width, const CSqrtLut& curve, float white)
{
    for (int x = 0; x < width; ++x)
        work[x] = CSqrtLut::position(v[x]);
    lookupRow(curve, work, work, width);
    for (int x = 0; x < width; ++x)
        v[x] = v[x] > 1.f ? v[x] * white : work[x];
}

} // namespace

void CToneCurveOperation::process(const CTileView& in, CTileView& out) const
{
    processAsPlanes(*this, in, out);
}

void CToneCurveOperation::processPlanes(const CRowPlanes& row) const
{
    if (m_neutral)
        return;
    float* work = rowExtra(std::size_t(row.width));
    curveRow(row.r, work, row.width, m_curves[0], m_white[0]);
    curveRow(row.g, work, row.width, m_curves[1], m_white[1]);
    curveRow(row.b, work, row.width, m_curves[2], m_white[2]);
}

} // namespace Qov

namespace {

// The group's place in the pipeline (docs/QovCorrectionEngine.md lists the order keys).
const Qov::CPixelOperationRegistration
    kRegistration({.order = 2200, .name = "toneCurve", .make = &Qov::makePlainOperation<Qov::CToneCurveOperation>});

} // namespace
