#pragma once

#include <Qov/QovFrameworkExport.h>

#include <optional>
#include <string>
#include <string_view>

namespace Qov {

// The engine's output orientations ("OutputOrientation" values) and the pixel
// transform of each. A name reads as "turn clockwise, then mirror left and
// right":
//
//   name                      output pixel (x, y) of a W x H source    EXIF
//   "None"                    (x, y)                                    1
//   "HorizontalFlip"          (W-1-x, y)                                2
//   "180CW"                   (W-1-x, H-1-y)                            3
//   "VerticalFlip"            (x, H-1-y)                                4
//   "90CWAndHorizontalFlip"   transpose: source (y, x)                  5
//   "90CW"                    source (y, H-1-x)                         6
//   "270CWAndHorizontalFlip"  transverse: source (W-1-y, H-1-x)         7
//   "270CW"                   source (W-1-y, x)                         8
//
// The EXIF column is the file orientation the transform shows upright. For
// EXIF 5 and 7 the program's own orientation numbers of these two names are
// swapped (its table pairs 5 with "270CWAndHorizontalFlip"), and its display
// transform of each number equals the transform above of the name, so names,
// numbers and pixels agree.
class QOVFRAMEWORK_EXPORT OutputOrientation
{
public:
    // "None".
    OutputOrientation() = default;
    // From an engine name (exact, case-sensitive); empty for any other text.
    static std::optional<OutputOrientation> FromName(std::string_view name);
    // The transform that shows a file of this EXIF orientation upright;
    // "None" for values outside 1..8.
    static OutputOrientation FromExifOrientation(int exifOrientation);

    const char* Name() const;
    int ExifOrientation() const { return m_exif; }
    // True when the output is the source turned a quarter (width and height swap).
    bool SwapsWidthAndHeight() const { return m_exif >= 5; }
    // True when the output's rows from the top show the source's rows from the top ("None",
    // "HorizontalFlip"): a render can hand them on as they come; any other order holds the output.
    bool KeepsRowOrder() const { return m_exif <= 2; }
    // The source pixel shown at output pixel (x, y), for a source of
    // sourceWidth x sourceHeight.
    void SourcePixel(int x, int y, int sourceWidth, int sourceHeight, int& sourceX, int& sourceY) const;

    friend bool operator==(const OutputOrientation&, const OutputOrientation&) = default;

private:
    explicit OutputOrientation(int exif)
        : m_exif(exif)
    {
    }
    int m_exif = 1;
};

} // namespace Qov
