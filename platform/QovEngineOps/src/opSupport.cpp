#include "opSupport.h"

#include <QovParameterTable/parameterTable.h>

#include <cstring>

namespace Qov::ops {

// ---- parameters -----------------------------------------------------------

bool hasValue(const Qov::Dictionary& params, std::string_view key)
{
    return params.GetValueForKey(key).IsValid();
}

double number(const Qov::Dictionary& params, std::string_view key, double fallback)
{
    bool ok = false;
    const double value = params.GetValueForKey(key).AsDouble(&ok);
    if (ok && std::isfinite(value))
        return value;
    return Qov::numberDefault(key, fallback);
}

bool flag(const Qov::Dictionary& params, std::string_view key, bool fallback)
{
    bool ok = false;
    const bool value = params.GetValueForKey(key).AsBool(&ok);
    if (ok)
        return value;
    return Qov::boolDefault(key, fallback);
}

bool switchedOff(const Qov::Dictionary& params, std::string_view key)
{
    bool ok = false;
    const bool value = params.GetValueForKey(key).AsBool(&ok);
    return ok && !value;
}

bool explicitlyOn(const Qov::Dictionary& params, std::string_view key)
{
    bool ok = false;
    const bool value = params.GetValueForKey(key).AsBool(&ok);
    return ok && value;
}

std::string text(const Qov::Dictionary& params, std::string_view key)
{
    bool ok = false;
    std::string value = params.GetValueForKey(key).AsString(&ok);
    if (ok)
        return value;
    const CParameterSpec* spec = Qov::findParameter(key);
    if (spec && spec->defaultKind == EDefaultKind::String)
        return std::string(spec->stringDefault);
    return {};
}

std::vector<double> numbers(const Qov::Dictionary& params, std::string_view key)
{
    bool ok = false;
    const Qov::ValueArray array = params.GetValueForKey(key).AsValueArray(&ok);
    std::vector<double> result;
    if (ok) {
        result.reserve(std::size_t(array.Count()));
        for (const Qov::Value& value : array)
            result.push_back(value.AsDouble());
        return result;
    }
    const CParameterSpec* spec = Qov::findParameter(key);
    if (spec && spec->defaultKind == EDefaultKind::Array)
        result.assign(spec->arrayDefault.begin(), spec->arrayDefault.end());
    return result;
}

// ---- colour ---------------------------------------------------------------

CMatrix3 multiply(const CMatrix3& a, const CMatrix3& b)
{
    CMatrix3 r{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k)
                r[i * 3 + j] += a[i * 3 + k] * b[k * 3 + j];
    return r;
}

CMatrix3 inverse(const CMatrix3& m)
{
    const double a = m[0], b = m[1], c = m[2], d = m[3], e = m[4], f = m[5], g = m[6], h = m[7],
                 i = m[8];
    const double det = a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
    if (std::abs(det) < 1e-12)
        return {1, 0, 0, 0, 1, 0, 0, 0, 1};
    const double s = 1.0 / det;
    return {(e * i - f * h) * s, (c * h - b * i) * s, (b * f - c * e) * s,
            (f * g - d * i) * s, (a * i - c * g) * s, (c * d - a * f) * s,
            (d * h - e * g) * s, (b * g - a * h) * s, (a * e - b * d) * s};
}

std::array<double, 3> applyMatrix(const CMatrix3& m, const std::array<double, 3>& v)
{
    return {m[0] * v[0] + m[1] * v[1] + m[2] * v[2], m[3] * v[0] + m[4] * v[1] + m[5] * v[2],
            m[6] * v[0] + m[7] * v[1] + m[8] * v[2]};
}

const CMatrix3& rec2020ToXyz()
{
    static const CMatrix3 m{0.6369580, 0.1446169, 0.1688810, 0.2627002, 0.6779981,
                            0.0593017, 0.0000000, 0.0280727, 1.0609851};
    return m;
}

const CMatrix3& xyzToRec2020()
{
    static const CMatrix3 m = inverse(rec2020ToXyz());
    return m;
}

const CMatrix3& srgbToRec2020()
{
    static const CMatrix3 srgbToXyz{0.4123908, 0.3575843, 0.1804808, 0.2126390, 0.7151687,
                                    0.0721923, 0.0193308, 0.1191948, 0.9505322};
    static const CMatrix3 m = multiply(xyzToRec2020(), srgbToXyz);
    return m;
}

const CMatrix3& rec2020ToSrgb()
{
    static const CMatrix3 m = inverse(srgbToRec2020());
    return m;
}

std::array<float, 9> toFloats(const CMatrix3& m)
{
    std::array<float, 9> f{};
    for (int i = 0; i < 9; ++i)
        f[std::size_t(i)] = float(m[std::size_t(i)]);
    return f;
}

std::array<float, 3> hueColour(double hueDegrees, double saturation)
{
    double h = std::fmod(hueDegrees, 360.0);
    if (h < 0)
        h += 360.0;
    const double s = std::clamp(saturation, 0.0, 1.0);
    // HSV with value 1 on the sRGB wheel, in linear light.
    auto channel = [&](double n) {
        const double k = std::fmod(n + h / 60.0, 6.0);
        return 1.0 - s * std::clamp(std::min(k, 4.0 - k), 0.0, 1.0);
    };
    const std::array<double, 3> srgb{channel(5), channel(3), channel(1)};
    const std::array<double, 3> rgb = applyMatrix(srgbToRec2020(), srgb);
    const double y = std::max(1e-6, double(luminance(float(rgb[0]), float(rgb[1]), float(rgb[2]))));
    return {float(rgb[0] / y), float(rgb[1] / y), float(rgb[2] / y)};
}

// ---- tiles ---------------------------------------------------------------

bool covers(const CTileView& in, const CTileView& out)
{
    if (!in.rgb || !out.rgb || out.width <= 0 || out.height <= 0)
        return false;
    return out.originX >= in.originX && out.originY >= in.originY
           && out.originX + out.width <= in.originX + in.width
           && out.originY + out.height <= in.originY + in.height;
}

void copyTile(const CTileView& in, CTileView& out)
{
    forEachRow(in, out, [](const float* src, float* dst, int width) {
        if (src != dst)
            std::memmove(dst, src, std::size_t(width) * 3 * sizeof(float));
    });
}

void applyLuminanceGain(const CTileView& in, CTileView& out, const CSqrtLut& gain)
{
    forEachRow(in, out, [&gain](const float* src, float* dst, int width) {
        for (int x = 0; x < width; ++x) {
            const float r = src[3 * x], g = src[3 * x + 1], b = src[3 * x + 2];
            const float k = gain(luminance(r, g, b));
            dst[3 * x] = r * k;
            dst[3 * x + 1] = g * k;
            dst[3 * x + 2] = b * k;
        }
    });
}

int scaledRadius(double fullResolutionRadius, double scale, int minimum)
{
    return std::max(minimum, int(std::lround(fullResolutionRadius * scale)));
}

// ---- planes and box filters ----------------------------------------------

float* scratch(std::size_t floats)
{
    thread_local std::vector<float> buffer;
    if (buffer.size() < floats)
        buffer.resize(floats);
    return buffer.data();
}

void boxMean(const float* src, float* dst, float* tmp, int w, int h, int r)
{
    thread_local std::vector<double> columns;
    if (columns.size() < std::size_t(w))
        columns.resize(std::size_t(w));
    const int rx = std::min(r, w - 1);
    const int ry = std::min(r, h - 1);

    for (int y = 0; y < h; ++y) {
        const float* s = src + std::ptrdiff_t(y) * w;
        float* t = tmp + std::ptrdiff_t(y) * w;
        double sum = 0.0;
        for (int x = 0; x <= rx; ++x)
            sum += s[x];
        for (int x = 0; x < w; ++x) {
            const int lo = std::max(0, x - r);
            const int hi = std::min(w - 1, x + r);
            t[x] = float(sum / double(hi - lo + 1));
            if (x + r + 1 < w)
                sum += s[x + r + 1];
            if (x - r >= 0)
                sum -= s[x - r];
        }
    }

    double* col = columns.data();
    std::fill(col, col + w, 0.0);
    for (int y = 0; y <= ry; ++y) {
        const float* t = tmp + std::ptrdiff_t(y) * w;
        for (int x = 0; x < w; ++x)
            col[x] += t[x];
    }
    for (int y = 0; y < h; ++y) {
        const int lo = std::max(0, y - r);
        const int hi = std::min(h - 1, y + r);
        const double inv = 1.0 / double(hi - lo + 1);
        float* d = dst + std::ptrdiff_t(y) * w;
        for (int x = 0; x < w; ++x)
            d[x] = float(col[x] * inv);
        if (y + r + 1 < h) {
            const float* add = tmp + std::ptrdiff_t(y + r + 1) * w;
            for (int x = 0; x < w; ++x)
                col[x] += add[x];
        }
        if (y - r >= 0) {
            const float* sub = tmp + std::ptrdiff_t(y - r) * w;
            for (int x = 0; x < w; ++x)
                col[x] -= sub[x];
        }
    }
}

void guidedSmooth(const float* input, float* out, float* work, int w, int h, int r, float epsilon)
{
    const std::size_t n = std::size_t(w) * std::size_t(h);
    float* mean = work;
    float* meanSq = work + n;
    float* tmp = work + 2 * n;
    for (std::size_t i = 0; i < n; ++i)
        meanSq[i] = input[i] * input[i];
    boxMean(input, mean, tmp, w, h, r);
    boxMean(meanSq, meanSq, tmp, w, h, r);
    for (std::size_t i = 0; i < n; ++i) {
        const float variance = std::max(0.f, meanSq[i] - mean[i] * mean[i]);
        const float a = variance / (variance + epsilon);
        meanSq[i] = a;                  // a
        mean[i] = mean[i] * (1.f - a);  // b
    }
    boxMean(meanSq, meanSq, tmp, w, h, r);
    boxMean(mean, mean, tmp, w, h, r);
    for (std::size_t i = 0; i < n; ++i)
        out[i] = meanSq[i] * input[i] + mean[i];
}

void applyLocalContrast(const CTileView& in, CTileView& out, int radius, float epsilon,
                        const CSqrtLut& detailGain)
{
    if (!covers(in, out))
        return;
    const int w = in.width;
    const int h = in.height;
    const std::size_t n = std::size_t(w) * std::size_t(h);
    float* lightness = scratch(5 * n);
    float* base = lightness + n;
    float* work = lightness + 2 * n;
    for (int y = 0; y < h; ++y) {
        const float* src = in.rgb + y * in.strideFloats;
        float* l = lightness + std::ptrdiff_t(y) * w;
        for (int x = 0; x < w; ++x)
            l[x] = std::sqrt(std::max(0.f, luminance(src[3 * x], src[3 * x + 1], src[3 * x + 2])));
    }
    guidedSmooth(lightness, base, work, w, h, radius, epsilon);

    const int dx = out.originX - in.originX;
    const int dy = out.originY - in.originY;
    for (int y = 0; y < out.height; ++y) {
        const std::ptrdiff_t row = std::ptrdiff_t(y + dy) * w + dx;
        const float* src = in.rgb + (y + dy) * in.strideFloats + std::ptrdiff_t(dx) * 3;
        float* dst = out.rgb + y * out.strideFloats;
        for (int x = 0; x < out.width; ++x) {
            const float l = lightness[row + x];
            const float b = base[row + x];
            const float k = detailGain(b * b);
            const float lNew = std::max(0.f, b + (l - b) * (1.f + k));
            const float yOld = l * l;
            const float yNew = lNew * lNew;
            const float r = src[3 * x], g = src[3 * x + 1], bl = src[3 * x + 2];
            if (yOld > 1e-6f) {
                const float gain = yNew / yOld;
                dst[3 * x] = r * gain;
                dst[3 * x + 1] = g * gain;
                dst[3 * x + 2] = bl * gain;
            } else {
                const float lift = yNew - yOld;
                dst[3 * x] = r + lift;
                dst[3 * x + 1] = g + lift;
                dst[3 * x + 2] = bl + lift;
            }
        }
    }
}

} // namespace Qov::ops
