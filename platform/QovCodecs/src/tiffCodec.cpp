// TIFF encoding to a file with libtiff, in bands of rows. Errors and warnings go to a per-writer
// sink (never to stderr), so concurrent saves keep their own messages.

#include "fileReplacement.h"
#include "tiffSupport.h"

#include <QovCodecs/tiffStream.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <sys/stat.h>
#include <tiffio.h>
#include <unistd.h>

namespace Qov::Codecs {

namespace {

// libtiff's file access over the save's file: writes go through it, each checked; closing is the
// file's own step (libtiff's close cannot fail).
tmsize_t saveFileRead(thandle_t handle, void* buffer, tmsize_t count)
{
    // A short count goes back as it is, and the -1 of a failed read stays -1, which libtiff takes
    // as an error.
    return tmsize_t(::read(static_cast<Internal::CFileReplacement*>(handle)->descriptor(), buffer, size_t(count)));
}

tmsize_t saveFileWrite(thandle_t handle, void* data, tmsize_t count)
{
    // write() only tells success from failure, so libtiff gets either the full count or -1, never
    // a partial count.
    return static_cast<Internal::CFileReplacement*>(handle)->write(data, size_t(count)) ? count : tmsize_t(-1);
}

toff_t saveFileSeek(thandle_t handle, toff_t offset, int whence)
{
    // A failed lseek turns into the largest toff_t value, which does not match the offset libtiff
    // asked for.
    return toff_t(::lseek(static_cast<Internal::CFileReplacement*>(handle)->descriptor(), off_t(offset), whence));
}

int saveFileClose(thandle_t)
{
    // The descriptor stays open here, because finish() still adds the Exif data and commits
    // through the same file after libtiff has let go of it.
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
    // 0 tells libtiff that the file cannot be mapped, so it keeps to the read and seek functions
    // above.
    return 0;
}

void saveFileUnmap(thandle_t, void*, toff_t) {}

} // namespace

// The state of one save. From open() until closeTiff(), libtiff holds the addresses of `file` and
// `errors`, so the object must not move: it lives behind a pointer and is replaced as a whole. It
// does not close the TIFF when destroyed, so the writer calls discard() before letting go of it.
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
    // Also the index of the row expected next. writeRows() keeps it at or below height, so height
    // - next cannot wrap.
    uint32_t next = 0;   // rows written
    bool addExif = false;
    std::vector<uint8_t> exif;
    std::string software;
    std::vector<uint8_t> scratch;

    void closeTiff()
    {
        if (tiff)
            TIFFClose(tiff);
        // Clearing the pointer makes a second call do nothing, and a null pointer is how
        // writeRows() and finish() know that the writer is not open.
        tiff = nullptr;
    }
    void discard()
    {
        // libtiff goes first: TIFFClose may still write through the file, which must exist until
        // then.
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
                                uint32_t bitsPerSample, const CSaveOptions& options)
{
    // Opening again gives up a save that was not finished. The new state has no TIFF yet, so if a
    // check below refuses the arguments, writeRows() and finish() report a writer that is not
    // open.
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
    // A software tag alone is enough for the Exif step in finish(); `exif` then stays empty unless
    // writeExif is set.
    state.addExif = options.writeExif || !options.softwareTag.empty();
    if (options.writeExif)
        state.exif = options.exif;
    state.software = options.softwareTag;
    std::string suffix = Internal::fileSuffix(path);
    // "Photo.TIF" gives the suffix ".tif"; the destination path keeps its own case.
    std::transform(suffix.begin(), suffix.end(), suffix.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    const CStatus created = state.file.create(path, suffix);
    if (!created.ok())
        return created;

    TIFFOpenOptions* openOptions = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetErrorHandlerExtR(openOptions, Internal::onTiffError, &state.errors);
    TIFFOpenOptionsSetWarningHandlerExtR(openOptions, Internal::onTiffWarning, &state.errors);
    // The path only names the file in messages; the bytes go through the functions above, which
    // receive &state.file as their handle.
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
        // The predictor tag belongs to the compression codec, so it can be set only once the
        // compression is chosen.
        TIFFSetField(tiff, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
    }
    // The default strip height is worked out from the bytes in a row, so the width, channels and
    // depth have to be set before this.
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tiff, 0));
    if (!options.softwareTag.empty()) {
        TIFFSetField(tiff, TIFFTAG_SOFTWARE, options.softwareTag.c_str());
    }
    if (!options.iccProfile.empty()) {
        TIFFSetField(tiff, TIFFTAG_ICCPROFILE, uint32_t(options.iccProfile.size()), options.iccProfile.data());
    }
    // One row as it is stored: 100 RGB pixels take 300 bytes at 8 bits and 600 at 16 bits. The
    // copy in writeRows() relies on this size.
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
            // Scales to 8 bits with rounding to nearest: 65535 gives 255, 129 gives 1 and 128
            // gives 0. The largest sum, 16744192, fits in 32 bits.
            for (size_t s = 0; s < samples; ++s)
                state.scratch[s] = uint8_t((uint32_t(in[s]) * 255 + 32767) / 65535);
        } else {
            std::memcpy(state.scratch.data(), row, state.scratch.size());
        }
        // failed() closes the TIFF and discards the file, so the save cannot go on after this;
        // later calls find the writer not open.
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
    // Nothing is discarded here: the caller can still give the missing rows and call finish()
    // again.
    if (state.next < state.height)
        return CStatus::failure(EStatusCode::InvalidArgument, "the image is not complete");
    // The directory ends the file; a flush after it writes whatever libtiff still holds, and is
    // checked here because the flush inside TIFFClose is not.
    if (!TIFFWriteDirectory(state.tiff))
        return state.failed("writing the TIFF directory failed");
    if (!TIFFFlush(state.tiff))
        return state.failed("writing the end of the TIFF failed");
    // libtiff must be done with the file before the Exif step changes it.
    state.closeTiff();
    if (state.addExif) {
        const CStatus status =
            Internal::writeExifToFile(state.file, state.exif, state.software, state.width, state.height);
        if (!status.ok()) {
            state.discard();
            return status;
        }
    }
    // Reached only when the directory, the flush and any Exif step have succeeded.
    return state.file.commit();
}

} // namespace Qov::Codecs
