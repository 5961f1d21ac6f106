#pragma once

// LibRaw with its whole-picture colour loops spread over all cores. The library's own build runs
// only its demosaic on several threads; the white-balance scaling, the camera-to-RGB matrix and the
// copy of the finished picture walk every pixel on one thread, a third of a large raw's decode.
// The results equal the library's own, value for value.

#include <libraw/libraw.h>

#include <cstddef>
#include <cstdint>

namespace Qov::Codecs::Internal {

class CRawProcessor final : public LibRaw
{
public:
    CRawProcessor();

    // After dcraw_process: the picture as 16-bit RGB rows `stride` bytes apart, equal to what
    // copy_mem_image writes, copied on all cores. False, with nothing written, where that copy
    // would brighten, flip or stretch the picture (the caller then uses copy_mem_image).
    bool copyLinearImage(uint16_t* out, size_t stride);

protected:
    void scale_colors_loop(float scale_mul[4]) override;
    void convert_to_rgb_loop(float out_cam[3][4]) override;
};

} // namespace Qov::Codecs::Internal
