/*
 * Translates an output orientation between its name, its EXIF number and the pixel mapping it
 * stands for. The EXIF number from 1 to 8 is the stored form; names are found by their place in
 * one table, and the mapping switches on the number.
 */
#include <Qov/OutputOrientation.h>

#include <array>

namespace Qov {

namespace {

// Indexed by EXIF orientation - 1. One table for both directions.
constexpr std::array<const char*, 8> kNames = {
    "None", "HorizontalFlip",         "180CW", "VerticalFlip", "90CWAndHorizontalFlip",
    "90CW", "270CWAndHorizontalFlip", "270CW",
};

} // namespace

// The match is exact and case-sensitive; an unknown name gives no value instead of None.
std::optional<OutputOrientation> OutputOrientation::FromName(std::string_view name)
{
    for (size_t i = 0; i < kNames.size(); ++i) {
        if (name == kNames[i])
            return OutputOrientation(int(i) + 1);
    }
    return std::nullopt;
}

OutputOrientation OutputOrientation::FromExifOrientation(int exifOrientation)
{
    // A number outside 1 to 8 becomes 1, which keeps the table index in Name within bounds.
    return OutputOrientation(exifOrientation >= 1 && exifOrientation <= 8 ? exifOrientation : 1);
}

const char* OutputOrientation::Name() const
{
    return kNames[size_t(m_exif - 1)];
}

// Maps an output pixel back to its source. For 5 to 8 the axes swap, so x runs below sourceHeight
// and y below sourceWidth.
void OutputOrientation::SourcePixel(int x, int y, int sourceWidth, int sourceHeight, int& sourceX, int& sourceY) const
{
    const int w = sourceWidth;
    const int h = sourceHeight;
    switch (m_exif) {
    case 2:
        sourceX = w - 1 - x;
        sourceY = y;
        break;
    case 3:
        sourceX = w - 1 - x;
        sourceY = h - 1 - y;
        break;
    case 4:
        sourceX = x;
        sourceY = h - 1 - y;
        break;
    case 5:
        sourceX = y;
        sourceY = x;
        break;
    // Example for a 4 x 3 source, which gives a 3 x 4 output: output (0, 0) reads source (0, 2),
    // and output (2, 0) reads source (0, 0).
    case 6:
        sourceX = y;
        sourceY = h - 1 - x;
        break;
    case 7:
        sourceX = w - 1 - y;
        sourceY = h - 1 - x;
        break;
    case 8:
        sourceX = w - 1 - y;
        sourceY = x;
        break;
    default:
        sourceX = x;
        sourceY = y;
        break;
    }
}

} // namespace Qov
