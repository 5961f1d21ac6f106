/*
 * Converts crop ratios between the pane, engine and scene forms with functions that hold no state.
 * The markers for free and preserve are sorted out before anything is inverted, because 1 / 0 and
 * 1 / -1 would not be ratios.
 */
#include "CropRatios.h"

#include <QtGlobal>

#include <algorithm>

namespace CropRatios {

bool same(double a, double b)
{
    if (a == 0 || b == 0)
        return a == b;
    return qFuzzyCompare(a, b);
}

double ownRatio(QSize sourceSize)
{
    const int longSide = std::max(sourceSize.width(), sourceSize.height());
    const int shortSide = std::min(sourceSize.width(), sourceSize.height());
    // Without a picture there is no shape to keep: a square stands in.
    if (shortSide <= 0)
        return 1.0;
    return double(shortSide) / longSide;
}

double fromPaneValue(double paneValue, QSize sourceSize, bool rotated)
{
    if (same(paneValue, kFree))
        return kFree;
    const bool landscape = sourceSize.width() > sourceSize.height();
    if (same(paneValue, kPreserve))
        return rotated ? ownRatio(sourceSize) : kPreserve;
    // For 16/9, a landscape picture gives 16/9 with an unturned frame and 9/16 with a turned one;
    // a portrait or square picture gives the reverse.
    return landscape != rotated ? paneValue : 1 / paneValue;
}

double toPaneValue(double cropRatio, QSize sourceSize, bool rotated)
{
    if (rotated && same(cropRatio, ownRatio(sourceSize)))
        return kPreserve;
    // A portrait 0.5625 shows as about 1.78, while 0 and -1 fall outside the range and pass
    // unchanged.
    return cropRatio > 0 && cropRatio < 1 ? 1 / cropRatio : cropRatio;
}

double rotated(double cropRatio, QSize sourceSize)
{
    if (same(cropRatio, kFree))
        return kFree;
    const double own = ownRatio(sourceSize);
    if (same(cropRatio, kPreserve))
        return own;
    // Turning twice returns to the start: for a 4000 x 3000 picture preserve becomes 0.75, and
    // 0.75 becomes preserve again.
    if (same(cropRatio, own))
        return kPreserve;
    return 1 / cropRatio;
}

double sceneRatio(double cropRatio, QSize sourceSize, bool rotated, int orientation)
{
    if (same(cropRatio, kFree))
        return kFree;
    double ratio = cropRatio;
    if (same(ratio, kPreserve)) {
        if (sourceSize.width() <= 0 || sourceSize.height() <= 0)
            return 1.0;
        ratio = rotated ? double(sourceSize.height()) / sourceSize.width()
                        : double(sourceSize.width()) / sourceSize.height();
    }
    // Orientations 5 to 8 exchange the width and the height.
    return orientation >= 5 && orientation <= 8 ? 1 / ratio : ratio;
}

} // namespace CropRatios
