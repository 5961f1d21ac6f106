/*
 * Turns slider ranges and widths into pixel positions for the highlighted bar and the ticks, using
 * numbers alone. sliderTicks takes its minor spacing from sliderTickSpacing.
 */
#include "sliderGeometry.h"

#include <QtGlobal>

#include <algorithm>

namespace {
constexpr int kGrooveMargin = 5;
}

std::optional<SSliderBar> sliderBar(int left, int right, int minimum, int maximum, int zeroMark, int position,
                                    bool inverted)
{
    if (maximum == minimum)
        return std::nullopt;
    if (inverted) {
        zeroMark = maximum - zeroMark;
        position = maximum - position;
    }
    const double scale = double(right - left) / double(maximum - minimum);
    SSliderBar bar;
    // On a groove from 0 to 200 with range -50 to 50, zero mark 0 and position 25, the scale is 2
    // and the bar runs from 100 to 150.
    bar.x1 = qRound((std::min(position, zeroMark) - minimum) * scale + left);
    bar.x2 = qRound((std::max(position, zeroMark) - minimum) * scale + left);
    bar.growsRight = position > zeroMark;
    if (bar.x2 <= bar.x1)
        return std::nullopt;
    return bar;
}

int sliderTickSpacing(int width)
{
    const int half = width / 2 - kGrooveMargin;
    // Looks for the smallest remainder; a tie keeps the smaller spacing. Width 200 gives half 95,
    // and 13 wins with remainder 4.
    int best = 10;
    int bestRemainder = half % 10;
    for (int spacing = 10; spacing <= 15 && bestRemainder != 0; ++spacing) {
        const int remainder = half % spacing;
        if (remainder < bestRemainder) {
            best = spacing;
            bestRemainder = remainder;
        }
    }
    return best;
}

SSliderTicks sliderTicks(int width)
{
    const int left = kGrooveMargin;
    const int right = width - kGrooveMargin;
    const int centre = width / 2 + (width % 2);
    SSliderTicks ticks;
    ticks.major = {left, right, centre};
    const int spacing = sliderTickSpacing(width);
    const int half = width / 2;
    bool first = true;
    // Beyond the first, a tick needs a full spacing to the end: at width 200 the one at 22 stays,
    // the one at 9 is dropped.
    for (int x = half - spacing; x > left; x -= spacing) {
        if (first || x - left >= spacing)
            ticks.minor.append(x);
        first = false;
    }
    first = true;
    for (int x = half + spacing; x < right; x += spacing) {
        if (first || right - x >= spacing)
            ticks.minor.append(x);
        first = false;
    }
    return ticks;
}
