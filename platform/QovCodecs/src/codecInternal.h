#pragma once

// Decoder and encoder functions shared inside the codec layer (not for callers).

#include <QovCodecs/codecLog.h>
#include <QovCodecs/codecTypes.h>

#include <cstdio>
#include <memory>
#include <string>

namespace Qov::Codecs::Internal {

// Rows decoded between two polls of the cancellation callback.
constexpr uint32_t kCancelPollRows = 16;

inline bool cancelled(const CCancelCallback& cancel)
{
    return cancel && cancel();
}
CStatus cancelledStatus();

// ---- JPEG (libjpeg-turbo) ----
// Size and components from the header only.
CStatus readJpegHeader(const uint8_t* data, size_t size, uint32_t& width, uint32_t& height);
// Decodes to 8-bit RGB at scaleEighths/8 of the size by DCT scaling (sides rounded up); 8, or any
// value outside 1..7, decodes every pixel.
CStatus decodeJpeg(const uint8_t* data, size_t size, uint32_t scaleEighths, const CCancelCallback& cancel,
                   CImageBuffer& image);
// The smallest power-of-two scale in eighths (1, 2, 4 or 8), the fastest to decode, whose decode
// keeps the long side at least minLongSide.
uint32_t jpegScaleForLongSide(uint32_t width, uint32_t height, uint32_t minLongSide);
// The smallest scale in eighths (1..8) whose decode keeps the long side at least minLongSide.
uint32_t jpegEighthsForLongSide(uint32_t width, uint32_t height, uint32_t minLongSide);

// ---- TIFF (libtiff) ----
CStatus readTiffInfo(const uint8_t* data, size_t size, CMetadata& metadata);
// Decodes the picture: 16-bit data stays 16-bit RGB, everything else becomes 8-bit RGB. With
// minLongSide, the smallest reduced image of the file whose long side reaches it, or the picture
// reduced by the largest whole factor that keeps it: each output pixel the mean of a block of the
// file's pixels, the memory that of the reduced picture (0: every pixel).
CStatus decodeTiff(const uint8_t* data, size_t size, uint32_t minLongSide, const CCancelCallback& cancel,
                   CImageBuffer& image);
// The same of a TIFF read from an open file of `size` bytes as the decoder asks for its parts: a
// strip or tile at a time, never the whole file.
CStatus readTiffInfoOfFile(int fd, uint64_t size, CMetadata& metadata);
CStatus decodeTiffFile(int fd, uint64_t size, uint32_t minLongSide, const CCancelCallback& cancel,
                       CImageBuffer& image);

// ---- Camera raw (LibRaw) ----
// True when LibRaw identifies the content as a raw it can decode; dng tells DNG apart.
bool identifyRaw(const uint8_t* data, size_t size, bool& dng);
// LibRaw opened on the content once, for the calls below that would each open it again (a large
// object, cleared and identified afresh each time); `data` stays alive while it is used.
struct COpenedRaw;
struct COpenedRawDeleter
{
    void operator()(COpenedRaw* raw) const;
};
using COpenedRawPtr = std::unique_ptr<COpenedRaw, COpenedRawDeleter>;
// Null when the content is not a raw LibRaw decodes (identifyRaw false).
COpenedRawPtr openIdentifiedRaw(const uint8_t* data, size_t size, bool& dng);
// What readRawInfo reads, from the opened raw.
void readRawInfo(const COpenedRaw& raw, CMetadata& metadata);
// The same for a file on disk, reading only what identification needs.
bool identifyRawFile(const std::string& path, bool& dng);
CStatus readRawInfo(const uint8_t* data, size_t size, CMetadata& metadata);
// The embedded thumbnail decoded to 8-bit RGB (a JPEG one DCT-scaled down while its long side stays
// at least minLongSide); Unsupported when the file has none.
CStatus decodeRawThumbnail(const uint8_t* data, size_t size, uint32_t minLongSide, const CCancelCallback& cancel,
                           CImageBuffer& image);
// linear: 16-bit linear output without LibRaw's brightening; defaultBrightness then brings it to
// LibRaw's default brightness with rolled-off highlights (rawBrightness.h).
CStatus decodeRaw(const uint8_t* data, size_t size, bool halfSize, bool linear, bool defaultBrightness,
                  const CCancelCallback& cancel, CImageBuffer& image, CMetadata& metadata);
// The same with the raw opened already (of the same `data`); a half-size decode opens it again.
CStatus decodeRaw(COpenedRawPtr opened, const uint8_t* data, size_t size, bool halfSize, bool linear,
                  bool defaultBrightness, const CCancelCallback& cancel, CImageBuffer& image, CMetadata& metadata);

// ---- Previews embedded in JPEG/TIFF (exiv2) ----
// The largest preview whose long side reaches minLongSide, as JPEG bytes; false when none.
bool largestExifPreview(const uint8_t* data, size_t size, uint32_t minLongSide, std::vector<uint8_t>& jpeg);
// The same, and readMetadata, of a file exiv2 reads itself (only the parts it parses).
bool largestExifPreviewOfFile(const std::string& path, uint32_t minLongSide, std::vector<uint8_t>& jpeg);
CStatus readMetadataOfFile(const std::string& path, CMetadata& metadata);

// ---- Metadata writing (exiv2) ----
class CFileReplacement;
// Writes EXIF (orientation 1, software tag, pixel size) into the finished JPEG or TIFF file being
// written for a save, rewriting it through `file`.
CStatus writeExifToFile(CFileReplacement& file, const std::vector<uint8_t>& exif, const std::string& software,
                        uint32_t width, uint32_t height);

// The same EXIF as an EXIF block in TIFF byte form (little-endian), for an APP1 marker written
// while encoding: at most `maxBytes`, the longest tags carried over from `exif` left out until it
// fits; the log names the tags left out of the file at `path`.
CStatus exifBlockForSave(const std::vector<uint8_t>& exif, const std::string& software, uint32_t width, uint32_t height,
                         size_t maxBytes, const std::string& path, std::vector<uint8_t>& block);

// ---- The layer's log (codecLog.h) ----
void logLine(ELogLevel level, const std::string& line);

// ---- Saving through a temporary file (fileReplacement.h) ----
// The suffix of the file name in `path` from its last dot (".jpg"), empty when the name has none;
// a dot in a folder's name is no suffix.
std::string fileSuffix(const std::string& path);
// Creates a private temporary file beside `path`, named after it, the process and ending in
// `suffix`; `temp` receives its name and `fd` its descriptor. Temporary files that saves of ended
// processes left in that folder are removed first.
CStatus createTempBeside(const std::string& path, const std::string& suffix, std::string& temp, int& fd);

// The record of saves under way (saveRecord.h): an entry for the temporary files named
// `tempPrefix`..., written before the file is created (empty when no record is kept); the
// temporary file made for it (empty: none was made, the entry goes); the end of a save whose
// temporary file was renamed into place.
std::string recordSaveStart(const std::string& tempPrefix);
void recordSaveTemp(const std::string& entry, const std::string& temp);
void recordSaveEnd(const std::string& temp);

// Reduces a 16-bit buffer to 8 bits (rounded); an 8-bit buffer is returned as is.
CImageBuffer to8Bit(const CImageBuffer& image);

} // namespace Qov::Codecs::Internal
