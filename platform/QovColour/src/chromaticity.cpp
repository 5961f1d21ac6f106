/*
 * Converts between a light's temperature and tint and its colour, in both directions. Forward, the
 * temperature picks a point on the Planckian locus in uv and the tint moves it along the locus
 * normal. Backward, the nearest locus point gives the temperature and the signed distance from it
 * the tint. Both directions share planckianUv, locusNormal and kTintScale, so changing one of
 * these changes both.
 */
#include <QovColour/chromaticity.h>

#include <algorithm>
#include <cmath>

namespace Qov::Colour {

namespace {

// Planckian locus in CIE 1931 xy (Kim et al. cubic fit, 1667 K to 25000 K).
CChromaticity planckianXy(double t)
{
    const double t2 = t * t;
    const double t3 = t2 * t;
    const double x = t <= 4000 ? -0.2661239e9 / t3 - 0.2343589e6 / t2 + 0.8776956e3 / t + 0.179910
                               : -3.0258469e9 / t3 + 2.1070379e6 / t2 + 0.2226347e3 / t + 0.240390;
    const double x2 = x * x;
    const double x3 = x2 * x;
    double y;
    if (t <= 2222) {
        y = -1.1063814 * x3 - 1.34811020 * x2 + 2.18555832 * x - 0.20219683;
    } else if (t <= 4000) {
        y = -0.9549476 * x3 - 1.37418593 * x2 + 2.09137015 * x - 0.16748867;
    } else {
        y = 3.0817580 * x3 - 5.87338670 * x2 + 3.75112997 * x - 0.37001483;
    }
    return {x, y};
}

// Unit normal of the locus at t, pointing to higher v (green).
CChromaticity locusNormal(double t)
{
    // Central difference over 0.2 % of the temperature; at the ends of a range it samples slightly
    // beyond them.
    const auto a = planckianUv(t * 0.999);
    const auto b = planckianUv(t * 1.001);
    double du = b[0] - a[0];
    double dv = b[1] - a[1];
    const double length = std::hypot(du, dv);
    du /= length;
    dv /= length;
    CChromaticity normal = {-dv, du};
    // A quarter turn of the tangent may point either way; the flip keeps the sign of the tint
    // consistent.
    if (normal[1] < 0) {
        normal = {dv, -du};
    }
    return normal;
}

} // namespace

CChromaticity uvFromXy(const CChromaticity& xy)
{
    // Example: xy (0.3127, 0.3290) gives d = 6.3226 and uv (0.1978, 0.3122).
    const double d = -2 * xy[0] + 12 * xy[1] + 3;
    return {4 * xy[0] / d, 6 * xy[1] / d};
}

CChromaticity xyFromUv(const CChromaticity& uv)
{
    const double d = 2 * uv[0] - 8 * uv[1] + 4;
    return {3 * uv[0] / d, 2 * uv[1] / d};
}

CChromaticity planckianUv(double temperatureK)
{
    return uvFromXy(planckianXy(temperatureK));
}

CVector3 xyzOfWhite(double temperatureK, double tint)
{
    const auto base = planckianUv(temperatureK);
    const auto normal = locusNormal(temperatureK);
    const double duv = tint / kTintScale;
    const auto xy = xyFromUv({base[0] + duv * normal[0], base[1] + duv * normal[1]});
    return {xy[0] / xy[1], 1.0, (1 - xy[0] - xy[1]) / xy[1]};
}

std::optional<CTemperatureTint> temperatureTintOfXyz(const CVector3& xyz)
{
    const double sum = xyz[0] + xyz[1] + xyz[2];
    // NaN and infinity fail isfinite; the sum must be positive because it divides below.
    if (!std::isfinite(sum) || sum <= 0 || xyz[1] <= 0) {
        return std::nullopt;
    }
    const auto uv = uvFromXy({xyz[0] / sum, xyz[1] / sum});
    // The closest locus point, searched in mired (even steps in perceived colour), then refined.
    auto distance = [&uv](double mired) {
        const auto p = planckianUv(1e6 / mired);
        return std::hypot(uv[0] - p[0], uv[1] - p[1]);
    };
    double low = 1e6 / kMaxTemperatureK;
    double high = 1e6 / kMinTemperatureK;
    double best = low;
    // The ternary search below follows a single minimum, so a scan of the whole range first finds
    // its neighbourhood.
    for (double mired = low; mired <= high; mired += 1.0) {
        if (distance(mired) < distance(best)) {
            best = mired;
        }
    }
    low = std::max(best - 1.0, 1e6 / kMaxTemperatureK);
    high = std::min(best + 1.0, 1e6 / kMinTemperatureK);
    // Each pass keeps two thirds of the bracket, so 60 passes shrink 2 mired to about 5e-11.
    for (int i = 0; i < 60; ++i) {
        const double a = low + (high - low) / 3;
        const double b = high - (high - low) / 3;
        if (distance(a) < distance(b)) {
            high = b;
        } else {
            low = a;
        }
    }
    const double temperature = 1e6 / ((low + high) / 2);
    const auto p = planckianUv(temperature);
    const auto normal = locusNormal(temperature);
    // Projecting on the normal keeps the sign, negative below the locus, and drops any offset
    // along it.
    const double duv = (uv[0] - p[0]) * normal[0] + (uv[1] - p[1]) * normal[1];
    return CTemperatureTint{temperature, duv * kTintScale};
}

} // namespace Qov::Colour
