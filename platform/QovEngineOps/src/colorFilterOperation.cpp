#include <QovEngineOps/colorFilterOperation.h>
#include <QovPixelOperation/operationRegistry.h>

#include "opSupport.h"

namespace Qov {

using namespace ops;

namespace {

struct CFilter
{
    const char* name;
    double hueDegrees;
    double saturation;
};

// Transmission colours of the filters, as hue and saturation on the sRGB
// wheel; a deep red filter passes little green and almost no blue. Every
// filter the catalogue offers is here; the later ones take the hue and
// saturation of their black-and-white film transmission.
constexpr CFilter kFilters[] = {
    {"Red", 0.0, 0.92},        {"Orange", 28.0, 0.85},        {"Yellow", 55.0, 0.75},     {"Green", 120.0, 0.7},
    {"Cyan", 185.0, 0.7},      {"Blue", 225.0, 0.8},          {"Magenta", 300.0, 0.7},    {"WarmTone", 35.0, 0.22},
    {"CoolTone", 210.0, 0.22}, {"DarkOrange", 24.0, 0.96},    {"BrightCyan", 176.0, 0.7}, {"BrightOrange", 38.0, 0.78},
    {"Brown", 25.0, 0.58},     {"LightOrange", 38.0, 0.5},    {"Mauve", 278.0, 0.48},     {"Pink", 339.0, 0.34},
    {"Purple", 274.0, 0.92},   {"PurplishBlue", 251.0, 0.86},
};

} // namespace

bool CColorFilterOperation::prepare(const Qov::Dictionary& params, const CImageInfo&)
{
    m_neutral = true;
    m_gains = {1.f, 1.f, 1.f};
    if (switchedOff(params, "ColorFilterActive"))
        return true;
    const std::string name = text(params, "ColorModeFilter");
    const double density = clamped(params, "ColorModeFilterIntensity") / 100.0;
    if (name.empty() || density == 0.0)
        return true;
    for (const CFilter& filter : kFilters) {
        if (name != filter.name)
            continue;
        // The filter colour at full value, in the working space.
        const std::array<float, 3> unit = hueColour(filter.hueDegrees, filter.saturation);
        const float top = std::max({unit[0], unit[1], unit[2]});
        std::array<double, 3> t{};
        for (int c = 0; c < 3; ++c)
            t[c] = std::pow(std::clamp(double(unit[c] / top), 0.02, 1.0), density);
        const double y = luminance(float(t[0]), float(t[1]), float(t[2]));
        for (int c = 0; c < 3; ++c)
            m_gains[std::size_t(c)] = float(t[c] / y);
        m_neutral = false;
        return true;
    }
    return false;
}

void CColorFilterOperation::process(const CTileView& in, CTileView& out) const
{
    if (m_neutral) {
        copyTile(in, out);
        return;
    }
    const auto gains = m_gains;
    forEachRow(in, out, [gains](const float* src, float* dst, int width) {
        for (int x = 0; x < width; ++x) {
            dst[3 * x] = src[3 * x] * gains[0];
            dst[3 * x + 1] = src[3 * x + 1] * gains[1];
            dst[3 * x + 2] = src[3 * x + 2] * gains[2];
        }
    });
}

void CColorFilterOperation::processPlanes(const CRowPlanes& row) const
{
    if (!m_neutral)
        channelGainPlanes(row.r, row.g, row.b, row.width, m_gains[0], m_gains[1], m_gains[2]);
}

} // namespace Qov

namespace {

// The group's place in the pipeline (docs/QovCorrectionEngine.md lists the order keys).
// Colour groups come before the film, which decides how colours turn into grey.
const Qov::CPixelOperationRegistration kRegistration({.order = 2100,
                                                      .name = "colorFilter",
                                                      .make = &Qov::makePlainOperation<Qov::CColorFilterOperation>,
                                                      .yieldsToMonoFilm = true});

} // namespace
