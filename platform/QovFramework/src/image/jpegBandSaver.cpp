/*
 * Writes a JPEG from rows that arrive in bands, so the whole picture need not be in memory. Open
 * checks the shape, gathers the save options, EXIF and colour profile and starts the writer;
 * WriteRows adds bands, and Finish completes the file. The state object exists just while a save
 * is open, and the other calls use its presence to tell whether they may work.
 */
#include <Qov/JpegBandSaver.h>

#include "image/imagePrivate.h"

#include <Qov/Exif.h>
#include <Qov/Progress.h>

#include <QovCodecs/jpegStream.h>

#include <unistd.h>

namespace Qov {

struct CJpegBandSaver::CState
{
    Codecs::CJpegStreamWriter writer;
    // Borrowed: it must stay alive until the save is finished, cancelled or replaced by another
    // Open.
    Progress* progress = nullptr;
};

CJpegBandSaver::CJpegBandSaver() = default;

CJpegBandSaver::~CJpegBandSaver() = default;

bool CJpegBandSaver::IsJpegPath(const std::string& utf8Path)
{
    Codecs::ESaveFormat format;
    return Codecs::saveFormatFromPath(utf8Path, format) && format == Codecs::ESaveFormat::Jpeg;
}

bool CJpegBandSaver::Open(const std::string& utf8Path, int width, int height, SampleLayoutKind layout,
                          const Dictionary& options, const Exif* exif, ImageStatus& status, Progress* progress)
{
    status.Reset();
    // Drops a save still in progress, even if the arguments then prove invalid.
    m_state.reset();
    if (width <= 0 || height <= 0 || (layout != kSampleLayoutRGB && layout != kSampleLayoutGray)) {
        status.Set(kImageStatusInvalidArgument, "a JPEG band save needs 8-bit RGB or gray rows");
        return false;
    }
    Codecs::CSaveOptions save = Internal::saveOptionsFrom(options, progress);
    // What CreateImageFromPixelData(pixels, exif, exif.GetICCProfileCopy()) keeps of the EXIF and
    // the colour space SaveDeduceFormat writes for that image.
    if (save.writeExif && exif && !exif->IsEmpty())
        save.exif = exif->GetBytes();
    const ColorSpace* space = exif ? exif->GetICCProfileCopy() : nullptr;
    // A profile that cannot read data is released and replaced by sRGB, so one reference is held
    // from here whichever way it came.
    if (space && !space->IsValidForReadingData()) {
        space->Release();
        space = nullptr;
    }
    if (!space)
        space = Internal::retainedSrgb();
    save.iccProfile = space->GetICCProfile();
    // The profile was copied into the save options just above, so this gives back the one
    // reference held.
    space->Release();

    auto state = std::make_unique<CState>();
    state->progress = progress;
    // As the whole save: only a replaced picture is worth the sync.
    const bool replacing = ::access(utf8Path.c_str(), F_OK) == 0;
    const Codecs::CStatus opened = state->writer.open(utf8Path, uint32_t(width), uint32_t(height),
                                                      layout == kSampleLayoutGray ? 1 : 3, save, replacing);
    Internal::setStatus(status, opened);
    if (!opened.ok())
        return false;
    // Stored after a successful open, so a failed one leaves the saver closed.
    m_state = std::move(state);
    return true;
}

int CJpegBandSaver::NextRow() const
{
    // Zero means either a closed saver or one that has no rows yet.
    return m_state ? int(m_state->writer.nextRow()) : 0;
}

bool CJpegBandSaver::WriteRows(const uint8_t* rows, size_t strideBytes, int count, ImageStatus& status)
{
    status.Reset();
    if (!m_state || !rows || count < 0) {
        status.Set(kImageStatusInvalidArgument, "the JPEG band saver is not open");
        return false;
    }
    // Cancelling is looked for once per call, before the band is written. It closes the saver, so
    // later calls report an invalid argument.
    if (m_state->progress && m_state->progress->TestCancel()) {
        status.Set(kImageStatusCancelled, "saving was cancelled");
        m_state.reset();
        return false;
    }
    const Codecs::CStatus written = m_state->writer.writeRows(rows, strideBytes, uint32_t(count));
    Internal::setStatus(status, written);
    // A failed write leaves the state in place; Finish, another Open or the destructor ends it.
    return written.ok();
}

bool CJpegBandSaver::Finish(ImageStatus& status)
{
    status.Reset();
    if (!m_state) {
        status.Set(kImageStatusInvalidArgument, "the JPEG band saver is not open");
        return false;
    }
    const Codecs::CStatus finished = m_state->writer.finish();
    Internal::setStatus(status, finished);
    // Closed whether or not finishing worked, so a second Finish fails and a retry needs a new
    // Open.
    m_state.reset();
    return finished.ok();
}

} // namespace Qov
