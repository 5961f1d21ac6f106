#include <Qov/RenderStrips.h>

#include <QovCodecs/codecs.h>

#include "colourSpace.h"
#include "engineLog.h"
#include "pendingConversion.h"
#include "pipeline.h"
#include "renderer.h"
#include "targetPrivate.h"
#include "tilePool.h"

#include <Qov/Progress.h>
#include <Qov/Target.h>

#include <sys/mman.h>

#ifndef MREMAP_DONTUNMAP
#define MREMAP_DONTUNMAP 4 // Linux 5.7
#endif

#include <algorithm>
#include <cmath>
#include <mutex>

namespace Qov {

namespace {

constexpr uint32_t kRowsPerTask = 16; // rows converted by one worker task
constexpr uintptr_t kHugePage = uintptr_t(2) << 20;

} // namespace

// Released rows give their memory to the rows converted next. The pixels of a large source are an
// anonymous mapping starting on a huge-page boundary (CPixelMemory); a whole huge page of released
// rows is moved (mremap, the page tables only) to the first page not yet written, and its old place
// stays mapped, empty. Pages without a spare one are left to the system (cleared on first
// write). Small sources (heap memory) are left alone.
struct CRenderSourceBands::CPages
{
    std::mutex mutex;
    uintptr_t begin = 0;          // first byte of the pixels
    uintptr_t wholeEnd = 0;       // end of the last whole huge page inside the pixels
    uintptr_t released = 0;       // pages below were released
    uintptr_t prepared = 0;       // pages below were written to, given a spare, or left to the system
    std::vector<uintptr_t> spare; // pages of released rows, still holding memory
    bool usable = false;

    // Gives the pages under [.., end) that were not prepared yet a spare page each while any is left.
    void prepare(uintptr_t end)
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (!usable)
            return;
        const uintptr_t last = std::min(wholeEnd, (end + kHugePage - 1) & ~(kHugePage - 1));
        for (; prepared < last; prepared += kHugePage) {
            if (spare.empty())
                continue;
            const uintptr_t from = spare.back();
            spare.pop_back();
            // The move leaves its old place mapped, empty: a place unmapped even for a moment could
            // be taken by another thread's mapping, which a mapping made there again would replace.
            void* moved = ::mremap(reinterpret_cast<void*>(from), kHugePage, kHugePage,
                                   MREMAP_MAYMOVE | MREMAP_FIXED | MREMAP_DONTUNMAP, reinterpret_cast<void*>(prepared));
            if (moved == MAP_FAILED) {
                // A system that cannot move pages so: released rows only give their memory back.
                spare.push_back(from);
                for (const uintptr_t page : spare)
                    ::madvise(reinterpret_cast<void*>(page), kHugePage, MADV_DONTNEED);
                spare.clear();
                usable = false;
                return;
            }
        }
    }

    void release(uintptr_t end)
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (!usable)
            return;
        // Only pages already written to hold memory worth moving.
        const uintptr_t last = std::min(end & ~(kHugePage - 1), prepared);
        for (; released < last; released += kHugePage)
            spare.push_back(released);
    }
};

// ---- CRenderSourceBands ----

std::unique_ptr<CRenderSourceBands> CRenderSourceBands::create(uint32_t width, uint32_t height, uint32_t channels,
                                                               uint32_t bitsPerSample,
                                                               const std::vector<uint8_t>& iccProfile,
                                                               uint32_t exifOrientation, std::string* error)
{
    auto fail = [&](const char* message) -> std::unique_ptr<CRenderSourceBands> {
        engineLog(ELogLevel::Error, "render source: %s", message);
        if (error)
            *error = message;
        return {};
    };
    if (width == 0 || height == 0 || width > 65535 || height > 65535
        || (channels != 1 && channels != 3 && channels != 4) || (bitsPerSample != 8 && bitsPerSample != 16))
        return fail("the image is empty or not 8/16-bit gray, RGB or RGBA");
    return createConverting(width, height, channels,
                            CInputConversion::shared(iccProfile, bitsPerSample), iccProfile,
                            exifOrientation, error);
}

std::unique_ptr<CRenderSourceBands> CRenderSourceBands::createConverting(
    uint32_t width, uint32_t height, uint32_t channels, std::shared_ptr<const CInputConversion> conversion,
    const std::vector<uint8_t>& iccProfile, uint32_t exifOrientation, std::string* error)
{
    // The rows in flight only: pages mapped ahead would hold the whole picture from the start.
    std::shared_ptr<CRenderSource> source = CRenderSource::allocate(
        width, height, *conversion, iccProfile, exifOrientation, error, CRenderSource::EFullSize::InBands);
    if (!source)
        return {};
    CFloatImage& full = source->m_levels.front();

    std::unique_ptr<CRenderSourceBands> bands(new CRenderSourceBands);
    bands->m_pixels = full.pixels();
    bands->m_width = width;
    bands->m_height = height;
    bands->m_channels = channels;
    bands->m_conversion = std::move(conversion);
    bands->m_pages = std::make_unique<CPages>();
    CPages& pages = *bands->m_pages;
    pages.begin = reinterpret_cast<uintptr_t>(bands->m_pixels);
    const size_t bytes = full.bytes();
    pages.usable = (pages.begin & (kHugePage - 1)) == 0 && bytes >= 2 * kHugePage;
    pages.wholeEnd = pages.begin + (bytes & ~(kHugePage - 1));
    pages.released = pages.begin;
    pages.prepared = pages.begin;
    bands->m_source = std::move(source);
    return bands;
}

