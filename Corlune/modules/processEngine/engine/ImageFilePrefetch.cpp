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
    // The full read checks the image as the description would (its size, whether the engine
    // takes it). The file is read once: only when the full read fails is its description asked
    // for, after it, as its refusal wins with the user's message.
    SImageFileRead read;
    int loadedFormat = -1;
    Qov::Image* image = CeUtils::loadQovImage(path,
                                              forSaving ? CeUtils::LoadFullForSaving : CeUtils::LoadFullWithSidecar,
                                              CeUtils::LoadImageParams{progress, &read.error, &loadedFormat, true});
    if (image) {
        read.image = image;
        read.fileFormat = loadedFormat;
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
    m_read = std::async(std::launch::async, [path, forSaving] { return readImageFile(path, nullptr, forSaving); });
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
