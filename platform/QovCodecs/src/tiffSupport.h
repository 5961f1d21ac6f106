#pragma once

// libtiff glue shared by the TIFF reader and writer: a TIFF held in memory, and message sinks that
// keep libtiff's errors with the handle instead of printing them.

#include "codecInternal.h"

#include <cstdarg>
#include <string>
#include <tiffio.h>

namespace Qov::Codecs::Internal {

// A TIFF file read through libtiff's client procedures: its bytes in memory, or an open file
// (fd) read where libtiff asks; and the last error libtiff reported for the handle.
struct CMemoryFile
{
    const uint8_t* data = nullptr;
    uint64_t size = 0;
    uint64_t position = 0;
    std::string lastError;
    int fd = -1;
};

int onTiffError(TIFF*, void* userData, const char* module, const char* format, va_list args);
int onTiffWarning(TIFF*, void*, const char*, const char*, va_list);

// Opens the TIFF; bytes in memory are read in place (libtiff decodes strips from them without
// copying them). Null with a status when libtiff refuses it.
TIFF* openMemoryTiff(CMemoryFile& file, CStatus& status);

struct CTiffCloser
{
    TIFF* tiff;
    ~CTiffCloser() { TIFFClose(tiff); }
};

// "TIFF data is corrupt: <what>", with libtiff's last message.
CStatus tiffCorrupt(const CMemoryFile& file, const char* what);

} // namespace Qov::Codecs::Internal
