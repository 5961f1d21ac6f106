/*
 * Reduces the framing parameters to one factor, from which the output size and the output-to-input
 * map derive the same whole-pixel border.
 */
#include "framingOperation.h"

#include "../engineLog.h"
#include <QovPixelOperation/parameterReader.h>

#include <algorithm>
#include <cmath>

namespace Qov {

bool CFramingOperation::prepare(const Dictionary& params, const CPrepareContext& context)
{
    (void)context;
    // Reset first, so a switched-off frame or a rejected factor leaves the operation neutral.
    m_scaleFactor = 0.0;
    if (!Parameters::flag(params, "FramingActive") || !Parameters::flag(params, "FramingOutside")
        || Parameters::text(params, "FrameID").empty())
        return true;
    const double factor = Parameters::number(params, "FramingScaleFactor");
    if (!std::isfinite(factor) || factor < 0.0 || factor > 2.0) {
        engineLog(ELogLevel::Warning, "framing: FramingScaleFactor %g outside 0..2, ignored", factor);
        return false;
    }
    m_scaleFactor = factor;
    return true;
}

double CFramingOperation::borderPx(const CSizeF& input) const
{
    // Factor 0.1 on a 6000 x 4000 picture gives 0.1 * 0.5 * 4000 = 200, so the output is 6400 x
    // 4400.
    return std::round(m_scaleFactor * 0.5 * std::min(input.width, input.height));
}

CSizeF CFramingOperation::outputSize(const CSizeF& input) const
{
    const double border = borderPx(input);
    return {input.width + 2 * border, input.height + 2 * border};
}

CAffine CFramingOperation::outputToInput(const CSizeF& input) const
{
    CAffine map;
    // Output position (border, border) is the picture's top-left corner; positions in the border
    // map outside the input.
    map.tx = -borderPx(input);
    map.ty = map.tx;
    return map;
}

} // namespace Qov
