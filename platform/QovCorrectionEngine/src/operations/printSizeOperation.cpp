/*
 * Converts the requested size to whole pixels on the long side, then scales both sides by the same
 * factor. prepare() stores 0 for the natural size, which makes the operation neutral.
 */
#include "printSizeOperation.h"

#include "../engineLog.h"
#include <QovPixelOperation/parameterReader.h>

#include <algorithm>
#include <cmath>

namespace Qov {

bool CPrintSizeOperation::prepare(const Dictionary& params, const CPrepareContext& context)
{
    (void)context;
    m_longSidePx = 0.0;
    const double size = Parameters::number(params, "OutputSize", 0.0);
    if (size == 0.0)
        return true;
    const std::string unit = Parameters::text(params, "OutputSizeUnit", "px");
    const double dpi = Parameters::number(params, "OutputResolution", 300.0);
    double inches = 0.0;
    if (unit == "px" || unit.empty())
        m_longSidePx = size;
    else if (unit == "in" || unit == "inch" || unit == "inches")
        inches = size;
    else if (unit == "cm")
        inches = size / 2.54;
    else if (unit == "mm")
        inches = size / 25.4;
    else {
        engineLog(ELogLevel::Warning, "print size: unknown OutputSizeUnit \"%s\", natural size kept", unit.c_str());
        return false;
    }
    // 10 cm at 300 dpi is 3.937 inches, or 1181.1 pixels, rounded to 1181 below. A negative or NaN
    // length skips this line, leaves 0 and is refused by the range test.
    if (inches > 0.0)
        m_longSidePx = inches * dpi;
    // Caps against absurd requests: 65535 pixels a side, like the decoders.
    if (!std::isfinite(m_longSidePx) || m_longSidePx < 1.0 || m_longSidePx > 65535.0) {
        engineLog(ELogLevel::Warning, "print size: %g pixels on the long side is outside 1..65535, natural size kept",
                  m_longSidePx);
        m_longSidePx = 0.0;
        return false;
    }
    m_longSidePx = std::round(m_longSidePx);
    return true;
}

CSizeF CPrintSizeOperation::outputSize(const CSizeF& input) const
{
    // Needs a long side above 0; the pipeline skips neutral operations before it asks for their
    // size.
    const double factor = m_longSidePx / std::max(input.width, input.height);
    return {std::max(1.0, std::round(input.width * factor)), std::max(1.0, std::round(input.height * factor))};
}

CAffine CPrintSizeOperation::outputToInput(const CSizeF& input) const
{
    const CSizeF output = outputSize(input);
    CAffine map;
    // Each axis has its own ratio because the sides are rounded separately: 6000 x 4001 at 1000
    // pixels becomes 1000 x 667, with ratios 6 and about 5.9985.
    map.a = input.width / output.width;
    map.d = input.height / output.height;
    return map;
}

} // namespace Qov
