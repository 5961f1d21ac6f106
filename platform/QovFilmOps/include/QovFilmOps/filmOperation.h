#pragma once

// The contract of the film operations of the correction engine: each
// operation turns its parameters into ready-to-use data once, in prepare(),
// and then processes tiles of linear RGB with arithmetic only.

#include <Qov/Dictionary.h>

#include <cstddef>

namespace Qov::Film {

// A tile of interleaved linear RGB in the engine's linear wide-gamut working
// space. originX/originY: position of the tile's top-left pixel in output
// pixels at this scale; scale: output pixels per full-resolution pixel (1 for
// a full render, below 1 for a preview).
struct CTileView
{
    float* rgb;
    int width;
    int height;
    std::ptrdiff_t strideFloats;
    int originX;
    int originY;
    double scale;
};

struct CImageInfo
{
    bool isRaw = false;
    int fullWidth = 0; // output frame size at full resolution
    int fullHeight = 0;
    // Local-correction strokes are recorded on the stored image, as fractions of its width and
    // height, so they stay on the same content when crop, straightening or orientation change.
    // strokeMap takes such a point to full-resolution picture pixels: x' = m[0] x + m[1] y + m[2],
    // y' = m[3] x + m[4] y + m[5]. All zero: the picture is the stored image (x' = x fullWidth,
    // y' = y fullHeight).
    double strokeMap[6] = {};
    // Picture pixels per stored-image pixel (brush sizes are in stored-image pixels).
    double strokeSizeScale = 1.0;
};

class IFilmOperation
{
public:
    virtual ~IFilmOperation() = default;
    // Required. Reads the parameters (a missing key means the control's
    // default) and builds every table process() needs. False: the parameters
    // or the operation's data could not be used; the operation then stays
    // neutral.
    virtual bool prepare(const Qov::Dictionary& params, const CImageInfo& info) = 0;
    // Required. True when process() would return its input unchanged.
    virtual bool isNeutral() const = 0;
    // Optional. Pixels of margin the input tile needs around the output tile
    // at this scale (for spatial operations).
    virtual int overlapPx(double /*scale*/) const { return 0; }
    // Required. Writes `out` from `in`; `in` covers `out` (it may be the same
    // buffer). Called on worker threads, concurrently, after prepare().
    virtual void process(const CTileView& in, CTileView& out) const = 0;
    // Optional. True when the prepared render shows a mask (as grey, its
    // coverage sRGB-decoded) instead of the picture.
    virtual bool drawsMask() const { return false; }
};

} // namespace Qov::Film
