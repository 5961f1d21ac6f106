/*
 * Models an image orientation as a value from 1 to 8 and answers how it turns, mirrors and
 * combines with user actions. Turns and flips go through a second form, quarter turns plus two
 * flip flags: the value is looked up in EngineValueTables, the form is changed, and withModifiers
 * looks up the matching value. Angles come from a local table, and engine names are translated by
 * the same shared tables. The transforming methods are const and return a new orientation.
 */
#include "ImageOrientation.h"

#include <keys/engineValueTables.h>
#include <loggerSupport/qovLog.h>

#include <array>
#include <cmath>

namespace {

struct COrientationAngles
{
    int angle;
    // The turn that takes angle back, such as 90 after 270. It may be negative, which fromAngle
    // accepts.
    int undoAngle;
};

// By orientation 1 to 8. The mirrored quarter turns 5 and 7 are a mirror
// followed by a turn of 90 and 270 degrees.
constexpr std::array<COrientationAngles, 8> kAngles = {{
    {0, 0},
    {0, 0},
    {180, -180},
    {0, 0},
    {90, -90},
    {90, -90},
    {270, 90},
    {270, 90},
}};

// Orientation 4 is left out because it is treated as a vertical flip without a turn.
bool isHorizontallyMirrored(int value)
{
    return value == 2 || value == 5 || value == 7;
}

} // namespace

// Any value outside 1 to 8 becomes 1. The angle methods rely on this when they index kAngles with
// m_value - 1.
ImageOrientation::ImageOrientation(int value)
    : m_value(value >= 1 && value <= 8 ? value : 1)
{
}

ImageOrientation ImageOrientation::transformed(OrientationChangeAction action) const
{
    switch (action) {
    case RotateCounterClockwise:
        return rotated(false);
    case RotateClockwise:
        return rotated(true);
    case FlipHorizontal:
        return flipped(true);
    case FlipVertical:
        return flipped(false);
    }
    ASSERT_X_RETURN_VALUE(false, "Unknown orientation change action", *this);
    return *this;
}

// A form that matches no orientation triggers the assertion with the caller's text and leaves the
// orientation unchanged.
ImageOrientation ImageOrientation::withModifiers(const OrientationModifiers& modifiers, const char* failure) const
{
    const auto found = EngineValueTables::orientationFromForm(
        {modifiers.quarterTurns, modifiers.horizontalFlip, modifiers.verticalFlip});
    ASSERT_X_RETURN_VALUE(found.has_value(), failure, *this);
    return ImageOrientation(*found);
}

ImageOrientation ImageOrientation::rotated(bool clockwise) const
{
    const auto form = EngineValueTables::formFromOrientation(m_value);
    ASSERT_X_RETURN_VALUE(form.has_value(), "Unknown orientation", *this);
    // On a mirrored picture a turn of the stored image goes the other way.
    if (isMirrored())
        clockwise = !clockwise;
    OrientationModifiers modifiers{form->quarterTurns, form->horizontalFlip, form->verticalFlip};
    // Adding 3 is a step back that never goes negative: clockwise from 3 gives (3 + 1) % 4 = 0,
    // counter-clockwise from 0 gives (0 + 3) % 4 = 3.
    modifiers.quarterTurns = (modifiers.quarterTurns + (clockwise ? 1 : 3)) % 4;
    return withModifiers(modifiers, "Unknown combination of actions");
}

// Toggles one flag and keeps the quarter turns. Both flags may end up set, and the lookup in
// withModifiers decides which orientation that is.
ImageOrientation ImageOrientation::flipped(bool horizontal) const
{
    const auto form = EngineValueTables::formFromOrientation(m_value);
    ASSERT_X_RETURN_VALUE(form.has_value(), "Unknown orientation", *this);
    OrientationModifiers modifiers{form->quarterTurns, form->horizontalFlip, form->verticalFlip};
    if (horizontal)
        modifiers.horizontalFlip = !modifiers.horizontalFlip;
    else
        modifiers.verticalFlip = !modifiers.verticalFlip;
    return withModifiers(modifiers, "Unknown combination of actions");
}

OrientationModifiers ImageOrientation::modifiers() const
{
    const auto form = EngineValueTables::formFromOrientation(m_value);
    if (!form)
        return {};
    return {form->quarterTurns, form->horizontalFlip, form->verticalFlip};
}

