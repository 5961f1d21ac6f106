#include "jpegSupport.h"

#include "fileReplacement.h"

#include <string>

#include <jerror.h>

namespace Qov::Codecs::Internal {

namespace {

// Progressive files may carry thousands of tiny scans that make a decode take minutes; real
// encoders write about ten.
constexpr int kMaxProgressiveScans = 500;

void onJpegError(j_common_ptr info)
{
    auto* error = reinterpret_cast<CJpegError*>(info->err);
    (*info->err->format_message)(info, error->message);
    longjmp(error->jump, 1);
}

// Bytes before the end marker that the image did not need; a few are padding some writers leave.
constexpr int kPaddingBeforeEnd = 16;

// Whether a warning of libjpeg's tells of broken image data it decoded past: codes it could not
// read, a scan cut off by a marker, data out of step or left over. What it shows there is not the
// file's picture.
bool isDamageWarning(const jpeg_error_mgr& manager)
{
    switch (manager.msg_code) {
    case JWRN_HIT_MARKER:
    case JWRN_HUFF_BAD_CODE:
    case JWRN_MUST_RESYNC:
    case JWRN_NOT_SEQUENTIAL:
        return true;
    case JWRN_EXTRANEOUS_DATA:
        // i[0] bytes were skipped before the marker i[1].
        return manager.msg_parm.i[1] != 0xd9 || manager.msg_parm.i[0] > kPaddingBeforeEnd;
    default:
        return false;
    }
}

void onJpegMessage(j_common_ptr info, int level)
{
    // Level -1 is a warning about the data. A file that ends early is reported as corrupt rather
    // than shown half grey; a file whose data is broken within opens with the damage noted, so the
    // user is told part of the picture is missing; other warnings are tolerated as viewers do.
    auto* error = reinterpret_cast<CJpegError*>(info->err);
    if (level >= 0) {
        return;
    }
    if (info->err->msg_code == JWRN_JPEG_EOF) {
        error->truncated = true;
    } else if (isDamageWarning(*info->err)) {
        error->damaged = true;
    }
}

// Encoded bytes collected before each write.
constexpr size_t kDestinationBuffer = size_t(256) << 10;

CJpegFileDestination& destinationOf(j_compress_ptr info)
{
    return *static_cast<CJpegFileDestination*>(info->dest);
}

void startDestination(j_compress_ptr info)
{
    CJpegFileDestination& destination = destinationOf(info);
    destination.next_output_byte = destination.buffer.data();
    destination.free_in_buffer = destination.buffer.size();
}

// The buffer is full: the library asks for all of it to be written, whatever free_in_buffer says.
boolean writeFullBuffer(j_compress_ptr info)
{
    CJpegFileDestination& destination = destinationOf(info);
    if (!destination.file->write(destination.buffer.data(), destination.buffer.size()))
        ERREXIT(info, JERR_FILE_WRITE);
    startDestination(info);
    return TRUE;
}

void writeLastBytes(j_compress_ptr info)
{
    CJpegFileDestination& destination = destinationOf(info);
    const size_t used = destination.buffer.size() - destination.free_in_buffer;
    if (used > 0 && !destination.file->write(destination.buffer.data(), used))
        ERREXIT(info, JERR_FILE_WRITE);
}

} // namespace

void setJpegFileDestination(jpeg_compress_struct& info, CJpegFileDestination& destination, CFileReplacement& file)
{
    destination.file = &file;
    destination.buffer.resize(kDestinationBuffer);
    destination.init_destination = startDestination;
    destination.empty_output_buffer = writeFullBuffer;
    destination.term_destination = writeLastBytes;
    info.dest = &destination;
}

void initJpegError(CJpegError& error)
{
    jpeg_std_error(&error.manager);
    error.manager.error_exit = onJpegError;
    error.manager.emit_message = onJpegMessage;
    error.message[0] = '\0';
    error.truncated = false;
    error.damaged = false;
}

void onJpegProgress(j_common_ptr info)
{
    if (info->is_decompressor) {
        auto* decoder = reinterpret_cast<j_decompress_ptr>(info);
        if (decoder->progressive_mode && decoder->input_scan_number > kMaxProgressiveScans) {
            auto* error = reinterpret_cast<CJpegError*>(info->err);
            std::snprintf(error->message, sizeof(error->message), "too many progressive scans");
            longjmp(error->jump, 1);
        }
    }
}

CStatus jpegCorrupt(const char* what)
{
    return CStatus::failure(EStatusCode::Corrupt, std::string("JPEG data is corrupt: ") + what);
}

void cmykRowToRgb(const uint8_t* cmyk, uint8_t* rgb, uint32_t width)
{
    for (uint32_t x = 0; x < width; ++x) {
        const unsigned k = cmyk[4 * x + 3];
        for (int c = 0; c < 3; ++c) {
            rgb[3 * x + c] = uint8_t((cmyk[4 * x + c] * k + 127) / 255);
        }
    }
}

} // namespace Qov::Codecs::Internal
