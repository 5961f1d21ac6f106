#include <QovCodecs/whiteBalance.h>

#include <QovCodecs/matrix3.h>

#include <algorithm>
#include <cmath>

namespace Qov::Codecs {

namespace {

using Vec3 = std::array<double, 3>;
using Mat3 = Matrix3;
constexpr auto inverse = invertMatrix3;

constexpr double kTintScale = 3000.0;

// CIE XYZ (D65) to linear sRGB.
constexpr Mat3 kSrgbFromXyz = {
    {{3.2404542, -1.5371385, -0.4985314}, {-0.9692660, 1.8760108, 0.0415560}, {0.0556434, -0.2040259, 1.0572252}}};

Vec3 multiply(const Mat3& m, const Vec3& v)
{
    return {m[0][0] * v[0] + m[0][1] * v[1] + m[0][2] * v[2], m[1][0] * v[0] + m[1][1] * v[1] + m[1][2] * v[2],
            m[2][0] * v[0] + m[2][1] * v[1] + m[2][2] * v[2]};
}

std::optional<Mat3> cameraMatrix(const CRawColourData& raw)
{
    Mat3 m;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            m[i][j] = raw.cameraFromXyz[i][j];
        }
    }
    if (!inverse(m)) {
        return std::nullopt;
    }
    return m;
}

// Planckian locus in CIE 1931 xy (Kim et al. cubic fit, 1667 K to 25000 K).
std::array<double, 2> planckXy(double t)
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

std::array<double, 2> xyToUv(const std::array<double, 2>& xy)
{
    const double d = -2 * xy[0] + 12 * xy[1] + 3;
    return {4 * xy[0] / d, 6 * xy[1] / d};
}

std::array<double, 2> uvToXy(const std::array<double, 2>& uv)
{
    const double d = 2 * uv[0] - 8 * uv[1] + 4;
    return {3 * uv[0] / d, 2 * uv[1] / d};
}

std::array<double, 2> planckUv(double t)
{
    return xyToUv(planckXy(t));
}

// Unit normal of the locus at t, pointing to higher v (green).
std::array<double, 2> locusNormal(double t)
{
    const auto a = planckUv(t * 0.999);
    const auto b = planckUv(t * 1.001);
    double du = b[0] - a[0];
    double dv = b[1] - a[1];
    const double length = std::hypot(du, dv);
    du /= length;
    dv /= length;
    std::array<double, 2> normal = {-dv, du};
    if (normal[1] < 0) {
        normal = {dv, -du};
    }
    return normal;
}

Vec3 xyzFor(double temperature, double tint)
{
    const auto base = planckUv(temperature);
    const auto normal = locusNormal(temperature);
    const double duv = -tint / kTintScale;
    const auto xy = uvToXy({base[0] + duv * normal[0], base[1] + duv * normal[1]});
    return {xy[0] / xy[1], 1.0, (1 - xy[0] - xy[1]) / xy[1]};
}

std::optional<CWhiteBalanceEntry> entryForXyz(const Vec3& xyz, const char* name)
{
    const double sum = xyz[0] + xyz[1] + xyz[2];
    if (!std::isfinite(sum) || sum <= 0 || xyz[1] <= 0) {
        return std::nullopt;
    }
    const auto uv = xyToUv({xyz[0] / sum, xyz[1] / sum});
    // The closest locus point, searched in mired (even steps in perceived colour), then refined.
    auto distance = [&uv](double mired) {
        const auto p = planckUv(1e6 / mired);
        return std::hypot(uv[0] - p[0], uv[1] - p[1]);
    };
    double low = 1e6 / kMaxTemperatureK;
    double high = 1e6 / kMinTemperatureK;
    double best = low;
    for (double mired = low; mired <= high; mired += 1.0) {
        if (distance(mired) < distance(best)) {
            best = mired;
        }
    }
    low = std::max(best - 1.0, 1e6 / kMaxTemperatureK);
    high = std::min(best + 1.0, 1e6 / kMinTemperatureK);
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
    const auto p = planckUv(temperature);
    const auto normal = locusNormal(temperature);
    const double duv = (uv[0] - p[0]) * normal[0] + (uv[1] - p[1]) * normal[1];
    return CWhiteBalanceEntry{name, float(temperature), float(-duv * kTintScale)};
}

