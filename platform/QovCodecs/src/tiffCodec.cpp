// TIFF decoding from memory and encoding to a file with libtiff. Errors and warnings go to a
// per-handle sink (never to stderr), so concurrent decodes keep their own messages.

#include "codecInternal.h"
#include "fileReplacement.h"

#include <QovCodecs/tiffStream.h>

#include <algorithm>
#include <cstdarg>
#include <cctype>
#include <cstring>
#include <sys/stat.h>
#include <tiffio.h>
#include <unistd.h>

namespace Qov::Codecs::Internal {

namespace {

// libtiff allocations are capped well above the largest strip or tile of a real image.
constexpr tmsize_t kMaxSingleAllocation = tmsize_t(1) << 30;

struct CMemoryFile
{
    const uint8_t* data = nullptr;
    uint64_t size = 0;
    uint64_t position = 0;
    std::string lastError;
};

tmsize_t memRead(thandle_t handle, void* buffer, tmsize_t count)
{
    auto* file = static_cast<CMemoryFile*>(handle);
    if (count <= 0 || file->position >= file->size) {
        return 0;
    }
    const uint64_t n = std::min<uint64_t>(uint64_t(count), file->size - file->position);
    std::memcpy(buffer, file->data + file->position, n);
    file->position += n;
    return tmsize_t(n);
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
    return 0;
}
toff_t memSize(thandle_t handle)
{
    return static_cast<CMemoryFile*>(handle)->size;
}
int memMap(thandle_t, void**, toff_t*)
{
    return 0;
}
void memUnmap(thandle_t, void*, toff_t)
{
}

int onTiffError(TIFF*, void* userData, const char* module, const char* format, va_list args)
{
    auto* file = static_cast<CMemoryFile*>(userData);
    char text[512];
    std::vsnprintf(text, sizeof(text), format, args);
    file->lastError = std::string(module ? module : "TIFF") + ": " + text;
    return 1;
}

int onTiffWarning(TIFF*, void*, const char*, const char*, va_list)
{
    return 1;
}

// Opens a TIFF held in memory; null with a status when libtiff refuses it.
TIFF* openMemoryTiff(CMemoryFile& file, CStatus& status)
{
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, kMaxSingleAllocation);
    TIFFOpenOptionsSetErrorHandlerExtR(options, onTiffError, &file);
    TIFFOpenOptionsSetWarningHandlerExtR(options, onTiffWarning, &file);
    TIFF* tiff = TIFFClientOpenExt("memory", "rm", &file, memRead, memWrite, memSeek, memClose, memSize, memMap,
                                   memUnmap, options);
    TIFFOpenOptionsFree(options);
    if (!tiff) {
        status = CStatus::failure(EStatusCode::Corrupt,
                                  "TIFF header or first directory is unreadable: " + file.lastError);
    }
    return tiff;
}

struct CTiffCloser
{
    TIFF* tiff;
    ~CTiffCloser() { TIFFClose(tiff); }
};

CStatus tiffCorrupt(const CMemoryFile& file, const char* what)
{
    std::string message = std::string("TIFF data is corrupt: ") + what;
    if (!file.lastError.empty()) {
        message += " (" + file.lastError + ")";
    }
    return CStatus::failure(EStatusCode::Corrupt, message);
}

// Copies one decoded row of `samplesPerPixel` 16-bit samples (contiguous) to RGB.
void storeRow16(const uint16_t* in, uint16_t* out, uint32_t width, uint32_t samplesPerPixel, bool gray, bool minIsWhite)
{
    for (uint32_t x = 0; x < width; ++x) {
        const uint16_t* p = in + size_t(x) * samplesPerPixel;
        if (!gray) {
            out[3 * x] = p[0];
            out[3 * x + 1] = p[1];
            out[3 * x + 2] = p[2];
        } else {
            const uint16_t v = minIsWhite ? uint16_t(65535 - p[0]) : p[0];
            out[3 * x] = out[3 * x + 1] = out[3 * x + 2] = v;
        }
    }
}

// 16-bit gray or RGB, contiguous or planar, strips or tiles, any compression libtiff decodes.
CStatus decodeTiff16(TIFF* tiff, CMemoryFile& file, uint32_t width, uint32_t height, uint16_t samplesPerPixel,
                     uint16_t planar, bool gray, bool minIsWhite, const CCancelCallback& cancel, CImageBuffer& image)
{
    CStatus status;
    CPixelStorage storage;
    if (!CImageBuffer::allocate(width, height, 3, 16, storage, status)) {
        return status;
    }
    auto* out = reinterpret_cast<uint16_t*>(storage->data());
    const size_t outStride = size_t(width) * 3;
    // Planar RGB is read plane by plane; planar gray needs only its first plane.
    const bool planarFile = planar == PLANARCONFIG_SEPARATE && samplesPerPixel > 1;
    const bool separate = planarFile && !gray;
    const uint32_t planes = separate ? 3 : 1;
    const uint32_t contigSamples = planarFile ? 1 : samplesPerPixel;

    if (TIFFIsTiled(tiff)) {
        uint32_t tileWidth = 0;
        uint32_t tileHeight = 0;
        TIFFGetField(tiff, TIFFTAG_TILEWIDTH, &tileWidth);
        TIFFGetField(tiff, TIFFTAG_TILELENGTH, &tileHeight);
        const tmsize_t tileBytes = TIFFTileSize(tiff);
        if (tileWidth == 0 || tileHeight == 0 || tileBytes <= 0
            || uint64_t(tileWidth) * tileHeight * contigSamples * 2 > uint64_t(tileBytes)) {
            return tiffCorrupt(file, "bad tile size");
        }
        std::vector<uint16_t> tile(size_t(tileBytes) / 2 + 1);
        for (uint32_t ty = 0; ty < height; ty += tileHeight) {
            if (cancelled(cancel)) {
                return cancelledStatus();
            }
            for (uint32_t tx = 0; tx < width; tx += tileWidth) {
                for (uint32_t plane = 0; plane < planes; ++plane) {
                    if (TIFFReadTile(tiff, tile.data(), tx, ty, 0, uint16_t(plane)) < 0) {
                        return tiffCorrupt(file, "a tile cannot be read");
                    }
                    const uint32_t w = std::min(tileWidth, width - tx);
                    const uint32_t h = std::min(tileHeight, height - ty);
                    for (uint32_t y = 0; y < h; ++y) {
                        const uint16_t* in = tile.data() + size_t(y) * tileWidth * contigSamples;
                        uint16_t* row = out + size_t(ty + y) * outStride + size_t(tx) * 3;
                        if (separate) {
                            for (uint32_t x = 0; x < w; ++x) {
                                row[3 * x + plane] = in[x];
                            }
                        } else {
                            storeRow16(in, row, w, contigSamples, gray, minIsWhite);
                        }
                    }
                }
            }
        }
    } else {
        const tmsize_t lineBytes = TIFFScanlineSize(tiff);
        if (lineBytes <= 0 || uint64_t(width) * contigSamples * 2 > uint64_t(lineBytes)) {
            return tiffCorrupt(file, "bad row size");
        }
        std::vector<uint16_t> line(size_t(lineBytes) / 2 + 1);
        for (uint32_t plane = 0; plane < planes; ++plane) {
            for (uint32_t y = 0; y < height; ++y) {
                if (y % kCancelPollRows == 0 && cancelled(cancel)) {
                    return cancelledStatus();
                }
                if (TIFFReadScanline(tiff, line.data(), y, uint16_t(plane)) < 0) {
                    return tiffCorrupt(file, "a row cannot be read");
                }
                uint16_t* row = out + size_t(y) * outStride;
                if (separate) {
                    for (uint32_t x = 0; x < width; ++x) {
                        row[3 * x + plane] = line[x];
                    }
                } else {
                    storeRow16(line.data(), row, width, contigSamples, gray, minIsWhite);
                }
            }
        }
    }
    image = CImageBuffer::fromStorage(width, height, 3, 16, std::move(storage));
    return CStatus::success();
}

// Every other layout (8-bit and below, palette, YCbCr, CMYK, JPEG-in-TIFF) through libtiff's RGBA
// reader, in bands of rows so cancellation is polled. The requested orientation is the file's own,
// so libtiff does not flip the rows: orientation is left to the renderer.
CStatus decodeTiffRgba(TIFF* tiff, CMemoryFile& file, uint32_t width, uint32_t height, const CCancelCallback& cancel,
                       CImageBuffer& image)
{
    char message[1024] = {};
    if (!TIFFRGBAImageOK(tiff, message)) {
        return CStatus::failure(EStatusCode::Unsupported, std::string("TIFF layout is not supported: ") + message);
    }
    TIFFRGBAImage reader;
    if (!TIFFRGBAImageBegin(&reader, tiff, 0, message)) {
        return CStatus::failure(EStatusCode::Unsupported, std::string("TIFF layout is not supported: ") + message);
    }
    struct CEnd
    {
        TIFFRGBAImage* reader;
        ~CEnd() { TIFFRGBAImageEnd(reader); }
    } end{&reader};
    reader.req_orientation = reader.orientation;

    CStatus status;
    CPixelStorage storage;
    if (!CImageBuffer::allocate(width, height, 3, 8, storage, status)) {
        return status;
    }
    constexpr uint32_t kBandRows = 64;
    std::vector<uint32_t> band(size_t(width) * kBandRows);
    for (uint32_t y = 0; y < height; y += kBandRows) {
        if (cancelled(cancel)) {
            return cancelledStatus();
        }
        const uint32_t rows = std::min(kBandRows, height - y);
        reader.row_offset = int(y);
        reader.col_offset = 0;
        if (!TIFFRGBAImageGet(&reader, band.data(), width, rows)) {
            return tiffCorrupt(file, "rows cannot be decoded");
        }
        for (uint32_t r = 0; r < rows; ++r) {
            const uint32_t* in = band.data() + size_t(r) * width;
            uint8_t* out = storage->data() + (size_t(y) + r) * width * 3;
            for (uint32_t x = 0; x < width; ++x) {
                out[3 * x] = uint8_t(TIFFGetR(in[x]));
                out[3 * x + 1] = uint8_t(TIFFGetG(in[x]));
                out[3 * x + 2] = uint8_t(TIFFGetB(in[x]));
            }
        }
    }
    image = CImageBuffer::fromStorage(width, height, 3, 8, std::move(storage));
    return CStatus::success();
}

} // namespace

