#pragma once

// Views of the engine's float tiles in the tile form of the tone and film libraries (both use the
// same fields: rgb, width, height, strideFloats, originX/originY, scale).

#include "operation.h"

#include <algorithm>

namespace Qov {

// A view of `tile` whose origin is shifted by (-shiftX, -shiftY) (picture coordinates when the
// picture sits at (shiftX, shiftY) in the frame).
template <typename View>
View viewOf(const CFloatTile& tile, int shiftX, int shiftY, double scale)
{
    View view{};
    view.rgb = tile.data;
    view.width = tile.width;
    view.height = tile.height;
    view.strideFloats = std::ptrdiff_t(tile.stride);
    view.originX = tile.x - shiftX;
    view.originY = tile.y - shiftY;
    view.scale = scale;
    return view;
}

// The part of an input tile that lies inside the frame: spatial operations clamp at the picture's
// edges themselves, so they must not see the blank padding beyond them. Empty when nothing is left.
template <typename View>
View coveredViewOf(const CFloatTile& tile, int frameWidth, int frameHeight, int shiftX, int shiftY, double scale)
{
    const int x0 = std::max(tile.x, 0);
    const int y0 = std::max(tile.y, 0);
    const int x1 = std::min(tile.x + tile.width, frameWidth);
    const int y1 = std::min(tile.y + tile.height, frameHeight);
    CFloatTile covered = tile;
    covered.x = x0;
    covered.y = y0;
    covered.width = std::max(0, x1 - x0);
    covered.height = std::max(0, y1 - y0);
    covered.data = tile.data + size_t(y0 - tile.y) * tile.stride + size_t(x0 - tile.x) * 3;
    return viewOf<View>(covered, shiftX, shiftY, scale);
}

} // namespace Qov
