/*
 * Replaces the three channels of each pixel by one weighted sum of them, row by row, when the map
 * is switched on.
 */
#include "luminosityOperation.h"

#include <QovPixelOperation/parameterReader.h>

namespace Qov {

bool CLuminosityOperation::prepare(const Dictionary& params, const CPrepareContext& context)
{
    (void)context;
    m_active = Parameters::flag(params, "LuminosityMapActive");
    return true;
}

bool CLuminosityOperation::process(const CFloatTile& in, CFloatTile& out, const CRenderContext& context) const
{
    (void)context;
    // Luminance weights of the working space's primaries (ITU-R BT.2020).
    const int dx = out.x - in.x;
    const int dy = out.y - in.y;
    for (int y = 0; y < out.height; ++y) {
        // dx and dy are the output tile's origin inside the input tile, which must cover it; a
        // pixel is three floats.
        const float* from = in.row(y + dy) + size_t(dx) * 3;
        float* to = out.row(y);
        for (int x = 0; x < out.width; ++x, from += 3, to += 3) {
            // The weights add up to 1, so a neutral grey keeps its value.
            const float luminance = 0.2627f * from[0] + 0.6780f * from[1] + 0.0593f * from[2];
            to[0] = to[1] = to[2] = luminance;
        }
    }
    return true;
}

} // namespace Qov
