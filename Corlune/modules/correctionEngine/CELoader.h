#pragma once

// Every image file enters the program here: the support test, the six ways
// of loading a file through the framework (from metadata only to the full
// image with its XMP sidecar, checked for processing), and the checks that
// an image is big enough and that the engine can render it.
//
// All functions may be called on any thread, also at the same time. A
// returned image carries one reference that the caller owns (release it, or
// hand it to a CQovImageProxy).

#include <correctionEngine/CEImageKind.h>

#include <Qov/Dictionary.h>
#include <Qov/ImageStatus.h>
#include <Qov/Size.h>

#include <QString>

namespace Qov {
class Image;
class Progress;
}

namespace CeUtils {

// Load types of loadQovImage.
enum LoadType : int
{
    LoadInfo = 0,            // metadata and size only, no checks
    LoadInfoWithSidecar = 1, // the same with the XMP sidecar
    LoadSmall = 2,           // the embedded preview; minimal size checked
    LoadFull = 3,            // the full image; minimal size and processability checked
    LoadFullChecked = 4,     // the same as 3
    LoadFullWithSidecar = 5, // the full image with its XMP sidecar, checked as 3
    // The same for an image opened only to be saved: a JPEG keeps its file's bytes and decodes on
    // the first read of its pixels, or band by band in a streaming save
    // (Qov::kImageLoadOptionDecodeOnFirstUse); corrupt data then fails that read.
    LoadFullForSaving = 6,
};

// The caller's request of loadQovImage; every pointer may be null.
struct LoadImageParams
{
    Qov::Progress* progress = nullptr; // handed to the small and full loaders
    QString* errorText = nullptr;      // cleared, then a user-facing text when the load fails
    int* fileFormat = nullptr;         // the file's Qov::FileFormat when the loader returned an image
    bool logFailure = false;           // log the framework's reason of a failure (debug)
    // For a picture shown at most this long (Qov::kImageLoadOptionMinLongSide):
    // a full load decodes at reduced scale, the long side at least this; a
    // small load takes an embedded preview this long. 0: the loader's default.
    int minLongSide = 0;
};

// Whether the framework can load the file (camera raw, JPEG or TIFF, not a
// blacklisted body). Before the engine has started it answers false and logs
// an error instead of failing the caller. With logFlag 1 a refusal's reason
// is logged.
bool isSupportedForLoading(const QString& path, int logFlag);
// Why a file is not one the framework loads, in the user's words: it is not
// there (fileNotFound), holds nothing (emptyFile), comes from a blacklisted
// camera (unsupportedCamera), or is of no type the program opens
// (unsupportedFileType). Reads no more than the file's first bytes.
QString notLoadableReason(const QString& path);

// Loads the file with the load type's loader and runs the load type's
// checks. Null on failure: an empty path, a file the loader refuses (error
// text loadFailureText of its status) or an image that fails the checks
// (error text imageTooSmall below 32 pixels, else unsupportedCamera; the
// image is released).
Qov::Image* loadQovImage(const QString& path, int loadType, const LoadImageParams& params);

// The user-facing text of a load that failed with `status` on a file of
// `fileFormat` (a Qov::FileFormat, from its content): a missing, empty,
// damaged or too large file says so; a camera raw the decoder does not know,
// or a blacklisted body, gives unsupportedCamera; anything else
// unsupportedFileType.
QString loadFailureText(const Qov::ImageStatus& status, int fileFormat);

// At least 32 x 32 pixels (imageSize).
bool hasMinimalSize(const Qov::Image* image);
// The engine can render the image to at least 32 x 32 pixels. False without
// an image or while the engine is not started. Renders nothing.
bool canBeProcessed(const Qov::Image* image);
// An image, hasMinimalSize and canBeProcessed.
bool isProcessable(const Qov::Image* image);
// The RGB size the metadata records, else the image's own size.
Qov::Size imageSize(const Qov::Image* image);
// Stores the file's format (from its content when readable, else from the
// suffix) and answers isSupportedForLoading without logging.
bool imageFileFormat(const QString& path, int& fileFormat);
// The file format of a loadable image of at least 32 x 32 pixels (read from
// its metadata and sidecar only), else -1. A failure leaves a user-facing
// text in errorText (may be null): the load's own, else imageTooSmall.
int probeImageFile(const QString& path, QString* errorText);

// The dictionary the processability check renders images of this kind with:
// {CropAuto: true} made ready by enableVQCorrections, built on the first
// call per kind and the same object on every later call.
const Qov::Dictionary& processabilityParameters(const ImageKind& kind);

} // namespace CeUtils
