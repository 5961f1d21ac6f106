#include "horizonOperation.h"

#include "../engineLog.h"
#include <QovPixelOperation/parameterReader.h>

#include <cmath>

namespace Qov {

bool CHorizonOperation::prepare(const Dictionary& params, const CPrepareContext& context)
{
    (void)context;
    m_angleDegrees = 0.0;
    const bool active = !params.GetValueForKey("KeystoningHorizonActive").IsValid()
                        || Parameters::flag(params, "KeystoningHorizonActive", true);
    const double angle = Parameters::number(params, "KeystoningHorizon");
    if (!std::isfinite(angle) || std::abs(angle) > 45.0) {
        engineLog(ELogLevel::Warning, "horizon: KeystoningHorizon %g outside -45..45 degrees, ignored", angle);
        return false;
    }
    if (active && std::abs(angle) > 1e-9)
        m_angleDegrees = angle;
    return true;
}

CAffine CHorizonOperation::outputToInput(const CSizeF& input) const
{
    // The output is the input turned clockwise by the angle about the centre; back is a turn the
    // other way: in = R(-angle) (out - c) + c.
    const double radians = m_angleDegrees * M_PI / 180.0;
    const double cosine = std::cos(radians);
    const double sine = std::sin(radians);
    CAffine map;
    map.a = cosine;
    map.b = sine;
    map.c = -sine;
    map.d = cosine;
    const double cx = input.width / 2;
    const double cy = input.height / 2;
    map.tx = cx - (map.a * cx + map.b * cy);
    map.ty = cy - (map.c * cx + map.d * cy);
    return map;
}

} // namespace Qov
