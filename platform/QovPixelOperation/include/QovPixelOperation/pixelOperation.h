#pragma once

// The contract of one pixel operation of the correction engine: every tone, colour and film group
// (QovEngineOps, QovFilmOps) implements it, and the engine runs them all through it.
//
// Pixels are interleaved linear RGB floats in the engine's working space: linear BT.2020 primaries
// with a D65 white (see <QovColour/workingSpace.h>). 1.0 is diffuse white; values above 1 are
// highlights that are still kept, negative values are colours outside the working gamut.
//
// prepare() runs on the thread that owns the parameters; process() runs concurrently on worker
// threads and only reads the state prepare() built. Plain C++ without Qt.

#include <Qov/Dictionary.h>

#include <array>
#include <cstddef>
#include <string>

namespace Qov {

// A rectangle of pixels. `rgb` points at the top-left pixel; rows are `strideFloats` floats apart.
// `originX`/`originY` are the position of that pixel in output pixels at this scale; `scale` is
// output pixels per full-resolution pixel (1 for a full render, 0.25 for a quarter preview).
struct CTileView
{
    float* rgb = nullptr;
    int width = 0;
    int height = 0;
    std::ptrdiff_t strideFloats = 0;
    int originX = 0;
    int originY = 0;
    double scale = 1.0;
};

// One row of pixels as separate red, green and blue rows, worked on in place. `originX`/`originY`
// are the position of its first pixel in output pixels at this scale, `scale` as in CTileView.
struct CRowPlanes
{
    float* r = nullptr;
    float* g = nullptr;
    float* b = nullptr;
    int width = 0;
    int originX = 0;
    int originY = 0;
    double scale = 1.0;
};

// What the operations need to know about the picture as a whole.
struct CImageInfo
{
    bool isRaw = false;
    int fullWidth = 0; // the picture's full-resolution size in pixels
    int fullHeight = 0;
    // Raw only: the camera's as-shot white-balance multipliers (camera RGB) and the matrix from
    // camera RGB to CIE XYZ (D65), row-major.
    std::array<float, 3> cameraMultipliers{1.f, 1.f, 1.f};
    std::array<float, 9> cameraToXyz{};
    // As-shot white balance in the units of "WhiteBalanceRawTemperature" (kelvin) and
    // "WhiteBalanceRawTint"; a temperature of 0 means unknown (then it is derived from the
    // multipliers and the matrix when given).
    double asShotTemperature = 0.0;
    double asShotTint = 0.0;
    // Local-correction strokes are recorded on the stored image, as fractions of its width and
    // height, so they stay on the same content when crop, straightening or orientation change.
    // strokeMap takes such a point to full-resolution picture pixels: x' = m[0] x + m[1] y + m[2],
    // y' = m[3] x + m[4] y + m[5]. All zero: the picture is the stored image (x' = x fullWidth,
    // y' = y fullHeight).
    double strokeMap[6] = {};
    // Picture pixels per stored-image pixel (brush sizes are in stored-image pixels).
    double strokeSizeScale = 1.0;
};

class IPixelOperation
{
public:
    virtual ~IPixelOperation() = default;

    // Required. Reads the operation's keys from `params` once (a missing key means the control's
    // default) and builds its tables. False: the parameters or the operation's data cannot be used
    // (the operation then stays neutral, and lastError() says why).
    virtual bool prepare(const Qov::Dictionary& params, const CImageInfo& info) = 0;

    // Required. True when process() would copy its input unchanged; the pipeline then skips it.
    virtual bool isNeutral() const = 0;

    // Optional. Pixels of context the operation reads on each side of an output pixel at `scale`;
    // the caller pads `in` by this much (clamped at the picture's edges). 0 for per-pixel operations.
    virtual int overlapPx(double scale) const
    {
        (void)scale;
        return 0;
    }

    // Required. Writes every pixel of `out` from the pixels of `in` at the same output position.
    // `in` covers `out` (plus the overlap where the picture has pixels); per-pixel operations accept
    // in == out. No allocation in the steady state: spatial operations keep per-thread scratch.
    virtual void process(const CTileView& in, CTileView& out) const = 0;

    // Optional. True when the operation works pixel by pixel and offers processPlanes(), so that a
    // caller running several such operations on a row splits it into planes and joins it once.
    virtual bool supportsPlanes() const { return false; }

    // Optional (supportsPlanes()). What process() does to the pixels of one row, on the row's
    // planes in place: the same values bit for bit. Does nothing when the operation is neutral.
    virtual void processPlanes(const CRowPlanes& row) const { (void)row; }

    // Optional. True when the prepared render shows a mask (as grey, its coverage sRGB-decoded)
    // instead of the picture.
    virtual bool drawsMask() const { return false; }

    // Optional. What went wrong in the last prepare(), in the operation's own words ("unknown
    // texture ..."), also when it still prepared (a part left out); empty when nothing did. The
    // engine logs it.
    virtual std::string lastError() const { return {}; }
};

} // namespace Qov
