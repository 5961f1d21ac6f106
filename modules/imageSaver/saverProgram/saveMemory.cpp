#include "saveMemory.h"

#include <interprocessApi/applicationCommands.h>

#include <Qov/ImageLoading.h>
#include <Qov/Metadata.h>
#include <Qov/OutputOrientation.h>
#include <Qov/StreamingRender.h>

#include <QFileInfo>
#include <QSize>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

namespace {

// What a save keeps whole besides its rows in flight, a pixel: a JPEG is decoded in bands; a TIFF
// is decoded whole (up to 16-bit RGB); a camera raw is decoded whole by LibRaw in 16-bit with its
// working buffers. An output turned by its orientation is held whole in its sample size.
constexpr qint64 kTiffBytesPerPixel = 6;
constexpr qint64 kRawBytesPerPixel = 16;
// A picture whose size is not read cheaply counts as a large raw of 3:2.
constexpr qint64 kUnknownPicturePixels = 50'000'000;
constexpr uint32_t kDecodedJpegPixelBytes = 3;

QString lowerSuffix(const QString& path)
{
    return QFileInfo(path).suffix().toLower();
}

bool isJpegName(const QString& path)
{
    const QString suffix = lowerSuffix(path);
    return suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg") || suffix == QLatin1String("jpe");
}

bool isTiffName(const QString& path)
{
    const QString suffix = lowerSuffix(path);
    return suffix == QLatin1String("tif") || suffix == QLatin1String("tiff");
}

// The stored size and EXIF orientation (1..8) of a picture, read from its header and metadata
// alone; none when the file cannot be read so.
struct SPictureHeader
{
    QSize size;
    int orientation = 1;
};

std::optional<SPictureHeader> readPictureHeader(const QString& path)
{
    Qov::ImageStatus status;
    Qov::Image* image = Qov::LoadInfoImage(path.toStdString(), Qov::Dictionary(), status);
    if (!image)
        return std::nullopt;
    SPictureHeader header{QSize(image->Width(), image->Height()), 1};
    if (const std::shared_ptr<const Qov::Metadata::Metadata> metadata = image->GetMetadata())
        header.orientation = metadata->GetExifOrientation();
    image->Release();
    if (!header.size.isValid() || header.size.isEmpty())
        return std::nullopt;
    return header;
}

// The orientation the engine renders with: the edit's "OutputOrientation" when it names one the
// engine knows, else the file's own EXIF orientation.
bool keepsRowOrder(const SSaveRequest& request, int fileOrientation)
{
    // Only settings that name an orientation are read here; the save reads them whole anyway.
    if (request.dictionaryText.contains(QLatin1String("OutputOrientation"))) {
        const std::optional<Qov::Dictionary> dictionary = ApplicationCommand::dictionaryFromString(request.dictionaryText);
        const Qov::Value value =
            dictionary ? dictionary->GetValueForKey("OutputOrientation") : Qov::Value();
        if (value.IsValid()) {
            if (const std::optional<Qov::OutputOrientation> named = Qov::OutputOrientation::FromName(value.AsString()))
                return named->KeepsRowOrder();
        }
    }
    return Qov::OutputOrientation::FromExifOrientation(fileOrientation).KeepsRowOrder();
}

} // namespace

SSaveMemory expectedSaveMemory(const SSaveRequest& request)
{
    // The kind by the name, as the engine saves it: Qt reads some raws as the TIFF of their thumbnail.
    const bool jpeg = isJpegName(request.inputFile);
    const bool tiff = isTiffName(request.inputFile);
    const std::optional<SPictureHeader> header =
        jpeg || tiff ? readPictureHeader(request.inputFile) : std::nullopt;
    const bool known = header.has_value();
    QSize size = known ? header->size : QSize();
    if (!known) {
        const int width = int(std::lround(std::sqrt(double(kUnknownPicturePixels) * 1.5)));
        size = QSize(width, int(kUnknownPicturePixels / width));
    }
    const qint64 pixels = qint64(size.width()) * size.height();
    SSaveMemory memory;
    memory.holdsOutput = !keepsRowOrder(request, known ? header->orientation : 1);
    const bool tiffOutput = isTiffName(request.outputFile);
    const uint32_t outputPixelBytes = tiffOutput && !request.tiff8Bit ? 6 : 3;
    const qint64 wholeSource = jpeg && known ? 0 : pixels * (tiff && known ? kTiffBytesPerPixel : kRawBytesPerPixel);
    const qint64 heldOutput = memory.holdsOutput ? pixels * outputPixelBytes : 0;
    const qint64 rows = qint64(Qov::CStreamingRender::expectedRowBytes(
        uint32_t(size.width()), uint32_t(size.height()), kDecodedJpegPixelBytes, jpeg && known, memory.holdsOutput,
        outputPixelBytes));
    memory.bytes = wholeSource + heldOutput + rows;
    return memory;
}
