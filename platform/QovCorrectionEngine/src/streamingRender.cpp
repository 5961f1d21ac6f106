#include <Qov/StreamingRender.h>

#include "engineLog.h"
#include "joiningThreads.h"
#include "pendingConversion.h"

#include <Qov/Progress.h>
#include <Qov/RenderStrips.h>
#include <Qov/StreamingRenderCalls.h>
#include <QovCodecs/codecTypes.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

namespace Qov {

namespace {

constexpr uint32_t kDecodeBand = 64;  // rows per decoded band
constexpr uint32_t kDecodeSlots = 8;  // decoded bands held at once
constexpr int kRenderBand = 128;      // output rows (or columns) per rendered band
constexpr int kRenderSlots = 6;       // rendered bands held at once when written as they come
constexpr int kRenderThreads = 2;     // bands rendering at once, so the cores that finish one band's
                                      // last tiles start on the next
// Source rows converted ahead of the first one still read, so the renders never wait for rows: a
// sixth of the picture, at most 640 rows, when the bands are written as they come; a sixteenth,
// at most 256 rows, when the output is held whole and already takes its memory.
constexpr uint32_t kRowsAheadLeast = 64;
constexpr uint32_t kRowsAheadStreamed = 640;
constexpr uint32_t kRowsAheadHeld = 256;
// A picture whose converted rows take at most this is converted whole ahead (a 1 MP raw is 12 MiB).
constexpr size_t kConvertedBytesSmallPicture = size_t(16) << 20;
// A converted source pixel: three floats.
constexpr size_t kConvertedPixelBytes = 3 * sizeof(float);
// The render's tiles and the codecs' rows, for each column of the picture (measured: the peak of
// saves of 8,000 to 65,500 pixel wide JPEGs less the rings and rows above).
constexpr size_t kTileAndCodecBytesPerColumn = 1024;

// The source rows converted ahead of the first one still read.
uint32_t rowsConvertedAhead(uint32_t sourceWidth, uint32_t sourceHeight, bool held)
{
    const size_t convertedBytes = size_t(std::max<uint32_t>(1, sourceWidth)) * sourceHeight * kConvertedPixelBytes;
    return convertedBytes <= kConvertedBytesSmallPicture ? sourceHeight
           : held ? std::clamp(sourceHeight / 16, kRowsAheadLeast, kRowsAheadHeld)
                  : std::clamp(sourceHeight / 6, kRowsAheadLeast, kRowsAheadStreamed);
}

struct CBand
{
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

} // namespace

// The bands of the output in render order, and the source rows each reads.
struct CStreamingRender::CPlan
{
    std::vector<CBand> bands;
    std::vector<std::pair<int, int>> rows; // [first, end) source rows of each band
    std::vector<int> firstFrom;            // the first row any band from this one on reads
    uint32_t neededBegin = 0;              // rows any band reads
    uint32_t neededEnd = 0;

    CPlan(const CStripRenderer& strips, EBands shape, int sourceHeight)
    {
        const int width = strips.outputSize().Width();
        const int height = strips.outputSize().Height();
        const bool columns = shape == EBands::ColumnsRight || shape == EBands::ColumnsLeft;
        const int extent = columns ? width : height;
        for (int start = 0; start < extent; start += kRenderBand) {
            const int size = std::min(kRenderBand, extent - start);
            bands.push_back(columns ? CBand{start, 0, size, height} : CBand{0, start, width, size});
        }
        if (shape == EBands::RowsUp || shape == EBands::ColumnsLeft)
            std::reverse(bands.begin(), bands.end());
        rows.resize(bands.size());
        for (size_t i = 0; i < bands.size(); ++i)
            strips.sourceRowsFor(bands[i].x, bands[i].y, bands[i].width, bands[i].height, rows[i].first,
                                 rows[i].second);
        firstFrom.assign(bands.size() + 1, sourceHeight);
        int end = 0;
        for (size_t i = bands.size(); i-- > 0;) {
            firstFrom[i] = std::min(firstFrom[i + 1], rows[i].first);
            end = std::max(end, rows[i].second);
        }
        neededBegin = uint32_t(std::min(firstFrom[0], end));
        neededEnd = uint32_t(end);
    }

