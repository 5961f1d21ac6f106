#include "saveMemory.h"

#include <interprocessApi/applicationCommands.h>

#include <Qov/OutputOrientation.h>
#include <Qov/StreamingRender.h>

#include <QFileInfo>
#include <QImageReader>

#include <algorithm>
#include <cmath>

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

// The orientation the engine renders with: the edit's "OutputOrientation" when it names one the
// engine knows, else the file's own.
bool keepsRowOrder(const SSaveRequest& request, QImageIOHandler::Transformations fileTransformation)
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
    return !(fileTransformation & (QImageIOHandler::TransformationRotate90 | QImageIOHandler::TransformationFlip));
}

} // namespace

SSaveMemory expectedSaveMemory(const SSaveRequest& request)
{
    // The kind by the name, as the engine saves it: Qt reads some raws as the TIFF of their thumbnail.
    const bool jpeg = isJpegName(request.inputFile);
    const bool tiff = isTiffName(request.inputFile);
    QImageReader reader(request.inputFile);
    QSize size = jpeg || tiff ? reader.size() : QSize();
    const bool known = size.isValid() && !size.isEmpty();
    if (!known) {
        const int width = int(std::lround(std::sqrt(double(kUnknownPicturePixels) * 1.5)));
        size = QSize(width, int(kUnknownPicturePixels / width));
    }
    const qint64 pixels = qint64(size.width()) * size.height();
    SSaveMemory memory;
    memory.holdsOutput = !keepsRowOrder(request, known ? reader.transformation() : QImageIOHandler::Transformations());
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
