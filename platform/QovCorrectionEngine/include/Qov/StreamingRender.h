#pragma once

// Rendering a target's whole output while its picture is still being decoded and converted, and
// handing the rendered rows on from the top, as a save writes them: the decode, the conversion to
// the working space, the render (two bands at once, each on all cores) and the writing of the rows
// overlap in bands, and the render holds the rows in flight, not a float copy of the picture.
//
// Where the rows come from: a source made on first use (CRenderSource::fromBufferOnFirstUse, or
// fromRowsOnFirstUse for a picture not decoded yet) that no render has read so far is converted
// band by band, and decoded band by band when it is not decoded yet; any other source is read as
// it is. The bands are laid so that they read the source from its top: rows of the output from
// the top for an upright picture, from the bottom for one turned upside down, columns for a
// quarter turn. When the output rows do not come in the order they are written, the output is
// held whole (in its sample size) and written once every band is in. A lens warp or a render of a
// coarser level reads the whole source, which is converted whole first.
//
// The pixels are those of a whole render of the target at its parameters when the render was
// made, band for band (CStripRenderer).

#include <Qov/CorrectionEngineExport.h>
#include <Qov/OutputBuffer.h>
#include <Qov/RenderSource.h>
#include <Qov/Size.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace Qov {

class Progress;
class Target;
class CStripRenderer;

class QOVCORRECTIONENGINE_EXPORT CStreamingRender final
{
public:
    // How the output is cut into the bands that render.
    enum class EBands
    {
        RowsDown,     // rows from the top: each band is written as soon as it and those above are in
        RowsUp,       // rows from the bottom (a picture turned upside down); the output is held
        ColumnsRight, // columns from the left (a quarter turn); the output is held
        ColumnsLeft,  // columns from the right (a quarter turn the other way); the output is held
    };
    // Called on the thread of run() with the next `count` rows of the output from the top; false
    // stops the render (a failed write).
    using FRowSink = std::function<bool(const uint8_t* rows, size_t strideBytes, int count)>;

    // What a run holds besides the pictures it keeps whole, at most, for a source of `sourceWidth` x
    // `sourceHeight` pixels of `sourcePixelBytes` (decoded here in bands when `decodesInBands`) and an
    // output of `outputPixelBytes` a pixel of the same width: the converted rows ahead of the render,
    // the rings of decoded and of rendered bands (the latter only when the output is not held whole),
    // and the render's tiles with the codecs' rows. It grows with the width: a band is a number of
    // whole rows.
    static size_t expectedRowBytes(uint32_t sourceWidth, uint32_t sourceHeight, uint32_t sourcePixelBytes,
                                   bool decodesInBands, bool holdsOutput, uint32_t outputPixelBytes);

    explicit CStreamingRender(const Target& target, int scale = 0);
    ~CStreamingRender();
    CStreamingRender(const CStreamingRender&) = delete;
    CStreamingRender& operator=(const CStreamingRender&) = delete;

    Size outputSize() const;
    EBands bands() const { return m_bands; }
    // True when the source's rows are converted (and decoded) here, band by band.
    bool convertsInBands() const { return m_convertsInBands; }
    // True when the output is held whole before its rows are handed on.
    bool holdsOutput() const { return m_bands != EBands::RowsDown; }

    // Renders the output in `sampleType` (1, 2 or 4) and `layout` (9 RGB, 1 gray) and hands its
    // rows to `sink` from the top. `progress` (may be null) may cancel; it is told the fraction of
    // the output rendered. False on a failure, a cancel or a sink that refused rows; error() says
    // why. A thread that cannot start or an exception on any of the run's threads (memory running
    // out) is such a failure too: the run's threads are always joined. Runs once.
    bool run(int sampleType, int layout, const FRowSink& sink, Progress* progress = nullptr);
    // Renders the whole output into `pixels` (sized as the output). Runs once.
    bool renderInto(COutputBuffer& pixels, Progress* progress = nullptr);

    // After a run: the most source rows converted here and not given back at once (0 when the
    // source was read as it was).
    uint32_t mostSourceRowsHeld() const { return m_mostRowsHeld; }
    const std::string& error() const { return m_error; }

private:
    struct CPlan;
    struct CRun;
    bool runGuarded(int sampleType, int layout, const FRowSink* sink, COutputBuffer* whole, Progress* progress);
    bool runBands(int sampleType, int layout, const FRowSink* sink, COutputBuffer* whole, Progress* progress);

    CRenderSourcePtr m_targetSource; // keeps the pixels the bands convert alive
    std::shared_ptr<const CPendingConversion> m_pending;
    std::unique_ptr<class CRenderSourceBands> m_bandSource;
    std::unique_ptr<CStripRenderer> m_strips;
    std::unique_ptr<CPlan> m_plan;
    EBands m_bands = EBands::RowsDown;
    bool m_convertsInBands = false;
    bool m_ran = false;
    uint32_t m_mostRowsHeld = 0;
    std::string m_error;
};

} // namespace Qov
