#pragma once

// The curve editor's shared types: channels and anchor sets.

#include <QList>
#include <QPointF>

// A tone-curve channel; the values are flags, 15 names every channel.
enum ToneCurvesChannel : int
{
    RGB = 1, // the master curve
    Red = 2,
    Green = 4,
    Blue = 8,
};

constexpr int kAllToneCurvesChannels = RGB | Red | Green | Blue;
constexpr ToneCurvesChannel kToneCurvesChannels[] = {RGB, Red, Green, Blue};
// The most anchors one channel holds.
constexpr int kMaxToneCurveAnchors = 256;

// One channel's anchors in the editor's units (x the input level, y the
// output level, both 0..255), ordered by x with unique x.
using ToneCurvesPoints = QList<QPointF>;

// Inserts `point` at its place by x; false (nothing inserted) when a point
// with that x is present.
bool insertToneCurvePoint(ToneCurvesPoints& points, const QPointF& point);

// The identity curve {(0, 0), (255, 255)}.
ToneCurvesPoints identityToneCurvePoints();