// Starts from the undoing turn and then mirrors again if this orientation is mirrored. For 6 the
// undo angle is -90, which fromAngle brings to 270, giving 8; for 4 the angle is 0, so only the
// vertical flip remains.
ImageOrientation ImageOrientation::inverted() const
{
    ImageOrientation result = fromAngle(undoAngle());
    if (isHorizontallyMirrored(m_value))
        result.transform(FlipHorizontal);
    else if (m_value == 4)
        result.transform(FlipVertical);
    return result;
}

bool ImageOrientation::hasHorizontalFlip() const
{
    return isHorizontallyMirrored(m_value);
}

bool ImageOrientation::hasVerticalFlip() const
{
    return m_value == 4;
}

bool ImageOrientation::isMirrored() const
{
    return hasHorizontalFlip() || hasVerticalFlip();
}

bool ImageOrientation::swapsWidthAndHeight() const
{
    // Values 5 to 8 are the ones that include a quarter turn.
    return m_value >= 5;
}

int ImageOrientation::angle() const
{
    return kAngles[m_value - 1].angle;
}

int ImageOrientation::undoAngle() const
{
    return kAngles[m_value - 1].undoAngle;
}

// Both 450 and 90 give 6, and -90 becomes 270 and gives 8. A full 360, like any angle that is not
// a quarter step, ends in the default case as orientation 1.
ImageOrientation ImageOrientation::fromAngle(int degrees)
{
    // Above one turn: into 1..360; below zero: into 0..359.
    if (degrees > 360)
        degrees = (degrees - 1) % 360 + 1;
    else if (degrees < 0)
        degrees = (degrees % 360 + 360) % 360;
    switch (degrees) {
    case 90:
        return ImageOrientation(6);
    case 180:
        return ImageOrientation(3);
    case 270:
        return ImageOrientation(8);
    default:
        return ImageOrientation(1);
    }
}

template <>
std::string ImageOrientation::toEngineString<std::string>() const
{
    // A value without a name in the table is written as None.
    return std::string(EngineValueTables::engineOrientationName(m_value).value_or("None"));
}

template <>
QString ImageOrientation::toEngineString<QString>() const
{
    return QString::fromStdString(toEngineString<std::string>());
}

std::optional<ImageOrientation> ImageOrientation::fromEngineString(std::string_view name)
{
    const auto found = EngineValueTables::orientationFromEngineName(name);
    if (!found)
        return std::nullopt;
    return ImageOrientation(*found);
}

std::optional<ImageOrientation> ImageOrientation::fromEngineString(const QString& name)
{
    // The temporary string lives until the end of the return statement, and the result holds no
    // view into it.
    return fromEngineString(std::string_view(name.toStdString()));
}

// Missing metadata, a missing name and an unknown name all give the default orientation, so
// callers cannot tell these cases apart.
ImageOrientation ImageOrientation::fromMetadata(const std::shared_ptr<const IOrientationMetadata>& metadata)
{
    if (!metadata)
        return ImageOrientation();
    const std::optional<std::string> name = metadata->outputOrientationName();
    if (!name)
        return ImageOrientation();
    return fromEngineString(std::string_view(*name)).value_or(ImageOrientation());
}

// Brings a finite angle into the range from 0 up to but not including 360, in place; infinities
// and NaN stay as they are.
void ImageOrientation::normalizedAngle(double& degrees)
{
    // Repeated subtraction would never end for an infinite angle.
    if (!std::isfinite(degrees))
        return;
    degrees = std::fmod(degrees, 360.0);
    if (degrees < 0.0)
        degrees += 360.0;
    // A tiny negative angle can round to 360 or just under it after the addition. Values within
    // about 3.6e-10 of 360 become 0: -1e-11 leaves a gap of 1e-11, and 1e-11 * 1e12 = 10 is below
    // 360.
    if (std::abs(degrees - 360.0) * 1e12 <= std::min(std::abs(degrees), 360.0))
        degrees = 0.0;
    if (degrees == 0.0)
        degrees = 0.0; // +0 for either sign
}

// Changes the argument and also returns it. Unlike the double version it keeps a full turn: 360
// stays 360 and 720 becomes 719 % 360 + 1 = 360, while -360 becomes 0.
int ImageOrientation::normalizedAngle(int& degrees)
{
    if (degrees > 360)
        degrees = (degrees - 1) % 360 + 1;
    else if (degrees < 0)
        degrees = (degrees % 360 + 360) % 360;
    return degrees;
}

// Queued signal connections can carry these types only once they are registered, so this must run
// before the first such delivery.
void registerImageOrientationMetaTypes()
{
    qRegisterMetaType<ImageOrientation>("ImageOrientation");
    qRegisterMetaType<OrientationChangeAction>("OrientationChangeAction");
}
