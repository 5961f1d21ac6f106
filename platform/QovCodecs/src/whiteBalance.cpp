/*
 * Converts between a white balance given as temperature and tint and one given as channel
 * multipliers, through the camera matrix for raw pictures and through linear sRGB for others. The
 * functions here check their input and adapt types, while Qov::Colour does the colour arithmetic
 * in double. Whites found from a colour are turned into entries by entry() under the name
 * "Custom"; whiteBalanceAsShot takes the same path and then renames its result. An empty optional
 * from the colour library is passed on as an empty result.
 */
#include <QovCodecs/whiteBalance.h>

#include <QovColour/workingSpace.h>

namespace Qov::Codecs {

namespace colour = Qov::Colour;

namespace {

colour::CMatrix3 cameraFromXyz(const CRawColourData& raw)
{
    // Flattens the first three rows and columns row by row: element [1][2] lands at index 5.
    colour::CMatrix3 m{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            m[size_t(i * 3 + j)] = raw.cameraFromXyz[size_t(i)][size_t(j)];
    return m;
}

colour::CVector3 vector(const std::array<float, 3>& v)
{
    return {v[0], v[1], v[2]};
}

std::optional<std::array<float, 3>> floats(const std::optional<colour::CVector3>& v)
{
    if (!v)
        return std::nullopt;
    return std::array<float, 3>{float((*v)[0]), float((*v)[1]), float((*v)[2])};
}

std::optional<CWhiteBalanceEntry> entry(const std::optional<colour::CTemperatureTint>& white, const char* name)
{
    if (!white)
        return std::nullopt;
    return CWhiteBalanceEntry{name, float(white->temperatureK), float(white->tint)};
}

} // namespace

bool hasUsableCameraMatrix(const CRawColourData& raw)
{
    return colour::isUsableCameraMatrix(cameraFromXyz(raw));
}

std::optional<CWhiteBalanceEntry> whiteBalanceFromMultipliers(const CRawColourData& raw,
                                                              const std::array<float, 3>& multipliers)
{
    // The reciprocals below need nonzero multipliers, and a negative one describes no light.
    if (multipliers[0] <= 0 || multipliers[1] <= 0 || multipliers[2] <= 0)
        return std::nullopt;
    // Multipliers make a neutral's channels equal, so its camera colour is their reciprocal: 2, 1,
    // 1.6 gives 0.5, 1, 0.625.
    return whiteBalanceForCameraNeutral(raw, {1.f / multipliers[0], 1.f / multipliers[1], 1.f / multipliers[2]});
}

std::optional<CWhiteBalanceEntry> whiteBalanceForCameraNeutral(const CRawColourData& raw,
                                                               const std::array<float, 3>& cameraRgb)
{
    return entry(colour::whiteOfCameraColour(cameraFromXyz(raw), vector(cameraRgb)), "Custom");
}

std::optional<CWhiteBalanceEntry> whiteBalanceForRenderedNeutral(const CRawColourData& raw,
                                                                 const std::array<float, 3>& linearSrgb)
{
    const float green = raw.cameraMultipliers[1];
    // Written as a negated comparison so that a NaN green is refused along with zero and negative
    // values.
    if (!raw.asShotKnown || !(green > 0.f))
        return std::nullopt;
    // Scaled to green 1, so multipliers 2048, 1024, 1536 become 2, 1, 1.5.
    const colour::CVector3 asShot{raw.cameraMultipliers[0] / green, 1.0, raw.cameraMultipliers[2] / green};
    // Goes back through the rendering: the picked colour is taken from linear sRGB to XYZ, then
    // the camera matrix and as-shot multipliers are undone to reach camera values.
    const auto camera = colour::cameraColourOfRendered(cameraFromXyz(raw), asShot,
                                                       colour::applyMatrix(colour::srgbToXyz(), vector(linearSrgb)));
    if (!camera)
        return std::nullopt;
    // The camera colour is already in double here, so it goes straight to the colour library
    // without a detour through float.
    return entry(colour::whiteOfCameraColour(cameraFromXyz(raw), *camera), "Custom");
}

std::optional<CWhiteBalanceEntry> whiteBalanceAsShot(const CRawColourData& raw)
{
    if (!raw.asShotKnown)
        return std::nullopt;
    const float green = raw.cameraMultipliers[1];
    auto asShot =
        whiteBalanceFromMultipliers(raw, {raw.cameraMultipliers[0] / green, 1.f, raw.cameraMultipliers[2] / green});
    // The shared path names every white "Custom"; only a white that was found gets the new name.
    if (asShot)
        asShot->name = "AsShot";
    return asShot;
}

std::optional<std::array<float, 3>> multipliersForWhiteBalance(const CRawColourData& raw, float temperatureK,
                                                               float tint)
{
    return floats(colour::cameraMultipliersForWhite(cameraFromXyz(raw), temperatureK, tint));
}

std::optional<CWhiteBalanceEntry> whiteBalanceForSrgbNeutral(const std::array<float, 3>& linearRgb)
{
    // No camera matrix is involved: the linear sRGB colour itself is taken as the record of the
    // light.
    return entry(colour::whiteOfSrgbColour(vector(linearRgb)), "Custom");
}

std::optional<std::array<float, 3>> srgbMultipliersForWhiteBalance(float temperatureK, float tint)
{
    return floats(colour::srgbMultipliersForWhite(temperatureK, tint));
}

std::vector<CWhiteBalanceEntry> whiteBalancePresets(const CRawColourData& raw)
{
    // Presets are temperatures and tints that need the camera matrix to become multipliers, so
    // without a usable one none are offered.
    if (!hasUsableCameraMatrix(raw))
        return {};
    return colour::whiteBalancePresetTable();
}

} // namespace Qov::Codecs
