#pragma once

// What the whole-image and the band-wise JPEG code share: the error handling around libjpeg-turbo,
// the conversion of its CMYK rows and the destination of encoded bytes. libjpeg reports fatal errors through a callback that must
// not return; onJpegError jumps back to the setjmp frame kept in CJpegError.

#include <QovCodecs/codecTypes.h>

#include <csetjmp>
#include <cstdio>
#include <vector>

#include <jpeglib.h>

namespace Qov::Codecs::Internal {

struct CJpegError
{
    jpeg_error_mgr manager;
    jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    bool truncated; // the data ended early (libjpeg only warns)
    bool damaged;   // broken image data that libjpeg went past: part of the picture is missing
};

// Sets up `error` with the handlers below; the caller points its decoder's or encoder's err at
// error.manager.
void initJpegError(CJpegError& error);

// A progress monitor for decoders that stops files with too many progressive scans.
void onJpegProgress(j_common_ptr info);

CStatus jpegCorrupt(const char* what);

class CFileReplacement;

// Where an encoder's bytes go: a buffer written out through the save's file, each write checked.
// A failed write ends the encoding through the error handler; the file keeps the reason.
struct CJpegFileDestination : jpeg_destination_mgr
{
    CFileReplacement* file = nullptr;
    std::vector<JOCTET> buffer;
};

// Points `info` at `destination`, which writes into `file`; both outlive the encoding.
void setJpegFileDestination(jpeg_compress_struct& info, CJpegFileDestination& destination, CFileReplacement& file);

// Adobe CMYK JPEGs store inverted values: the visible value is C * K / 255 per channel.
void cmykRowToRgb(const uint8_t* cmyk, uint8_t* rgb, uint32_t width);

} // namespace Qov::Codecs::Internal
