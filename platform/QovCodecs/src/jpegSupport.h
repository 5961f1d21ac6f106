#pragma once

// What the whole-image and the band-wise JPEG code share: the error handling around libjpeg-turbo
// and the conversion of its CMYK rows. libjpeg reports fatal errors through a callback that must
// not return; onJpegError jumps back to the setjmp frame kept in CJpegError.

#include <QovCodecs/codecTypes.h>

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace Qov::Codecs::Internal {

struct CJpegError
{
    jpeg_error_mgr manager;
    jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    bool truncated; // the data ended early (libjpeg only warns)
};

// Sets up `error` with the handlers below; the caller points its decoder's or encoder's err at
// error.manager.
void initJpegError(CJpegError& error);

// A progress monitor for decoders that stops files with too many progressive scans.
void onJpegProgress(j_common_ptr info);

CStatus jpegCorrupt(const char* what);

// Adobe CMYK JPEGs store inverted values: the visible value is C * K / 255 per channel.
void cmykRowToRgb(const uint8_t* cmyk, uint8_t* rgb, uint32_t width);

} // namespace Qov::Codecs::Internal
