/*
 * Bounds the requested cell side by the width, then widens it so that whole columns nearly fill
 * the row; columnsCount builds on that fitted side.
 */
#include "gridGeometry.h"

#include <QtGlobal>

#include <cmath>

namespace FileBrowserGrid {

int minVignetteSize(int availableWidth)
{
    return qMax(1, availableWidth / 10);
}

int maxVignetteSize(int availableWidth)
{
    return qMax(minVignetteSize(availableWidth), availableWidth / 2);
}

int fittedVignetteSize(int availableWidth, int requested)
{
    const int low = minVignetteSize(availableWidth);
    const int high = maxVignetteSize(availableWidth);
    const int side = qBound(low, requested, high);
    const int columns = availableWidth / side;
    const int leftover = side >= availableWidth ? 0 : availableWidth % side;
    // A leftover of at most one pixel per column stays. For 1000 and 150: 6 columns, leftover 100,
    // so 150 + ceil(94 / 6) = 166, leaving 4.
    if (columns >= leftover)
        return side;
    const int grown = side + static_cast<int>(std::ceil(double(leftover - columns) / columns));
    return qBound(low, grown, high);
}

int columnsCount(int availableWidth, int requested)
{
    return static_cast<int>(std::lround(double(availableWidth) / fittedVignetteSize(availableWidth, requested)));
}

} // namespace FileBrowserGrid
