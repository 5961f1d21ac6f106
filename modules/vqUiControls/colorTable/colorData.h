#pragma once

#include <QColor>
#include <QMetaType>

// One toning colour in the units the user sees: hue -180..180, saturation
// -100..100, lightness 0..200 (100 is Qt's HSL lightness 0.5). Only the
// validity, hue and saturation identify a toning colour.
struct ColorData
{
    ColorData() = default;
    ColorData(bool isValid, int h, int s, int l)
        : valid(isValid)
        , hue(h)
        , saturation(s)
        , lightness(l)
    {
    }
    // An invalid colour gives an invalid record; a grey one (no HSL hue) gets hue 0.
    explicit ColorData(const QColor& color);

    bool isValid() const { return valid; }
    // QColor::fromHslF of the normalised components; an invalid QColor when invalid.
    QColor toQColor() const;

    static bool isHueValid(int value);
    static bool isSaturationValid(int value);
    static bool isLightnessValid(int value);

    bool operator==(const ColorData& other) const = default;

    bool valid = false;
    int hue = 0;
    int saturation = 0;
    int lightness = 0;
};

Q_DECLARE_METATYPE(ColorData)

namespace ColorDataConversion {
// Display value of a normalised component (0..1) in the range [min, max],
// rounded half away from zero. Input outside 0..1 logs an assertion and is
// converted all the same.
int normalizedToDisplay(double normalized, int min, int max);
// Normalised component of a display value; outside [min, max] logs an
// assertion and is converted all the same.
float displayToNormalized(int display, int min, int max);
} // namespace ColorDataConversion