CStatus readTiffInfo(const uint8_t* data, size_t size, CMetadata& metadata)
{
    CMemoryFile file{data, size, 0, {}};
    CStatus status;
    TIFF* tiff = openMemoryTiff(file, status);
    if (!tiff) {
        return status;
    }
    CTiffCloser closer{tiff};
    uint32_t width = 0;
    uint32_t height = 0;
    uint16_t bits = 8;
    uint16_t orientation = 1;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_ORIENTATION, &orientation);
    if (!checkDimensions(width, height, status)) {
        return status;
    }
    metadata.width = width;
    metadata.height = height;
    metadata.bitsPerSample = bits;
    metadata.orientation = (orientation >= 1 && orientation <= 8) ? orientation : 1;
    uint32_t iccSize = 0;
    void* icc = nullptr;
    if (metadata.iccProfile.empty() && TIFFGetField(tiff, TIFFTAG_ICCPROFILE, &iccSize, &icc) && icc && iccSize > 0) {
        const auto* bytes = static_cast<const uint8_t*>(icc);
        metadata.iccProfile.assign(bytes, bytes + iccSize);
    }
    return CStatus::success();
}

CStatus decodeTiff(const uint8_t* data, size_t size, const CCancelCallback& cancel, CImageBuffer& image)
{
    CMemoryFile file{data, size, 0, {}};
    CStatus status;
    TIFF* tiff = openMemoryTiff(file, status);
    if (!tiff) {
        return status;
    }
    CTiffCloser closer{tiff};
    uint32_t width = 0;
    uint32_t height = 0;
    uint16_t bits = 1;
    uint16_t samplesPerPixel = 1;
    uint16_t sampleFormat = SAMPLEFORMAT_UINT;
    uint16_t photometric = 0;
    uint16_t planar = PLANARCONFIG_CONTIG;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samplesPerPixel);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLEFORMAT, &sampleFormat);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &planar);
    if (!TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric)) {
        photometric = samplesPerPixel >= 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK;
    }
    if (!checkDimensions(width, height, status)) {
        return status;
    }
    if (sampleFormat == SAMPLEFORMAT_IEEEFP || bits > 16) {
        return CStatus::failure(EStatusCode::Unsupported, "TIFF with " + std::to_string(bits)
                                                              + "-bit or floating-point samples is not supported");
    }
    const bool gray16 = photometric == PHOTOMETRIC_MINISBLACK || photometric == PHOTOMETRIC_MINISWHITE;
    const bool plain16 = bits == 16 && sampleFormat == SAMPLEFORMAT_UINT
                         && ((photometric == PHOTOMETRIC_RGB && samplesPerPixel >= 3)
                             || (gray16 && samplesPerPixel >= 1));
    if (plain16) {
        return decodeTiff16(tiff, file, width, height, samplesPerPixel, planar, gray16,
                            photometric == PHOTOMETRIC_MINISWHITE, cancel, image);
    }
    return decodeTiffRgba(tiff, file, width, height, cancel, image);
}

} // namespace Qov::Codecs::Internal

