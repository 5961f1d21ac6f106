/*
 * Reads as much of a picture file as its decoder needs and gives the file a content id.
 * readEncodedFile() opens the file, reads a first piece and, for a JPEG, lets jpegPartLength()
 * walk the markers, doubling the amount read until the wanted part is complete; other formats are
 * read whole. The id is computed from memory when the whole file is there and from the open
 * descriptor otherwise, through the same sampling, so both ways give the same value. Reads use
 * explicit offsets and do not depend on the descriptor's position.
 */
#include "encodedFile.h"

#include <QovCodecs/codecs.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Qov::Codecs {

namespace {

constexpr uint64_t kMaxReadBytes = uint64_t(2) << 30;
constexpr size_t kIdSamples = 4096;
constexpr size_t kIdRun = 16;

// FNV-1a over the size and the sampled runs; `readRun(offset, count, out)` gives the bytes.
template <typename TReadRun>
uint64_t sampledContentId(uint64_t size, TReadRun readRun)
{
    uint64_t hash = 0xcbf29ce484222325ull;
    auto add = [&hash](const uint8_t* bytes, size_t count) {
        for (size_t i = 0; i < count; ++i) {
            hash ^= bytes[i];
            hash *= 0x100000001b3ull;
        }
    };
    // The size goes in first, so files that agree in their sampled bytes but differ in length
    // still feed different input to the hash.
    add(reinterpret_cast<const uint8_t*>(&size), sizeof(size));
    uint8_t run[kIdRun];
    // Up to 65536 bytes (4096 * 16) the content is hashed in full, with a shorter last run where
    // needed.
    if (size <= kIdSamples * kIdRun) {
        for (uint64_t offset = 0; offset < size; offset += kIdRun) {
            const size_t count = size_t(std::min<uint64_t>(kIdRun, size - offset));
            if (!readRun(offset, count, run)) {
                return hash;
            }
            add(run, count);
        }
        return hash;
    }
    // Spreads 4096 runs evenly from the first byte to the last. For a size of 1000000 the offsets
    // are 0, 244, 488 and so on up to 999984, where the last run ends exactly at the end of the
    // file. Multiplying before dividing keeps the rounding from adding up.
    for (size_t i = 0; i < kIdSamples; ++i) {
        if (!readRun(i * (size - kIdRun) / (kIdSamples - 1), kIdRun, run)) {
            return hash;
        }
        add(run, kIdRun);
    }
    return hash;
}

// All or nothing: short reads are continued and interrupted ones repeated, but an end of file
// before `count` bytes is a failure.
bool readFully(int fd, uint64_t offset, uint8_t* out, size_t count)
{
    size_t done = 0;
    while (done < count) {
        const ssize_t n = ::pread(fd, out + done, count - done, off_t(offset + done));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        done += size_t(n);
    }
    return true;
}

// Grows `bytes` to `target` bytes of the file; false when the file ended or failed first (the
// bytes read are kept).
// Grows `bytes` to `target`. The fresh pages of a large read are mapped in one call before they are
// cleared and filled: on a virtual machine a fault a page costs more than clearing the page.
void growForRead(std::vector<uint8_t>& bytes, size_t target)
{
    constexpr size_t kMappedInOneCallFrom = size_t(1) << 20;
    // Only a growth that needs a new allocation qualifies. The capacity is at least the size, so
    // the subtraction cannot wrap once the first test has passed.
    if (target > bytes.capacity() && target - bytes.size() >= kMappedInOneCallFrom) {
        bytes.reserve(target);
        constexpr uintptr_t kPage = 4096;
        // madvise() needs a page-aligned start, so the range shrinks to the whole pages inside the
        // unused space: a start of 0x1010 becomes 0x2000, and the end is rounded down.
        const uintptr_t from = (reinterpret_cast<uintptr_t>(bytes.data() + bytes.size()) + kPage - 1) & ~(kPage - 1);
        const uintptr_t to = reinterpret_cast<uintptr_t>(bytes.data() + bytes.capacity()) & ~(kPage - 1);
        // Kernels before 5.14 do not know the request: the clearing then maps the pages itself.
        if (to > from)
            ::madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
    }
    bytes.resize(target);
}

// Continues at file offset bytes.size(), so `bytes` must already hold the beginning of the file,
// or nothing. A read that ends early trims the vector to what arrived, which lets the caller
// detect it by the size.
bool readUpTo(int fd, std::vector<uint8_t>& bytes, size_t target)
{
    size_t done = bytes.size();
    growForRead(bytes, target);
    while (done < target) {
        const ssize_t n = ::pread(fd, bytes.data() + done, target - done, off_t(done));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            bytes.resize(done);
            return false;
        }
        done += size_t(n);
    }
    return true;
}