    // True when every band reads rows at or below those of the band before, and the bands move
    // down the source: converted in that order, the rows in flight are all a render holds.
    bool readsTopDown() const
    {
        for (size_t i = 1; i < rows.size(); ++i)
            if (rows[i].first < rows[i - 1].first || rows[i].second < rows[i - 1].second)
                return false;
        return rows.size() == 1 || rows.front().first < rows.back().first;
    }
};

// The progress of one run's threads, under one lock: the amounts are bands of tens of rows, so
// the lock is taken a few hundred times per picture.
struct CStreamingRender::CRun
{
    std::mutex mutex;
    std::condition_variable changed;
    uint32_t decodedRows = 0;  // rows the decoder delivered
    uint32_t consumedRows = 0; // rows converted, or passed over where no band reads them
    int completed = 0;         // bands handed on (or, with the output held, done) in order
    std::vector<char> rendered;
    bool failed = false;
    std::string error;               // the first failure, said by the run's own code
    CThreadFailure threadFailure;    // or the first one its threads handed over
    bool failedInThread = false;

    template <class Predicate>
    bool waitFor(Predicate ready)
    {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return failed || ready(); });
        return !failed;
    }
    template <class Update>
    void update(Update apply)
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            apply();
        }
        changed.notify_all();
    }
    void fail(const std::string& why)
    {
        update([&] {
            if (!failed)
                error = why;
            failed = true;
        });
    }
    // The run's threads' stop: called where a failure is handled and while unwinding, so it keeps
    // the failure as it came, neither allocating nor throwing.
    void stop(const CThreadFailure& why) noexcept
    {
        update([&] {
            if (!failed) {
                threadFailure = why;
                failedInThread = true;
            }
            failed = true;
        });
    }
    // Once the threads are joined.
    std::string errorText() const { return failedInThread ? describe(threadFailure) : error; }
};

size_t CStreamingRender::expectedRowBytes(uint32_t sourceWidth, uint32_t sourceHeight, uint32_t sourcePixelBytes,
                                          bool decodesInBands, bool holdsOutput, uint32_t outputPixelBytes)
{
    const size_t width = std::max<uint32_t>(1, sourceWidth);
    const size_t converted = size_t(rowsConvertedAhead(sourceWidth, sourceHeight, holdsOutput)) * kConvertedPixelBytes;
    const size_t decodeRing = decodesInBands ? size_t(sourcePixelBytes) * kDecodeBand * kDecodeSlots : 0;
    const size_t renderRing = holdsOutput ? 0 : size_t(outputPixelBytes) * kRenderBand * kRenderSlots;
    return width * (converted + decodeRing + renderRing + kTileAndCodecBytesPerColumn);
}