namespace Qov::Codecs {

namespace {

// libtiff's file access over the save's file: writes go through it, each checked; closing is the
// file's own step (libtiff's close cannot fail).
tmsize_t saveFileRead(thandle_t handle, void* buffer, tmsize_t count)
{
    return tmsize_t(::read(static_cast<Internal::CFileReplacement*>(handle)->descriptor(), buffer, size_t(count)));
}

tmsize_t saveFileWrite(thandle_t handle, void* data, tmsize_t count)
{
    return static_cast<Internal::CFileReplacement*>(handle)->write(data, size_t(count)) ? count : tmsize_t(-1);
}

toff_t saveFileSeek(thandle_t handle, toff_t offset, int whence)
{
    return toff_t(::lseek(static_cast<Internal::CFileReplacement*>(handle)->descriptor(), off_t(offset), whence));
}

int saveFileClose(thandle_t)
{
    return 0;
}

toff_t saveFileSize(thandle_t handle)
{
    struct stat info;
    return ::fstat(static_cast<Internal::CFileReplacement*>(handle)->descriptor(), &info) == 0 ? toff_t(info.st_size)
                                                                                               : toff_t(0);
}

int saveFileMap(thandle_t, void**, toff_t*)
{
    return 0;
}

void saveFileUnmap(thandle_t, void*, toff_t) {}

} // namespace

struct CTiffStreamWriter::CState
{
    Internal::CFileReplacement file;
    TIFF* tiff = nullptr;
    Internal::CMemoryFile errors; // only its message sink is used
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t channels = 3;
    uint32_t bits = 8;   // of the rows given
    bool to8 = false;    // 16-bit rows written as 8-bit samples
    uint32_t next = 0;   // rows written
    bool addExif = false;
    std::vector<uint8_t> exif;
    std::string software;
    std::vector<uint8_t> scratch;

