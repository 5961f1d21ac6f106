#pragma once

// How an image is turned and mirrored: the eight orientations in EXIF
// numbering (1 is the image as stored), the four changes the user can apply
// to them, and the conversions between orientations, the engine's
// orientation names, angles and a QTransform.
//
// All operations are pure functions over constant tables; they may be called
// from any thread.

#include <QMetaType>
#include <QString>
#include <QTransform>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

enum OrientationChangeAction : int
{
    RotateCounterClockwise = 0,
    RotateClockwise = 1,
    FlipHorizontal = 2, // mirror left and right
    FlipVertical = 3,   // mirror top and bottom
};

// An orientation as "turn quarterTurns times clockwise, then mirror left and
// right if horizontalFlip, then top and bottom if verticalFlip".
struct OrientationModifiers
{
    int quarterTurns = 0; // 0 to 3
    bool horizontalFlip = false;
    bool verticalFlip = false;

    friend bool operator==(const OrientationModifiers&, const OrientationModifiers&) = default;
};

// What an image's metadata tells about its orientation: the engine name the
// image framework derives from the EXIF orientation, when it has one. The
// image proxy's metadata implements it over the framework's metadata object.
class IOrientationMetadata
{
public:
    virtual ~IOrientationMetadata() = default;
    virtual std::optional<std::string> outputOrientationName() const = 0;
};

class ImageOrientation
{
public:
    ImageOrientation() = default;
    // 1 to 8; any other value gives 1.
    explicit ImageOrientation(int value);

    int value() const { return m_value; }

    ImageOrientation transformed(OrientationChangeAction action) const;
    void transform(OrientationChangeAction action) { *this = transformed(action); }
    // A quarter turn of the picture as the user sees it, clockwise or not.
    ImageOrientation rotated(bool clockwise) const;
    // A mirror of the picture as the user sees it: left-right or top-bottom.
    ImageOrientation flipped(bool horizontal) const;
    OrientationModifiers modifiers() const;
    // The orientation that undoes this one.
    ImageOrientation inverted() const;

    bool hasHorizontalFlip() const;   // 2, 5 and 7
    bool hasVerticalFlip() const;     // 4
    bool isMirrored() const;          // 2, 4, 5 and 7
    bool swapsWidthAndHeight() const; // 5 to 8

    // Degrees the picture is turned clockwise (0, 90, 180 or 270), and the
    // turn that takes it back.
    int angle() const;
    int undoAngle() const;
    // 90 gives 6, 180 gives 3, 270 gives 8 (after folding into one turn);
    // every other angle gives 1.
    static ImageOrientation fromAngle(int degrees);

    // The engine's name: std::string (8-bit) or QString (UTF-8 decoded).
    template <typename S = std::string>
    S toEngineString() const;
    // The orientation of an engine name (exact, case-sensitive), or empty.
    static std::optional<ImageOrientation> fromEngineString(std::string_view name);
    static std::optional<ImageOrientation> fromEngineString(const QString& name);
    // The orientation the metadata reports; 1 without metadata, without a
    // name or with a name that is no engine orientation.
    static ImageOrientation fromMetadata(const std::shared_ptr<const IOrientationMetadata>& metadata);

    // Folds an angle into [0, 360): 360 (within 1e-12 relative) gives 0 and a
    // zero of either sign gives +0. A non-finite angle is left as it is.
    static void normalizedAngle(double& degrees);
    // Folds an angle into [0, 360]; 360 stays 360. Returns the result too.
    static int normalizedAngle(int& degrees);

    // Rotation by angle() about the origin after the mirror; no translation.
    QTransform toTransform() const;

    friend bool operator==(ImageOrientation a, ImageOrientation b) { return a.m_value == b.m_value; }

private:
    ImageOrientation withModifiers(const OrientationModifiers& modifiers, const char* failure) const;

    int m_value = 1;
};

template <>
std::string ImageOrientation::toEngineString<std::string>() const;
template <>
QString ImageOrientation::toEngineString<QString>() const;

Q_DECLARE_METATYPE(ImageOrientation)
Q_DECLARE_METATYPE(OrientationChangeAction)

// Registers "ImageOrientation" and "OrientationChangeAction" for queued
// signals. Safe to call more than once.
void registerImageOrientationMetaTypes();
