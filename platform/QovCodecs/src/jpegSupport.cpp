#include "jpegSupport.h"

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

void onJpegMessage(j_common_ptr info, int level)
{
    // Level -1 is a warning about the data. A file that ends early is reported as corrupt rather
    // than shown half grey; other warnings (extraneous bytes) are tolerated as viewers do.
    auto* error = reinterpret_cast<CJpegError*>(info->err);
    if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF) {
        error->truncated = true;
    }
}

} // namespace

void initJpegError(CJpegError& error)
{
    jpeg_std_error(&error.manager);
    error.manager.error_exit = onJpegError;
    error.manager.emit_message = onJpegMessage;
    error.message[0] = '\0';
    error.truncated = false;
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
