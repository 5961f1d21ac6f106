/*
 * Converts toning colours between QColor and whole display units by mapping Qt's 0..1 HSL
 * components linearly onto the display ranges. The constructor rounds, so a round trip through
 * toQColor() may shift a colour slightly. Both directions share the range constants below, which
 * the validity checks for single components use as well.
 */
#include "colorData.h"

#include <loggerSupport/qovLog.h>

#include <cmath>

namespace {

constexpr int kHueMin = -180;
constexpr int kHueMax = 180;
constexpr int kSaturationMin = -100;
constexpr int kSaturationMax = 100;
constexpr int kLightnessMin = 0;
constexpr int kLightnessMax = 200;

bool inRange(int value, int min, int max)
{
    return value >= min && value <= max;
}

const int s_colorDataTypeId = qRegisterMetaType<ColorData>("ColorData");

} // namespace

namespace ColorDataConversion {

int normalizedToDisplay(double normalized, int min, int max)
{
    ASSERT_BARE(normalized >= 0.0 && normalized <= 1.0);
    return qRound(normalized * (max - min) + min);
}

float displayToNormalized(int display, int min, int max)
{
    ASSERT_BARE(inRange(display, min, max));
    // Inverse of the mapping above, without rounding: hue 90 gives (90 + 180) / 360 = 0.75. An
    // empty range, min equal to max, would divide by zero.
    return float(display - min) / float(max - min);
}

} // namespace ColorDataConversion

ColorData::ColorData(const QColor& color)
{
    if (!color.isValid())
        return;
    using namespace ColorDataConversion;
    valid = true;
    // Qt reports -1 as the hue of a grey; such a colour has no hue to show.
    const float normalizedHue = color.hslHueF();
    // Feeding -1 to the conversion would trip its assertion and give -1 * 360 - 180 = -540, far
    // outside the hue range.
    hue = normalizedHue < 0 ? 0 : normalizedToDisplay(normalizedHue, kHueMin, kHueMax);
    saturation = normalizedToDisplay(color.hslSaturationF(), kSaturationMin, kSaturationMax);
    lightness = normalizedToDisplay(color.lightnessF(), kLightnessMin, kLightnessMax);
}

QColor ColorData::toQColor() const
{
    if (!valid)
        return {};
    using namespace ColorDataConversion;
    return QColor::fromHslF(displayToNormalized(hue, kHueMin, kHueMax),
                            displayToNormalized(saturation, kSaturationMin, kSaturationMax),
                            displayToNormalized(lightness, kLightnessMin, kLightnessMax), 1.0);
}

bool ColorData::isHueValid(int value)
{
    return inRange(value, kHueMin, kHueMax);
}

bool ColorData::isSaturationValid(int value)
{
    return inRange(value, kSaturationMin, kSaturationMax);
}

bool ColorData::isLightnessValid(int value)
{
    return inRange(value, kLightnessMin, kLightnessMax);
}
