#pragma once

#include <Qov/Image.h>

namespace Qov {

// An image made from a rendered buffer (a target's output): no file, no
// metadata, sRGB unless a colour space is given. Supports every Image query
// (GetSampleType, GetGrayLevelAtPoint, GetColorAtPoint, ...).
class QOVFRAMEWORK_EXPORT TileImage : public Image
{
public:
    // Copies the pixels (sample types 1, 2 or 4; any layout); null when the
    // buffer's status is not 0. colorSpace may be null (sRGB); the tile keeps
    // its own reference.
    static TileImage* Create(const PixelData& pixels, const ColorSpace* colorSpace = nullptr);

protected:
    using Image::Image;
    ~TileImage() override;

private:
    friend class ImageFactory;
};

} // namespace Qov
