#include "ImageFilePrefetch.h"

#include <correctionEngine/CELoader.h>
#include <correctionEngine/commonTexts.h>

#include <Qov/Image.h>
#include <Qov/Metadata.h>

#include <system_error>
#include <thread>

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
    // The check of what the file is runs beside the full read, which it rarely stops: a raw's
    // description (its whole container parsed) takes a fair share of its decode. A file the check
    // refuses loses the full read's work and keeps the check's message.
    QString checkError;
    int checkedFormat = -1;
    const auto check = [&] { checkedFormat = supportedFileFormat(path, &checkError); };
    std::thread checker;
    try {
        checker = std::thread(check);
    } catch (const std::system_error&) {
        check();
    }
    SImageFileRead read;
    int loadedFormat = -1;
    Qov::Image* image = CeUtils::loadQovImage(path, forSaving ? CeUtils::LoadFullForSaving : CeUtils::LoadFullWithSidecar,
                                              CeUtils::LoadImageParams{progress, &read.error, &loadedFormat, true});
    if (checker.joinable())
        checker.join();
    if (checkedFormat == -1) {
        if (image)
            image->Release();
        read.error = checkError.isEmpty() ? commonTexts().unsupportedFileType : checkError;
        return read;
    }
    read.image = image;
    read.fileFormat = image ? loadedFormat : checkedFormat;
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
