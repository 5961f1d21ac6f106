#include "orientationOperation.h"

#include "../engineLog.h"
#include <Qov/OutputOrientation.h>
#include <QovPixelOperation/parameterReader.h>

#include <array>

namespace Qov {

namespace {

struct COrientationRow
{
    int orientation;
    const char* name;
    int angleDegrees; // clockwise turn, applied after the mirror
    int mirrorX;      // -1: mirror left and right before the turn
    int mirrorY;      // -1: mirror top and bottom before the turn
};

// Transform of each orientation: mirror (scale), then turn clockwise by the angle, in image
// coordinates with y pointing down.
constexpr std::array<COrientationRow, 8> kOrientations = {{
    {1, "None", 0, 1, 1},
    {2, "HorizontalFlip", 0, -1, 1},
    {3, "180CW", 180, 1, 1},
    {4, "VerticalFlip", 0, 1, -1},
    {5, "270CWAndHorizontalFlip", 90, -1, 1},
    {6, "90CW", 90, 1, 1},
    {7, "90CWAndHorizontalFlip", 270, -1, 1},
    {8, "270CW", 270, 1, 1},
}};

const COrientationRow& row(int orientation)
{
    return kOrientations[size_t(orientation >= 1 && orientation <= 8 ? orientation - 1 : 0)];
}

void turn(int angleDegrees, int& cosine, int& sine)
{
    switch (angleDegrees) {
    case 90:
        cosine = 0;
        sine = 1;
        break;
    case 180:
        cosine = -1;
        sine = 0;
        break;
    case 270:
        cosine = 0;
        sine = -1;
        break;
    default:
        cosine = 1;
        sine = 0;
        break;
    }
}

} // namespace

std::optional<int> orientationFromName(std::string_view name)
{
    for (const auto& entry : kOrientations)
        if (name == entry.name)
            return entry.orientation;
    return std::nullopt;
}

const char* orientationName(int orientation)
{
    return orientation >= 1 && orientation <= 8 ? kOrientations[size_t(orientation - 1)].name : nullptr;
}

bool COrientationOperation::prepare(const Dictionary& params, const CPrepareContext& context)
{
    // Unnamed, the turn that shows the file upright: the framework's transform of its EXIF
    // orientation, by name, for the numbers here pair 5 and 7 the other way round from EXIF.
    m_orientation =
        orientationFromName(OutputOrientation::FromExifOrientation(int(context.exifOrientation)).Name()).value_or(1);
    if (!params.GetValueForKey("OutputOrientation").IsValid())
        return true;
    const std::string name = Parameters::text(params, "OutputOrientation");
    const std::optional<int> orientation = orientationFromName(name);
    if (!orientation) {
        engineLog(ELogLevel::Warning, "orientation: unknown OutputOrientation \"%s\", the picture's own is used",
                  name.c_str());
        return false;
    }
    m_orientation = *orientation;
    return true;
}

CSizeF COrientationOperation::outputSize(const CSizeF& input) const
{
    const int angle = row(m_orientation).angleDegrees;
    return angle == 90 || angle == 270 ? CSizeF{input.height, input.width} : input;
}

CAffine COrientationOperation::outputToInput(const CSizeF& input) const
{
    // Forward, centred: out = R * S * in. Backward: in = S * R^-1 * out (S is its own inverse).
    const COrientationRow& r = row(m_orientation);
    int cosine = 1;
    int sine = 0;
    turn(r.angleDegrees, cosine, sine);
    const CSizeF output = outputSize(input);
    CAffine map;
    // R^-1 = [cos sin; -sin cos]
    map.a = r.mirrorX * cosine;
    map.b = r.mirrorX * sine;
    map.c = r.mirrorY * -sine;
    map.d = r.mirrorY * cosine;
    const double cx = output.width / 2;
    const double cy = output.height / 2;
    map.tx = input.width / 2 - (map.a * cx + map.b * cy);
    map.ty = input.height / 2 - (map.c * cx + map.d * cy);
    return map;
}

} // namespace Qov
