// Band-wise JPEG decoding and encoding with libjpeg-turbo. libjpeg reports fatal errors through a
// callback that must not return, so every call into it runs inside a setjmp frame of the member
// function that makes it; the library state lives on the heap so it outlives those frames.

#include <QovCodecs/jpegStream.h>

#include "codecInternal.h"
#include "fileReplacement.h"
#include "jpegSupport.h"

#include <algorithm>

namespace Qov::Codecs {

namespace {

// An APP1 marker holds at most 65533 bytes of data, "Exif\0\0" included.
constexpr size_t kMaxExifBlock = 65533 - 6;

} // namespace

// ---- Decoding ----

struct CJpegBandDecoder::CState
{
    jpeg_decompress_struct info;
    jpeg_progress_mgr progress;
    Internal::CJpegError error;
    // True between jpeg_create_decompress and jpeg_destroy_decompress. The public methods take it
    // as "open", and close() relies on it never to destroy a structure that was not set up.
    bool created = false;
    bool finished = false; // every row read and the decompression finished
    bool cmyk = false;
    // One row of four bytes per pixel, sized in open() and reused by readRows(); stays empty for
    // other images.
    std::vector<uint8_t> cmykRow;

    void close()
    {
        if (created)
            jpeg_destroy_decompress(&info);
        created = false;
    }
};

CJpegBandDecoder::CJpegBandDecoder() = default;

// CState has no destructor that frees libjpeg's memory, so close() has to be called here.
CJpegBandDecoder::~CJpegBandDecoder()
{
    if (m_state)
        m_state->close();
}

// Leaves the decoder ready for readRows(), or closed on failure. jpeg_mem_src keeps the pointer
// and does not copy, so data must stay valid until the last row is read. Opening again drops the
// earlier image first.
CStatus CJpegBandDecoder::open(const uint8_t* data, size_t size)
{
    if (m_state)
        m_state->close();
    m_state = std::make_unique<CState>();
    if (!data || size < 4)
        return Internal::jpegCorrupt("too short");
    CState& state = *m_state;
    Internal::initJpegError(state.error);
    state.info.err = &state.error.manager;
    if (setjmp(state.error.jump)) {
        state.close();
        return Internal::jpegCorrupt(state.error.message);
    }
    jpeg_create_decompress(&state.info);
    // Set only once creation has returned: if it jumps out instead, close() leaves the half-made
    // structure alone.
    state.created = true;
    // Has to follow the creation, which clears the progress pointer, and come before
    // jpeg_start_decompress, which may run through all scans of a progressive file and is where
    // the limit on scans matters.
    state.progress.progress_monitor = Internal::onJpegProgress;
    state.info.progress = &state.progress;
    jpeg_mem_src(&state.info, data, static_cast<unsigned long>(size));
    jpeg_read_header(&state.info, TRUE);
    CStatus status;
    if (!checkDimensions(state.info.image_width, state.info.image_height, status)) {
        state.close();
        return status;
    }
    state.cmyk = state.info.jpeg_color_space == JCS_CMYK || state.info.jpeg_color_space == JCS_YCCK;
    state.info.out_color_space = state.cmyk ? JCS_CMYK : JCS_EXT_RGB;
    // From here output_width and output_height are set, which width(), height() and readRows()
    // use.
    jpeg_start_decompress(&state.info);
    if (state.cmyk)
        state.cmykRow.resize(size_t(state.info.output_width) * 4);
    return CStatus::success();
}

// 0 while nothing is open, also after a failure has closed the decoder. It stays available once
// all rows are read, because finishing does not clear created.
uint32_t CJpegBandDecoder::width() const
{
    return m_state && m_state->created ? m_state->info.output_width : 0;
}

uint32_t CJpegBandDecoder::height() const
{
    return m_state && m_state->created ? m_state->info.output_height : 0;
}

uint32_t CJpegBandDecoder::nextRow() const
{
    return m_state && m_state->created ? m_state->info.output_scanline : 0;
}

// Writes up to count rows of width * 3 bytes into pixels, each stride bytes after the last. Asking
// beyond the end is no error: decoded then comes out smaller than count, and 0 once the image is
// done. Any decoding failure closes the decoder, and decoded then counts the rows from the batches
// that had succeeded.
CStatus CJpegBandDecoder::readRows(uint8_t* pixels, size_t stride, uint32_t count, uint32_t& decoded)
{
    decoded = 0;
    if (!m_state || !m_state->created)
        return CStatus::failure(EStatusCode::InvalidArgument, "the JPEG decoder is not open");
    CState& state = *m_state;
    jpeg_decompress_struct& info = state.info;
    // The frame set in open() ended when that method returned, so jumping to it would be
    // undefined; each call sets its own before it touches libjpeg.
    if (setjmp(state.error.jump)) {
        state.close();
        return Internal::jpegCorrupt(state.error.message);
    }
    const uint32_t width = info.output_width;
    // The subtraction cannot wrap, as output_scanline never passes output_height. With height 100,
    // 96 rows read and count 16, wanted is 4.
    const uint32_t wanted = std::min<uint32_t>(count, info.output_height - info.output_scanline);
    while (decoded < wanted) {
        uint8_t* target = pixels + size_t(decoded) * stride;
        JDIMENSION got = 0;
        if (state.cmyk) {
            JSAMPROW row = state.cmykRow.data();
            got = jpeg_read_scanlines(&info, &row, 1);
            if (got == 1)
                Internal::cmykRowToRgb(state.cmykRow.data(), target, width);
        } else {
            JSAMPROW rows[16];
            const uint32_t batch = std::min<uint32_t>(16, wanted - decoded);
            for (uint32_t i = 0; i < batch; ++i)
                rows[i] = target + size_t(i) * stride;
            // May return fewer rows than asked; the loop then asks for the rest, starting at the
            // advanced target.
            got = jpeg_read_scanlines(&info, rows, batch);
        }
        if (state.error.truncated) {
            state.close();
            return Internal::jpegCorrupt("the file ends before its image data is whole");
        }
        // Without this check a call that yields nothing would repeat forever.
        if (got == 0) {
            state.close();
            return Internal::jpegCorrupt("no more rows");
        }
        decoded += got;
    }
    // Runs once, in the call that delivers the last row. The finished flag keeps later calls from
    // finishing a second time, which libjpeg treats as an error.
    if (info.output_scanline >= info.output_height && !state.finished) {
        jpeg_finish_decompress(&info);
        state.finished = true;
        if (state.error.truncated) {
            state.close();
            return Internal::jpegCorrupt("the file ends before its image data is whole");
        }
    }
    return CStatus::success();
}

// ---- Encoding ----

struct CJpegStreamWriter::CState
{
    jpeg_compress_struct info;
    Internal::CJpegError error;
    // Kept beside info because info.dest points at it until the encoder is destroyed.
    Internal::CJpegFileDestination destination;
    bool created = false;
    Internal::CFileReplacement file;

