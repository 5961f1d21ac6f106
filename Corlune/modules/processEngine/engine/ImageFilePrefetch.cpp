#include "ImageFilePrefetch.h"

#include <correctionEngine/CELoader.h>
#include <correctionEngine/commonTexts.h>

#include <Qov/Image.h>
#include <Qov/Metadata.h>

namespace {

// The file's format when its description says it is an image the engine
// takes; -1 otherwise, with the user's message in error.
int supportedFileFormat(const QString& path, QString* error)
{
    if (path.isEmpty())
        return -1;
    int fileFormat = -1;
    int infoFormat = -1;
    Qov::Image* info = CeUtils::loadQovImage(path, CeUtils::LoadInfoWithSidecar,
                                             CeUtils::LoadImageParams{nullptr, error, &infoFormat, true});
    if (!info)
        return -1;
    if (const auto metadata = info->GetMetadata()) {
        const Qov::Size size = metadata->GetRGBImageSize();
        if (size.Width() >= 32 && size.Height() >= 32)
            fileFormat = infoFormat;
        else if (error->isEmpty())
            *error = commonTexts().imageTooSmall;
    }
    info->Release();
    return fileFormat;
}

} // namespace

SImageFileRead readImageFile(const QString& path, Qov::Progress* progress, bool forSaving)
{
    // The whole read says what the file is: the picture it gives carries the description. Only a
    // file it cannot read is described on its own, for the message that says why: a description
    // read beside it would read the file a second time and, for a raw, parse its whole container
    // again, on the cores the decode wants.
    SImageFileRead read;
    // Taken before the read: a change while it reads shows at the next check.
    read.source = Qov::sourceIdentityOf(path.toStdString());
    int loadedFormat = -1;
    Qov::Image* image = CeUtils::loadQovImage(path,
                                              forSaving ? CeUtils::LoadFullForSaving : CeUtils::LoadFullWithSidecar,
                                              CeUtils::LoadImageParams{progress, &read.error, &loadedFormat, true});
    if (image) {
        const auto metadata = image->GetMetadata();
        const Qov::Size size = metadata ? metadata->GetRGBImageSize() : Qov::Size();
        if (size.Width() >= 32 && size.Height() >= 32) {
            read.image = image;
            read.fileFormat = loadedFormat;
            return read;
        }
        image->Release();
        read.error = metadata ? commonTexts().imageTooSmall : commonTexts().unsupportedFileType;
        return read;
    }
    QString checkError;
    const int checkedFormat = supportedFileFormat(path, &checkError);
    if (checkedFormat == -1) {
        read.error = checkError.isEmpty() ? commonTexts().unsupportedFileType : checkError;
        return read;
    }
    read.fileFormat = checkedFormat;
    return read;
}

CImageFilePrefetch::~CImageFilePrefetch()
{
    drop();
}

void CImageFilePrefetch::start(const QString& path, bool forSaving)
{
    drop();
    m_path = path;
    // Without a thread to be had there is no read ahead: the open reads the file itself.
    try {
        m_read = std::async(std::launch::async, [path, forSaving] { return readImageFile(path, nullptr, forSaving); });
    } catch (const std::system_error&) {
        m_path.clear();
    }
}

void CImageFilePrefetch::keep(const QString& path, const SImageFileRead& read)
{
    drop();
    m_path = path;
    std::promise<SImageFileRead> done;
    done.set_value(read);
    m_read = done.get_future();
}

bool CImageFilePrefetch::holds(const QString& path) const
{
    return m_read.valid() && m_path == path;
}

std::future<SImageFileRead> CImageFilePrefetch::take(const QString& path)
{
    if (!holds(path)) {
        drop();
        return {};
    }
    m_path.clear();
    return std::move(m_read);
}

void CImageFilePrefetch::drop()
{
    if (!m_read.valid())
        return;
    const SImageFileRead read = m_read.get();
    if (read.image)
        read.image->Release();
    m_path.clear();
}
