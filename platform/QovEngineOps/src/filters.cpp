// Box filters, guided smoothing and local contrast on float planes: the
// spatial building blocks of the tone operations.

#include "opSupport.h"

namespace Qov::ops {

namespace {

// The middle of a row of a small box filter: the taps added left to right
// in one pass (the same sums as adding tap after tap over the row).
template <int R>
void boxRowMiddle(const float* __restrict s, float* __restrict t, int end, float inverse)
{
    for (int x = R; x < end; ++x) {
        float sum = s[x - R];
        for (int k = -R + 1; k <= R; ++k)
            sum += s[x + k];
        t[x] = sum * inverse;
    }
}

// The horizontal pass of boxMean over one row: s (w samples) to t.
// `inverseCount` holds 1 / window size per column.
QOV_VECTOR_CLONES
void boxRow(const float* __restrict s, float* __restrict t, int w, int r, const float* inverseCount)
{
    // Small windows: add the taps directly, which vectorises along the row;
    // wide windows: a running sum.
    if (r <= 8 && w > 2 * r + 1) {
        for (int x = 0; x < r; ++x) {
            float sum = 0.f;
            for (int k = 0; k <= x + r; ++k)
                sum += s[k];
            t[x] = sum * inverseCount[x];
        }
        const int end = w - r;
        const float inverse = 1.f / float(2 * r + 1);
        switch (r) {
        case 1:
            boxRowMiddle<1>(s, t, end, inverse);
            break;
        case 2:
            boxRowMiddle<2>(s, t, end, inverse);
            break;
        case 3:
            boxRowMiddle<3>(s, t, end, inverse);
            break;
        case 4:
            boxRowMiddle<4>(s, t, end, inverse);
            break;
        default:
            for (int x = r; x < end; ++x)
                t[x] = s[x - r];
            for (int k = -r + 1; k <= r; ++k)
                for (int x = r; x < end; ++x)
                    t[x] += s[x + k];
            for (int x = r; x < end; ++x)
                t[x] *= inverse;
            break;
        }
        for (int x = end; x < w; ++x) {
            float sum = 0.f;
            for (int k = x - r; k < w; ++k)
                sum += s[k];
            t[x] = sum * inverseCount[x];
        }
        return;
    }
    const int rx = std::min(r, w - 1);
    float sum = 0.f;
    for (int x = 0; x <= rx; ++x)
        sum += s[x];
    // Left edge: the window grows; middle: it slides; right edge: it shrinks.
    const int leftEnd = std::min(w, r + 1);
    const int rightStart = std::max(leftEnd, w - r - 1);
    int x = 0;
    for (; x < leftEnd; ++x) {
        t[x] = sum * inverseCount[x];
        if (x + r + 1 < w)
            sum += s[x + r + 1];
    }
    const float inverse = 1.f / float(2 * r + 1);
    for (; x < rightStart; ++x) {
        sum -= s[x - r - 1];
        t[x] = sum * inverse;
        sum += s[x + r + 1];
    }
    for (; x < w; ++x) {
        if (x - r - 1 >= 0)
            sum -= s[x - r - 1];
        t[x] = sum * inverseCount[x];
        if (x + r + 1 < w)
            sum += s[x + r + 1];
    }
}

} // namespace

QOV_VECTOR_CLONES
void boxMean(const float* src, float* dst, int w, int h, int r)
{
    // Rows are filtered horizontally into a ring of 2r + 2 rows as the
    // vertical running sum needs them (the row it adds and the row it
    // drops), so each plane is read once and written once and the ring
    // stays in the cache. Running sums in float: a tile is at most a few
    // thousand pixels long, so the drift stays near 1e-6 of the values.
    thread_local std::vector<float> buffers;
    const int ringRows = 2 * r + 2;
    const std::size_t need = std::size_t(w) * (std::size_t(ringRows) + 1) + std::size_t(w) + std::size_t(h);
    if (buffers.size() < need)
        buffers.resize(need);
    float* ring = buffers.data();
    float* col = ring + std::size_t(w) * std::size_t(ringRows);
    float* inverseCountX = col + w;
    float* inverseCountY = inverseCountX + w;
    // 1 / window size along a line of n samples.
    auto fillInverse = [r](float* inverseCount, int n) {
        for (int i = 0; i < n; ++i)
            inverseCount[i] = 1.f / float(std::min(n - 1, i + r) - std::max(0, i - r) + 1);
    };
    fillInverse(inverseCountX, w);
    fillInverse(inverseCountY, h);
    auto ringRow = [&](int y) { return ring + std::ptrdiff_t(y % ringRows) * w; };
    auto filterRow = [&](int y) { boxRow(src + std::ptrdiff_t(y) * w, ringRow(y), w, r, inverseCountX); };

    const int ry = std::min(r, h - 1);
    std::fill(col, col + w, 0.f);
    for (int y = 0; y <= ry; ++y) {
        filterRow(y);
        const float* t = ringRow(y);
        for (int x = 0; x < w; ++x)
            col[x] += t[x];
    }
    for (int y = 0; y < h; ++y) {
        const float inverse = inverseCountY[y];
        const bool adds = y + r + 1 < h;
        const bool subtracts = y - r >= 0;
        // The row added next is filtered before this row is written, so
        // src may be dst: its rows below y are still unread input.
        if (adds)
            filterRow(y + r + 1);
        float* d = dst + std::ptrdiff_t(y) * w;
        const float* add = adds ? ringRow(y + r + 1) : ring;
        const float* sub = subtracts ? ringRow(y - r) : ring;
        const float addScale = adds ? 1.f : 0.f;
        const float subScale = subtracts ? 1.f : 0.f;
        for (int x = 0; x < w; ++x) {
            d[x] = col[x] * inverse;
            col[x] += addScale * add[x] - subScale * sub[x];
        }
    }
}

QOV_VECTOR_CLONES
void guidedSmooth(const float* input, float* out, float* work, int w, int h, int r, float epsilon)
{
    const std::size_t n = std::size_t(w) * std::size_t(h);
    float* mean = work;
    float* meanSq = work + n;
    for (std::size_t i = 0; i < n; ++i)
        meanSq[i] = input[i] * input[i];
    boxMean(input, mean, w, h, r);
    boxMean(meanSq, meanSq, w, h, r);
    for (std::size_t i = 0; i < n; ++i) {
        const float variance = std::max(0.f, meanSq[i] - mean[i] * mean[i]);
        const float a = variance / (variance + epsilon);
        meanSq[i] = a;                 // a
        mean[i] = mean[i] * (1.f - a); // b
    }
    boxMean(meanSq, meanSq, w, h, r);
    boxMean(mean, mean, w, h, r);
    for (std::size_t i = 0; i < n; ++i)
        out[i] = meanSq[i] * input[i] + mean[i];
}

namespace {

// Cell size of the coarse grid on which a base of radius r is computed: the
// base is smooth over r pixels, so a grid of about r/3 loses nothing that
// the per-pixel coefficients do not bring back.
int baseCell(int r)
{
    return std::max(1, (r + 1) / 3);
}

} // namespace

namespace {

// m[k] += the sum of the C samples of cell k, for `count` cells starting at
// `l` (the taps added in order, as for a cell of any size).
template <int C>
void wholeCellSums(const float* __restrict l, float* __restrict m, int count)
{
    for (int k = 0; k < count; ++k) {
        float sum = 0.f;
        for (int j = 0; j < C; ++j)
            sum += l[C * k + j];
        m[k] += sum;
    }
}

} // namespace

int localContrastOverlap(int r)
{
    const int cell = baseCell(r);
    if (cell == 1)
        return 2 * r;
    const int coarseRadius = std::max(1, int(std::lround(double(r) / cell)));
    // A pixel reads the coefficients of the cells K and K + 1 around it
    // (K = floor(u), u its position on the grid), each of which reads the
    // means of the cells within two box radii. Those cells must lie whole
    // inside the input, so the context is the farthest pixel of those
    // cells, over the positions of a pixel inside its cell. Where u is a
    // whole number rounding may give K - 1 instead, so both are counted.
    int overlap = 0;
    for (int x = 0; x < cell; ++x) {
        const double u = (x + 0.5) / cell - 0.5;
        const int k = int(std::floor(u));
        const int lowest = k - (u == std::floor(u) ? 1 : 0);
        overlap = std::max(overlap, x - cell * (lowest - 2 * coarseRadius));
        overlap = std::max(overlap, cell * (k + 2 * coarseRadius + 2) - 1 - x);
    }
    return overlap;
}

// The base (edge-aware smoothing of `lightness`, w x h, whose top-left pixel
// sits at absolute position x0, y0) computed on a coarse grid of cells
// aligned to absolute coordinates, so every tile sees the same cells, then
// read back bilinearly (the fast form of the guided filter). Only the
// rectangle fillX, fillY, fillW, fillH of `base` is written.
QOV_VECTOR_CLONES
static void coarseBase(const float* lightness, float* base, int w, int h, int x0, int y0, int r, float epsilon,
                       int fillX, int fillY, int fillW, int fillH)
{
    const int cell = baseCell(r);
    const int coarseRadius = std::max(1, int(std::lround(double(r) / cell)));
    auto floorDiv = [cell](int v) { return v >= 0 ? v / cell : -((-v + cell - 1) / cell); };
    const int kx0 = floorDiv(x0), ky0 = floorDiv(y0);
    const int cw = floorDiv(x0 + w - 1) - kx0 + 1;
    const int ch = floorDiv(y0 + h - 1) - ky0 + 1;
    const std::size_t cn = std::size_t(cw) * std::size_t(ch);
    thread_local std::vector<float> coarse;
    if (coarse.size() < 5 * cn)
        coarse.resize(5 * cn);
    float* mean = coarse.data();
    float* count = mean + cn;
    float* meanSq = count + cn;
    float* work = meanSq + cn; // 2 * cn
    std::fill(mean, mean + cn, 0.f);
    // Column range of each cell inside the tile (cells cut by the tile's
    // edge hold fewer pixels).
    thread_local std::vector<int> cellStart;
    if (cellStart.size() < std::size_t(cw) + 1)
        cellStart.resize(std::size_t(cw) + 1);
    for (int k = 0; k <= cw; ++k)
        cellStart[std::size_t(k)] = std::clamp((kx0 + k) * cell - x0, 0, w);
    // The cells between the first and the last are whole: their sums
    // have a fixed number of taps, which vectorises for the usual sizes.
    const int firstWhole = cw > 2 ? 1 : cw;
    const int wholeEnd = cw > 2 ? cw - 1 : cw;
    auto partialCell = [&](const float* l, float* m, int k) {
        float sum = 0.f;
        for (int x = cellStart[std::size_t(k)]; x < cellStart[std::size_t(k) + 1]; ++x)
            sum += l[x];
        m[k] += sum;
    };
    for (int y = 0; y < h; ++y) {
        const int cy = floorDiv(y0 + y) - ky0;
        const float* l = lightness + std::ptrdiff_t(y) * w;
        float* m = mean + std::ptrdiff_t(cy) * cw;
        for (int k = 0; k < firstWhole; ++k)
            partialCell(l, m, k);
        if (firstWhole < wholeEnd) {
            const float* first = l + cellStart[std::size_t(firstWhole)];
            const int count = wholeEnd - firstWhole;
            switch (cell) {
            case 2:
                wholeCellSums<2>(first, m + firstWhole, count);
                break;
            case 3:
                wholeCellSums<3>(first, m + firstWhole, count);
                break;
            case 4:
                wholeCellSums<4>(first, m + firstWhole, count);
                break;
            case 5:
                wholeCellSums<5>(first, m + firstWhole, count);
                break;
            case 6:
                wholeCellSums<6>(first, m + firstWhole, count);
                break;
            case 7:
                wholeCellSums<7>(first, m + firstWhole, count);
                break;
            case 8:
                wholeCellSums<8>(first, m + firstWhole, count);
                break;
            case 9:
                wholeCellSums<9>(first, m + firstWhole, count);
                break;
            case 10:
                wholeCellSums<10>(first, m + firstWhole, count);
                break;
            default:
                for (int k = firstWhole; k < wholeEnd; ++k)
                    partialCell(l, m, k);
                break;
            }
        }
        for (int k = std::max(firstWhole, wholeEnd); k < cw; ++k)
            partialCell(l, m, k);
    }
    for (int cy = 0; cy < ch; ++cy) {
        const int rows = std::min(h, (ky0 + cy + 1) * cell - y0) - std::max(0, (ky0 + cy) * cell - y0);
        for (int k = 0; k < cw; ++k)
            count[std::ptrdiff_t(cy) * cw + k] =
                float(rows * (cellStart[std::size_t(k) + 1] - cellStart[std::size_t(k)]));
    }
    for (std::size_t i = 0; i < cn; ++i)
        mean[i] /= count[i];
    // Guided-filter coefficients on the coarse grid; A and B are then read
    // at every pixel, so fine edges inside a cell still steer the base.
    float* meanA = work;
    float* meanB = work + cn;
    float* meanI = count; // the counts are no longer needed
    for (std::size_t i = 0; i < cn; ++i)
        meanSq[i] = mean[i] * mean[i];
    boxMean(mean, meanI, cw, ch, coarseRadius);
    boxMean(meanSq, meanSq, cw, ch, coarseRadius);
    for (std::size_t i = 0; i < cn; ++i) {
        const float variance = std::max(0.f, meanSq[i] - meanI[i] * meanI[i]);
        const float a = variance / (variance + epsilon);
        meanSq[i] = a;
        meanB[i] = meanI[i] * (1.f - a);
    }
    boxMean(meanSq, meanA, cw, ch, coarseRadius);
    boxMean(meanB, meanB, cw, ch, coarseRadius);

    // Bilinear positions per column, computed once per tile.
    thread_local std::vector<float> fracs;
    thread_local std::vector<int> indices;
    thread_local std::vector<float> blendedRows;
    if (fracs.size() < std::size_t(w)) {
        fracs.resize(std::size_t(w));
        indices.resize(std::size_t(w));
    }
    // Each blended row has one entry more (a copy of its last) so that the
    // read of a column's right neighbour never leaves the row; the row's
    // values of a and b per pixel follow.
    if (blendedRows.size() < 2 * std::size_t(cw + 1) + 2 * std::size_t(w))
        blendedRows.resize(2 * std::size_t(cw + 1) + 2 * std::size_t(w));
    float* rowA = blendedRows.data();
    float* rowB = rowA + cw + 1;
    float* pixelA = rowB + cw + 1;
    float* pixelB = pixelA + w;
    for (int x = fillX; x < fillX + fillW; ++x) {
        const float u = std::clamp((float(x0 + x) + 0.5f) / float(cell) - 0.5f - float(kx0), 0.f, float(cw - 1));
        const int i = std::min(cw - 2 < 0 ? 0 : cw - 2, int(u));
        indices[std::size_t(x)] = i;
        fracs[std::size_t(x)] = cw > 1 ? u - float(i) : 0.f;
    }
    for (int y = fillY; y < fillY + fillH; ++y) {
        const float v = std::clamp((float(y0 + y) + 0.5f) / float(cell) - 0.5f - float(ky0), 0.f, float(ch - 1));
        const int j = std::min(ch - 2 < 0 ? 0 : ch - 2, int(v));
        const float fy = ch > 1 ? v - float(j) : 0.f;
        const int j1 = ch > 1 ? j + 1 : j;
        const float* a0 = meanA + std::ptrdiff_t(j) * cw;
        const float* a1 = meanA + std::ptrdiff_t(j1) * cw;
        const float* b0 = meanB + std::ptrdiff_t(j) * cw;
        const float* b1 = meanB + std::ptrdiff_t(j1) * cw;
        // The two coarse rows blended once per row; per pixel only the
        // horizontal blend is left.
        for (int i = 0; i < cw; ++i) {
            rowA[i] = a0[i] + fy * (a1[i] - a0[i]);
            rowB[i] = b0[i] + fy * (b1[i] - b0[i]);
        }
        rowA[cw] = rowA[cw - 1];
        rowB[cw] = rowB[cw - 1];
        interpolateRow(rowA, indices.data() + fillX, fracs.data() + fillX, pixelA, fillW);
        interpolateRow(rowB, indices.data() + fillX, fracs.data() + fillX, pixelB, fillW);
        const float* l = lightness + std::ptrdiff_t(y) * w + fillX;
        float* out = base + std::ptrdiff_t(y) * w + fillX;
        for (int x = 0; x < fillW; ++x)
            out[x] = pixelA[x] * l[x] + pixelB[x];
    }
}

namespace {

// sqrt-luminance of a row of interleaved pixels, through planes.
QOV_VECTOR_CLONES
void lightnessRow(const float* src, float* __restrict lightness, float* __restrict r, float* __restrict g,
                  float* __restrict b, int width)
{
    splitRgbRow(src, r, g, b, width);
    for (int x = 0; x < width; ++x)
        lightness[x] = filterLightness(luminance(r[x], g[x], b[x]));
}

QOV_VECTOR_CLONES
void gainRow(const float* __restrict gain, float* __restrict r, float* __restrict g, float* __restrict b, int width)
{
    for (int x = 0; x < width; ++x) {
        r[x] *= gain[x];
        g[x] *= gain[x];
        b[x] *= gain[x];
    }
}

} // namespace

void lightnessPlane(const CTileView& in, float* lightness)
{
    const std::size_t w = std::size_t(in.width);
    float* planes = rowScratch(3 * w);
    for (int y = 0; y < in.height; ++y)
        lightnessRow(in.rgb + y * in.strideFloats, lightness + std::ptrdiff_t(y) * in.width, planes, planes + w,
                     planes + 2 * w, in.width);
}

void applyGainRows(const CTileView& in, CTileView& out, const float* gain, std::ptrdiff_t gainStride)
{
    const std::size_t w = std::size_t(out.width);
    float* planes = rowScratch(3 * w);
    const int dx = out.originX - in.originX;
    const int dy = out.originY - in.originY;
    for (int y = 0; y < out.height; ++y) {
        splitRgbRow(in.rgb + (y + dy) * in.strideFloats + std::ptrdiff_t(dx) * 3, planes, planes + w, planes + 2 * w,
                    out.width);
        gainRow(gain + y * gainStride, planes, planes + w, planes + 2 * w, out.width);
        joinRgbRow(planes, planes + w, planes + 2 * w, out.rgb + y * out.strideFloats, out.width);
    }
}

namespace {

// The detail gain of a row from its base.
QOV_VECTOR_CLONES
void detailGainRow(const float* __restrict base, float* __restrict k, int width, const CSqrtLut& detailGain)
{
    for (int x = 0; x < width; ++x)
        k[x] = CSqrtLut::position(base[x] * base[x]);
    lookupRow(detailGain, k, k, width);
}

// The new colour of a row from its lightness l, base and detail gain k.
QOV_VECTOR_CLONES
void localContrastRow(const float* __restrict l, const float* __restrict base, const float* __restrict k,
                      float* __restrict r, float* __restrict g, float* __restrict b, int width)
{
    for (int x = 0; x < width; ++x) {
        const float lb = base[x];
        const float lNew = std::max(0.f, lb + (l[x] - lb) * (1.f + k[x]));
        const float yOld = l[x] * l[x];
        const float yNew = lNew * lNew;
        // Scale the colour; in near-black, where a ratio means nothing,
        // add the change to all channels instead.
        const bool scales = yOld > 1e-6f;
        const float gain = scales ? yNew / std::max(yOld, 1e-6f) : 1.f;
        const float lift = scales ? 0.f : yNew - yOld;
        r[x] = r[x] * gain + lift;
        g[x] = g[x] * gain + lift;
        b[x] = b[x] * gain + lift;
    }
}

} // namespace

namespace {

void localContrastTile(const CTileView& in, CTileView& out, int radius, float epsilon, const CSqrtLut* detailGain,
                       float constantGain);

} // namespace

void applyLocalContrast(const CTileView& in, CTileView& out, int radius, float epsilon, const CSqrtLut* detailGain,
                        float constantGain)
{
    if (!covers(in, out))
        return;
    if (baseCell(radius) == 1) {
        // The fine guided filter keeps five planes of the tile, more than
        // the core's cache holds: bands of rows keep them there, for a few
        // rows of context computed twice. (The coarse base needs too much
        // context for bands to pay.)
        forEachStrip(in, out, localContrastOverlap(radius), std::max(32, 8 * radius),
                     [&](const CTileView& inBand, CTileView& outBand) {
                         localContrastTile(inBand, outBand, radius, epsilon, detailGain, constantGain);
                     });
        return;
    }
    localContrastTile(in, out, radius, epsilon, detailGain, constantGain);
}

namespace {

void localContrastTile(const CTileView& in, CTileView& out, int radius, float epsilon, const CSqrtLut* detailGain,
                       float constantGain)
{
    const int w = in.width;
    const int h = in.height;
    const std::size_t n = std::size_t(w) * std::size_t(h);
    float* lightness = scratch(4 * n);
    float* base = lightness + n;
    float* work = lightness + 2 * n;
    const std::size_t rowLength = std::size_t(w);
    float* planes = rowScratch(4 * rowLength);
    float* r = planes;
    float* g = r + rowLength;
    float* b = g + rowLength;
    float* k = b + rowLength;
    for (int y = 0; y < h; ++y)
        lightnessRow(in.rgb + y * in.strideFloats, lightness + std::ptrdiff_t(y) * w, r, g, b, w);
    if (baseCell(radius) > 1)
        coarseBase(lightness, base, w, h, in.originX, in.originY, radius, epsilon, out.originX - in.originX,
                   out.originY - in.originY, out.width, out.height);
    else
        guidedSmooth(lightness, base, work, w, h, radius, epsilon);

    const int dx = out.originX - in.originX;
    const int dy = out.originY - in.originY;
    if (!detailGain)
        std::fill(k, k + out.width, constantGain);
    for (int y = 0; y < out.height; ++y) {
        const std::ptrdiff_t row = std::ptrdiff_t(y + dy) * w + dx;
        const float* src = in.rgb + (y + dy) * in.strideFloats + std::ptrdiff_t(dx) * 3;
        if (detailGain)
            detailGainRow(base + row, k, out.width, *detailGain);
        splitRgbRow(src, r, g, b, out.width);
        localContrastRow(lightness + row, base + row, k, r, g, b, out.width);
        joinRgbRow(r, g, b, out.rgb + y * out.strideFloats, out.width);
    }
}

} // namespace

} // namespace Qov::ops