std::optional<std::array<float, 3>> multipliersFromResponse(const Vec3& response)
{
    if (response[0] <= 0 || response[1] <= 0 || response[2] <= 0) {
        return std::nullopt;
    }
    return std::array<float, 3>{float(response[1] / response[0]), 1.f, float(response[1] / response[2])};
}

bool validRequest(float temperatureK, float tint)
{
    return std::isfinite(temperatureK) && std::isfinite(tint) && temperatureK >= kMinTemperatureK
           && temperatureK <= kMaxTemperatureK && std::abs(tint) <= 300.f;
}

} // namespace

bool hasUsableCameraMatrix(const CRawColourData& raw)
{
    return cameraMatrix(raw).has_value();
}

std::optional<CWhiteBalanceEntry> whiteBalanceFromMultipliers(const CRawColourData& raw,
                                                              const std::array<float, 3>& multipliers)
{
    if (multipliers[0] <= 0 || multipliers[1] <= 0 || multipliers[2] <= 0) {
        return std::nullopt;
    }
    return whiteBalanceForCameraNeutral(raw, {1.f / multipliers[0], 1.f / multipliers[1], 1.f / multipliers[2]});
}

std::optional<CWhiteBalanceEntry> whiteBalanceForCameraNeutral(const CRawColourData& raw,
                                                               const std::array<float, 3>& cameraRgb)
{
    const auto matrix = cameraMatrix(raw);
    if (!matrix || cameraRgb[0] <= 0 || cameraRgb[1] <= 0 || cameraRgb[2] <= 0) {
        return std::nullopt;
    }
    return entryForXyz(multiply(*inverse(*matrix), {cameraRgb[0], cameraRgb[1], cameraRgb[2]}), "Custom");
}

std::optional<CWhiteBalanceEntry> whiteBalanceAsShot(const CRawColourData& raw)
{
    if (!raw.asShotKnown) {
        return std::nullopt;
    }
    const float green = raw.cameraMultipliers[1];
    auto entry = whiteBalanceFromMultipliers(raw,
                                             {raw.cameraMultipliers[0] / green, 1.f, raw.cameraMultipliers[2] / green});
    if (entry) {
        entry->name = "AsShot";
    }
    return entry;
}

std::optional<std::array<float, 3>> multipliersForWhiteBalance(const CRawColourData& raw, float temperatureK,
                                                               float tint)
{
    const auto matrix = cameraMatrix(raw);
    if (!matrix || !validRequest(temperatureK, tint)) {
        return std::nullopt;
    }
    return multipliersFromResponse(multiply(*matrix, xyzFor(temperatureK, tint)));
}

std::optional<CWhiteBalanceEntry> whiteBalanceForSrgbNeutral(const std::array<float, 3>& linearRgb)
{
    if (linearRgb[0] <= 0 || linearRgb[1] <= 0 || linearRgb[2] <= 0) {
        return std::nullopt;
    }
    const Mat3 xyzFromSrgb = *inverse(kSrgbFromXyz);
    return entryForXyz(multiply(xyzFromSrgb, {linearRgb[0], linearRgb[1], linearRgb[2]}), "Custom");
}

std::optional<std::array<float, 3>> srgbMultipliersForWhiteBalance(float temperatureK, float tint)
{
    if (!validRequest(temperatureK, tint)) {
        return std::nullopt;
    }
    return multipliersFromResponse(multiply(kSrgbFromXyz, xyzFor(temperatureK, tint)));
}

std::vector<CWhiteBalanceEntry> whiteBalancePresets(const CRawColourData& raw)
{
    if (!hasUsableCameraMatrix(raw)) {
        return {};
    }
    return {{"Daylight", 5500.f, 0.f}, {"Cloudy", 6500.f, 0.f},       {"Shade", 7500.f, 0.f},
            {"Tungsten", 2850.f, 0.f}, {"Fluorescent", 3800.f, 21.f}, {"Flash", 5500.f, 0.f}};
}

} // namespace Qov::Codecs
