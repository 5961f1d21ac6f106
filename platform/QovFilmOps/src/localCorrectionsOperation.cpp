#include <QovFilmOps/localCorrectionsOperation.h>
#include <QovPixelOperation/operationRegistry.h>

#include "filmMath.h"
#include "planeBlur.h"

#include <algorithm>
#include <cmath>

namespace Qov::Film {

using namespace Detail;

namespace {

constexpr float kMidGrey = 0.18f;
// Scale of the detail that micro-contrast works on, as a share of the long side.
constexpr double kDetailShare = 0.006;

// Channel gains for a white balance relative to the neutral 5400 K: a higher
// temperature warms the picture, a positive tint turns it magenta.
void whiteBalanceGains(double kelvin, double tint, float gains[3])
{
    const double mireds = 1e6 / 5400. - 1e6 / std::clamp(kelvin, 1000., 100000.);
    const double warmEv = 0.006 * mireds;
    const double magentaEv = tint / 200.;
    gains[0] = float(std::exp2(warmEv));
    gains[1] = float(std::exp2(-magentaEv * 0.5));
    gains[2] = float(std::exp2(-warmEv));
    // keep mid grey's luminance
    const float y = luminance(gains[0], gains[1], gains[2]);
    for (int i = 0; i < 3; ++i)
        gains[i] /= y;
}

float smooth(float t)
{
    t = std::clamp(t, 0.f, 1.f);
    return t * t * (3.f - 2.f * t);
}

} // namespace

bool CLocalCorrectionsOperation::prepare(const Qov::Dictionary& params, const CImageInfo& info)
{
    m_masks.clear();
    m_lastError.clear();
    m_showMask = false;
    const Qov::Value& list = params.GetValueForKey("LocalParameters");
    if (!flag(params, "LocalParametersActive") || list.Type() != Qov::ValueType::kValueArray)
        return true;
    std::string shownId;
    const Qov::ValueArray shown = params.GetValueForKey("RasterizationMaskArray").AsValueArray();
    if (!shown.IsEmpty())
        shownId = shown[0].AsString();

    // Stroke points are fractions of the stored image; see CImageInfo::strokeMap.
    double map[6] = {double(info.fullWidth), 0., 0., 0., double(info.fullHeight), 0.};
    if (std::any_of(info.strokeMap, info.strokeMap + 6, [](double v) { return v != 0.; }))
        std::copy(info.strokeMap, info.strokeMap + 6, map);
    const double sizeScale = info.strokeSizeScale > 0. && std::isfinite(info.strokeSizeScale) ? info.strokeSizeScale
                                                                                              : 1.;

    for (const Qov::Value& item : list.AsValueArray()) {
        if (item.Type() != Qov::ValueType::kDictionary) {
            m_lastError = "LocalParameters: an entry is not a dictionary";
            continue;
        }
        const Qov::Dictionary entry = item.AsDictionary();
        const Qov::Dictionary geometry = entry.GetValueForKey("Geometry").AsDictionary();
        const Qov::Dictionary options = entry.GetValueForKey("Options").AsDictionary();
        const Qov::Dictionary corrections = entry.GetValueForKey("Corrections").AsDictionary();
        if (flag(options, "Disabled", false))
            continue;
        CMask mask;
        mask.opacity = float(std::clamp(number(geometry, "Opacity", 100.), 0., 100.) / 100.);
        mask.complement = flag(options, "Complement", false);
        const Qov::Dictionary blendList = geometry.GetValueForKey("Element").AsDictionary();
        for (const Qov::Value& blendValue : blendList.GetValueForKey("Elements").AsValueArray()) {
            const Qov::Dictionary blend = blendValue.AsDictionary();
            const Qov::Dictionary element = blend.GetValueForKey("Element").AsDictionary();
            const std::string_view type = element.GetValueForKey("Type").AsStringView();
            if (type == "LuminosityMask") {
                mask.hasRange = true;
                mask.range[0] = float(number(element, "FadeInStart", 0.));
                mask.range[1] = float(number(element, "FadeInEnd", 0.));
                mask.range[2] = float(number(element, "FadeOutStart", 1.));
                mask.range[3] = float(number(element, "FadeOutEnd", 1.));
                continue;
            }
            if (type != "Brush")
                continue;
            const double radius = std::max(0.5, number(element, "Size", 0.) / 2. * sizeScale);
            const double feather = std::clamp(number(element, "FeatherIntensity", 0.), 0., 100.) / 100.;
            for (const Qov::Value& strokeValue : element.GetValueForKey("Strokes").AsValueArray()) {
                const Qov::Dictionary strokeDict = strokeValue.AsDictionary();
                CStroke stroke;
                stroke.radiusPx = float(radius);
                stroke.hardRadiusPx = float(radius * (1. - feather));
                stroke.opacity = float(std::clamp(number(strokeDict, "Opacity", 100.), 0., 100.) / 100.);
                stroke.erase = blend.GetValueForKey("Blend").AsStringView() == "Subtract";
                const Qov::ValueArray path = strokeDict.GetValueForKey("Path").AsValueArray();
                for (int i = 0; i + 1 < path.Count(); i += 2) {
                    const double x = path[i].AsDouble(), y = path[i + 1].AsDouble();
                    if (!std::isfinite(x) || !std::isfinite(y))
                        continue;
                    stroke.path.push_back(float(map[0] * x + map[1] * y + map[2]));
                    stroke.path.push_back(float(map[3] * x + map[4] * y + map[5]));
                }
                if (stroke.path.empty())
                    continue;
                stroke.minX = stroke.maxX = stroke.path[0];
                stroke.minY = stroke.maxY = stroke.path[1];
                for (size_t i = 0; i < stroke.path.size(); i += 2) {
                    stroke.minX = std::min(stroke.minX, stroke.path[i]);
                    stroke.maxX = std::max(stroke.maxX, stroke.path[i]);
                    stroke.minY = std::min(stroke.minY, stroke.path[i + 1]);
                    stroke.maxY = std::max(stroke.maxY, stroke.path[i + 1]);
                }
                mask.strokes.push_back(std::move(stroke));
            }
        }
        mask.exposureEv = float(number(corrections, "ExposureBias"));
        whiteBalanceGains(number(corrections, "LocalWhiteBalanceRawTemperature"),
                          number(corrections, "LocalWhiteBalanceRawTint"), mask.gains);
        mask.contrast = float(clamped(corrections, "ColorModeContrast") / 100.);
        mask.microContrast = float(clamped(corrections, "LightingV2LocalContrastAmount") / 100.);
        mask.highlights = float(clamped(corrections, "LightingV3Highlights") / 100.);
        mask.midtones = float(clamped(corrections, "LightingV3MidTones") / 100.);
        mask.shadows = float(clamped(corrections, "LightingV3Shadows") / 100.);
        mask.blacks = float(clamped(corrections, "LightingV3BlackPoint") / 100.);
        mask.flatGain = mask.highlights == 0.f && mask.midtones == 0.f && mask.shadows == 0.f && mask.blacks == 0.f
                        && mask.contrast == 0.f && mask.microContrast == 0.f;
        mask.gain = std::exp2(mask.exposureEv);
        mask.showMask = !shownId.empty() && entry.GetValueForKey("Id").AsString() == shownId;
        m_showMask = m_showMask || mask.showMask;
        m_masks.push_back(std::move(mask));
    }
    // Showing a mask outputs only that mask.
    if (m_showMask)
        std::erase_if(m_masks, [](const CMask& mask) { return !mask.showMask; });
    const bool anyDetail = std::any_of(m_masks.begin(), m_masks.end(),
                                       [](const CMask& mask) { return mask.microContrast != 0.f; });
    m_detailSigmaFullPx = anyDetail && !m_showMask ? float(kDetailShare * std::max(info.fullWidth, info.fullHeight))
                                                   : 0.f;
    return true;
}

int CLocalCorrectionsOperation::overlapPx(double scale) const
{
    return m_detailSigmaFullPx > 0.f ? int(std::ceil(3. * m_detailSigmaFullPx * scale)) + 2 : 0;
}

namespace {

// Per-thread planes of one tile; they only grow.
struct CMaskPlanes
{
    std::vector<float> lightness; // of the input pixel under each output pixel
    std::vector<float> weight;    // the mask being worked on
    std::vector<float> distance2; // squared distance to the stroke being drawn

