#pragma once

// splitRgb() and joinRgb() as library functions that move eight pixels per
// step on processors with AVX2 (the same values).

#include <QovTileSupport/rgbPlanes.h>

namespace Qov {

void splitRgbRow(const float* src, float* r, float* g, float* b, int count);
void joinRgbRow(const float* r, const float* g, const float* b, float* dst, int count);

} // namespace Qov