CRenderSourceBands::~CRenderSourceBands() = default;

void CRenderSourceBands::setContentId(uint64_t contentId) const
{
    const_cast<CRenderSource&>(*m_source).m_contentId = contentId; // before any render reads it
}

uint64_t CRenderSourceBands::contentIdOfEncoded(const uint8_t* bytes, size_t size)
{
    return Codecs::contentIdOfEncoded(bytes, size);
}

void CRenderSourceBands::convertRows(uint32_t y, uint32_t count, const uint8_t* samples, size_t stride) const
{
    if (y >= m_height)
        return;
    count = std::min(count, m_height - y);
    m_pages->prepare(reinterpret_cast<uintptr_t>(m_pixels + size_t(y + count) * m_width * 3));
    const int tasks = int((count + kRowsPerTask - 1) / kRowsPerTask);
    CTilePool::run(tasks, [&](int task) {
        const uint32_t from = uint32_t(task) * kRowsPerTask;
        const uint32_t end = std::min(count, from + kRowsPerTask);
        for (uint32_t row = from; row < end; ++row)
            m_conversion->convertRow(samples + stride * row, m_channels, m_pixels + size_t(y + row) * m_width * 3,
                                     m_width);
        return true;
    });
}

void CRenderSourceBands::releaseRowsBefore(uint32_t endRow) const
{
    m_pages->release(reinterpret_cast<uintptr_t>(m_pixels + size_t(std::min(endRow, m_height)) * m_width * 3));
}

// ---- CStripRenderer ----

CStripRenderer::CStripRenderer(const Target& target, int scale)
    : CStripRenderer(target, scale, target.m_d->source)
{
}

CStripRenderer::CStripRenderer(const Target& target, int scale, CRenderSourcePtr source)
    : m_source(std::move(source))
    , m_pipeline(target.m_d->currentPipeline())
    , m_scale(std::clamp(scale, 0, 30))
{
    int width = 0;
    int height = 0;
    m_pipeline->outputSize(m_scale, width, height);
    m_size = Size(width, height);
    for (const IOperation* stage : m_pipeline->pixelStages())
        m_padding += std::max(0, stage->hints(m_scale).overlapPx);
    int level = 0;
    double footprint = 1.0;
    chooseLevel(m_pipeline->outputToSource(), m_scale, m_source->levelCount(), level, footprint);
    m_wholeSource = m_pipeline->sourceWarp() != nullptr || level != 0 || footprint > 1.0 + 1e-6;
}

CStripRenderer::~CStripRenderer() = default;

void CStripRenderer::sourceRowsFor(int y, int height, int& firstRow, int& endRow) const
{
    sourceRowsFor(0, y, m_size.Width(), height, firstRow, endRow);
}

void CStripRenderer::sourceRowsFor(int x, int y, int width, int height, int& firstRow, int& endRow) const
{
    const int sourceHeight = m_source->height();
    if (m_wholeSource || height <= 0 || width <= 0) {
        firstRow = 0;
        endRow = height <= 0 || width <= 0 ? 0 : sourceHeight;
        return;
    }
    // The rectangle with the stages' padding (the renderer clamps reads to the output frame), its
    // pixel centres mapped to the source; bilinear reads reach one row beyond. The maps are affine,
    // so the corners bound the rows.
    const double top = std::clamp(y - m_padding, 0, m_size.Height() - 1);
    const double bottom = std::clamp(y + height - 1 + m_padding, 0, m_size.Height() - 1);
    const double left = std::clamp(x - m_padding, 0, m_size.Width() - 1);
    const double right = std::clamp(x + width - 1 + m_padding, 0, m_size.Width() - 1);
    const CAffine& map = m_pipeline->outputToSource();
    const double step = std::ldexp(1.0, m_scale);
    double lowest = 1e300;
    double highest = -1e300;
    for (double oy : {top, bottom}) {
        for (double ox : {left, right}) {
            double sx = 0;
            double sy = 0;
            map.map((ox + 0.5) * step, (oy + 0.5) * step, sx, sy);
            lowest = std::min(lowest, sy - 0.5);
            highest = std::max(highest, sy - 0.5);
        }
    }
    firstRow = std::clamp(int(std::floor(lowest)) - 1, 0, sourceHeight);
    endRow = std::clamp(int(std::floor(highest)) + 3, 0, sourceHeight);
}

bool CStripRenderer::render(int y, int height, COutputBuffer& pixels, Progress* progress) const
{
    return render(0, y, m_size.Width(), height, pixels, progress);
}

bool CStripRenderer::render(int x, int y, int width, int height, COutputBuffer& pixels, Progress* progress) const
{
    if (y < 0 || height <= 0 || y + height > m_size.Height() || x < 0 || width <= 0 || x + width > m_size.Width()) {
        engineLog(ELogLevel::Error, "strip render: %d x %d at %d,%d lies outside the output of %d x %d", width, height,
                  x, y, m_size.Width(), m_size.Height());
        return false;
    }
    CRenderRequest request;
    request.source = m_source.get();
    request.pipeline = m_pipeline.get();
    request.scale = m_scale;
    request.x = x;
    request.y = y;
    request.width = width;
    request.height = height;
    request.output = &pixels;
    if (progress)
        request.cancelled = [progress] { return progress->TestCancel(); };
    return Qov::render(request) == ERenderStatus::Ok;
}

} // namespace Qov
