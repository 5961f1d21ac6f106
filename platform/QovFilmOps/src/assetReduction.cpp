#include "assetReduction.h"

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

void CBlockAverager::addRow(const uint8_t* p)
{
    for (int x = 0; x < m_width; ++x, p += 4) {
        const size_t i = size_t(x >> m_level);
        const uint32_t a = p[3];
        for (size_t c = 0; c < 3; ++c) {
            m_weighted[i * 3 + c] += uint32_t(p[c]) * a;
            m_plain[i * 3 + c] += p[c];
        }
        m_alpha[i] += a;
    }
    ++m_rowsAdded;
    if ((m_rowsAdded & ((1 << m_level) - 1)) == 0 || m_rowsAdded == m_height)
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
        averager.addRow(image.pixel(0, y));
    return averager.result();
}

} // namespace Qov::Film::Detail
