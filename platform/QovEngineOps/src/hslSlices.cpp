/*
 * Defines the eight standard hue slices, computes how strongly a slice acts on a hue, and rewrites
 * flat per-colour HSL values as an array of slices. The table supplies the angles and labels for
 * that conversion, and the weight function takes angles in the same order, in whole degrees on the
 * colour circle.
 */
#include <QovEngineOps/hslSlices.h>

#include <Qov/Value.h>
#include <Qov/ValueArray.h>

#include <cmath>
#include <string>

namespace Qov {

const std::array<CHslSlice, 8>& hslSlices()
{
    // Each fade-out has the same angles as the fade-in of the next slice round the circle, so the
    // weights add up to 1 at every hue. At 12 degrees Red has 14/17 and Orange 3/17. Changing one
    // angle means changing its neighbour too.
    static const std::array<CHslSlice, 8> slices{{
        {"Red", 325, 340, 9, 26},
        {"Yellow", 37, 47, 52, 62},
        {"Green", 52, 62, 150, 170},
        {"Cyan", 150, 170, 195, 210},
        {"Blue", 195, 210, 245, 268},
        {"Magenta", 280, 300, 325, 340},
        {"Orange", 9, 26, 37, 47},
        {"Purple", 245, 268, 280, 300},
    }};
    return slices;
}

// A trapezoid over the hue circle: it rises from 0 to 1, stays at 1 and falls back to 0. For Red
// at hue 18 the angles from 325 are h = 53, outStart = 44 and outEnd = 61, so the weight is 8/17.
double hslSliceWeight(double hue, int fadeInStart, int fadeInEnd, int fadeOutStart, int fadeOutEnd)
{
    // Measure every angle from the start of the fade-in, so ranges that
    // wrap through 0 need no special case.
    auto from = [fadeInStart](double angle) {
        // fmod keeps the sign of its first argument: 10 - 325 gives -315, which becomes 45.
        double d = std::fmod(angle - fadeInStart, 360.0);
        return d < 0 ? d + 360.0 : d;
    };
    const double h = from(hue);
    const double inEnd = from(fadeInEnd);
    const double outStart = from(fadeOutStart);
    const double outEnd = from(fadeOutEnd);
    // Tested first, so a slice that ends at its own starting angle has weight 0 everywhere.
    if (h >= outEnd)
        return 0.0;
    if (h < inEnd)
        return inEnd > 0 ? h / inEnd : 1.0;
    if (h <= outStart)
        return 1.0;
    return outEnd > outStart ? (outEnd - h) / (outEnd - outStart) : 0.0;
}

// Replaces any HSLHueSlices already present and leaves the flat keys in place.
void ConvertHSLParameters2004ToHSLParameters2019(Qov::Dictionary& params)
{
    auto read = [&params](std::string_view label, const char* component) {
        const std::string key = "HSL" + std::string(label) + component;
        bool ok = false;
        const double value = params.GetValueForKey(key).AsDouble(&ok);
        return ok && std::isfinite(value) ? value : 0.0;
    };
    static const char* const components[] = {"Hue", "Saturation", "Luminance"};
    Qov::ValueArray array;
    for (const CHslSlice& slice : hslSlices()) {
        Qov::Dictionary entry;
        entry.SetValueForKey("Label", Qov::Value(std::string(slice.label)));
        entry.SetValueForKey("FadeInStart", Qov::Value(int32_t(slice.fadeInStart)));
        entry.SetValueForKey("FadeInEnd", Qov::Value(int32_t(slice.fadeInEnd)));
        entry.SetValueForKey("FadeOutStart", Qov::Value(int32_t(slice.fadeOutStart)));
        entry.SetValueForKey("FadeOutEnd", Qov::Value(int32_t(slice.fadeOutEnd)));
        entry.SetValueForKey("Uniformity", Qov::Value(0.0));
        for (const char* component : components) {
            // Orange and Purple are averaged from their two neighbours: Red 20 and Yellow 40 give
            // Orange 30. Values are stored as read, without limits.
            double value = 0.0;
            if (slice.label == "Orange")
                value = 0.5 * (read("Red", component) + read("Yellow", component));
            else if (slice.label == "Purple")
                value = 0.5 * (read("Blue", component) + read("Magenta", component));
            else
                value = read(slice.label, component);
            entry.SetValueForKey(component, Qov::Value(value));
        }
        array.Append(Qov::Value(std::move(entry)));
    }
    params.SetValueForKey("HSLHueSlices", Qov::Value(std::move(array)));
}

} // namespace Qov
