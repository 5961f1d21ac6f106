/*
 * Collects pieces of decoded rows into one interleaved RGB picture, shrinking it on the way when a
 * factor above 1 is set. The start call sizes the output and must succeed first; the put calls
 * then deliver pixels in any order, and finish hands the picture over. At factor 1 samples go
 * straight into the output storage, otherwise they are added to per-sample sums that finish
 * divides into means. The divisor is the block's area in file pixels, not the number delivered, so
 * each pixel and channel must be given exactly once.
 */
#include "reducedImage.h"

#include <algorithm>
#include <limits>
#include <new>

namespace Qov::Codecs::Internal {

uint32_t reductionForLongSide(uint32_t width, uint32_t height, uint32_t minLongSide)
{
    const uint32_t longSide = std::max(width, height);
    if (minLongSide == 0 || longSide <= minLongSide) {
        return 1;
    }
    // Rounding down keeps the result at or above the minimum: 6000 over 1600 gives 3, so a long
    // side of 2000.
    return longSide / minLongSide;
}

bool CReducedImage::start(uint32_t width, uint32_t height, uint32_t bitsPerSample, uint32_t factor, CStatus& status)
{
    m_width = width;
    m_height = height;
    // Depths between 8 and 16, such as 12, are held in 16-bit samples with their values unscaled.
    m_bits = bitsPerSample > 8 ? 16 : 8;
    m_factor = std::max<uint32_t>(factor, 1);
    // Rounded up so a partial block at the edge gets its own pixel: width 10 at factor 4 gives 3
    // columns.
    m_outWidth = (width + m_factor - 1) / m_factor;
    m_outHeight = (height + m_factor - 1) / m_factor;
    // finish chooses its sums by which vector is not empty, so leftovers of an earlier picture
    // must go.
    m_sums32.clear();
    m_sums64.clear();
    if (!CImageBuffer::allocate(m_outWidth, m_outHeight, 3, m_bits, m_storage, status)) {
        return false;
    }
    if (m_factor == 1) {
        return true;
    }
    const size_t samples = size_t(m_outWidth) * m_outHeight * 3;
    // For 16-bit samples, factor 256 still fits 32 bits (4294901760), while 257 needs the 64-bit
    // sums.
    const uint64_t largestBlockSum = uint64_t(m_factor) * m_factor * (m_bits == 16 ? 65535u : 255u);
    try {
        if (largestBlockSum <= std::numeric_limits<uint32_t>::max()) {
            m_sums32.assign(samples, 0);
        } else {
            m_sums64.assign(samples, 0);
        }
    } catch (const std::bad_alloc&) {
        status = CStatus::failure(EStatusCode::OutOfMemory, "not enough memory to reduce the picture");
        return false;
    }
    return true;
}

template <typename TSample>
void CReducedImage::put(uint32_t y, uint32_t x0, uint32_t count, uint32_t firstChannel, uint32_t channels,
                        const TSample* samples, uint32_t step)
{
    if (!m_storage || y >= m_height || x0 >= m_width) {
        return;
    }
    // Cannot wrap, as x0 is already known to be below the width.
    count = std::min(count, m_width - x0);
    if (m_factor == 1) {
        auto* out = reinterpret_cast<TSample*>(m_storage->data()) + (size_t(y) * m_width + x0) * 3 + firstChannel;
        for (uint32_t i = 0; i < count; ++i) {
            for (uint32_t c = 0; c < channels; ++c) {
                out[size_t(i) * 3 + c] = samples[size_t(i) * step + c];
            }
        }
        return;
    }
    const size_t first = (size_t(y / m_factor) * m_outWidth + x0 / m_factor) * 3 + firstChannel;
    const auto add = [&](auto& sums) {
        auto* sum = sums.data() + first;
        // A run may begin inside a block: x0 = 6 at factor 4 leaves 2 pixels before the next sum.
        uint32_t leftInBlock = m_factor - x0 % m_factor;
        for (uint32_t i = 0; i < count; ++i) {
            for (uint32_t c = 0; c < channels; ++c) {
                sum[c] += samples[size_t(i) * step + c];
            }
            if (--leftInBlock == 0) {
                leftInBlock = m_factor;
                sum += 3;
            }
        }
    };
    if (!m_sums32.empty()) {
        add(m_sums32);
    } else {
        add(m_sums64);
    }
}

void CReducedImage::putRgb(uint32_t y, uint32_t x0, uint32_t count, const void* rgb)
{
    if (m_bits == 16) {
        put(y, x0, count, 0, 3, static_cast<const uint16_t*>(rgb), 3);
    } else {
        put(y, x0, count, 0, 3, static_cast<const uint8_t*>(rgb), 3);
    }
}

void CReducedImage::putChannel(uint32_t y, uint32_t x0, uint32_t count, uint32_t channel, const void* samples,
                               uint32_t step)
{
    // A higher channel would land in the next pixel's samples.
    if (channel > 2) {
        return;
    }
    if (m_bits == 16) {
        put(y, x0, count, channel, 1, static_cast<const uint16_t*>(samples), step);
    } else {
        put(y, x0, count, channel, 1, static_cast<const uint8_t*>(samples), step);
    }
}

template <typename TSum>
void CReducedImage::average(std::vector<TSum>& sums)
{
    for (uint32_t oy = 0; oy < m_outHeight; ++oy) {
        const uint64_t rows = std::min(m_factor, m_height - oy * m_factor);
        for (uint32_t ox = 0; ox < m_outWidth; ++ox) {
            // Edge blocks cover fewer pixels: width 10 at factor 4 leaves 2 columns for the last.
            const uint64_t count = rows * std::min(m_factor, m_width - ox * m_factor);
            const size_t at = (size_t(oy) * m_outWidth + ox) * 3;
            for (uint32_t c = 0; c < 3; ++c) {
                // Adding half the count rounds to nearest: a sum of 10 over 4 pixels gives 3.
                const uint64_t mean = (uint64_t(sums[at + c]) + count / 2) / count;
                if (m_bits == 16) {
                    reinterpret_cast<uint16_t*>(m_storage->data())[at + c] = uint16_t(mean);
                } else {
                    m_storage->data()[at + c] = uint8_t(mean);
                }
            }
        }
    }
    // Swapping with an empty vector releases the memory, which clear() would keep.
    std::vector<TSum>().swap(sums);
}

CImageBuffer CReducedImage::finish()
{
    if (!m_storage) {
        return {};
    }
    // At factor 1 both vectors are empty and the storage already holds the final pixels.
    if (!m_sums32.empty()) {
        average(m_sums32);
    } else if (!m_sums64.empty()) {
        average(m_sums64);
    }
    return CImageBuffer::fromStorage(m_outWidth, m_outHeight, 3, m_bits, std::move(m_storage));
}

} // namespace Qov::Codecs::Internal
