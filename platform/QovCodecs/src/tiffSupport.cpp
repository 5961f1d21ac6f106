/*
 * Lets libtiff read a TIFF through callbacks whose handle is a CMemoryFile, holding either bytes
 * in memory or an open descriptor. openMemoryTiff registers the callbacks; libtiff then moves the
 * shared position through memSeek and memRead, or takes in-memory bytes directly through memMap.
 * Errors reported along the way land in lastError of the same object, from where openMemoryTiff
 * and tiffCorrupt copy them into a failure status. The CMemoryFile must outlive the returned TIFF,
 * which keeps its address.
 */
#include "tiffSupport.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace Qov::Codecs::Internal {

namespace {

// libtiff allocations are capped well above the largest strip or tile of a real image.
constexpr tmsize_t kMaxSingleAllocation = tmsize_t(1) << 30;

tmsize_t memRead(thandle_t handle, void* buffer, tmsize_t count)
{
    auto* file = static_cast<CMemoryFile*>(handle);
    // memSeek accepts positions past the end, so this test also keeps the subtraction below from
    // wrapping round.
    if (count <= 0 || file->position >= file->size) {
        return 0;
    }
    // With size 100, position 90 and count 64, n is 10: a read across the end comes back short.
    const uint64_t n = std::min<uint64_t>(uint64_t(count), file->size - file->position);
    if (file->fd < 0) {
        std::memcpy(buffer, file->data + file->position, n);
        file->position += n;
        return tmsize_t(n);
    }
    uint64_t done = 0;
    while (done < n) {
        // pread takes its own offset, so the descriptor's file offset is neither used nor moved.
        // It may deliver less than asked, hence the loop.
        const ssize_t got = ::pread(file->fd, static_cast<uint8_t*>(buffer) + done, size_t(n - done),
                                    off_t(file->position + done));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        // An error or an early end of file stops here; the bytes read so far are returned as a
        // short count.
        if (got <= 0) {
            break;
        }
        done += uint64_t(got);
    }
    file->position += done;
    return tmsize_t(done);
}

tmsize_t memWrite(thandle_t, void*, tmsize_t)
{
    return -1;
}

toff_t memSeek(thandle_t handle, toff_t offset, int whence)
{
    auto* file = static_cast<CMemoryFile*>(handle);
    uint64_t base = 0;
    if (whence == SEEK_CUR) {
        base = file->position;
    } else if (whence == SEEK_END) {
        base = file->size;
    }
    const uint64_t target = base + offset;
    if (target < base) {
        return toff_t(-1);
    }
    file->position = target;
    return target;
}

int memClose(thandle_t)
{
    // Nothing is closed: closing the TIFF leaves the descriptor open for its owner.
    return 0;
}

toff_t memSize(thandle_t handle)
{
    return static_cast<CMemoryFile*>(handle)->size;
}

// The bytes are already in memory: libtiff reads strips and tiles from them in place instead of
// copying each one into a buffer of its own (a one-strip file would be held twice).
int memMap(thandle_t handle, void** base, toff_t* size)
{
    auto* file = static_cast<CMemoryFile*>(handle);
    if (file->fd >= 0) {
        return 0; // read where asked: the file is never held whole
    }
    *base = const_cast<uint8_t*>(file->data);
    *size = file->size;
    // libtiff now holds a pointer into data, so the bytes must stay in place until the TIFF is
    // closed.
    return 1;
}

void memUnmap(thandle_t, void*, toff_t)
{
}

} // namespace

int onTiffError(TIFF*, void* userData, const char* module, const char* format, va_list args)
{
    auto* file = static_cast<CMemoryFile*>(userData);
    char text[512];
    // Longer messages are cut to 511 characters, and each new error replaces the one before.
    std::vsnprintf(text, sizeof(text), format, args);
    file->lastError = std::string(module ? module : "TIFF") + ": " + text;
    // Nonzero marks the message as handled, so libtiff doesn't pass it on to its global handler,
    // which prints.
    return 1;
}

int onTiffWarning(TIFF*, void*, const char*, const char*, va_list)
{
    return 1;
}

TIFF* openMemoryTiff(CMemoryFile& file, CStatus& status)
{
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, kMaxSingleAllocation);
    TIFFOpenOptionsSetErrorHandlerExtR(options, onTiffError, &file);
    TIFFOpenOptionsSetWarningHandlerExtR(options, onTiffWarning, &file);
    TIFF* tiff = TIFFClientOpenExt("memory", "r", &file, memRead, memWrite, memSeek, memClose, memSize, memMap,
                                   memUnmap, options);
    // libtiff has taken over the settings by now, so the options can go whether or not the open
    // succeeded.
    TIFFOpenOptionsFree(options);
    if (!tiff) {
        status = CStatus::failure(EStatusCode::Corrupt,
                                  "TIFF header or first directory is unreadable: " + file.lastError);
    }
    return tiff;
}

CStatus tiffCorrupt(const CMemoryFile& file, const char* what)
{
    std::string message = std::string("TIFF data is corrupt: ") + what;
    if (!file.lastError.empty()) {
        message += " (" + file.lastError + ")";
    }
    return CStatus::failure(EStatusCode::Corrupt, message);
}

} // namespace Qov::Codecs::Internal