bool isJpegStart(const std::vector<uint8_t>& bytes)
{
    return bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF;
}

CStatus tooLarge(const std::string& path)
{
    return CStatus::failure(EStatusCode::TooLarge, "file larger than 2 GiB: " + path);
}

} // namespace

uint64_t contentIdOfEncoded(const uint8_t* data, size_t size)
{
    return sampledContentId(size, [data](uint64_t offset, size_t count, uint8_t* out) {
        if (data) {
            std::memcpy(out, data + offset, count);
        }
        return data != nullptr;
    });
}

namespace Internal {

size_t jpegPartLength(const uint8_t* data, size_t size, EEncodedPart part)
{
    const size_t unreadable = size + 1;
    if (size < 2) {
        return 0;
    }
    if (data[0] != 0xFF || data[1] != 0xD8) {
        return unreadable;
    }
    size_t position = 2;
    for (;;) {
        // A segment's length may have carried the position past the data held so far; that asks
        // for more bytes and is not an error.
        if (position >= size) {
            return 0;
        }
        if (data[position] != 0xFF) {
            return unreadable;
        }
        size_t at = position;
        while (at < size && data[at] == 0xFF) {
            ++at; // fill bytes before a marker
        }
        if (at >= size) {
            return 0;
        }
        const uint8_t code = data[at];
        const size_t next = at + 1;
        if (code == 0xD9) {
            return next;
        }
        if (code == 0x00 || code == 0xD8) {
            return unreadable;
        }
        if ((code >= 0xD0 && code <= 0xD7) || code == 0x01) {
            position = next; // markers without a length
            continue;
        }
        if (next + 2 > size) {
            return 0;
        }
        // The length counts its own two bytes, hence the minimum of 2. With FF E0 00 10 at
        // position 2, `next` is 4, the length 16 and the following marker is expected at 20.
        const size_t length = (size_t(data[next]) << 8) | data[next + 1];
        if (length < 2) {
            return unreadable;
        }
        position = next + length;
        if (code != 0xDA) {
            continue;
        }
        if (part == EEncodedPart::Description) {
            // Here `position` is a length, not an index, so being equal to `size` means the scan
            // header is complete.
            return position <= size ? position : 0;
        }
        // The scan's entropy-coded bytes run to the next marker that is neither a stuffed 0xFF
        // nor a restart marker.
        for (;;) {
            if (position >= size) {
                return 0;
            }
            const auto* found = static_cast<const uint8_t*>(std::memchr(data + position, 0xFF, size - position));
            if (!found) {
                return 0;
            }
            const size_t marker = size_t(found - data);
            // A 0xFF as the last byte cannot be classified without its successor.
            if (marker + 1 >= size) {
                return 0;
            }
            const uint8_t following = data[marker + 1];
            // Moves on by one byte only, because after FF FF the second 0xFF may begin the real
            // marker, as in FF FF D9.
            if (following == 0x00 || (following >= 0xD0 && following <= 0xD7) || following == 0xFF) {
                position = marker + 1;
                continue;
            }
            // Returns to the outer walk, which ends at an end-of-image marker or passes further
            // tables and scans, as progressive pictures have.
            position = marker;
            break;
        }
    }
}

CImageFile::~CImageFile()
{
    if (fd >= 0) {
        ::close(fd);
    }
}

// Expects a CImageFile with no descriptor open, since `fd` is overwritten. When a later check
// fails the descriptor stays in `file`, whose destructor closes it.
CStatus openImageFile(const std::string& path, CImageFile& file)
{
    // Not waiting on the open: a pipe with no writer would hold it for ever.
    file.fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (file.fd < 0) {
        return CStatus::failure(EStatusCode::FileNotFound, "cannot open " + path + ": " + std::strerror(errno));
    }
    struct stat info
    {
    };
    // Examines the opened descriptor rather than the path, so the answer concerns the very file
    // that will be read.
    if (::fstat(file.fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        return CStatus::failure(EStatusCode::FileNotFound, "not a regular file: " + path);
    }
    file.size = uint64_t(info.st_size);
    if (file.size == 0) {
        return CStatus::failure(EStatusCode::EmptyFile, "the file is empty: " + path);
    }
    return CStatus::success();
}

uint64_t contentIdOfFile(const CImageFile& file)
{
    const int fd = file.fd;
    return sampledContentId(
        file.size, [fd](uint64_t offset, size_t count, uint8_t* out) { return readFully(fd, offset, out, count); });
}

std::vector<uint8_t> headOfFile(const CImageFile& file, size_t count)
{
    std::vector<uint8_t> head;
    readUpTo(file.fd, head, size_t(std::min<uint64_t>(count, file.size)));
    return head;
}

CStatus readEncodedFile(const std::string& path, EEncodedPart part, CEncodedFile& file)
{
    file = CEncodedFile();
    CImageFile opened;
    const CStatus status = openImageFile(path, opened);
    if (!status.ok()) {
        return status;
    }
    const int fd = opened.fd;
    file.fileSize = opened.size;
    constexpr size_t kFirstRead = size_t(256) << 10;
    size_t target = size_t(std::min<uint64_t>(file.fileSize, kFirstRead));
    readUpTo(fd, file.bytes, target);
    if (isJpegStart(file.bytes)) {
        for (;;) {
            const size_t length = jpegPartLength(file.bytes.data(), file.bytes.size(), part);
            // Drops whatever was read beyond the wanted part.
            if (length > 0 && length <= file.bytes.size()) {
                file.bytes.resize(length);
                break;
            }
            if (length > file.bytes.size()) {
                // A stream the walk cannot follow: the decoder reads the whole file and says
                // what it makes of it.
                if (file.fileSize > kMaxReadBytes) {
                    return tooLarge(path);
                }
                readUpTo(fd, file.bytes, size_t(file.fileSize));
                break;
            }
            // The first test catches a read that came back short, which would otherwise repeat
            // without end.
            if (file.bytes.size() < target || file.bytes.size() >= file.fileSize) {
                break; // the file ends before the stream does: all of it is read
            }
            // Grows from 256 KiB to 512 KiB, 1 MiB and onwards, capped at the file size. A file
            // over 2 GiB is thus accepted if its wanted part ends within the first 2 GiB.
            target = size_t(std::min<uint64_t>(file.fileSize, uint64_t(target) * 2));
            if (target > kMaxReadBytes) {
                return tooLarge(path);
            }
            readUpTo(fd, file.bytes, target);
        }
    } else if (file.fileSize > kMaxReadBytes) {
        return tooLarge(path);
    } else {
        readUpTo(fd, file.bytes, size_t(file.fileSize));
    }
    // openImageFile() has refused files of size zero, so this is reached when no byte could be
    // read.
    if (file.bytes.empty()) {
        return CStatus::failure(EStatusCode::EmptyFile, "the file is empty: " + path);
    }
    file.contentId = file.bytes.size() == file.fileSize ? contentIdOfEncoded(file.bytes.data(), file.bytes.size())
                                                        : contentIdOfFile(opened);
    return CStatus::success();
}

} // namespace Internal
} // namespace Qov::Codecs
