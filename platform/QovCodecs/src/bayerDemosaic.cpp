#include <QovCodecs/bayerDemosaic.h>

#include "parallelRanges.h"

#include <algorithm>
#include <cstdlib>

namespace Qov::Codecs {

namespace {

using CPixel = uint16_t[4];

inline uint16_t clip16(int value)
{
    return uint16_t(std::clamp(value, 0, 65535));
}

// The outer `border` rows and columns: each missing colour is the mean of that colour's measured
// values in the 3 x 3 neighbourhood (inside the picture).
void interpolateBorder(CPixel* pixels, size_t width, size_t height, unsigned filters, size_t border)
{
    auto fill = [&](size_t row, size_t col) {
        unsigned sum[3] = {0, 0, 0};
        unsigned count[3] = {0, 0, 0};
        const size_t top = row ? row - 1 : 0;
        const size_t left = col ? col - 1 : 0;
        for (size_t y = top; y <= row + 1 && y < height; ++y)
            for (size_t x = left; x <= col + 1 && x < width; ++x) {
                const int c = bayerColour(filters, y, x);
                sum[c] += pixels[y * width + x][c];
                ++count[c];
            }
        const int own = bayerColour(filters, row, col);
        for (int c = 0; c < 3; ++c)
            if (c != own && count[c])
                pixels[row * width + col][c] = uint16_t((sum[c] + count[c] / 2) / count[c]);
    };
    for (size_t row = 0; row < height; ++row) {
        const bool wholeRow = row < border || row + border >= height;
        for (size_t col = 0; col < width; ++col) {
            if (!wholeRow && col == border && width > 2 * border)
                col = width - border;
            fill(row, col);
        }
    }
}

// How much the picture changes across a red or blue pixel, horizontally and vertically: the green
// neighbours' difference and the pixel's own colour's second difference.
inline void changesAt(const CPixel* p, ptrdiff_t width, int c, int& horizontal, int& vertical)
{
    const int twice = 2 * int(p[0][c]);
    horizontal = std::abs(int(p[-1][1]) - int(p[1][1])) + std::abs(twice - p[-2][c] - p[2][c]);
    vertical = std::abs(int(p[-width][1]) - int(p[width][1])) + std::abs(twice - p[-2 * width][c] - p[2 * width][c]);
}

// Green at every red and blue pixel of rows [firstRow, endRow), away from the border. The direction
// is chosen from the changes at the pixel and at its four nearest pixels of the same colour where the
// picture has them, so one noisy pixel does not flip it.
void interpolateGreen(CPixel* pixels, size_t width, size_t height, unsigned filters, size_t firstRow, size_t endRow)
{
    const ptrdiff_t w = ptrdiff_t(width);
    for (size_t row = firstRow; row < endRow; ++row) {
        size_t col = bayerColour(filters, row, 2) == 1 ? 3 : 2;
        const int c = bayerColour(filters, row, col);
        const bool rowsAround = row >= 4 && row + 4 < height;
        for (; col + 2 < width; col += 2) {
            CPixel* p = pixels + row * width + col;
            const int value = p[0][c];
            const int left = p[-1][1];
            const int right = p[1][1];
            const int above = p[-w][1];
            const int below = p[w][1];
            int changeH = 0;
            int changeV = 0;
            changesAt(p, w, c, changeH, changeV);
            if (rowsAround && col >= 4 && col + 4 < width) {
                for (const CPixel* q : {p - 2, p + 2, p - 2 * w, p + 2 * w}) {
                    int h = 0;
                    int v = 0;
                    changesAt(q, w, c, h, v);
                    changeH += h;
                    changeV += v;
                }
            }
            const int curveH = 2 * value - p[-2][c] - p[2][c];
            const int curveV = 2 * value - p[-2 * w][c] - p[2 * w][c];
            // Each estimate stays between its two neighbours, so a sharp edge does not overshoot.
            const int alongH = std::clamp((2 * (left + right) + curveH) / 4, std::min(left, right), std::max(left, right));
            const int alongV =
                std::clamp((2 * (above + below) + curveV) / 4, std::min(above, below), std::max(above, below));
            const int green = changeH < changeV ? alongH : changeV < changeH ? alongV : (alongH + alongV + 1) / 2;
            p[0][1] = clip16(green);
        }
    }
}

// Red and blue at the pixels that lack them in rows [firstRow, endRow), away from the border, from
// the colour's difference to green at its nearest measured pixels.
void interpolateRedBlue(CPixel* pixels, size_t width, unsigned filters, size_t firstRow, size_t endRow)
{
    const ptrdiff_t w = ptrdiff_t(width);
    auto difference = [](const CPixel& pixel, int c) { return int(pixel[c]) - int(pixel[1]); };
    for (size_t row = firstRow; row < endRow; ++row) {
        for (size_t col = 2; col + 2 < width; ++col) {
            CPixel* p = pixels + row * width + col;
            const int own = bayerColour(filters, row, col);
            const int green = p[0][1];
            if (own == 1) {
                const int sideways = bayerColour(filters, row, col + 1);
                const int vertical = bayerColour(filters, row + 1, col);
                p[0][sideways] = clip16(green + (difference(p[-1], sideways) + difference(p[1], sideways)) / 2);
                p[0][vertical] = clip16(green + (difference(p[-w], vertical) + difference(p[w], vertical)) / 2);
            } else {
                const int other = 2 - own;
                const int sum = difference(p[-w - 1], other) + difference(p[-w + 1], other)
                                + difference(p[w - 1], other) + difference(p[w + 1], other);
                p[0][other] = clip16(green + sum / 4);
            }
        }
    }
}

} // namespace

bool isPlainBayer(unsigned filters)
{
    // One 2 x 2 tile repeated, holding red, blue and two greens on a diagonal.
    if ((filters & 0xffu) * 0x01010101u != filters)
        return false;
    const int a = bayerColour(filters, 0, 0);
    const int b = bayerColour(filters, 0, 1);
    const int c = bayerColour(filters, 1, 0);
    const int d = bayerColour(filters, 1, 1);
    const bool greenFirst = a == 1 && d == 1 && ((b == 0 && c == 2) || (b == 2 && c == 0));
    const bool greenSecond = b == 1 && c == 1 && ((a == 0 && d == 2) || (a == 2 && d == 0));
    return greenFirst || greenSecond;
}

void demosaicBayer(uint16_t (*pixels)[4], size_t width, size_t height, unsigned filters)
{
    constexpr size_t kBorder = 2; // the interior reaches two pixels out
    if (!pixels || !isPlainBayer(filters) || width == 0 || height == 0)
        return;
    interpolateBorder(pixels, width, height, filters, kBorder);
    if (width <= 2 * kBorder || height <= 2 * kBorder)
        return;
    const size_t rows = height - 2 * kBorder;
    // Green everywhere first: the red and blue pass reads it at the neighbours.
    Internal::forEachRowPart(rows, width, [&](size_t, size_t first, size_t end) {
        interpolateGreen(pixels, width, height, filters, first + kBorder, end + kBorder);
    });
    Internal::forEachRowPart(rows, width, [&](size_t, size_t first, size_t end) {
        interpolateRedBlue(pixels, width, filters, first + kBorder, end + kBorder);
    });
}

} // namespace Qov::Codecs
