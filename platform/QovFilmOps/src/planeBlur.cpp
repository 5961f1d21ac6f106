/*
 * Smooths one float plane in place by running a row box blur and then a column box blur three
 * times. The rows go from the plane to the scratch buffer and the columns come back, so each pass
 * ends with its result in the plane.
 */
#include "planeBlur.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace Qov::Film::Detail {

// Box blur of radius r along rows (src -> dst), running sum, clamped edges.
static void boxRows(const float* src, float* dst, int width, int height, int r)
{
    const float norm = 1.f / float(2 * r + 1);
    for (int y = 0; y < height; ++y) {
        const float* s = src + std::ptrdiff_t(y) * width;
        float* d = dst + std::ptrdiff_t(y) * width;
        float sum = 0.f;
        // Primes the sum with the window of x = -1, so that x = 0 can slide it like any later
        // pixel. With r = 1 it holds 3 * s[0], and the first step makes that 2 * s[0] + s[1].
        for (int i = -r - 1; i < r; ++i)
            sum += s[std::clamp(i, 0, width - 1)];
        for (int x = 0; x < width; ++x) {
            sum += s[std::min(x + r, width - 1)] - s[std::max(x - r - 1, 0)];
            d[x] = sum * norm;
        }
    }
}

static void boxColumns(const float* src, float* dst, int width, int height, int r)
{
    const float norm = 1.f / float(2 * r + 1);
    for (int x = 0; x < width; ++x) {
        float sum = 0.f;
        for (int i = -r - 1; i < r; ++i)
            sum += src[std::ptrdiff_t(std::clamp(i, 0, height - 1)) * width + x];
        for (int y = 0; y < height; ++y) {
            sum += src[std::ptrdiff_t(std::min(y + r, height - 1)) * width + x]
                   - src[std::ptrdiff_t(std::max(y - r - 1, 0)) * width + x];
            dst[std::ptrdiff_t(y) * width + x] = sum * norm;
        }
    }
}

void gaussianBlurPlane(float* plane, int width, int height, float sigmaPx, float* scratch)
{
    // Written as a negation so that a NaN sigma is turned away too; the plane then stays as it
    // was.
    if (!(sigmaPx > 0.4f) || width <= 0 || height <= 0)
        return;
    // Three boxes of width w have the variance 3 (w^2 - 1) / 12 = sigma^2.
    const int r = std::max(1, int(std::lround((std::sqrt(4.f * sigmaPx * sigmaPx + 1.f) - 1.f) / 2.f)));
    // Sigma 5 gives r = 5, and the three passes together reach 3 * r = 15 pixels to each side.
    for (int pass = 0; pass < 3; ++pass) {
        boxRows(plane, scratch, width, height, r);
        boxColumns(scratch, plane, width, height, r);
    }
}

} // namespace Qov::Film::Detail
