/*
 * Turns a decoded picture into float RGB in the working colour space and serves it at full size or
 * as a pyramid of halved levels. The factories check the input and call allocate(), which sets up
 * identity, orientation, profile and level count; then they either convert at once or leave a
 * pending conversion to be used on demand. Renders come in through level(), where one call_once
 * guards the full size and another the pyramid, so each is attempted once per source. The pending
 * conversion is the state both paths share, under its own mutex: the pyramid copies the pointer to
 * it, while the full-size conversion takes it away.
 */
#include <Qov/RenderSource.h>

#include <QovCodecs/codecTypes.h>

#include "colourSpace.h"
#include "engineLog.h"
#include "operation.h"
#include "pendingConversion.h"
#include "tilePool.h"

#include <algorithm>
#include <atomic>

namespace Qov {

namespace {

// Starts at 1, so no source gets id 0. It is atomic because sources may be made on several threads
// at once.
std::atomic<uint64_t> g_nextSourceId{1};

// Gives a level its size, then its memory. On failure it returns false with the size already set
// and the memory null; level() takes null memory as a sign to fall back to a finer level.
bool allocateLevel(CFloatImage& level, int width, int height,
                   Codecs::CPixelMemory::EPages pages = Codecs::CPixelMemory::EPages::MappedAhead)
{
    // A full size laid out ahead keeps its size unwritten: others read it while it is converted.
    if (level.width != width)
        level.width = width;
    if (level.height != height)
        level.height = height;
    const Codecs::CPixelStorage block = Codecs::CPixelMemory::allocate(level.bytes(), pages);
    // An aliasing pointer: it points at the floats but shares ownership of the block, so the block
    // lives as long as the level or a copy of its pointer does.
    level.memory = block ? std::shared_ptr<float[]>(block, reinterpret_cast<float*>(block->data())) : nullptr;
    return level.memory != nullptr;
}

// Rows of one pool task. When halving pending rows it is instead the number of output rows per
// chunk, so a chunk reads up to 64 source rows.
constexpr int kRowsPerTask = 32;
constexpr char kUnusableBuffer[] = "the image buffer is empty or not 8/16-bit gray, RGB or RGBA";

// The gate for the factories that take a buffer; the row and float arithmetic further down relies
// on these limits without checking again.
bool usableBuffer(const Codecs::CImageBuffer& buffer)
{
    // The stride may be larger than the pixels need but not smaller: a 16-bit RGB row 100 pixels
    // wide needs 100 * 3 * 2 = 600 bytes. The product is formed in size_t. The limit of 65535 per
    // side keeps the later casts to int and the doubled row numbers in range.
    return buffer.isValid() && (buffer.channels == 1 || buffer.channels == 3 || buffer.channels == 4)
           && (buffer.bitsPerSample == 8 || buffer.bitsPerSample == 16)
           && buffer.strideBytes >= size_t(buffer.width) * buffer.channels * buffer.bytesPerSample()
           && buffer.width <= 65535 && buffer.height <= 65535;
}

// Returns nullptr_t so that a caller can log, fill in the optional error and return an empty
// pointer of either constness in one statement.
std::nullptr_t failSource(const char* message, std::string* error)
{
    engineLog(ELogLevel::Error, "render source: %s", message);
    if (error)
        *error = message;
    return nullptr;
}

// Hash of what makes the picture this picture: its layout, profile and a 64 x 64 grid of its stored
// pixels (every pixel of a small image). Cheap even for a large image, and the same for every
// decoding of one file.
uint64_t contentHash(const Codecs::CImageBuffer& buffer, const std::vector<uint8_t>& iccProfile)
{
    CHasher hasher;
    hasher.add(buffer.width);
    hasher.add(buffer.height);
    hasher.add(buffer.channels);
    hasher.add(buffer.bitsPerSample);
    hasher.add(iccProfile);
    constexpr uint32_t kGrid = 64;
    const size_t pixelBytes = size_t(buffer.channels) * buffer.bytesPerSample();
    const uint32_t rows = std::min(kGrid, buffer.height);
    const uint32_t columns = std::min(kGrid, buffer.width);
    for (uint32_t j = 0; j < rows; ++j) {
        // Samples the middle of each of the equal bands. With 640 rows, band 0 gives 1 * 640 / 128
        // = row 5 and band 63 gives 127 * 640 / 128 = row 635. With 40 rows there are 40 bands,
        // and band j gives (2j + 1) * 40 / 80 = row j, so no row is skipped. Columns work the same
        // way.
        const uint8_t* row = buffer.row(uint32_t((uint64_t(j) * 2 + 1) * buffer.height / (2 * rows)));
        for (uint32_t i = 0; i < columns; ++i)
            hasher.add(row + size_t((uint64_t(i) * 2 + 1) * buffer.width / (2 * columns)) * pixelBytes, pixelBytes);
    }
    return hasher.value();
}

} // namespace

// As fromBuffer(), with the camera data added afterwards. The object was created non-const in
// allocate(), which is what makes casting the const away legal.
std::shared_ptr<const CRenderSource> CRenderSource::fromRawBuffer(const Codecs::CImageBuffer& buffer,
                                                                  const std::vector<uint8_t>& iccProfile,
                                                                  uint32_t exifOrientation, const CRawCamera& camera,
                                                                  std::string* error, uint64_t contentId)
{
    std::shared_ptr<const CRenderSource> made = fromBuffer(buffer, iccProfile, exifOrientation, error, contentId);
    if (made)
        const_cast<CRenderSource&>(*made).m_raw = camera; // not shared with anyone yet
    return made;
}

// Converts before it returns, so the caller's buffer is read only during this call. A contentId of
// 0 means none was given, and the hash of the stored pixels takes its place.
std::shared_ptr<const CRenderSource> CRenderSource::fromBuffer(const Codecs::CImageBuffer& buffer,
                                                               const std::vector<uint8_t>& iccProfile,
                                                               uint32_t exifOrientation, std::string* error,
                                                               uint64_t contentId)
{
    if (!usableBuffer(buffer))
        return failSource(kUnusableBuffer, error);
    const auto conversion = CInputConversion::shared(iccProfile, buffer.bitsPerSample);
    std::shared_ptr<CRenderSource> source = allocate(buffer.width, buffer.height, *conversion, iccProfile,
                                                     exifOrientation, error);
    if (!source)
        return {};
    source->m_contentId = contentId ? contentId : contentHash(buffer, iccProfile);
    // Nothing is left in m_pending, so a later level(0) finds no work to do and returns these
    // pixels as they are.
    source->convertFullSize(buffer, *conversion);
    return source;
}

// Like fromBuffer(), but the float conversion waits until level() asks for pixels. Without a
// contentId the hash is still computed now, reading at most 64 * 64 = 4096 stored pixels.
std::shared_ptr<const CRenderSource> CRenderSource::fromBufferOnFirstUse(const Codecs::CImageBuffer& buffer,
                                                                         const std::vector<uint8_t>& iccProfile,
                                                                         uint32_t exifOrientation,
                                                                         const CRawCamera* camera, std::string* error,
                                                                         uint64_t contentId)
{
    if (!usableBuffer(buffer))
        return failSource(kUnusableBuffer, error);
    auto conversion = CInputConversion::shared(iccProfile, buffer.bitsPerSample);
    std::shared_ptr<CRenderSource> source = allocate(buffer.width, buffer.height, *conversion, iccProfile,
                                                     exifOrientation, error, EFullSize::Later);
    if (!source)
        return {};
    source->m_contentId = contentId ? contentId : contentHash(buffer, iccProfile);
    if (camera)
        source->m_raw = *camera;
    CPendingConversion pending;
    // A valid buffer decides the route: convertPending() and halveFromPending() read from it and
    // do not look at openRows.
    pending.buffer = buffer;
    pending.conversion = std::move(conversion);
    source->m_pending = std::make_shared<const CPendingConversion>(std::move(pending));
    return source;
}

// For a picture whose rows are not decoded yet. openRows can be called twice, once for the pyramid
// and once for the full size, possibly at the same time from two threads, so each call has to
// return a separate reader that begins at the first row.
std::shared_ptr<const CRenderSource> CRenderSource::fromRowsOnFirstUse(uint32_t width, uint32_t height,
                                                                       uint32_t channels, uint32_t bitsPerSample,
                                                                       const std::vector<uint8_t>& iccProfile,
                                                                       uint32_t exifOrientation, FOpenRows openRows,
                                                                       uint64_t contentId, const CRawCamera* camera,
                                                                       std::string* error)
{
    // The limits of usableBuffer(), repeated on the plain numbers because there is no buffer to
    // ask. The row function must be set too.
    if (width == 0 || height == 0 || width > 65535 || height > 65535 || (channels != 1 && channels != 3 && channels != 4)
        || (bitsPerSample != 8 && bitsPerSample != 16) || !openRows)
        return failSource(kUnusableBuffer, error);
    auto conversion = CInputConversion::shared(iccProfile, bitsPerSample);
    std::shared_ptr<CRenderSource> source = allocate(width, height, *conversion, iccProfile, exifOrientation, error,
                                                     EFullSize::Later);
    if (!source)
        return {};
    // Taken as given, even when 0: there are no pixels to hash yet.
    source->m_contentId = contentId;
    if (camera)
        source->m_raw = *camera;
    CPendingConversion pending;
    // The pending buffer is left unset, which sends both conversions to the row reader.
    pending.openRows = std::move(openRows);
    pending.width = width;
    pending.height = height;
    pending.channels = channels;
    pending.bitsPerSample = bitsPerSample;
    pending.conversion = std::move(conversion);
    source->m_pending = std::make_shared<const CPendingConversion>(std::move(pending));
    return source;
}

// Makes the full size from whichever form is pending. A failure before convertFullSize() leaves
// level 0 of such a source without memory.
bool CRenderSource::convertPending(const CPendingConversion& pending) const
{
    if (pending.buffer.isValid())
        return convertFullSize(pending.buffer, *pending.conversion);
    // Not decoded yet: every row is read first, converted whole, and let go.
    std::unique_ptr<IRowReader> reader = pending.openRows ? pending.openRows() : nullptr;
    if (!reader)
        return false;
    Codecs::CPixelStorage storage;
    Codecs::CStatus status;
    if (!Codecs::CImageBuffer::allocate(pending.width, pending.height, pending.channels, pending.bitsPerSample, storage,
                                        status))
        return false;
    // Rows are packed without padding here, so row n starts at stride * n, both for the reader and
    // for the buffer built from this storage.
    const size_t stride = size_t(pending.width) * pending.channels * (pending.bitsPerSample / 8);
    uint32_t done = 0;
    std::string error;
    while (done < pending.height) {
        uint32_t read = 0;
        // A reader may deliver fewer rows than asked, so the loop goes on from where it stopped.
        // Zero rows count as a failure even when the reader reports success; otherwise the loop
        // would not end.
        if (!reader->readRows(storage->data() + stride * done, stride, pending.height - done, read, error) || read == 0) {
            engineLog(ELogLevel::Error, "render source: the picture's rows cannot be read: %s", error.c_str());
            return false;
        }
        done += read;
    }
    const Codecs::CImageBuffer buffer = Codecs::CImageBuffer::fromStorage(
        pending.width, pending.height, pending.channels, pending.bitsPerSample, std::move(storage));
    return convertFullSize(buffer, *pending.conversion);
}

// It is const because it fills a cache on behalf of level(). It must run only once at a time for a
// source: fromBuffer() calls it before the source is shared, later calls come through
// m_fullSizeOnce.
bool CRenderSource::convertFullSize(const Codecs::CImageBuffer& buffer, const CInputConversion& conversion) const
{
    CFloatImage& full = m_levels.front();
    // Memory is obtained here only if allocate() left it out, as it does for sources converted on
    // first use.
    if (!full.memory && !allocateLevel(full, int(buffer.width), int(buffer.height)))
        return false;
    // Rounded up so that the last rows get a task: 100 rows give (100 + 31) / 32 = 4 tasks, the
    // last covering rows 96 to 99. Tasks write separate rows and need no lock.
    const int tasks = (int(buffer.height) + kRowsPerTask - 1) / kRowsPerTask;
    CTilePool::run(tasks, [&](int task) {
        const uint32_t end = std::min<uint32_t>(buffer.height, uint32_t(task + 1) * kRowsPerTask);
        for (uint32_t y = uint32_t(task) * kRowsPerTask; y < end; ++y)
            conversion.convertRow(buffer.row(y), buffer.channels, full.pixels() + size_t(y) * buffer.width * 3,
                                  buffer.width);
        return true;
    });
    return true;
}

CRenderSource::~CRenderSource() = default;

// Builds the source up to the point where only pixels are missing. The factories still have to set
// the content id, and a pending conversion if there is one, before they hand it out.
std::shared_ptr<CRenderSource> CRenderSource::allocate(uint32_t width, uint32_t height,
                                                       const CInputConversion& conversion,
                                                       const std::vector<uint8_t>& iccProfile, uint32_t exifOrientation,
                                                       std::string* error, EFullSize fullSize)
{
    if (!conversion.isValid())
        return failSource("no colour conversion to the working space could be built", error);
    // A picture without a profile also uses the fallback, but that is no surprise and gives no
    // warning.
    if (conversion.usedFallback() && !iccProfile.empty())
        engineLog(ELogLevel::Warning, "render source: the embedded profile is not a usable RGB profile, sRGB assumed");

    std::shared_ptr<CRenderSource> source(new CRenderSource);
    source->m_id = g_nextSourceId.fetch_add(1);
    // Values outside the EXIF range 1 to 8 are treated as 1, upright.
    source->m_orientation = exifOrientation >= 1 && exifOrientation <= 8 ? exifOrientation : 1;
    // Keeps the profile the pixels were really read with, so after a fallback it is sRGB and not
    // the embedded one.
    source->m_icc = conversion.usedFallback() ? srgbIcc() : iccProfile;
    int levels = 1;
    // Adds levels while the longer side keeps at least 16 pixels and the shorter at least 1. A
    // 6000 x 4000 picture gets 9 levels, the last 23 x 15, since 6000 >> 9 is 11. A 60000 x 8
    // strip stops at 4 levels, the last 7500 x 1.
    while ((std::max(width, height) >> levels) >= 16 && (std::min(width, height) >> levels) >= 1)
        ++levels;
    source->m_levelCount = levels;
    // Sized once and left so: level() returns references into this vector, and a later resize
    // could leave them dangling.
    source->m_levels.resize(size_t(levels));
    CFloatImage& full = source->m_levels.front();
    const auto pages = fullSize == EFullSize::InBands ? Codecs::CPixelMemory::EPages::MappedOnWrite
                                                      : Codecs::CPixelMemory::EPages::MappedAhead;
    // The size is known before there are pixels. Null memory beside a set size marks a full size
    // not converted yet.
    if (fullSize == EFullSize::Later) {
        full.width = int(width);
        full.height = int(height);
    } else if (!allocateLevel(full, int(width), int(height), pages)) {
        return failSource("not enough memory for the working copy of the image", error);
    }
    return source;
}

// Returns a shared copy, so the holder can go on reading the stored rows even if
// convertFullSizeOnce() empties the member meanwhile.
std::shared_ptr<const CPendingConversion> CRenderSource::pendingConversion() const
{
    std::lock_guard<std::mutex> lock(m_pendingMutex);
    return m_pending;
}

int CRenderSource::levelCount() const
{
    return m_levelCount;
}

void CRenderSource::convertFullSizeOnce() const
{
    // Threads that arrive during the conversion wait here until it ends. A failed conversion is
    // logged and not tried again, because the call still counts as done.
    std::call_once(m_fullSizeOnce, [this] {
        // Converted once; the buffer it reads is let go after.
        std::shared_ptr<const CPendingConversion> pending;
        {
            // The lock covers only the move, not the conversion, so pendingConversion() does not
            // wait for it. The emptied member tells buildPyramid() that the full size is done or
            // under way.
            std::lock_guard<std::mutex> lock(m_pendingMutex);
            pending = std::move(m_pending);
        }
        if (pending && !convertPending(*pending))
            engineLog(ELogLevel::Error, "render source: the working copy of the image could not be made");
    });
}

// Returns level n, made on first use. Negative numbers give the full size and numbers past the end
// the smallest level. The result can be a finer level than asked, or a full size without memory,
// so callers must go by its own size and memory.
const CFloatImage& CRenderSource::level(int n) const
{
    if (n <= 0) {
        convertFullSizeOnce();
        return m_levels.front();
    }
    // The first request for any reduced level builds the whole pyramid, and other threads asking
    // for one wait for it.
    std::call_once(m_pyramidOnce, [this] { buildPyramid(); });
    n = std::min(n, m_levelCount - 1);
    // A level that could not be allocated falls back to the nearest finer one.
    while (n > 0 && !m_levels[size_t(n)].memory)
        --n;
    // Needed after a fallback: a pyramid built from pending rows does not convert the full size,
    // so level 0 may still have no pixels.
    if (n == 0)
        convertFullSizeOnce();
    return m_levels[size_t(n)];
}

// Counts the float levels that exist at this moment. The stored picture held by a pending
// conversion is not included.
size_t CRenderSource::memoryBytes() const
{
    size_t total = 0;
    for (const CFloatImage& level : m_levels)
        if (level.memory)
            total += level.bytes();
    return total;
}

// Fills level 1 straight from the stored rows. The caller must have given it size and memory. On
// failure part of it may be written, so the caller has to drop it.
bool CRenderSource::halveFromPending(const CPendingConversion& pending, CFloatImage& to) const
{
    const uint32_t width = pending.buffer.isValid() ? pending.buffer.width : pending.width;
    const uint32_t height = pending.buffer.isValid() ? pending.buffer.height : pending.height;
    const uint32_t channels = pending.buffer.isValid() ? pending.buffer.channels : pending.channels;
    const uint32_t bits = pending.buffer.isValid() ? pending.buffer.bitsPerSample : pending.bitsPerSample;
    // A stored buffer can have padded rows, while rows from a reader are packed.
    const size_t stride = pending.buffer.isValid() ? pending.buffer.strideBytes
                                                   : size_t(width) * channels * (bits / 8);
    std::unique_ptr<IRowReader> reader;
    std::vector<uint8_t> chunk;
    if (!pending.buffer.isValid()) {
        reader = pending.openRows ? pending.openRows() : nullptr;
        if (!reader)
            return false;
        // Holds the 64 source rows of one chunk and is used again for the next, so memory stays
        // small however tall the picture is.
        chunk.resize(stride * size_t(2 * kRowsPerTask));
    }
    // Chunks of source rows: each pair converted into a worker's two float rows and averaged, the
    // values of a pyramid built from the converted full size.
    for (int first = 0; first < to.height; first += kRowsPerTask) {
        const int rows = std::min(kRowsPerTask, to.height - first);
        const uint32_t sourceFirst = uint32_t(2 * first);
        // A picture 101 rows high has 50 output rows. The first chunk makes rows 0 to 31 from
        // source rows 0 to 63, the second makes rows 32 to 49 from source rows 64 to 99, and the
        // odd row 100 is left out.
        const uint32_t sourceEnd = std::min(height, uint32_t(2 * (first + rows)));
        const uint8_t* base = nullptr;
        // The reader gives rows in sequence, so chunks are read in order on the calling thread;
        // only converting and averaging are spread over the pool.
        if (reader) {
            uint32_t done = 0;
            std::string error;
            while (done < sourceEnd - sourceFirst) {
                uint32_t read = 0;
                if (!reader->readRows(chunk.data() + stride * done, stride, sourceEnd - sourceFirst - done, read, error)
                    || read == 0) {
                    engineLog(ELogLevel::Error, "render source: the picture's rows cannot be read: %s", error.c_str());
                    return false;
                }
                done += read;
            }
            base = chunk.data();
        } else {
            // No copy is needed. As with a chunk, base stands for source row sourceFirst, so the
            // row numbers below are relative to it.
            base = pending.buffer.row(sourceFirst);
        }
        const CInputConversion& conversion = *pending.conversion;
        // Four output rows per task: a full chunk of 32 gives 8 tasks, and a last chunk of 18
        // gives (18 + 3) / 4 = 5, the fifth doing two rows.
        const int tasks = (rows + 3) / 4;
        CTilePool::run(tasks, [&](int task) {
            // Each worker keeps its two row buffers between tasks and saves the allocations. They
            // are resized each time because the thread may have served a picture of another width,
            // and convertRow() fills them before they are read.
            thread_local std::vector<float> a;
            thread_local std::vector<float> b;
            a.resize(size_t(width) * 3);
            b.resize(size_t(width) * 3);
            const int end = std::min(rows, (task + 1) * 4);
            for (int local = task * 4; local < end; ++local) {
                const uint32_t y = uint32_t(first + local);
                const uint32_t rowA = std::min(2 * y, height - 1) - sourceFirst;
                const uint32_t rowB = std::min(2 * y + 1, height - 1) - sourceFirst;
                conversion.convertRow(base + stride * rowA, channels, a.data(), width);
                conversion.convertRow(base + stride * rowB, channels, b.data(), width);
                float* out = to.pixels() + size_t(y) * to.width * 3;
                for (int x = 0; x < to.width; ++x) {
                    // Source columns are averaged in pairs: a width of 7 gives 3 output columns
                    // from pairs 0-1, 2-3 and 4-5, and column 6 is left out.
                    const int x0 = std::min(2 * x, int(width) - 1) * 3;
                    const int x1 = std::min(2 * x + 1, int(width) - 1) * 3;
                    for (int c = 0; c < 3; ++c)
                        out[x * 3 + c] = 0.25f * (a[size_t(x0 + c)] + a[size_t(x1 + c)] + b[size_t(x0 + c)] + b[size_t(x1 + c)]);
                }
            }
            return true;
        });
    }
    return true;
}

// Runs once, under m_pyramidOnce in level(). It stops at the first level it cannot make, leaving
// that one and the smaller ones without memory, which level() then steps over.
void CRenderSource::buildPyramid() const
{
    // A source not converted yet builds its first halved level straight from its stored rows, so a
    // preview never needs the full-size float copy beside the decoded picture; the full size is
    // converted only when a render reads it.
    std::shared_ptr<const CPendingConversion> pending = pendingConversion();
    // No conversion left pending: the full size is converted, or another thread converts it now
    // (its memory is already there), and the halving waits for it to end.
    if (!pending)
        convertFullSizeOnce();
    if (!pending && !m_levels.front().memory)
        return; // every level falls back to the full size, which tells the render it has no pixels
    // The order matters, since each level is averaged from the one before it.
    for (int n = 1; n < m_levelCount; ++n) {
        const CFloatImage& from = m_levels[size_t(n - 1)];
        CFloatImage& to = m_levels[size_t(n)];
        // The first halving of pending rows takes their size: the full size may be in the hands of
        // a render converting it.
        int fromWidth = from.width;
        int fromHeight = from.height;
        if (n == 1 && pending) {
            fromWidth = int(pending->buffer.isValid() ? pending->buffer.width : pending->width);
            fromHeight = int(pending->buffer.isValid() ? pending->buffer.height : pending->height);
        }
        // The level count from allocate() already ends before the shorter side would reach 0, so
        // repeated halving gives the sizes that count was based on.
        if (!allocateLevel(to, std::max(1, fromWidth / 2), std::max(1, fromHeight / 2))) {
            engineLog(ELogLevel::Error, "render source: not enough memory for pyramid level %d", n);
            to.memory.reset();
            return;
        }
        if (n == 1 && pending) {
            if (!halveFromPending(*pending, to)) {
                // The memory may be partly filled. Dropping it makes level() fall back to the full
                // size, which gets its own attempt at the rows.
                to.memory.reset();
                return;
            }
            continue;
        }
        // The same pairing and weights as in halveFromPending(). A change to one has to be made in
        // the other, or level 1 would depend on whether the full size was converted first.
        const int tasks = (to.height + kRowsPerTask - 1) / kRowsPerTask;
        CTilePool::run(tasks, [&](int task) {
            const int end = std::min(to.height, (task + 1) * kRowsPerTask);
            for (int y = task * kRowsPerTask; y < end; ++y) {
                const float* a = from.row(std::min(2 * y, from.height - 1));
                const float* b = from.row(std::min(2 * y + 1, from.height - 1));
                float* out = to.pixels() + size_t(y) * to.width * 3;
                for (int x = 0; x < to.width; ++x) {
                    const int x0 = std::min(2 * x, from.width - 1) * 3;
                    const int x1 = std::min(2 * x + 1, from.width - 1) * 3;
                    for (int c = 0; c < 3; ++c)
                        out[x * 3 + c] = 0.25f * (a[x0 + c] + a[x1 + c] + b[x0 + c] + b[x1 + c]);
                }
            }
            return true;
        });
    }
}

} // namespace Qov
