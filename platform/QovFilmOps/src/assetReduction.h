#pragma once

#include <QovFilmOps/filmAssets.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace Qov::Film::Detail {

// Reduces an RGBA image by 2^level in each axis, for every level from
// firstLevel to lastLevel at once, as its rows arrive, so a decoder can feed
// it row by row without holding the whole image: each pixel is the average
// of its block (a partial block at the right or bottom edge averages the
// pixels it has), its colour weighted by alpha so that transparent pixels
// lend it none. Each level's sums are exact sums of the level below's, so
// every level equals the average of the whole image's pixels. Levels up to 6
// (blocks of 64 x 64).
class CBlockAverager
{
public:
    CBlockAverager(int width, int height, int firstLevel, int lastLevel);
    // The next row of the whole image: width pixels of grey (1 channel), RGB
    // (3) or RGBA (4) values; grey and RGB are opaque.
    void addRow(const uint8_t* row, int channels);
    // The image reduced by 2^level, once every row has been added.
    std::shared_ptr<CAssetImage> result(int level) const;

private:
    // One level: its image and the sums of its current block row. Per pixel:
    // alpha-weighted colour sums, plain colour sums (for a fully transparent
    // block) and the alpha sum; an opaque image uses the plain sums alone.
    struct CLevel
    {
        std::shared_ptr<CAssetImage> spImage;
        std::vector<uint32_t> weighted, plain, alpha;
    };
    void emitBlockRow(int level);

    int m_width, m_height, m_firstLevel;
    int m_rowsAdded = 0;
    std::vector<CLevel> m_levels; // firstLevel onwards
    bool m_opaque = true;
};

// The whole image reduced by 2^level, as CBlockAverager reduces it.
std::shared_ptr<CAssetImage> reducedImage(const CAssetImage& image, int level);

} // namespace Qov::Film::Detail
