#pragma once

// The painting maths of the framework's sliders, as plain functions.

#include <QList>

#include <optional>

struct SSliderBar
{
    int x1 = 0;
    int x2 = 0;
    // The bar grows to the right of the zero mark (the left piece leads).
    bool growsRight = false;
};

// The highlighted bar between the zero mark and the handle on a groove from
// `left` to `right`; none when the range is empty or the bar has no length.
std::optional<SSliderBar> sliderBar(int left, int right, int minimum, int maximum, int zeroMark, int position,
                                    bool inverted);

// The minor tick spacing (10 to 15) for a slider `width` pixels wide.
int sliderTickSpacing(int width);

struct SSliderTicks
{
    QList<int> major;
    QList<int> minor;
};
// Long ticks at both ends and the centre, minor ticks outwards from the centre.
SSliderTicks sliderTicks(int width);
