#pragma once

#include <QovFilmOps/filmAssets.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace Qov::Film::Detail {

// Reduces an RGBA image by 2^level in each axis as its rows arrive, so a
// decoder can feed it row by row without holding the whole image: each pixel
// is the average of its block (a partial block at the right or bottom edge
// averages the pixels it has), its colour weighted by alpha so that
// transparent pixels lend it none. Levels up to 6 (blocks of 64 x 64).
class CBlockAverager
{
public:
    CBlockAverager(int width, int height, int level);
    // The next row of the whole image: width pixels of grey (1 channel), RGB
    // (3) or RGBA (4) values; grey and RGB are opaque.
    void addRow(const uint8_t* row, int channels);
    // The reduced image, once every row has been added.
    std::shared_ptr<CAssetImage> result() { return m_spResult; }

private:
    void emitBlockRow();

    int m_width, m_height, m_level;
    int m_rowsAdded = 0;
    std::shared_ptr<CAssetImage> m_spResult;
    // Per pixel of the current block row: alpha-weighted colour sums, plain
    // colour sums (for a fully transparent block) and the alpha sum. An
    // opaque image has plain sums alone.
    std::vector<uint32_t> m_weighted, m_plain, m_alpha;
    bool m_opaque = true;
};

// The whole image reduced by 2^level, as CBlockAverager reduces it.
std::shared_ptr<CAssetImage> reducedImage(const CAssetImage& image, int level);

} // namespace Qov::Film::Detail