    void reserve(size_t count)
    {
        if (lightness.size() >= count)
            return;
        lightness.resize(count);
        weight.resize(count);
        distance2.resize(count);
    }
};

// Output columns (or rows) of a tile whose pixel centres may lie within [from, to] of the full frame,
// one pixel wider on each side than needed (the pixels added compute a coverage of 0, as they would
// anywhere else), clipped to [0, size).
void pixelSpan(double from, double to, int origin, double scale, int size, int& first, int& last)
{
    first = std::max(0, int(std::floor(from * scale - origin - 0.5)) - 1);
    last = std::min(size - 1, int(std::ceil(to * scale - origin - 0.5)) + 1);
}

} // namespace

float CLocalCorrectionsOperation::rangeWeight(const CMask& mask, float lightness)
{
    if (!mask.hasRange)
        return 0.f;
    const float* r = mask.range;
    if (lightness >= r[1] && lightness <= r[2])
        return 1.f;
    if (lightness > r[0] && lightness < r[1])
        return (lightness - r[0]) / (r[1] - r[0]);
    if (lightness > r[2] && lightness < r[3])
        return (r[3] - lightness) / (r[3] - r[2]);
    return 0.f;
}

// Adds one stroke to the mask plane of a tile. Each pixel takes its distance to the stroke's path
// from the segments passing near it only (a segment's box widened by the radius holds every pixel
// it can reach), which gives the distance to the whole path bit for bit wherever it is below the
// radius; elsewhere the coverage is 0 either way.
void CLocalCorrectionsOperation::drawStroke(const CStroke& stroke, const CTileView& out, float* weight,
                                            float* distance2)
{
    const float radius = stroke.radiusPx;
    int x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    pixelSpan(stroke.minX - radius, stroke.maxX + radius, out.originX, out.scale, out.width, x0, x1);
    pixelSpan(stroke.minY - radius, stroke.maxY + radius, out.originY, out.scale, out.height, y0, y1);
    if (x0 > x1 || y0 > y1)
        return;
    for (int y = y0; y <= y1; ++y)
        std::fill(distance2 + size_t(y) * out.width + x0, distance2 + size_t(y) * out.width + x1 + 1, 1e30f);
    const size_t count = stroke.path.size() / 2;
    for (size_t i = 0; i < count; ++i) {
        const float ax = stroke.path[i * 2], ay = stroke.path[i * 2 + 1];
        const float bx = i + 1 < count ? stroke.path[i * 2 + 2] : ax;
        const float by = i + 1 < count ? stroke.path[i * 2 + 3] : ay;
        const float dx = bx - ax, dy = by - ay;
        const float length2 = dx * dx + dy * dy;
        int sx0 = 0, sx1 = 0, sy0 = 0, sy1 = 0;
        pixelSpan(std::min(ax, bx) - radius, std::max(ax, bx) + radius, out.originX, out.scale, out.width, sx0, sx1);
        pixelSpan(std::min(ay, by) - radius, std::max(ay, by) + radius, out.originY, out.scale, out.height, sy0, sy1);
        sx0 = std::max(sx0, x0);
        sx1 = std::min(sx1, x1);
        sy0 = std::max(sy0, y0);
        sy1 = std::min(sy1, y1);
        for (int y = sy0; y <= sy1; ++y) {
            const float fy = float((out.originY + y + 0.5) / out.scale);
            float* row = distance2 + size_t(y) * out.width;
            for (int x = sx0; x <= sx1; ++x) {
                const float fx = float((out.originX + x + 0.5) / out.scale);
                const float t = length2 > 0.f ? std::clamp(((fx - ax) * dx + (fy - ay) * dy) / length2, 0.f, 1.f) : 0.f;
                const float ex = fx - (ax + t * dx), ey = fy - (ay + t * dy);
                row[x] = std::min(row[x], ex * ex + ey * ey);
            }
        }
    }
    for (int y = y0; y <= y1; ++y) {
        const float fy = float((out.originY + y + 0.5) / out.scale);
        const float* row = distance2 + size_t(y) * out.width;
        float* m = weight + size_t(y) * out.width;
        for (int x = x0; x <= x1; ++x) {
            const float fx = float((out.originX + x + 0.5) / out.scale);
            if (fx < stroke.minX - radius || fx > stroke.maxX + radius || fy < stroke.minY - radius
                || fy > stroke.maxY + radius)
                continue;
            const float distance = std::sqrt(row[x]);
            float coverage = 0.f;
            if (distance < radius)
                coverage = distance <= stroke.hardRadiusPx
                               ? stroke.opacity
                               : stroke.opacity * smooth((radius - distance) / (radius - stroke.hardRadiusPx));
            m[x] = stroke.erase ? m[x] * (1.f - coverage) : std::min(1.f, m[x] + coverage);
        }
    }
}

// The mask's weight for every pixel of the tile: its range, then each stroke in order, then the
// complement and the opacity. False when it is 0 throughout.
bool CLocalCorrectionsOperation::maskWeights(const CMask& mask, const CTileView& out, const float* lightness,
                                             float* weight, float* distance2)
{
    const size_t count = size_t(out.width) * size_t(out.height);
    if (mask.hasRange)
        for (size_t i = 0; i < count; ++i)
            weight[i] = rangeWeight(mask, lightness[i]);
    else
        std::fill(weight, weight + count, 0.f);
    for (const CStroke& stroke : mask.strokes)
        drawStroke(stroke, out, weight, distance2);
    bool any = false;
    for (size_t i = 0; i < count; ++i) {
        const float m = mask.complement ? 1.f - weight[i] : weight[i];
        weight[i] = m * mask.opacity;
        any = any || weight[i] > 0.f;
    }
    return any;
}

void CLocalCorrectionsOperation::applyCorrections(const CMask& mask, float weight, float detailEv, float* c) const
{
    float a[3] = {c[0] * mask.gains[0], c[1] * mask.gains[1], c[2] * mask.gains[2]};
    if (mask.flatGain) {
        // Each term left out below adds exactly 0 (its amount is 0), as does the black point.
        for (int i = 0; i < 3; ++i)
            c[i] += weight * (std::max(0.f, a[i] * mask.gain) - c[i]);
        return;
    }
    const float y = std::max(1e-6f, luminance(a[0], a[1], a[2]));
    const float lightness = encodeTable()(y);
    // Tone: exposure, the three lighting bands, contrast about mid grey and
    // micro-contrast on the detail, all as one luminance change in EV.
    // A term whose amount is 0 adds exactly 0: the costly ones are left out then.
    float ev = mask.exposureEv;
    ev += mask.shadows * (1.f - smooth(lightness / 0.5f));
    ev += mask.midtones * (1.f - std::fabs(lightness - 0.5f) * 2.f);
    ev += mask.highlights * smooth((lightness - 0.5f) / 0.5f);
    if (mask.contrast != 0.f)
        ev += mask.contrast * 0.6f * std::log2(y / kMidGrey) * (1.f - lightness) * (0.5f + lightness);
    ev += mask.microContrast * 1.5f * detailEv;
    const float gain = std::exp2(ev);
    // Blacks move the black point by up to 2 % of white.
    const float black = mask.blacks != 0.f ? mask.blacks * 0.02f * std::pow(1.f - std::min(1.f, lightness), 4.f) : 0.f;
    for (int i = 0; i < 3; ++i) {
        const float v = a[i] * gain + black;
        c[i] += weight * (std::max(0.f, v) - c[i]);
    }
}

void CLocalCorrectionsOperation::process(const CTileView& in, CTileView& out) const
{
    if (m_masks.empty())
        return;
    const int dx = offsetX(in, out), dy = offsetY(in, out);
    // Detail for micro-contrast: log luminance minus its blur, over the input
    // tile (margin included). Per-thread planes grow only for larger tiles.
    thread_local std::vector<float> detail, scratch;
    const bool useDetail = m_detailSigmaFullPx > 0.f;
    if (useDetail) {
        const size_t count = size_t(in.width) * size_t(in.height);
        if (detail.size() < count * 2) {
            detail.resize(count * 2);
            scratch.resize(count);
        }
        float* logY = detail.data();
        float* blurred = detail.data() + count;
        for (int y = 0; y < in.height; ++y) {
            const float* src = pixelAt(in, 0, y);
            for (int x = 0; x < in.width; ++x, src += 3)
                logY[size_t(y) * in.width + x] = std::log2(std::max(1e-5f, luminance(src[0], src[1], src[2])));
        }
        std::copy(logY, logY + count, blurred);
        gaussianBlurPlane(blurred, in.width, in.height, float(m_detailSigmaFullPx * in.scale), scratch.data());
    }
    // The masks are drawn a whole tile at a time (a stroke visits only the pixels it can reach), then
    // each one corrects the tile in turn: every pixel sees the masks in their order, as one at a time.
    thread_local CMaskPlanes planes;
    planes.reserve(size_t(out.width) * size_t(out.height));
    float* lightness = planes.lightness.data();
    for (int y = 0; y < out.height; ++y) {
        const float* src = pixelAt(in, dx, y + dy);
        float* dst = pixelAt(out, 0, y);
        float* l = lightness + size_t(y) * out.width;
        for (int x = 0; x < out.width; ++x, src += 3, dst += 3) {
            l[x] = encodeTable()(luminance(src[0], src[1], src[2]));
            if (dst != src)
                std::copy(src, src + 3, dst);
        }
    }
    float* weight = planes.weight.data();
    if (m_showMask) {
        maskWeights(m_masks.front(), out, lightness, weight, planes.distance2.data());
        for (int y = 0; y < out.height; ++y) {
            float* dst = pixelAt(out, 0, y);
            const float* w = weight + size_t(y) * out.width;
            for (int x = 0; x < out.width; ++x, dst += 3)
                dst[0] = dst[1] = dst[2] = decodeSrgb(w[x]);
        }
        return;
    }
    const size_t count = size_t(in.width) * size_t(in.height);
    for (const CMask& mask : m_masks) {
        if (!maskWeights(mask, out, lightness, weight, planes.distance2.data()))
            continue;
        for (int y = 0; y < out.height; ++y) {
            float* dst = pixelAt(out, 0, y);
            const float* w = weight + size_t(y) * out.width;
            for (int x = 0; x < out.width; ++x, dst += 3) {
                if (!(w[x] > 0.f))
                    continue;
                float detailEv = 0.f;
                if (useDetail) {
                    const size_t index = size_t(y + dy) * in.width + size_t(x + dx);
                    detailEv = detail[index] - detail[count + index];
                }
                applyCorrections(mask, w[x], detailEv, dst);
            }
        }
    }
}

} // namespace Qov::Film

namespace {

// The group's place in the pipeline (docs/QovCorrectionEngine.md lists the order keys).
// Dodges and burns the rendered picture.
const Qov::CPixelOperationRegistration
    kRegistration({.order = 3300,
                   .name = "local corrections",
                   .make = &Qov::makePlainOperation<Qov::Film::CLocalCorrectionsOperation>});

} // namespace
