/*
 * Saves a JPEG or TIFF in bands of rows, so the caller need not hold the whole picture at once.
 * Open checks the arguments, chooses a stream writer from the path and keeps it in m_state;
 * WriteRows feeds that writer and Finish completes the file. A null m_state means that nothing is
 * open, which is also the state after Finish, a failed write or a cancel, so Open must then be
 * called again.
 */
#include <Qov/ImageBandSaver.h>

#include "image/imagePrivate.h"

#include <Qov/Exif.h>
#include <Qov/Progress.h>

#include <QovCodecs/jpegStream.h>
#include <QovCodecs/tiffStream.h>

namespace Qov {

struct CImageBandSaver::CState
{
    // Selects which of the two writers every call below goes to; the other one stays unopened.
    bool jpeg = true;
    Codecs::CJpegStreamWriter jpegWriter;
    Codecs::CTiffStreamWriter tiffWriter;
    // Borrowed: it must stay alive until the save ends, as WriteRows polls it.
    Progress* progress = nullptr;

    uint32_t nextRow() const { return jpeg ? jpegWriter.nextRow() : tiffWriter.nextRow(); }
    Codecs::CStatus writeRows(const uint8_t* rows, size_t stride, uint32_t count)
    {
        return jpeg ? jpegWriter.writeRows(rows, stride, count) : tiffWriter.writeRows(rows, stride, count);
    }
    Codecs::CStatus finish() { return jpeg ? jpegWriter.finish() : tiffWriter.finish(); }
};

CImageBandSaver::CImageBandSaver() = default;

CImageBandSaver::~CImageBandSaver() = default;

bool CImageBandSaver::IsSaveablePath(const std::string& utf8Path)
{
    Codecs::ESaveFormat format;
    return Codecs::saveFormatFromPath(utf8Path, format);
}

bool CImageBandSaver::IsJpegPath(const std::string& utf8Path)
{
    Codecs::ESaveFormat format;
    return Codecs::saveFormatFromPath(utf8Path, format) && format == Codecs::ESaveFormat::Jpeg;
}

bool CImageBandSaver::Open(const std::string& utf8Path, int width, int height, SampleLayoutKind layout,
                           SampleType sampleType, const Dictionary& options, const Exif* exif, ImageStatus& status,
                           Progress* progress)
{
    status.Reset();
    // Abandons a save still in progress, even if the new arguments turn out to be invalid.
    m_state.reset();
    Codecs::ESaveFormat format;
    if (!Codecs::saveFormatFromPath(utf8Path, format)) {
        status.Set(kImageStatusInvalidArgument, "cannot deduce a save format from " + utf8Path);
        return false;
    }
    const bool jpeg = format == Codecs::ESaveFormat::Jpeg;
    const bool sixteen = sampleType == kSampleTypeUInt16;
    // A JPEG takes 8-bit rows only, while a TIFF takes 8-bit or 16-bit; 16-bit rows for a JPEG
    // path are refused, not converted.
    if (width <= 0 || height <= 0 || (layout != kSampleLayoutRGB && layout != kSampleLayoutGray)
        || (sampleType != kSampleTypeUInt8 && !(sixteen && !jpeg))) {
        status.Set(kImageStatusInvalidArgument, "a band save needs 8-bit (a TIFF also 16-bit) RGB or gray rows");
        return false;
    }
    Codecs::CSaveOptions save = Internal::saveOptionsFrom(options, progress);
    // What CreateImageFromPixelData(pixels, exif, exif.GetICCProfileCopy()) keeps of the EXIF and
    // the colour space SaveDeduceFormat writes for that image.
    if (save.writeExif && exif && !exif->IsEmpty())
        save.exif = exif->GetBytes();
    // This reference is owned here, so each path releases it: at once when the profile is
    // unreadable, otherwise after its bytes are copied.
    const ColorSpace* space = exif ? exif->GetICCProfileCopy() : nullptr;
    if (space && !space->IsValidForReadingData()) {
        space->Release();
        space = nullptr;
    }
    if (!space)
        space = Internal::retainedSrgb();
    // The bytes must be fetched before Release, which may destroy the space.
    save.iccProfile = space->GetICCProfile();
    space->Release();

    auto state = std::make_unique<CState>();
    state->jpeg = jpeg;
    state->progress = progress;
    const uint32_t channels = layout == kSampleLayoutGray ? 1 : 3;
    Codecs::CStatus opened;
    if (jpeg) {
        opened = state->jpegWriter.open(utf8Path, uint32_t(width), uint32_t(height), channels, save);
    } else {
        opened = state->tiffWriter.open(utf8Path, uint32_t(width), uint32_t(height), channels, sixteen ? 16 : 8, save);
    }
    Internal::setStatus(status, opened);
    // The local state dies here with its writer, so a failed Open leaves the saver closed.
    if (!opened.ok())
        return false;
    m_state = std::move(state);
    return true;
}

int CImageBandSaver::NextRow() const
{
    // Zero also when nothing is open, so the value alone does not show that a save is running.
    return m_state ? int(m_state->nextRow()) : 0;
}

bool CImageBandSaver::WriteRows(const uint8_t* rows, size_t strideBytes, int count, ImageStatus& status)
{
    status.Reset();
    if (!m_state || !rows || count < 0) {
        status.Set(kImageStatusInvalidArgument, "the band saver is not open");
        return false;
    }
    // Checked once for each band, before its rows are written. Cancelling drops the writer, and
    // later calls report that the saver is not open.
    if (m_state->progress && m_state->progress->TestCancel()) {
        status.Set(kImageStatusCancelled, "saving was cancelled");
        m_state.reset();
        return false;
    }
    const Codecs::CStatus written = m_state->writeRows(rows, strideBytes, uint32_t(count));
    Internal::setStatus(status, written);
    if (!written.ok())
        m_state.reset(); // the temporary file goes
    return written.ok();
}

bool CImageBandSaver::Finish(ImageStatus& status)
{
    status.Reset();
    if (!m_state) {
        status.Set(kImageStatusInvalidArgument, "the band saver is not open");
        return false;
    }
    const Codecs::CStatus finished = m_state->finish();
    Internal::setStatus(status, finished);
    // Released whether or not finishing worked, so a failed Finish cannot be repeated.
    m_state.reset();
    return finished.ok();
}

} // namespace Qov
