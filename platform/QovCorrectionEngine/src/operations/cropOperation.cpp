/*
 * Turns the crop parameters into a rectangle in fractions of the input, and from it derives the
 * output size and the map back to the input. prepare() settles on the user's rectangle, an
 * automatic one that fits inside a turned picture, or the whole picture; the other methods only
 * read what it stored. The angle serves only to size the rectangle, and the map made here holds no
 * rotation.
 */
#include "cropOperation.h"

#include "../engineLog.h"
#include <QovPixelOperation/parameterReader.h>

#include <algorithm>
#include <cmath>

namespace Qov {

// Returns {x, y, width, height} as fractions of the picture. For 6000 x 4000 at 0 degrees and
// ratio 1, h = min(6000, 4000) = 4000 and w = 4000, so the width is 0.667 and x is 0.167.
std::array<double, 4> automaticCropRect(double width, double height, double angleDegrees, double ratio)
{
    if (width <= 0 || height <= 0)
        return {0, 0, 1, 1};
    // A CropRatio that is absent arrives as 0 and keeps the picture's own ratio.
    if (ratio <= 0 || !std::isfinite(ratio))
        ratio = width / height;
    // The sign does not matter: a centred rectangle fits equally under a turn either way.
    const double radians = std::abs(angleDegrees) * M_PI / 180.0;
    const double cosine = std::cos(radians);
    const double sine = std::sin(radians);
    // A centred w x h rectangle (w = ratio * h) lies inside the turned picture when its corners,
    // turned back, lie inside: (w cos + h sin) <= W and (w sin + h cos) <= H.
    const double h = std::min(width / (ratio * cosine + sine), height / (ratio * sine + cosine));
    const double w = ratio * h;
    const double fw = std::min(1.0, w / width);
    const double fh = std::min(1.0, h / height);
    return {(1 - fw) / 2, (1 - fh) / 2, fw, fh};
}

bool CCropOperation::prepare(const Dictionary& params, const CPrepareContext& context)
{
    // Clears the last result first, since the paths below set only some of these members.
    m_active = false;
    m_keepSourceSize = false;
    m_snapToPixels = false;
    m_rect = {0, 0, 1, 1};
    const double angle = Parameters::flag(params, "KeystoningHorizonActive", true)
                             ? Parameters::number(params, "KeystoningHorizon")
                             : 0.0;
    const bool straightened = std::isfinite(angle) && std::abs(angle) > 1e-9 && std::abs(angle) <= 45.0;
    const bool userCrop = Parameters::flag(params, "CropActive", false);
    // CropActive is the switch of the group: while the crop tool is shown it is off and the
    // whole picture renders, whatever ratio the tool has chosen.
    const bool autoCrop = userCrop && Parameters::flag(params, "CropAuto", false);
    bool ok = true;
    if (userCrop && !autoCrop) {
        const std::vector<double> rect = Parameters::numbers(params, "CropRect");
        const bool finite = rect.size() == 4
                            && std::all_of(rect.begin(), rect.end(), [](double v) { return std::isfinite(v); });
        if (finite && rect[2] > 0 && rect[3] > 0) {
            const double x = std::clamp(rect[0], 0.0, 1.0);
            const double y = std::clamp(rect[1], 0.0, 1.0);
            // The size is cut to what remains beyond the origin: {0.8, 0, 0.5, 1} becomes {0.8, 0,
            // 0.2, 1}. An origin at 1 leaves nothing, and the whole picture is used.
            m_rect = {x, y, std::min(rect[2], 1.0 - x), std::min(rect[3], 1.0 - y)};
            m_active = m_rect[2] > 0 && m_rect[3] > 0 && m_rect != std::array<double, 4>{0, 0, 1, 1};
            if (m_rect[2] <= 0 || m_rect[3] <= 0)
                m_rect = {0, 0, 1, 1};
            m_snapToPixels = !straightened;
            return true;
        }
        engineLog(ELogLevel::Warning, "crop: CropRect is not {x, y, width, height} with a positive size, ignored");
        ok = false;
    }
    if (autoCrop || straightened) {
        m_rect = automaticCropRect(context.sourceWidth, context.sourceHeight, straightened ? angle : 0.0,
                                   Parameters::number(params, "CropRatio", 0.0));
        // Keeping the size stretches the rectangle over the full input size, which whole-pixel
        // copying cannot do, so snapping is off in that case.
        m_keepSourceSize = !autoCrop && Parameters::flag(params, "KeystoningKeepOriginalSize", false);
        m_snapToPixels = !straightened && !m_keepSourceSize;
        m_active = m_keepSourceSize || m_rect != std::array<double, 4>{0, 0, 1, 1};
    }
    return ok;
}

void CCropOperation::hashParameters(CHasher& hasher) const
{
    hasher.add(m_active);
    hasher.add(m_keepSourceSize);
    hasher.add(m_snapToPixels);
    hasher.add(m_rect);
}

CSizeF CCropOperation::outputSize(const CSizeF& input) const
{
    if (m_keepSourceSize)
        return input;
    // A tiny rectangle still yields at least one pixel each way.
    return {std::max(1.0, std::round(m_rect[2] * input.width)), std::max(1.0, std::round(m_rect[3] * input.height))};
}

CAffine CCropOperation::outputToInput(const CSizeF& input) const
{
    const CSizeF output = outputSize(input);
    CAffine map;
    // Origin and size round separately and can overrun together: width 5 with x and width 0.5
    // gives 3 + 3 = 6, so the clamp moves the origin back to 2.
    if (m_snapToPixels) {
        // Whole source pixels: the render copies them instead of interpolating.
        map.tx = std::clamp(std::round(m_rect[0] * input.width), 0.0, input.width - output.width);
        map.ty = std::clamp(std::round(m_rect[1] * input.height), 0.0, input.height - output.height);
        return map;
    }
    // The scale makes up for the rounded size: a rectangle 100.4 pixels wide gives 100 output
    // pixels and a = 1.004, so both edges still meet.
    map.a = m_rect[2] * input.width / output.width;
    map.d = m_rect[3] * input.height / output.height;
    map.tx = m_rect[0] * input.width;
    map.ty = m_rect[1] * input.height;
    return map;
}

} // namespace Qov
