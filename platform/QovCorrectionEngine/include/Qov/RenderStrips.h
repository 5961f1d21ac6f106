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
    friend class CTopDownStripRenderer;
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
    // Renders output rows [y, y + height) into `pixels`, which must be the output's width by
    // `height` (8- or 16-bit, RGB or gray). False on a wrong buffer, a failure or a cancel.
    bool render(int y, int height, COutputBuffer& pixels, Progress* progress = nullptr) const;

private:
    friend class CTopDownStripRenderer;
    // Reads `source` in place of the target's: a source of the same pixels, layout and identity.
    CStripRenderer(const Target& target, int scale, CRenderSourcePtr source);
    CRenderSourcePtr m_source;
    std::shared_ptr<const CPipeline> m_pipeline;
    int m_scale = 0;
    Size m_size;
    int m_padding = 0; // pixels around a band that the pixel stages read
    bool m_wholeSource = false;
};

// Renders a target's output band after band from the top, as a save writes it. When the target's
// source has not converted its pixels yet (made by CRenderSource::fromBufferOnFirstUse and read by
// no render so far) and each band reads only some of its rows, the rows a band reads are converted
// just before it renders, into a band source that gives back the rows no later band reads: the
// render holds the rows in flight, not a float copy of the whole picture, and the target's source
// stays unconverted. Otherwise the target's source is read. The pixels are those of a whole render
// either way. Used by one thread at a time.
class QOVCORRECTIONENGINE_EXPORT CTopDownStripRenderer final
{
public:
    explicit CTopDownStripRenderer(const Target& target, int scale = 0);
    ~CTopDownStripRenderer();
    CTopDownStripRenderer(const CTopDownStripRenderer&) = delete;
    CTopDownStripRenderer& operator=(const CTopDownStripRenderer&) = delete;

    Size outputSize() const { return m_strips->outputSize(); }
    // True when the source's rows are converted here, band by band.
    bool convertsInBands() const { return m_bands != nullptr; }
    // The most source rows converted here and not given back yet at once so far, while a band
    // renders (0 when the target's source is read).
    uint32_t mostSourceRowsHeld() const { return m_mostHeld; }
    // The first output row the next renderNext() renders.
    int nextRow() const { return m_nextRow; }
    // Renders output rows [nextRow(), nextRow() + height) into `pixels` (as CStripRenderer::render)
    // and moves past them. False on rows beyond the output, a failure or a cancel.
    bool renderNext(int height, COutputBuffer& pixels, Progress* progress = nullptr);

private:
    // True when the later output rows read later source rows, each band only some of them.
    bool readsSourceTopDown() const;
    // Converts the rows of [first, end) not converted yet.
    void convertSourceRows(uint32_t first, uint32_t end);

    CRenderSourcePtr m_targetSource; // keeps the pixels the bands convert alive
    std::shared_ptr<const CPendingConversion> m_pending;
    std::unique_ptr<CRenderSourceBands> m_bands;
    std::unique_ptr<CStripRenderer> m_strips;
    int m_nextRow = 0;
    uint32_t m_convertedBegin = 0; // rows [m_convertedBegin, m_convertedEnd) were converted
    uint32_t m_convertedEnd = 0;
    uint32_t m_releasedEnd = 0; // rows below were given back
    uint32_t m_mostHeld = 0;
};

} // namespace Qov
