#include "assetReduction.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>

namespace Qov::Film::Detail {

CBlockAverager::CBlockAverager(int width, int height, int level)
    : m_width(width)
    , m_height(height)
    , m_level(level)
    , m_spResult(std::make_shared<CAssetImage>())
{
    const int block = 1 << level;
    m_spResult->width = (width + block - 1) >> level;
    m_spResult->height = (height + block - 1) >> level;
    m_spResult->rgba.resize(size_t(m_spResult->width) * size_t(m_spResult->height) * 4);
    // 255 * 255 * 64 * 64 stays within 32 bits.
    m_weighted.assign(size_t(m_spResult->width) * 3, 0u);
    m_plain.assign(size_t(m_spResult->width) * 3, 0u);
    m_alpha.assign(size_t(m_spResult->width), 0u);
}

void CBlockAverager::addRow(const uint8_t* p, int channels)
{
    // Each block's pixels of the row are summed in registers, then added.
    const int block = 1 << m_level;
    const int blocks = m_spResult->width;
    if (channels == 4)
        m_opaque = false;
    for (int bx = 0; bx < blocks; ++bx) {
        const int count = std::min(m_width - (bx << m_level), block);
        uint32_t* plain = m_plain.data() + size_t(bx) * 3;
        if (channels == 1) {
            uint32_t grey = 0;
            int i = 0;
#if defined(__SSE2__)
            // Eight bytes at a time: their sum is their distance from zero.
            for (; i + 8 <= count; i += 8) {
                __m128i eight = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + i));
                grey += uint32_t(_mm_cvtsi128_si32(_mm_sad_epu8(eight, _mm_setzero_si128())));
            }
#endif
            for (; i < count; ++i)
                grey += p[i];
            p += count;
            plain[0] += grey;
            plain[1] += grey;
            plain[2] += grey;
        } else if (channels == 3) {
            uint32_t r = 0, g = 0, b = 0;
            for (int i = 0; i < count; ++i, p += 3) {
                r += p[0];
                g += p[1];
                b += p[2];
            }
            plain[0] += r;
            plain[1] += g;
            plain[2] += b;
        } else {
            uint32_t r = 0, g = 0, b = 0, wr = 0, wg = 0, wb = 0, a = 0;
            for (int i = 0; i < count; ++i, p += 4) {
                const uint32_t alpha = p[3];
                r += p[0];
                g += p[1];
                b += p[2];
                wr += p[0] * alpha;
                wg += p[1] * alpha;
                wb += p[2] * alpha;
                a += alpha;
            }
            plain[0] += r;
            plain[1] += g;
            plain[2] += b;
            uint32_t* weighted = m_weighted.data() + size_t(bx) * 3;
            weighted[0] += wr;
            weighted[1] += wg;
            weighted[2] += wb;
            m_alpha[size_t(bx)] += a;
        }
    }
    ++m_rowsAdded;
    if ((m_rowsAdded & (block - 1)) == 0 || m_rowsAdded == m_height)
        emitBlockRow();
}

void CBlockAverager::emitBlockRow()
{
    const int block = 1 << m_level;
    const int by = (m_rowsAdded - 1) >> m_level;
    const int rows = m_rowsAdded - (by << m_level);
    uint8_t* out = m_spResult->rgba.data() + size_t(by) * size_t(m_spResult->width) * 4;
    for (int bx = 0; bx < m_spResult->width; ++bx, out += 4) {
        const int x0 = bx << m_level;
        const uint32_t count = uint32_t(std::min(m_width, x0 + block) - x0) * uint32_t(rows);
        const size_t i = size_t(bx);
        if (m_opaque) {
            for (size_t c = 0; c < 3; ++c)
                out[c] = uint8_t((m_plain[i * 3 + c] + count / 2) / count);
            out[3] = 255;
            continue;
        }
        const uint32_t alpha = m_alpha[i];
        for (size_t c = 0; c < 3; ++c)
            out[c] = uint8_t(alpha > 0 ? (m_weighted[i * 3 + c] + alpha / 2) / alpha
                                       : (m_plain[i * 3 + c] + count / 2) / count);
        out[3] = uint8_t((alpha + count / 2) / count);
    }
    std::fill(m_weighted.begin(), m_weighted.end(), 0u);
    std::fill(m_plain.begin(), m_plain.end(), 0u);
    std::fill(m_alpha.begin(), m_alpha.end(), 0u);
}

std::shared_ptr<CAssetImage> reducedImage(const CAssetImage& image, int level)
{
    CBlockAverager averager(image.width, image.height, level);
    for (int y = 0; y < image.height; ++y)
        averager.addRow(image.pixel(0, y), 4);
    return averager.result();
}

} // namespace Qov::Film::Detail
