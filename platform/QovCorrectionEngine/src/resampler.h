#pragma once

// Reads source pixels for output pixels: maps each output pixel centre through the geometry into
// the pyramid level that best matches the footprint, and filters there. The renderer fills the
// first buffer of every tile with it; exported for the tests, which compare it with a per-pixel
// computation.

#include "operation.h"

#include <Qov/RenderSource.h>

#include <cstddef>

namespace Qov {

class CLensWarp;

class CResampler final
{
public:
    // `map`: output frame position -> full-resolution source position (the pipeline's
    // outputToSource); `warp` (may be null) is applied after it. Output pixels are 2^scale
    // full-resolution pixels wide; the frame is frameWidth x frameHeight at that scale.
    CResampler(const CRenderSource& source, const CAffine& map, const CLensWarp* warp, int scale, int frameWidth,
               int frameHeight);

    // Samples every pixel of the tile inside the frame; pixels of the tile outside the frame (the
    // padding of border tiles) are read by no stage (they see the frame only), so they are filled.
    // Pixels whose centre maps outside the source get the fill value too.
    void fill(const CFloatTile& tile) const;

    // The pyramid level read, and the width of the box filter there in level pixels (1..2);
    // 0 when the footprint is at most one level pixel and the level is read bilinearly.
    int levelIndex() const { return m_levelIndex; }
    // False when the source level read has no pixels (its memory could not be had).
    bool hasPixels() const { return m_level && m_level->memory; }
    double boxWidth() const { return m_area ? m_footprint : 0.0; }

    static constexpr float kFill = 1.f;

    // Whether resamplers made from now on may use the processor's AVX2 builds of their kernels
    // where it has them (the default); they give the same values as the plain builds.
    static void allowWideKernels(bool allowed);

private:
    // Samples `count` output pixels of row y from column x on into out (3 floats a pixel).
    void sampleRun(int x, int y, int count, float* out) const;
    void sampleArea(int x, int y, int count, float* out) const;
    void sampleBilinear(int x, int y, int count, float* out) const;
    void sampleNearest(int x, int y, int count, float* out) const;
    void sampleTranslated(int x, int y, int count, float* out) const;
    void sampleWarped(int x, int y, float* out) const;
    float areaChannel(double lx, double ly, int c) const;
    float bilinearChannel(double lx, double ly, int c) const;

    const CLensWarp* m_warp = nullptr;
    const CFloatImage* m_level = nullptr;
    int m_levelIndex = 0;
    double m_levelSize = 1;
    bool m_area = false;      // a box filter of the footprint's width, not bilinear
    double m_footprint = 1.0; // in level pixels, 1..2
    bool m_transposed = false;
    std::ptrdiff_t m_prefetch = 0; // floats ahead along a source row to prefetch, quarter-turned
    CAffine m_map;                 // output pixel index at the render scale -> level pixel centre coordinates
    CAffine m_fullMap;             // output pixel index at the render scale -> full-resolution source position
    double m_minX = 0, m_minY = 0, m_maxX = 0, m_maxY = 0;
    double m_sourceWidth = 0, m_sourceHeight = 0;
    int m_frameWidth = 0;
    int m_frameHeight = 0;
    bool m_nearest = false;
    bool m_wide = false; // the AVX2 builds of the kernels
};

} // namespace Qov
