#pragma once

// Building a render source and rendering a target's output in bands of rows, so that decoding,
// rendering and encoding of one picture can overlap: a decoder hands its rows to a
// CRenderSourceBands as they arrive, and a CStripRenderer renders each band of output rows as soon
// as the source rows it reads are in, while an encoder writes the bands already rendered.

#include <Qov/CorrectionEngineExport.h>
#include <Qov/OutputBuffer.h>
#include <Qov/RenderSource.h>
#include <Qov/Size.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Qov {

class Progress;
class Target;
class CInputConversion;
class CPipeline;
class CStreamingRender;

// A render source whose full-size pixels are filled band by band. The source exists (and agents
// and targets can be made over it) from the start; a render may read only rows that were
// converted already, and the pyramid of coarser levels must not be asked for before every row is
// in (it is built from the rows present on first use).
class QOVCORRECTIONENGINE_EXPORT CRenderSourceBands final
{
public:
    // `channels` 1, 3 or 4 (alpha ignored), `bitsPerSample` 8 or 16, in the colour profile
    // `iccProfile` (sRGB when empty or unusable). Null, with `error` set, for a bad size or when
    // memory cannot be had.
    static std::unique_ptr<CRenderSourceBands> create(uint32_t width, uint32_t height, uint32_t channels,
                                                      uint32_t bitsPerSample, const std::vector<uint8_t>& iccProfile,
                                                      uint32_t exifOrientation = 1, std::string* error = nullptr);
    ~CRenderSourceBands();
    CRenderSourceBands(const CRenderSourceBands&) = delete;
    CRenderSourceBands& operator=(const CRenderSourceBands&) = delete;

    const CRenderSourcePtr& source() const { return m_source; }
    // The picture's identity, which seeds the grain. A source filled band by band cannot hash its
    // whole picture before the first band renders, so the caller gives one before any render
    // (contentIdOfEncoded of the file it decodes, the identity a whole load of the file carries
    // too); without it every picture shares one grain.
    void setContentId(uint64_t contentId) const;
    // A hash of an encoded file's size and an even sample of its bytes (Codecs::contentIdOfEncoded).
    static uint64_t contentIdOfEncoded(const uint8_t* bytes, size_t size);
    // Converts `count` rows starting at row `y` from samples `stride` bytes apart into the source,
    // exactly as CRenderSource::fromBuffer does, on the engine's worker threads. May be called
    // from several threads at once for disjoint rows.
    void convertRows(uint32_t y, uint32_t count, const uint8_t* samples, size_t stride) const;
    // Declares rows [0, endRow) no longer read, for a one-pass render in bands where no later band
    // reads them (CStripRenderer::sourceRowsFor says which rows a band reads). Their memory, in
    // whole huge pages, is moved under the rows converted next, so a one-pass render holds only
    // the rows in flight and the system does not clear new pages for the rest. Released rows must
    // not be read any more (they hold zeros or stale values).
    void releaseRowsBefore(uint32_t endRow) const;

private:
    friend class CStreamingRender;
    CRenderSourceBands() = default;
    // As create(), with a conversion made already; `iccProfile` is the one it was made from.
    static std::unique_ptr<CRenderSourceBands> createConverting(uint32_t width, uint32_t height, uint32_t channels,
                                                                std::shared_ptr<const CInputConversion> conversion,
                                                                const std::vector<uint8_t>& iccProfile,
                                                                uint32_t exifOrientation, std::string* error);
    CRenderSourcePtr m_source;
    float* m_pixels = nullptr;
    uint32_t m_width = 0;
    uint32_t m_height = 0;
    uint32_t m_channels = 3;
    struct CPages;
    std::unique_ptr<CPages> m_pages; // the recycling of released memory
    std::shared_ptr<const CInputConversion> m_conversion;
};

// Renders bands of rows of a target's output at one scale, with the target's parameters at the
// time it was made. A band equals, pixel for pixel, the same rows of the target's whole render.
// Bands bypass the target's caches and render lock, so several bands may render at once from
// different threads (each on all cores).
class QOVCORRECTIONENGINE_EXPORT CStripRenderer final
{
public:
    explicit CStripRenderer(const Target& target, int scale = 0);
    ~CStripRenderer();
    CStripRenderer(const CStripRenderer&) = delete;
    CStripRenderer& operator=(const CStripRenderer&) = delete;

    Size outputSize() const { return m_size; }
    // Rows [firstRow, endRow) of the full-size source that rendering output rows [y, y + height)
    // reads: the whole source when the geometry warps or the render reads a coarser level.
    void sourceRowsFor(int y, int height, int& firstRow, int& endRow) const;
    // The same for the output rectangle [x, x + width) x [y, y + height).
    void sourceRowsFor(int x, int y, int width, int height, int& firstRow, int& endRow) const;
    // True when the render reads the whole source for any band (a lens warp, a coarser level).
    bool readsWholeSource() const { return m_wholeSource; }
    // Renders output rows [y, y + height) into `pixels`, which must be the output's width by
    // `height` (8- or 16-bit, RGB or gray). False on a wrong buffer, a failure or a cancel.
    bool render(int y, int height, COutputBuffer& pixels, Progress* progress = nullptr) const;
    // Renders the output rectangle [x, x + width) x [y, y + height) into `pixels` (its size),
    // equal to the same pixels of the whole render.
    bool render(int x, int y, int width, int height, COutputBuffer& pixels, Progress* progress = nullptr) const;

private:
    friend class CStreamingRender;
    // Reads `source` in place of the target's: a source of the same pixels, layout and identity.
    CStripRenderer(const Target& target, int scale, CRenderSourcePtr source);
    CRenderSourcePtr m_source;
    std::shared_ptr<const CPipeline> m_pipeline;
    int m_scale = 0;
    Size m_size;
    int m_padding = 0; // pixels around a band that the pixel stages read
    bool m_wholeSource = false;
};

} // namespace Qov
