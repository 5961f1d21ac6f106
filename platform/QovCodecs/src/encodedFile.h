#pragma once

// Reading what the decoders of a picture need from its file, once: a JPEG up to its end of image
// (or, for its description, up to the start of its pixels), never the bytes a file carries after
// it; any other picture whole.

#include "codecInternal.h"

#include <string>
#include <vector>

namespace Qov::Codecs::Internal {

enum class EEncodedPart
{
    Description, // the size and metadata: of a JPEG its segments before the first scan
    Picture,     // what a decode reads
};

struct CEncodedFile
{
    std::vector<uint8_t> bytes;
    uint64_t fileSize = 0;
    // contentIdOfEncoded of the whole file, however much of it was read.
    uint64_t contentId = 0;
};

// An image file open for reading, closed with the object.
class CImageFile final
{
public:
    CImageFile() = default;
    ~CImageFile();
    CImageFile(const CImageFile&) = delete;
    CImageFile& operator=(const CImageFile&) = delete;

    int fd = -1;
    uint64_t size = 0;
};

// Opens a regular, non-empty file without waiting on it (a pipe is refused, never waited for);
// a status that names the file otherwise.
CStatus openImageFile(const std::string& path, CImageFile& file);
// contentIdOfEncoded of the whole file, from the runs it samples.
uint64_t contentIdOfFile(const CImageFile& file);
// The file's first `count` bytes (fewer when it is shorter).
std::vector<uint8_t> headOfFile(const CImageFile& file, size_t count);

// Refuses a missing file, anything but a regular file, an empty one and one whose part to read is
// over 2 GiB, with a status that names the file.
CStatus readEncodedFile(const std::string& path, EEncodedPart part, CEncodedFile& file);

// The length of the JPEG stream at the start of `data` (through its end-of-image marker), or of
// its segments before the first scan's pixels; 0 while `data` does not hold that much yet, and
// `size` + 1 when the data is no JPEG stream the walk can follow.
size_t jpegPartLength(const uint8_t* data, size_t size, EEncodedPart part);

} // namespace Qov::Codecs::Internal
