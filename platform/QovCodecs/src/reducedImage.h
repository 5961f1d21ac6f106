#pragma once

// Assembles a decoded RGB image from pieces of rows given in any order (strips, tiles, colour
// planes), either at full size or reduced by a whole factor: each output pixel is then the mean of
// the factor x factor block of file pixels it covers (the blocks of the right and bottom edges
// being smaller). A reduced picture never holds its full-size pixels: memory is the output and one
// sum per output sample.

#include "codecInternal.h"

#include <cstdint>
#include <vector>

namespace Qov::Codecs::Internal {

// The largest whole factor that keeps the long side of a width x height picture at least
// minLongSide; 1 when minLongSide is 0 or the picture is not larger.
uint32_t reductionForLongSide(uint32_t width, uint32_t height, uint32_t minLongSide);

class CReducedImage final
{
public:
    // Allocates the output for a `width` x `height` file picture of 8- or 16-bit samples, reduced
    // by `factor` (1: every pixel); false with a status when the memory cannot be had.
    bool start(uint32_t width, uint32_t height, uint32_t bitsPerSample, uint32_t factor, CStatus& status);

    // `count` file pixels of row y from column x0, three interleaved samples each (uint8_t for
    // 8-bit, uint16_t for 16-bit pictures, as given to start()).
    void putRgb(uint32_t y, uint32_t x0, uint32_t count, const void* rgb);
    // The same for one channel (0..2) only, its samples `step` apart.
    void putChannel(uint32_t y, uint32_t x0, uint32_t count, uint32_t channel, const void* samples, uint32_t step);

    // The finished picture; the builder is empty afterwards.
    CImageBuffer finish();

    uint32_t outputWidth() const { return m_outWidth; }
    uint32_t outputHeight() const { return m_outHeight; }

private:
    template <typename TSample>
    void put(uint32_t y, uint32_t x0, uint32_t count, uint32_t firstChannel, uint32_t channels, const TSample* samples,
             uint32_t step);
    template <typename TSum>
    void average(std::vector<TSum>& sums);

    uint32_t m_width = 0;
    uint32_t m_height = 0;
    uint32_t m_bits = 8;
    uint32_t m_factor = 1;
    uint32_t m_outWidth = 0;
    uint32_t m_outHeight = 0;
    CPixelStorage m_storage;
    // Sums per output sample while reduced: 32-bit while a block's sum always fits, else 64-bit.
    std::vector<uint32_t> m_sums32;
    std::vector<uint64_t> m_sums64;
};

} // namespace Qov::Codecs::Internal
