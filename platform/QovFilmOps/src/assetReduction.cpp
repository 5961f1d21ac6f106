/*
 * Averages an image down by powers of two while its rows stream in, holding only one block row of
 * sums per level. addRow adds each row to the finest level's sums, and when a block row ends,
 * emitBlockRow writes its averages to that level's image, hands the sums to the next coarser level
 * and clears them. Rows must come top to bottom, and a level's image is complete only after the
 * last one. reducedImage runs an already decoded image through the same path for a single level.
 */
#include "assetReduction.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>

namespace Qov::Film::Detail {

// Needs firstLevel <= lastLevel, because addRow writes to the first entry of m_levels without
// checking that there is one.
CBlockAverager::CBlockAverager(int width, int height, int firstLevel, int lastLevel)
    : m_width(width)
    , m_height(height)
    , m_firstLevel(firstLevel)
{
    for (int level = firstLevel; level <= lastLevel; ++level) {
        CLevel entry;
        const int block = 1 << level;
        entry.spImage = std::make_shared<CAssetImage>();
        // Rounded up so that a partial block still gets a pixel: width 10 at level 2 gives (10 +
        // 3) >> 2 = 3 blocks, of 4, 4 and 2 pixels.
        entry.spImage->width = (width + block - 1) >> level;
        entry.spImage->height = (height + block - 1) >> level;
        entry.spImage->rgba.resize(size_t(entry.spImage->width) * size_t(entry.spImage->height) * 4);
        // 255 * 255 * 64 * 64 stays within 32 bits.
        entry.weighted.assign(size_t(entry.spImage->width) * 3, 0u);
        entry.plain.assign(size_t(entry.spImage->width) * 3, 0u);
        entry.alpha.assign(size_t(entry.spImage->width), 0u);
        m_levels.push_back(std::move(entry));
    }
}

// Null for a level that was not built. The image is shared with the averager, which goes on
// writing to it while rows arrive.
std::shared_ptr<CAssetImage> CBlockAverager::result(int level) const
{
    const int index = level - m_firstLevel;
    return index >= 0 && index < int(m_levels.size()) ? m_levels[size_t(index)].spImage : nullptr;
}

void CBlockAverager::addRow(const uint8_t* p, int channels)
{
    // Each block's pixels of the row are summed in registers, then added.
    CLevel& first = m_levels.front();
    const int block = 1 << m_firstLevel;
    const int blocks = first.spImage->width;
    // Opaque rows leave the alpha sums untouched, so all rows of an image need the same kind of
    // channels.
    if (channels == 4)
        m_opaque = false;
    for (int bx = 0; bx < blocks; ++bx) {
        const int count = std::min(m_width - (bx << m_firstLevel), block);
        uint32_t* plain = first.plain.data() + size_t(bx) * 3;
        if (channels == 1) {
            uint32_t grey = 0;
            int i = 0;
#if defined(__SSE2__)
            // Eight bytes at a time: their sum is their distance from zero.
            for (; i + 8 <= count; i += 8) {
                // Loads exactly eight bytes, so it never reads past the block, and leaves the
                // upper half zero, so the low half holds the whole sum.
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
            uint32_t* weighted = first.weighted.data() + size_t(bx) * 3;
            weighted[0] += wr;
            weighted[1] += wg;
            weighted[2] += wb;
            first.alpha[size_t(bx)] += a;
        }
    }
    ++m_rowsAdded;
    // A block row of a level ends with a block row of each finer level.
    for (int level = m_firstLevel; level < m_firstLevel + int(m_levels.size()); ++level) {
        // With height 10 and levels 1 to 3, row 4 completes levels 1 and 2 and stops at 3; row 10,
        // the last, flushes all three. Finer levels go first because each emit feeds the next.
        if ((m_rowsAdded & ((1 << level) - 1)) != 0 && m_rowsAdded != m_height)
            break;
        emitBlockRow(level);
    }
}

void CBlockAverager::emitBlockRow(int level)
{
    CLevel& entry = m_levels[size_t(level - m_firstLevel)];
    CAssetImage& image = *entry.spImage;
    const int block = 1 << level;
    // Counted from the last row added: after 10 rows at level 2, by is 9 >> 2 = 2 and the block
    // row holds 10 - 8 = 2 rows.
    const int by = (m_rowsAdded - 1) >> level;
    const int rows = m_rowsAdded - (by << level);
    uint8_t* out = image.rgba.data() + size_t(by) * size_t(image.width) * 4;
    for (int bx = 0; bx < image.width; ++bx, out += 4) {
        const int x0 = bx << level;
        const uint32_t count = uint32_t(std::min(m_width, x0 + block) - x0) * uint32_t(rows);
        const size_t i = size_t(bx);
        if (m_opaque) {
            for (size_t c = 0; c < 3; ++c)
                out[c] = uint8_t((entry.plain[i * 3 + c] + count / 2) / count);
            out[3] = 255;
            continue;
        }
        const uint32_t alpha = entry.alpha[i];
        // Adding half the divisor rounds to nearest. A fully transparent block takes the plain
        // average, which also avoids dividing by zero.
        for (size_t c = 0; c < 3; ++c)
            out[c] = uint8_t(alpha > 0 ? (entry.weighted[i * 3 + c] + alpha / 2) / alpha
                                       : (entry.plain[i * 3 + c] + count / 2) / count);
        out[3] = uint8_t((alpha + count / 2) / count);
    }
    // The next level's blocks are made of this level's: their sums add up exactly.
    if (size_t(level - m_firstLevel) + 1 < m_levels.size()) {
        CLevel& coarser = m_levels[size_t(level - m_firstLevel) + 1];
        // Columns pair up through i / 2, an odd last one staying alone; block rows pair up because
        // the coarser sums are cleared only when that level is emitted.
        for (size_t i = 0; i < entry.alpha.size(); ++i) {
            for (size_t c = 0; c < 3; ++c) {
                coarser.weighted[(i / 2) * 3 + c] += entry.weighted[i * 3 + c];
                coarser.plain[(i / 2) * 3 + c] += entry.plain[i * 3 + c];
            }
            coarser.alpha[i / 2] += entry.alpha[i];
        }
    }
    std::fill(entry.weighted.begin(), entry.weighted.end(), 0u);
    std::fill(entry.plain.begin(), entry.plain.end(), 0u);
    std::fill(entry.alpha.begin(), entry.alpha.end(), 0u);
}

std::shared_ptr<CAssetImage> reducedImage(const CAssetImage& image, int level)
{
    CBlockAverager averager(image.width, image.height, level, level);
    for (int y = 0; y < image.height; ++y)
        averager.addRow(image.pixel(0, y), 4);
    return averager.result(level);
}

} // namespace Qov::Film::Detail
