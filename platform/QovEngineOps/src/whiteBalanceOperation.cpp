#include <QovEngineOps/whiteBalanceOperation.h>
#include <QovPixelOperation/operationRegistry.h>

#include "opSupport.h"

#include <QovColour/whiteBalance.h>
#include <QovColour/workingSpace.h>

#include <optional>

namespace Qov {

using namespace ops;
namespace colour = Qov::Colour;

namespace {

// A working-space matrix from one that acts on CIE XYZ.
colour::CMatrix3 inWorkingSpace(const colour::CMatrix3& xyz)
{
    return colour::multiply(colour::xyzToRec2020(), colour::multiply(xyz, colour::rec2020ToXyz()));
}

// The camera data of a raw picture, when the rebalancing can go through the camera's own space.
struct CCamera
{
    colour::CMatrix3 fromXyz{};
    colour::CVector3 asShotMultipliers{};
};

std::optional<CCamera> cameraOf(const CImageInfo& info)
{
    const auto& mul = info.cameraMultipliers;
    if (!info.isRaw || !(mul[0] > 0.f && mul[1] > 0.f && mul[2] > 0.f))
        return std::nullopt;
    colour::CMatrix3 toXyz{};
    for (int i = 0; i < 9; ++i)
        toXyz[i] = info.cameraToXyz[i];
    const auto fromXyz = colour::inverse(toXyz);
    if (!fromXyz)
        return std::nullopt;
    return CCamera{*fromXyz, {mul[0] / mul[1], 1.0, mul[2] / mul[1]}};
}

// The as-shot white in the sliders' units: from the picture's information, else from the camera
// data, else the reference of pictures that are not raw.
colour::CTemperatureTint asShotWhite(const CImageInfo& info)
{
    if (info.asShotTemperature > 0.0)
        return {info.asShotTemperature, info.asShotTint};
    if (const auto camera = cameraOf(info)) {
        const auto& m = camera->asShotMultipliers;
        if (const auto white = colour::whiteOfCameraColour(camera->fromXyz, {1.0 / m[0], 1.0 / m[1], 1.0 / m[2]}))
            return *white;
    }
    return {colour::kRgbReferenceTemperatureK, 0.0};
}

// Working-space matrix that renders a raw picture balanced for the as-shot white as if balanced
// for `wanted`.
colour::CMatrix3 rawRebalance(const CImageInfo& info, const colour::CTemperatureTint& asShot,
                              const colour::CTemperatureTint& wanted)
{
    if (const auto camera = cameraOf(info)) {
        const auto multipliers = colour::cameraMultipliersForWhite(camera->fromXyz, wanted.temperatureK, wanted.tint);
        if (multipliers) {
            if (const auto xyz = colour::cameraRebalanceXyz(camera->fromXyz, camera->asShotMultipliers, *multipliers))
                return inWorkingSpace(*xyz);
        }
    }
    // Neutral under the new light: a white under it, rendered by the old balance, maps to the old white.
    return inWorkingSpace(
        colour::bradfordAdaptation(colour::xyzOfWhite(std::clamp(wanted.temperatureK, 1000.0, 50000.0), wanted.tint),
                                   colour::xyzOfWhite(asShot.temperatureK, asShot.tint)));
}

} // namespace

bool CWhiteBalanceOperation::prepare(const Qov::Dictionary& params, const CImageInfo& info)
{
    m_neutral = true;
    colour::CMatrix3 m = colour::kIdentity3;
    if (info.isRaw) {
        if (switchedOff(params, "WhiteBalanceRawActive"))
            return true;
        const colour::CTemperatureTint shot = asShotWhite(info);
        // The sliders show whole numbers: the as-shot values as they show them.
        const double shotTemperature = std::round(shot.temperatureK);
        const double shotTint = std::round(shot.tint);
        // Only a preset the dictionary names counts: without one, written temperature and tint values apply.
        const std::string preset = hasValue(params, "WhiteBalanceRawPreset") ? text(params, "WhiteBalanceRawPreset")
                                                                             : std::string();
        if (preset == "AsShot" && !hasValue(params, "WhiteBalanceRawTemperature"))
            return true;
        double t = shotTemperature;
        double tint = shotTint;
        if (const auto named = colour::whiteBalancePreset(preset)) {
            t = named->temperatureK;
            tint = named->tint;
        }
        t = number(params, "WhiteBalanceRawTemperature", t);
        tint = number(params, "WhiteBalanceRawTint", tint);
        if (preset == "AsShot" || (t == shotTemperature && tint == shotTint))
            return true;
        m = rawRebalance(info, shot, {t, tint});
    } else {
        if (switchedOff(params, "WhiteBalanceRGBActive"))
            return true;
        const double reference = colour::kRgbReferenceTemperatureK;
        const double t = number(params, "WhiteBalanceRGBTemperature", reference);
        const std::vector<double> picked = numbers(params, "WhiteBalanceRGBColor");
        if (t == reference && picked.size() != 3)
            return true;
        if (t != reference)
            m = inWorkingSpace(colour::bradfordAdaptation(colour::xyzOfWhite(std::clamp(t, 1000.0, 50000.0), 0.0),
                                                          colour::xyzOfWhite(reference, 0.0)));
        if (picked.size() == 3) {
            // Scale each channel so the grey is neutral at its own luminance.
            const auto grey = colour::applyMatrix(colour::srgbToRec2020(), {picked[0], picked[1], picked[2]});
            const double y = colour::luminance(float(grey[0]), float(grey[1]), float(grey[2]));
            if (y > 0.0 && grey[0] > 0.0 && grey[1] > 0.0 && grey[2] > 0.0)
                m = colour::multiply(m, colour::diagonal({y / grey[0], y / grey[1], y / grey[2]}));
        }
    }
    m_matrix = colour::toFloats(m);
    m_neutral = false;
    return true;
}

namespace {

QOV_VECTOR_CLONES
void matrixRow(float* __restrict r, float* __restrict g, float* __restrict b, int width, const float* m)
{
    const float m0 = m[0], m1 = m[1], m2 = m[2], m3 = m[3], m4 = m[4], m5 = m[5], m6 = m[6], m7 = m[7], m8 = m[8];
    for (int x = 0; x < width; ++x) {
        const float red = r[x], green = g[x], blue = b[x];
        r[x] = m0 * red + m1 * green + m2 * blue;
        g[x] = m3 * red + m4 * green + m5 * blue;
        b[x] = m6 * red + m7 * green + m8 * blue;
    }
}

} // namespace

void CWhiteBalanceOperation::process(const CTileView& in, CTileView& out) const
{
    processAsPlanes(*this, in, out);
}

void CWhiteBalanceOperation::processPlanes(const CRowPlanes& row) const
{
    if (!m_neutral)
        matrixRow(row.r, row.g, row.b, row.width, m_matrix.data());
}

} // namespace Qov

namespace {

// The group's place in the pipeline (docs/QovCorrectionEngine.md lists the order keys).
// White balance and exposure work on scene light, first.
const Qov::CPixelOperationRegistration kRegistration({.order = 1000,
                                                      .name = "whiteBalance",
                                                      .make = &Qov::makePlainOperation<Qov::CWhiteBalanceOperation>});

} // namespace