CStreamingRender::CStreamingRender(const Target& target, int scale)
    : m_strips(std::make_unique<CStripRenderer>(target, scale))
{
    m_targetSource = m_strips->m_source;
    const int sourceHeight = m_targetSource->height();
    m_pending = m_targetSource->pendingConversion();
    if (m_pending && !m_strips->readsWholeSource()) {
        for (EBands shape : {EBands::RowsDown, EBands::RowsUp, EBands::ColumnsRight, EBands::ColumnsLeft}) {
            auto plan = std::make_unique<CPlan>(*m_strips, shape, sourceHeight);
            if (plan->readsTopDown()) {
                m_plan = std::move(plan);
                m_bands = shape;
                break;
            }
        }
    }
    if (m_plan) {
        const CPendingConversion& pending = *m_pending;
        const bool decoded = pending.buffer.isValid();
        const uint32_t width = decoded ? pending.buffer.width : pending.width;
        const uint32_t height = decoded ? pending.buffer.height : pending.height;
        const uint32_t channels = decoded ? pending.buffer.channels : pending.channels;
        m_bandSource = CRenderSourceBands::createConverting(width, height, channels, pending.conversion,
                                                            m_targetSource->iccProfile(),
                                                            m_targetSource->exifOrientation(), nullptr);
        if (m_bandSource) {
            // The identity and camera data the target's pipeline was prepared with.
            m_bandSource->setContentId(m_targetSource->contentId());
            const_cast<CRenderSource&>(*m_bandSource->source()).m_raw = m_targetSource->m_raw; // read by no one yet
            m_strips.reset(new CStripRenderer(target, scale, m_bandSource->source()));
            m_convertsInBands = true;
            return;
        }
        m_plan.reset(); // logged; the target's source converts whole
    }
    // The target's source as it is: converted already, or converted whole by the first band.
    m_pending.reset();
    m_bands = EBands::RowsDown;
    m_plan = std::make_unique<CPlan>(*m_strips, EBands::RowsDown, sourceHeight);
}

CStreamingRender::~CStreamingRender() = default;

Size CStreamingRender::outputSize() const
{
    return m_strips->outputSize();
}

bool CStreamingRender::run(int sampleType, int layout, const FRowSink& sink, Progress* progress)
{
    return runGuarded(sampleType, layout, &sink, nullptr, progress);
}

bool CStreamingRender::renderInto(COutputBuffer& pixels, Progress* progress)
{
    return runGuarded(pixels.sampleType, pixels.layout, nullptr, &pixels, progress);
}

bool CStreamingRender::runGuarded(int sampleType, int layout, const FRowSink* sink, COutputBuffer* whole,
                                  Progress* progress)
{
    // What throws on this thread (memory for the output, a sink) fails the run; the run's threads
    // are joined on the way out.
    try {
        return runBands(sampleType, layout, sink, whole, progress);
    } catch (...) {
        m_error = "the render failed: " + describeFailure(std::current_exception());
        engineLog(ELogLevel::Warning, "streaming render: %s", m_error.c_str());
        return false;
    }
}

