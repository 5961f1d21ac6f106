#pragma once

// The three forms of a crop ratio. The pane shows landscape ratios (at least
// 1; 0 the picture's own ratio, "Preserve"; -1 free). The crop ratio, which
// the engine keeps as CropRatio, is the frame's width over height in the
// stored image's axes (0 the image's own ratio on a frame that is not
// turned; -1 free). The scene ratio is the frame's width over height on the
// scene.

#include <QSize>

namespace CropRatios {

constexpr double kFree = -1.0;
constexpr double kPreserve = 0.0;

// Qt's fuzzy equality, which treats 0 as equal only to exactly 0.
bool same(double a, double b);

// The stored image's short side over its long side; 1 for an empty size.
double ownRatio(QSize sourceSize);

// The crop ratio for a pane value; rotated: the frame is turned by 90 degrees
// against the image's own orientation.
double fromPaneValue(double paneValue, QSize sourceSize, bool rotated);
// The pane value that shows a crop ratio.
double toPaneValue(double cropRatio, QSize sourceSize, bool rotated);
// The crop ratio after the frame turned by 90 degrees.
double rotated(double cropRatio, QSize sourceSize);
// The frame's ratio on the scene for the image's orientation code (1 to 8).
double sceneRatio(double cropRatio, QSize sourceSize, bool rotated, int orientation);

} // namespace CropRatios
