/*
 * Turns curve points, given as fractions of the 0-255 range, into a table of 256 levels.
 * ToneCurveAnchors makes whole-number anchors of them, CalculateToneCurve joins the anchors with a
 * monotone cubic and writes it scaled into the table, and ToneCurveAt reads between the entries.
 * The anchors must rise strictly in x, or no table is written.
 */
#include <Qov/ToneCurve.h>

#include <algorithm>
#include <cmath>
#include <map>

namespace Qov {

namespace {

constexpr unsigned int kLevels = 256;

bool increasing(const std::vector<PointI>& anchors)
{
    for (std::size_t i = 1; i < anchors.size(); ++i) {
        if (anchors[i].x <= anchors[i - 1].x)
            return false;
    }
    return true;
}

// Fritsch-Carlson slopes: secants, averaged inside, zero at extremes,
// limited so that each piece stays monotone.
std::vector<double> monotoneSlopes(const std::vector<double>& xs, const std::vector<double>& ys)
{
    const std::size_t n = xs.size();
    std::vector<double> secant(n - 1), slope(n);
    for (std::size_t i = 0; i + 1 < n; ++i)
        secant[i] = (ys[i + 1] - ys[i]) / std::max(1e-9, xs[i + 1] - xs[i]);
    slope[0] = secant[0];
    slope[n - 1] = secant[n - 2];
    // Where the curve turns or meets a flat piece, a level slope keeps it from overshooting the
    // anchor.
    for (std::size_t i = 1; i + 1 < n; ++i)
        slope[i] = secant[i - 1] * secant[i] <= 0.0 ? 0.0 : 0.5 * (secant[i - 1] + secant[i]);
    for (std::size_t i = 0; i + 1 < n; ++i) {
        if (secant[i] == 0.0) {
            slope[i] = slope[i + 1] = 0.0;
            continue;
        }
        const double a = slope[i] / secant[i];
        const double b = slope[i + 1] / secant[i];
        const double h = a * a + b * b;
        // Both ends shrink by the same factor until a and b lie on a circle of radius 3: a = 4, b
        // = 3 gives h = 25 and t = 0.6, so the slopes become 2.4 and 1.8 times the secant.
        if (h > 9.0) {
            const double t = 3.0 / std::sqrt(h);
            slope[i] = t * a * secant[i];
            slope[i + 1] = t * b * secant[i];
        }
    }
    return slope;
}

} // namespace

std::vector<PointI> ToneCurveAnchors(const std::vector<double>& values)
{
    std::vector<PointI> anchors;
    if (values.size() < 2 || values.size() % 2 != 0)
        return anchors;
    std::map<double, double> points;
    for (std::size_t i = 0; i + 1 < values.size(); i += 2) {
        // The map sorts the points by x, and emplace keeps the first of two with the same x.
        if (std::isfinite(values[i]) && std::isfinite(values[i + 1]))
            points.emplace(values[i] * 255.0, values[i + 1] * 255.0);
    }
    // Too few points are completed with the ends of the straight line; an existing point at 0 or
    // 255 is kept.
    if (points.size() < 2) {
        points.emplace(0.0, 0.0);
        points.emplace(255.0, 255.0);
    }
    for (const auto& [x, y] : points) {
        const int ix = int(std::lround(x));
        const int iy = int(std::lround(y));
        // Different points can round to one level, as 0.5 and 0.501 both give 128; the later one
        // is dropped to keep x strictly rising.
        if (anchors.empty() || anchors.back().x != ix)
            anchors.emplace_back(ix, iy);
    }
    return anchors;
}

bool CalculateToneCurve(const std::vector<PointI>& anchors, float outputScale, Lut& lut)
{
    const std::size_t n = anchors.size();
    if (n < 2 || !increasing(anchors) || !std::isfinite(outputScale) || outputScale <= 0.f)
        return false;
    if (lut.GetSampleType() != kSampleTypeFloat32 || lut.Count() != kLevels)
        return false;
    std::vector<double> xs(n), ys(n);
    for (std::size_t i = 0; i < n; ++i) {
        xs[i] = anchors[i].x;
        ys[i] = anchors[i].y;
    }
    const std::vector<double> slope = monotoneSlopes(xs, ys);
    float* levels = lut.Buffer();
    std::size_t piece = 0;
    for (unsigned int level = 0; level < kLevels; ++level) {
        const double x = level;
        double y;
        if (x <= xs[0]) {
            y = ys[0];
        } else if (x >= xs[n - 1]) {
            y = ys[n - 1];
        } else {
            // Levels only rise, so the piece never moves back; the bound keeps piece + 1 a valid
            // anchor.
            while (piece + 2 < n && x > xs[piece + 1])
                ++piece;
            const double h = xs[piece + 1] - xs[piece];
            const double t = (x - xs[piece]) / h;
            const double t2 = t * t, t3 = t2 * t;
            // Cubic Hermite form; the slopes are per level, so h converts them to the 0-1 run of
            // t.
            y = (2 * t3 - 3 * t2 + 1) * ys[piece] + (t3 - 2 * t2 + t) * h * slope[piece]
                + (-2 * t3 + 3 * t2) * ys[piece + 1] + (t3 - t2) * h * slope[piece + 1];
        }
        // Clamped before scaling, because anchors may lie outside 0-255.
        levels[level] = float(std::clamp(y, 0.0, 255.0)) * outputScale;
    }
    return true;
}

float ToneCurveAt(const Lut& lut, float level)
{
    if (lut.Count() != kLevels)
        return 0.f;
    const float* levels = lut.Buffer();
    const float x = std::clamp(level, 0.f, 255.f);
    // Stopping at 254 keeps i + 1 inside the table: level 255 gives i = 254 and t = 1, the last
    // entry.
    const int i = std::min(254, int(x));
    const float t = x - float(i);
    return levels[i] + t * (levels[i + 1] - levels[i]);
}

} // namespace Qov