    void closeTiff()
    {
        if (tiff)
            TIFFClose(tiff);
        tiff = nullptr;
    }
    void discard()
    {
        closeTiff();
        file.discard();
    }
    // A libtiff failure: the file's own when a write broke it off.
    CStatus failed(const std::string& what)
    {
        discard();
        file.fail(what + " for " + file.path() + ": " + errors.lastError);
        return file.status();
    }
};

CTiffStreamWriter::CTiffStreamWriter() = default;

CTiffStreamWriter::~CTiffStreamWriter()
{
    if (m_state)
        m_state->discard();
}

CStatus CTiffStreamWriter::open(const std::string& path, uint32_t width, uint32_t height, uint32_t channels,
                                uint32_t bitsPerSample, const CSaveOptions& options, bool durable)
{
    if (m_state)
        m_state->discard();
    m_state = std::make_unique<CState>();
    if (width == 0 || height == 0 || (channels != 1 && channels != 3) || (bitsPerSample != 8 && bitsPerSample != 16))
        return CStatus::failure(EStatusCode::InvalidArgument, "TIFF saving needs a gray or RGB image");
    ESaveFormat format;
    if (!saveFormatFromPath(path, format) || format != ESaveFormat::Tiff)
        return CStatus::failure(EStatusCode::InvalidArgument, "not a TIFF file name: " + path);
    CState& state = *m_state;
    state.width = width;
    state.height = height;
    state.channels = channels;
    state.bits = bitsPerSample;
    state.to8 = options.tiffForce8Bits && bitsPerSample == 16;
    state.addExif = options.writeExif || !options.softwareTag.empty();
    if (options.writeExif)
        state.exif = options.exif;
    state.software = options.softwareTag;
    const size_t dot = path.find_last_of('.');
    std::string suffix = path.substr(dot);
    std::transform(suffix.begin(), suffix.end(), suffix.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    const CStatus created = state.file.create(path, suffix, durable);
    if (!created.ok())
        return created;

    TIFFOpenOptions* openOptions = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetErrorHandlerExtR(openOptions, Internal::onTiffError, &state.errors);
    TIFFOpenOptionsSetWarningHandlerExtR(openOptions, Internal::onTiffWarning, &state.errors);
    state.tiff = TIFFClientOpenExt(state.file.tempPath().c_str(), "w", &state.file, saveFileRead, saveFileWrite,
                                   saveFileSeek, saveFileClose, saveFileSize, saveFileMap, saveFileUnmap, openOptions);
    TIFFOpenOptionsFree(openOptions);
    if (!state.tiff)
        return state.failed("cannot start the TIFF");
    TIFF* tiff = state.tiff;
    const uint32_t written = state.to8 ? 8 : bitsPerSample;
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, uint16_t(channels));
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, uint16_t(written));
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, channels == 1 ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_RGB);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, options.tiffCompression ? COMPRESSION_ADOBE_DEFLATE : COMPRESSION_NONE);
    if (options.tiffCompression) {
        TIFFSetField(tiff, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
    }
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tiff, 0));
    if (!options.softwareTag.empty()) {
        TIFFSetField(tiff, TIFFTAG_SOFTWARE, options.softwareTag.c_str());
    }
    if (!options.iccProfile.empty()) {
        TIFFSetField(tiff, TIFFTAG_ICCPROFILE, uint32_t(options.iccProfile.size()), options.iccProfile.data());
    }
    state.scratch.resize(size_t(width) * channels * (written / 8));
    return CStatus::success();
}

