#pragma once

// Entry points of the codec layer: format detection, the three loads (information, embedded
// preview, full decode) and saving. Every call reports through a CStatus and never throws; bad
// input gives a status with a message. All functions may be called from several threads at once.

#include <QovCodecs/codecTypes.h>

#include <string>
#include <optional>
#include <string_view>
#include <utility>

namespace Qov::Codecs {

// ---- Formats ----

// Format from the first bytes of a file. Camera raw is told apart from a plain TIFF by asking LibRaw
// to identify the whole content, so pass the whole file for TIFF-based raws.
EFileFormat detectFormat(const uint8_t* data, size_t size);
// Format of a file on disk from its content (reads the file).
EFileFormat detectFileFormat(const std::string& path);
// Format from a suffix ("jpg", ".TIFF") or a path ending in one; Unknown when not loadable.
EFileFormat formatFromExtension(std::string_view suffixOrPath);
// Lower-case suffixes without the dot that the decoders really load, and that saving writes.
const std::vector<std::string>& extensionsForLoading();
const std::vector<std::string>& extensionsForExport();

// ---- Loading ----

struct CLoadOptions
{
    bool readXmpSidecar = false;     // "<path minus suffix>.xmp", then "<path>.xmp"
    CCancelCallback cancel;          // polled per band of rows (and by LibRaw's progress callback)
    uint32_t smallMinLongSide = 256; // small load: smallest acceptable long side of a preview
    bool rawHalfSize = false;        // raw full load: half-size demosaic (fast, for small renders)
    // Full load at reduced scale for renders of at most this long side: a JPEG DCT-scaled to the
    // smallest eighth whose long side stays at least this, a raw demosaiced at half size when that
    // is still big enough, a TIFF from its own reduced image or reduced by the largest whole factor
    // that keeps it (each pixel the mean of a block). 0 decodes every pixel.
    uint32_t fullMinLongSide = 0;
    bool rawLinear = false; // raw full load: linear 16-bit output, no automatic brightening
    // With rawLinear: scaled to the brightness LibRaw gives by default (and a DNG's baseline
    // exposure), the highlights pushed past white rolled off instead of clipped.
    bool rawDefaultBrightness = false;
};

// Metadata and size without pixels.
CStatus loadInfo(const std::string& path, const CLoadOptions& options, CMetadata& metadata);
// The embedded preview (raw: LibRaw's thumbnail; JPEG/TIFF: the largest EXIF preview), or, when no
// preview has a long side of at least options.smallMinLongSide, a fast reduced decode: a JPEG
// DCT-scaled, a TIFF reduced as a full load with fullMinLongSide is.
CStatus loadSmall(const std::string& path, const CLoadOptions& options, CImageBuffer& image, CMetadata& metadata);
// The full image: JPEG 8-bit RGB, TIFF 8- or 16-bit RGB as stored, raw 16-bit RGB after demosaicing;
// smaller with options.fullMinLongSide, the metadata keeping the file's size.
CStatus loadFull(const std::string& path, const CLoadOptions& options, CImageBuffer& image, CMetadata& metadata);
// As loadFull for a full-size JPEG, but the file's bytes are kept in `encoded` instead of being
// decoded (the header is checked): decodeEncoded, or a CJpegBandDecoder over them, gives loadFull's
// pixels later. Unsupported, with nothing read into `encoded`, for any other file.
CStatus loadEncoded(const std::string& path, const CLoadOptions& options, std::vector<uint8_t>& encoded,
                    CMetadata& metadata);
// The pixels of what loadEncoded kept.
CStatus decodeEncoded(const std::vector<uint8_t>& encoded, const CCancelCallback& cancel, CImageBuffer& image);

// The same loads from memory (the file's bytes); the sidecar option is ignored.
CStatus loadInfoFromMemory(const uint8_t* data, size_t size, const CLoadOptions& options, CMetadata& metadata);
// The identity of an encoded photo (CMetadata::contentId): a hash of its size and of 4096 runs of
// bytes spread over it (all of a small file), cheap for any size. Grain and other seeded effects
// take it, so one photo shows one grain however it is decoded.
uint64_t contentIdOfEncoded(const uint8_t* data, size_t size);
CStatus loadSmallFromMemory(const uint8_t* data, size_t size, const CLoadOptions& options, CImageBuffer& image,
                            CMetadata& metadata);
CStatus loadFullFromMemory(const uint8_t* data, size_t size, const CLoadOptions& options, CImageBuffer& image,
                           CMetadata& metadata);

// Reads a whole regular file, refusing missing, empty and oversized (> maxBytes) files, and what
// is no regular file (never waiting on a pipe), with a status; nothing of a refused file is read.
CStatus readWholeFile(const std::string& path, std::vector<uint8_t>& bytes, uint64_t maxBytes = uint64_t(2) << 30);

// ---- Metadata ----

// Reads EXIF/XMP/ICC through exiv2 into metadata (fields the file lacks stay unset).
CStatus readMetadata(const uint8_t* data, size_t size, CMetadata& metadata);
// Reads only the camera's own rendering (the maker-note fields of metadata) from a file's EXIF, without
// pixels or container information: the light read for callers that look at every file they see.
CStatus readMakerRenderingOfFile(const std::string& path, CMetadata& metadata);
// Fills metadata from an EXIF blob in TIFF byte form (as CMetadata::exif holds it); the blob is kept.
CStatus metadataFromExif(const std::vector<uint8_t>& exif, CMetadata& metadata);
// The XMP sidecar a load with readXmpSidecar reads for the file at `path`: "<path minus suffix>.xmp"
// (or ".XMP"), else "<path>.xmp", the first that is a regular file; empty when there is none.
std::string xmpSidecarPath(const std::string& path);
// Reads an XMP sidecar and applies it over metadata (date, orientation, make, model, lens).
CStatus readXmpSidecar(const std::string& sidecarPath, CMetadata& metadata);
// Builds an EXIF blob (TIFF byte form) from an XMP packet, with the given pixel size and orientation
// taken from the packet; used when a host hands over only XMP.
bool exifFromXmp(const std::string& xmpPacket, uint32_t width, uint32_t height, std::vector<uint8_t>& exif);

// Changes tags of an EXIF blob (TIFF byte form) in place: the orientation (1..8), the software text
// and the pixel size, each when given. False, blob untouched, when it cannot be read or rewritten.
bool rewriteExif(std::vector<uint8_t>& exif, std::optional<uint32_t> orientation, const std::string* software,
                 std::optional<std::pair<uint32_t, uint32_t>> pixelSize);

// ---- Saving ----

enum class ESaveFormat
{
    Jpeg,
    Tiff
};

struct CSaveOptions
{
    int jpegQuality = 90;            // 1..100
    bool tiffCompression = false;    // deflate when on
    bool tiffForce8Bits = false;     // write 8-bit even from a 16-bit buffer
    std::string softwareTag;         // written as the EXIF/TIFF Software tag when not empty
    bool writeExif = true;           // copy `exif` (orientation reset to 1)
    std::vector<uint8_t> exif;       // source EXIF in TIFF byte form, may be empty
    std::vector<uint8_t> iccProfile; // embedded when not empty
    CCancelCallback cancel;
};

// Format from the path's suffix (jpg/jpeg/jpe, tif/tiff).
bool saveFormatFromPath(std::string_view path, ESaveFormat& format);
// Writes an 8- or 16-bit RGB or gray buffer to a temporary file beside `path`, adds the metadata,
// then renames it over `path` (over the file a link at `path` names). On any failure the temporary
// file is removed and `path` is untouched. The file is synced to the disk, with its metadata, before
// the rename, and the folder after it, a new file as one that replaces another; every write, close
// and sync is checked.
CStatus saveImage(const std::string& path, const CImageBuffer& image, const CSaveOptions& options);

} // namespace Qov::Codecs
