#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

// Where the parts of the colour/black-and-white switch go in a widget of a
// given size: the track centred between the margins, the knob's two end
// positions, the two spectrum images beside the track and the centres of
// their captions.
struct SSwitchGeometry
{
    QRect trackRect;      // left L, right R, top 5, bottom height - 1
    QPoint trackImagePos; // where the track image is painted
    int knobY = 0;
    int colorKnobX = 0;   // L
    int bwKnobX = 0;      // R - knob width
    QRect colorSpectrum;  // left of the track
    QPoint bwSpectrumPos; // right of the track
    QPoint colorCaptionCenter;
    QPoint bwCaptionCenter;
};

struct SSwitchImageSizes
{
    QSize track{43, 18};
    QSize knob{16, 16};
    QSize spectrum{32, 30};
};

SSwitchGeometry switchGeometry(const QSize& widgetSize, int margin, const SSwitchImageSizes& images);