uint32_t CTiffStreamWriter::nextRow() const
{
    return m_state ? m_state->next : 0;
}

CStatus CTiffStreamWriter::writeRows(const uint8_t* pixels, size_t stride, uint32_t count)
{
    if (!m_state || !m_state->tiff)
        return CStatus::failure(EStatusCode::InvalidArgument, "the TIFF writer is not open");
    CState& state = *m_state;
    if (count > state.height - state.next)
        return CStatus::failure(EStatusCode::InvalidArgument, "more rows than the image has");
    const size_t samples = size_t(state.width) * state.channels;
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* row = pixels + stride * i;
        // libtiff's predictor rewrites the row it is given, and the caller's rows are read only, so
        // each row goes through a scratch copy.
        if (state.to8) {
            const auto* in = reinterpret_cast<const uint16_t*>(row);
            for (size_t s = 0; s < samples; ++s)
                state.scratch[s] = uint8_t((uint32_t(in[s]) * 255 + 32767) / 65535);
        } else {
            std::memcpy(state.scratch.data(), row, state.scratch.size());
        }
        if (TIFFWriteScanline(state.tiff, state.scratch.data(), state.next, 0) < 0)
            return state.failed("writing TIFF rows failed");
        ++state.next;
    }
    return CStatus::success();
}

CStatus CTiffStreamWriter::finish()
{
    if (!m_state || !m_state->tiff)
        return CStatus::failure(EStatusCode::InvalidArgument, "the TIFF writer is not open");
    CState& state = *m_state;
    if (state.next < state.height)
        return CStatus::failure(EStatusCode::InvalidArgument, "the image is not complete");
    // The directory ends the file; a flush after it writes whatever libtiff still holds, and is
    // checked here because the flush inside TIFFClose is not.
    if (!TIFFWriteDirectory(state.tiff))
        return state.failed("writing the TIFF directory failed");
    if (!TIFFFlush(state.tiff))
        return state.failed("writing the end of the TIFF failed");
    state.closeTiff();
    if (state.addExif) {
        const CStatus status =
            Internal::writeExifToFile(state.file, state.exif, state.software, state.width, state.height);
        if (!status.ok()) {
            state.discard();
            return status;
        }
    }
    return state.file.commit();
}

} // namespace Qov::Codecs