bool CStreamingRender::runBands(int sampleType, int layout, const FRowSink* sink, COutputBuffer* whole,
                                Progress* progress)
{
    m_error.clear();
    if (m_ran) {
        m_error = "a streaming render runs once";
        return false;
    }
    m_ran = true;
    const Size size = outputSize();
    const int width = size.Width();
    const int height = size.Height();
    if ((sampleType != 1 && sampleType != 2 && sampleType != 4) || (layout != 1 && layout != 9) || width <= 0
        || height <= 0) {
        m_error = "no output to render";
        return false;
    }
    const size_t pixelBytes = size_t(layout == 1 ? 1 : 3) * (sampleType == 1 ? 1 : 2);
    if (whole && (whole->width != width || whole->height != height || !whole->data
                  || whole->strideBytes < pixelBytes * size_t(width))) {
        m_error = "the buffer does not fit the output";
        return false;
    }
    const CPlan& plan = *m_plan;
    const int bandCount = int(plan.bands.size());
    const bool held = whole || holdsOutput();
    // Every byte of the output is rendered before it is read, so the memory is not cleared first.
    // A whole output held takes fresh pages, in huge pages from 2 MiB (Codecs::CPixelMemory): a
    // few faults a megabyte instead of hundreds.
    std::shared_ptr<Codecs::CPixelMemory> heldMemory;
    std::unique_ptr<uint8_t[]> ring;
    uint8_t* heldData = whole ? whole->data : nullptr;
    const size_t outStride = whole ? whole->strideBytes : pixelBytes * size_t(width);
    if (held && !whole) {
        heldMemory = Codecs::CPixelMemory::allocate(outStride * size_t(height), Codecs::CPixelMemory::EPages::MappedOnWrite);
        if (!heldMemory)
            throw std::bad_alloc();
        heldData = heldMemory->data();
    } else if (!held) {
        ring = std::make_unique_for_overwrite<uint8_t[]>(outStride * size_t(kRenderBand) * kRenderSlots);
    }

    CRun state;
    state.rendered.assign(size_t(bandCount), 0);
    const CPendingConversion* pending = m_convertsInBands ? m_pending.get() : nullptr;
    const uint32_t sourceHeight = uint32_t(m_targetSource->height());
    if (!pending)
        state.decodedRows = state.consumedRows = sourceHeight;

    // ---- decode: the rows of a picture not decoded yet, into a ring of bands ----
    std::unique_ptr<IRowReader> reader;
    std::vector<uint8_t> decodeRing;
    size_t inStride = 0;
    if (pending) {
        const bool decoded = pending->buffer.isValid();
        inStride = decoded ? pending->buffer.strideBytes
                           : size_t(pending->width) * pending->channels * (pending->bitsPerSample / 8);
        if (decoded) {
            state.decodedRows = sourceHeight;
        } else {
            reader = pending->openRows ? pending->openRows() : nullptr;
            if (!reader) {
                m_error = "the picture cannot be read";
                return false;
            }
            decodeRing.resize(inStride * kDecodeBand * kDecodeSlots);
        }
    }
    // Decoded bands up to the last row any band reads.
    const uint32_t decodeBands = plan.neededEnd == 0 ? 0 : (plan.neededEnd - 1) / kDecodeBand + 1;
    // A small picture converted whole takes little memory: it is converted as fast as it is read,
    // so its few bands never wait on one another's rows.
    const uint32_t rowsAhead = rowsConvertedAhead(uint32_t(std::max(1, m_targetSource->width())), sourceHeight, held);
    uint32_t releasedEnd = 0;
    uint32_t convertedEnd = 0;
    std::atomic<int> nextBand{0};
    IStreamingRenderCalls& calls = streamingRenderCalls();

    // Declared after everything its threads use, so it is gone, and they are joined, first.
    CJoiningThreads threads([&state](const CThreadFailure& why) { state.stop(why); });

    // ---- decode: the rows of a picture not decoded yet, into a ring of bands ----
    if (reader) {
        threads.start("the decode", [&] {
            for (uint32_t band = 0; band < decodeBands; ++band) {
                // The slot's previous band must have been converted.
                if (!state.waitFor([&] {
                        return band < kDecodeSlots || state.consumedRows >= (band - kDecodeSlots + 1) * kDecodeBand;
                    }))
                    return;
                uint8_t* slot = decodeRing.data() + inStride * kDecodeBand * (band % kDecodeSlots);
                uint32_t decoded = 0;
                std::string error;
                if (!reader->readRows(slot, inStride, kDecodeBand, decoded, error) || decoded == 0) {
                    state.fail("the picture is corrupt: " + error);
                    return;
                }
                state.update([&] { state.decodedRows += decoded; });
            }
        });
    }

    // ---- convert: decoded rows into the band source, a window ahead of the renders ----
    if (pending) {
        threads.start("the conversion", [&] {
            for (uint32_t band = 0; band < decodeBands; ++band) {
                const uint32_t first = band * kDecodeBand;
                const uint32_t rows = std::min(kDecodeBand, sourceHeight - first);
                // Converting far ahead of the renders would only hold memory: stay a window ahead
                // of the rows still read, or as far as the next band to finish needs.
                if (!state.waitFor([&] {
                        const size_t next = size_t(std::min(state.completed, bandCount));
                        const uint32_t needed = next < size_t(bandCount) ? uint32_t(plan.rows[next].second)
                                                                         : plan.neededEnd;
                        const uint32_t limit = std::max(uint32_t(plan.firstFrom[next]) + rowsAhead, needed);
                        return state.decodedRows >= first + rows && (first < limit || first <= plan.neededBegin);
                    }))
                    return;
                const uint32_t from = std::max(first, plan.neededBegin);
                const uint32_t to = std::min(first + rows, plan.neededEnd);
                if (to > from) {
                    const uint8_t* samples =
                        reader ? decodeRing.data() + inStride * kDecodeBand * (band % kDecodeSlots)
                                     + inStride * (from - first)
                               : pending->buffer.row(from);
                    m_bandSource->convertRows(from, to - from, samples, inStride);
                }
                state.update([&] {
                    state.consumedRows = first + rows;
                    if (to > from) {
                        convertedEnd = to;
                        m_mostRowsHeld = std::max(m_mostRowsHeld, convertedEnd - std::max(releasedEnd, plan.neededBegin));
                    }
                });
            }
            // Rows below the last one read are neither decoded nor converted.
            state.update([&] { state.consumedRows = sourceHeight; });
        });
    }

    // ---- render: two bands at once, each on all cores ----
    auto renderLoop = [&] {
        for (;;) {
            const int band = nextBand.fetch_add(1);
            if (band >= bandCount)
                return;
            const uint32_t endRow = uint32_t(plan.rows[size_t(band)].second);
            if (!state.waitFor([&] { return state.consumedRows >= endRow; }))
                return;
            if (!held && !state.waitFor([&] { return state.completed > band - kRenderSlots; }))
                return;
            const CBand& rect = plan.bands[size_t(band)];
            uint8_t* target = held ? heldData + outStride * size_t(rect.y) + pixelBytes * size_t(rect.x)
                                   : ring.get() + outStride * kRenderBand * size_t(band % kRenderSlots);
            COutputBuffer buffer{sampleType, layout, rect.width, rect.height, outStride, target};
            calls.beforeBand(band);
            if (!m_strips->render(rect.x, rect.y, rect.width, rect.height, buffer, progress)) {
                const bool stopped = progress && progress->TestCancel();
                state.fail(stopped ? "the render was cancelled" : "the render of a band failed");
                return;
            }
            state.update([&] { state.rendered[size_t(band)] = 1; });
        }
    };
    for (int i = 0; i < kRenderThreads; ++i)
        threads.start("the render", renderLoop);

    // ---- hand on: the bands in order, rows no later band reads given back ----
    bool ok = true;
    for (int band = 0; band < bandCount && ok; ++band) {
        if (progress && progress->TestCancel()) {
            state.fail("the render was cancelled");
            ok = false;
            break;
        }
        if (!state.waitFor([&] { return state.rendered[size_t(band)] != 0; })) {
            ok = false;
            break;
        }
        calls.beforeHandOn(band);
        if (!held) {
            const CBand& rect = plan.bands[size_t(band)];
            if (sink && !(*sink)(ring.get() + outStride * kRenderBand * size_t(band % kRenderSlots), outStride,
                                 rect.height)) {
                state.fail("the rows could not be written");
                ok = false;
                break;
            }
        }
        if (m_convertsInBands) {
            const uint32_t release = uint32_t(plan.firstFrom[size_t(band) + 1]);
            m_bandSource->releaseRowsBefore(release);
            state.update([&] { releasedEnd = std::max(releasedEnd, release); });
        }
        state.update([&] { state.completed = band + 1; });
        if (progress)
            progress->SetProgress(double(band + 1) / bandCount);
    }
    if (!ok)
        state.fail("the render stopped");
    threads.joinAll();
    if (!ok || state.failed) {
        m_error = state.errorText();
        engineLog(ELogLevel::Warning, "streaming render: %s", m_error.c_str());
        return false;
    }
    // A held output goes on once every band is in.
    if (held && sink) {
        for (int y = 0; y < height; y += kRenderBand) {
            if (progress && progress->TestCancel()) {
                m_error = "the render was cancelled";
                return false;
            }
            if (!(*sink)(heldData + outStride * size_t(y), outStride, std::min(kRenderBand, height - y))) {
                m_error = "the rows could not be written";
                return false;
            }
        }
    }
    return true;
}

} // namespace Qov
