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

SImageFileRead readImageFile(const QString& path, Qov::Progress* progress)
{
    SImageFileRead read;
    read.fileFormat = supportedFileFormat(path, &read.error);
    if (read.fileFormat == -1) {
        if (read.error.isEmpty())
            read.error = commonTexts().unsupportedFileType;
        return read;
    }
    read.image = CeUtils::loadQovImage(path, CeUtils::LoadFullWithSidecar,
                                       CeUtils::LoadImageParams{progress, &read.error, &read.fileFormat, true});
    return read;
}

CImageFilePrefetch::~CImageFilePrefetch()
{
    drop();
}

void CImageFilePrefetch::start(const QString& path)
{
    drop();
    m_path = path;
    m_read = std::async(std::launch::async, [path] { return readImageFile(path, nullptr); });
}

bool CImageFilePrefetch::holds(const QString& path) const
{
    return m_read.valid() && m_path == path;
}

std::optional<SImageFileRead> CImageFilePrefetch::take(const QString& path)
{
    if (!holds(path)) {
        drop();
        return std::nullopt;
    }
    m_path.clear();
    return m_read.get();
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