    // Frees the encoder only and leaves the file alone, so finish() can close first and commit
    // afterwards.
    void close()
    {
        if (created)
            jpeg_destroy_compress(&info);
        created = false;
    }

    // Closes, and removes the temporary file unless it replaced the destination.
    void discard()
    {
        close();
        file.discard();
    }

    // The encoder's failure: the file's own failure when a write broke off the encoding.
    CStatus failed()
    {
        // error.message lies in this structure and was filled before the jump, so it is still
        // readable after discard().
        discard();
        file.fail(std::string("JPEG encoding failed: ") + error.message);
        return file.status();
    }
};

CJpegStreamWriter::CJpegStreamWriter() = default;

// A writer dropped before finish() leaves no partial file behind.
CJpegStreamWriter::~CJpegStreamWriter()
{
    if (m_state)
        m_state->discard();
}

// Checks the arguments, creates the file, builds the EXIF block and only then starts the encoder.
// Every failure before that leaves created false, so writeRows() and finish() answer that the
// writer is not open.
CStatus CJpegStreamWriter::open(const std::string& path, uint32_t width, uint32_t height, uint32_t channels,
                                const CSaveOptions& options)
{
    if (m_state)
        m_state->discard();
    m_state = std::make_unique<CState>();
    if (width == 0 || height == 0 || width > 65500 || height > 65500 || (channels != 1 && channels != 3))
        return CStatus::failure(EStatusCode::InvalidArgument,
                                "JPEG needs a gray or RGB image of at most 65500 pixels a side");
    ESaveFormat format;
    if (!saveFormatFromPath(path, format) || format != ESaveFormat::Jpeg)
        return CStatus::failure(EStatusCode::InvalidArgument, "not a JPEG file name: " + path);
    CState& state = *m_state;
    const CStatus created = state.file.create(path, Internal::fileSuffix(path));
    if (!created.ok())
        return created;

    std::vector<uint8_t> block;
    // A software tag alone is enough to need an EXIF block; with writeExif off it is built from an
    // empty one, so none of the caller's EXIF is passed on.
    if (options.writeExif || !options.softwareTag.empty()) {
        static const std::vector<uint8_t> noExif;
        const CStatus exifStatus = Internal::exifBlockForSave(options.writeExif ? options.exif : noExif,
                                                              options.softwareTag, width, height, kMaxExifBlock, path,
                                                              block);
        if (!exifStatus.ok()) {
            state.discard();
            return exifStatus;
        }
    }

    Internal::initJpegError(state.error);
    state.info.err = &state.error.manager;
    // Any libjpeg error in the rest of this method, a failed write to the file included, lands
    // here and discards the file.
    if (setjmp(state.error.jump))
        return state.failed();
    jpeg_create_compress(&state.info);
    state.created = true;
    // Comes after the creation, which clears info.dest, and before jpeg_start_compress, which
    // starts the destination.
    Internal::setJpegFileDestination(state.info, state.destination, state.file);
    state.info.image_width = width;
    state.info.image_height = height;
    state.info.input_components = int(channels);
    state.info.in_color_space = channels == 1 ? JCS_GRAYSCALE : JCS_RGB;
    // Derives its settings from in_color_space, so that must be set before; it also resets the
    // quality, so jpeg_set_quality has to follow.
    jpeg_set_defaults(&state.info);
    // Values out of range are pulled in: 0 becomes 1 and 250 becomes 100. TRUE keeps the
    // quantisation values within the 8 bits of baseline JPEG.
    jpeg_set_quality(&state.info, std::clamp(options.jpegQuality, 1, 100), TRUE);
    jpeg_start_compress(&state.info, TRUE);
    // Extra markers are only allowed between jpeg_start_compress and the first row, so EXIF and
    // the ICC profile are written now.
    if (!block.empty()) {
        std::vector<uint8_t> marker = {'E', 'x', 'i', 'f', 0, 0};
        marker.insert(marker.end(), block.begin(), block.end());
        // The 6 bytes of prefix and a block of at most kMaxExifBlock together stay within the
        // 65533 bytes a marker can hold.
        jpeg_write_marker(&state.info, JPEG_APP0 + 1, marker.data(), unsigned(marker.size()));
    }
    // Splits a profile too large for one marker over several by itself.
    if (!options.iccProfile.empty())
        jpeg_write_icc_profile(&state.info, options.iccProfile.data(), unsigned(options.iccProfile.size()));
    return CStatus::success();
}

uint32_t CJpegStreamWriter::nextRow() const
{
    return m_state && m_state->created ? m_state->info.next_scanline : 0;
}

// Takes the next count rows from the top down, channels bytes per pixel, stride bytes apart. Can
// be called repeatedly until the image is full; encoded bytes reach the file whenever the
// destination's buffer fills.
CStatus CJpegStreamWriter::writeRows(const uint8_t* pixels, size_t stride, uint32_t count)
{
    if (!m_state || !m_state->created)
        return CStatus::failure(EStatusCode::InvalidArgument, "the JPEG writer is not open");
    CState& state = *m_state;
    // Refused before anything is encoded, so the writer stays open and usable. With height 100 and
    // 90 rows written, a count of 11 fails and 10 passes.
    if (count > state.info.image_height - state.info.next_scanline)
        return CStatus::failure(EStatusCode::InvalidArgument, "more rows than the image has");
    if (setjmp(state.error.jump))
        return state.failed();
    uint32_t written = 0;
    while (written < count) {
        JSAMPROW rows[16];
        const uint32_t batch = std::min<uint32_t>(16, count - written);
        // libjpeg takes non-const rows but only reads them.
        for (uint32_t i = 0; i < batch; ++i)
            rows[i] = const_cast<uint8_t*>(pixels + size_t(written + i) * stride);
        // Can take fewer rows than offered; written advances by what was taken and the rest is
        // offered again.
        const JDIMENSION done = jpeg_write_scanlines(&state.info, rows, batch);
        if (done == 0) {
            state.discard();
            return CStatus::failure(EStatusCode::WriteFailed, "JPEG encoding stopped");
        }
        written += done;
    }
    return CStatus::success();
}

// Must be called after the last row: only commit() puts the file in place. A successful call
// closes the encoder, so a second one reports that the writer is not open.
CStatus CJpegStreamWriter::finish()
{
    if (!m_state || !m_state->created)
        return CStatus::failure(EStatusCode::InvalidArgument, "the JPEG writer is not open");
    CState& state = *m_state;
    // An early call changes nothing, and the missing rows can still be written.
    if (state.info.next_scanline < state.info.image_height)
        return CStatus::failure(EStatusCode::InvalidArgument, "the image is not complete");
    // The final flush can fail too, for example on a full disk; the file is then discarded and
    // never committed.
    if (setjmp(state.error.jump))
        return state.failed();
    jpeg_finish_compress(&state.info); // writes the last bytes through the destination
    state.close();
    return state.file.commit();
}

} // namespace Qov::Codecs
