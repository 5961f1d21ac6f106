/*
 * Loads image files through the framework and decides whether the result can be used. The load
 * type selects the loader and its options; every load except the information ones is then checked
 * for a minimal size and, unless it is a small load, for whether the engine can compute an output
 * for it. That check uses the started runtime and parameters cached per image kind behind a mutex.
 * A failed load is turned into a text for the user, chosen from the load status and the file
 * format. Format questions and the engine check need the engine started first.
 */
#include "CELoader.h"

#include <correctionEngine/CEEngine.h>
#include <correctionEngine/CEImageUtils.h>
#include <correctionEngine/CEutils.h>
#include <keys/correctionEngineKeys.h>
#include <loggerSupport/burstLog.h>
#include <loggerSupport/qovLog.h>
#include <correctionEngine/commonTexts.h>

#include <Qov/FileFormat.h>
#include <Qov/Image.h>
#include <Qov/ImageLoading.h>
#include <Qov/ImageStatus.h>
#include <Qov/Metadata.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>

#include <map>
#include <mutex>
#include <sstream>
#include <tuple>

namespace CeUtils {

namespace {

// The least side in pixels, applied both to the size of the loaded image and to the output size
// the engine computes.
constexpr int kMinimalSide = 32;

const Qov::Dictionary& plainLoadOptions()
{
    // Built once and shared by all loads; loadOptions copies it before adding anything.
    static const Qov::Dictionary options;
    return options;
}

const Qov::Dictionary& sidecarLoadOptions()
{
    static const Qov::Dictionary options = [] {
        Qov::Dictionary sidecar;
        sidecar.SetValueForKey(Qov::kImageLoadOptionXMPSidecar, Qov::Value(true));
        return sidecar;
    }();
    return options;
}

QString readFailedText(const QString& path, const std::string& reason)
{
    return QStringLiteral("Error: [%1] read failed: %2").arg(path, QString::fromStdString(reason));
}

// A shown file written to over and over has its thumbnail's load cancelled
// at each write: one line a burst of them, as for the writes themselves. The
// count lives on the application's thread, whatever thread loaded.
void logCancelledLoad(const QString& path)
{
    QCoreApplication* application = QCoreApplication::instance();
    // Without an application object there is no thread to keep the count on, so each cancelled
    // load gets its own line.
    if (!application) {
        LOG_D(readFailedText(path, "loading was cancelled"));
        return;
    }
    // Runs at once when the caller is already on the application's thread and is queued otherwise,
    // so the static below is touched by one thread only. The path is captured by value because the
    // caller may have returned by then.
    QMetaObject::invokeMethod(application, [application, path] {
        // Turns null when the log object is deleted, and the next cancelled load then makes a new
        // one.
        static QPointer<QOV_ztnv7::CBurstLog> log;
        if (!log)
            log = new QOV_ztnv7::CBurstLog('D', QStringLiteral("CeUtils::loadQovImage: loading was cancelled for"),
                                           QOV_ztnv7::CBurstLog::kQuietMs, QOV_ztnv7::CBurstLog::kLongestBurstMs,
                                           application);
        log->add(path);
    });
}

// The loader's options: the sidecar's, and the size the picture is shown at
// when asked.
Qov::Dictionary loadOptions(bool withSidecar, int minLongSide)
{
    const Qov::Dictionary& base = withSidecar ? sidecarLoadOptions() : plainLoadOptions();
    // Zero or less means no size was asked for, and the loader gets the shared options unchanged.
    if (minLongSide <= 0)
        return base;
    Qov::Dictionary options = base;
    options.SetValueForKey(Qov::kImageLoadOptionMinLongSide, Qov::Value(int32_t(minLongSide)));
    return options;
}

// Loads with the loader of the load type. fileFormat (may be null) receives
// the file's format once a loader was asked.
Qov::Image* auxLoadQovImage(const QString& path, int loadType, const LoadImageParams& params, Qov::ImageStatus* status,
                            int* fileFormat)
{
    Qov::Progress* progress = params.progress;
    ASSERT_BARE(status);
    // Stands in when the caller passed no status, so the loaders have one to write to.
    Qov::ImageStatus unusedStatus;
    Qov::ImageStatus& loadStatus = status ? *status : unusedStatus;
    // Set to unknown first, so that an empty path or an unknown load type leaves it so.
    if (fileFormat)
        *fileFormat = Qov::kFileFormatUnknown;
    if (path.isEmpty())
        return nullptr;

    const std::string utf8Path = path.toStdString();
    // Determined before loading, so the format is known even when the loader fails;
    // loadFailureText depends on that.
    const Qov::FileFormat format = Qov::GetFileFormat(utf8Path);
    Qov::Image* image = nullptr;
    switch (loadType) {
    // Information loads take neither the progress object nor the requested size.
    case LoadInfo:
        image = Qov::LoadInfoImage(utf8Path, plainLoadOptions(), loadStatus);
        break;
    case LoadInfoWithSidecar:
        image = Qov::LoadInfoImage(utf8Path, sidecarLoadOptions(), loadStatus);
        break;
    case LoadSmall:
        // A small load never asks for the sidecar.
        image = Qov::LoadSmallImage(utf8Path, loadOptions(false, params.minLongSide), loadStatus, progress);
        break;
    case LoadFull:
    case LoadFullChecked:
    case LoadFullWithSidecar:
        // The three types share one loader and differ here only in the sidecar, which
        // LoadFullWithSidecar alone adds.
        image = Qov::LoadFullImage(utf8Path, loadOptions(loadType == LoadFullWithSidecar, params.minLongSide),
                                   loadStatus, progress);
        break;
    case LoadFullForSaving: {
        // A load for saving always takes the sidecar and also asks for decoding on first use. The
        // options are a copy, so the added key does not leak into the shared ones.
        Qov::Dictionary options = loadOptions(true, params.minLongSide);
        options.SetValueForKey(Qov::kImageLoadOptionDecodeOnFirstUse, Qov::Value(true));
        image = Qov::LoadFullImage(utf8Path, options, loadStatus, progress);
        break;
    }
    default:
        ASSERT_X_RETURN_VALUE(false, "Unknown load type " << loadType, nullptr);
    }
    if (fileFormat)
        *fileFormat = format;
    return image;
}

// The checks of the load type; errorText (may be null) receives the text of
// the check that failed.
bool auxVerifyLoadedQovImage(const Qov::Image* image, int loadType, QString* errorText)
{
    // Information loads are never checked.
    ASSERT_BARE(loadType != LoadInfo);
    if (errorText)
        errorText->clear();
    if (!image)
        return false;
    // The size comes before the engine check: it needs no runtime, and a tiny picture gets its own
    // text instead of the camera's.
    if (!hasMinimalSize(image)) {
        if (errorText)
            *errorText = commonTexts().imageTooSmall;
        return false;
    }
    // A small load has to pass only the size check, so it can succeed for a camera the engine
    // cannot process, and without a started engine.
    if (loadType == LoadSmall || canBeProcessed(image))
        return true;
    if (errorText)
        *errorText = commonTexts().unsupportedCamera;
    return false;
}

// Image kinds ordered by isPocketa, then isRaw, then isKind2.
struct CImageKindOrder
{
    bool operator()(const ImageKind& a, const ImageKind& b) const
    {
        // Compared field by field with false before true, so a raw image of another camera sorts
        // before any image with isPocketa set. All three fields take part; leaving one out would
        // make two kinds share a cache entry.
        return std::tie(a.isPocketa, a.isRaw, a.isKind2) < std::tie(b.isPocketa, b.isRaw, b.isKind2);
    }
};

// The key is three booleans, so the map holds at most eight entries.
struct CProcessabilityCache
{
    std::mutex mutex;
    // Entries are never changed or removed, so references to them stay valid.
    std::map<ImageKind, Qov::Dictionary, CImageKindOrder> parameters;
};

CProcessabilityCache& processabilityCache()
{
    static CProcessabilityCache cache;
    return cache;
}

} // namespace

bool isSupportedForLoading(const QString& path, int logFlag)
{
    // A refusal instead of an exception: callers ask from constructors and
    // from file drops, where an exception would end the program.
    if (!isQovEngineStarted()) {
        LOG_E("Engine must be initialized to get supported images info");
        return false;
    }
    const Qov::ImageFormatStatus status = Qov::IsImageSupported(
        path.toStdString(), {Qov::kLoadingTypeRaw, Qov::kLoadingTypeJPEGTIFF, Qov::kLoadingTypeOwnCamera});
    if (status.GetCode() == Qov::kImageFormatSupported)
        return true;
    // Only the value 1 logs the reason; imageFileFormat passes 0 to ask silently.
    if (logFlag == 1) {
        std::ostringstream reason;
        reason << status;
        LOG_D(readFailedText(path, reason.str()));
    }
    return false;
}

// Meant for a file that was already refused: a supported file would get the unsupported-type text
// as well. The file system is asked first, so a directory reads as not found and an empty file is
// named as such before the framework looks at it.
QString notLoadableReason(const QString& path)
{
    const CommonTexts& texts = commonTexts();
    const QFileInfo file(path);
    if (!file.exists() || file.isDir())
        return texts.fileNotFound;
    if (file.size() == 0)
        return texts.emptyFile;
    const Qov::ImageFormatStatus status = Qov::IsImageSupported(
        path.toStdString(), {Qov::kLoadingTypeRaw, Qov::kLoadingTypeJPEGTIFF, Qov::kLoadingTypeOwnCamera});
    if (status.GetCode() == Qov::kImageFormatBlacklisted)
        return texts.unsupportedCamera;
    if (status.GetCode() == Qov::kImageFormatFileNotFound)
        return texts.fileNotFound;
    return texts.unsupportedFileType;
}

// The caller owns the returned image and has to Release it. Null comes from two causes, a loader
// that gave nothing or a failed check, and each fills the error text in its own way.
Qov::Image* loadQovImage(const QString& path, int loadType, const LoadImageParams& params)
{
    if (params.errorText)
        params.errorText->clear();
    Qov::ImageStatus status;
    int fileFormat = Qov::kFileFormatUnknown;

    Qov::Image* image = auxLoadQovImage(path, loadType, params, &status, &fileFormat);
    // Remembered because a failed check also ends in null, but has already written its own text,
    // which the status text must not replace.
    const bool loaderFailed = image == nullptr;
    if (image) {
        // Written as soon as a loader gave an image, even if a check rejects it afterwards; after
        // a failed load the caller's value stays as it was.
        if (params.fileFormat)
            *params.fileFormat = fileFormat;
        if (loadType == LoadInfo || loadType == LoadInfoWithSidecar)
            return image;
        if (auxVerifyLoadedQovImage(image, loadType, params.errorText))
            return image;
        // The rejected image is not returned, so its reference has to be given up here.
        image->Release();
    }

    // An image rejected by a check while the status is OK writes no line here; its reason travels
    // only in the error text.
    if (params.logFailure && status.GetCode() == Qov::kImageStatusCancelled)
        logCancelledLoad(path);
    else if (params.logFailure && status.GetCode() != Qov::kImageStatusOK)
        LOG_D(readFailedText(path, status.GetMessage()));
    if (params.errorText && loaderFailed)
        *params.errorText = loadFailureText(status, fileFormat);
    return nullptr;
}

QString loadFailureText(const Qov::ImageStatus& status, int fileFormat)
{
    const CommonTexts& texts = commonTexts();
    // The file format matters only for the unsupported status: a raw or DNG file blames the
    // camera, a JPEG the file type. Codes without a case, such as a cancelled load, get the
    // unsupported-type text.
    switch (status.GetCode()) {
    case Qov::kImageStatusFileNotFound:
        return texts.fileNotFound;
    case Qov::kImageStatusEmptyFile:
        return texts.emptyFile;
    case Qov::kImageStatusCorrupt:
        return texts.damagedFile;
    case Qov::kImageStatusTooLarge:
        return texts.imageTooLarge;
    case Qov::kImageStatusOutOfMemory:
        return texts.notEnoughMemory;
    case Qov::kImageStatusBlacklisted:
        return texts.unsupportedCamera;
    case Qov::kImageStatusUnsupported:
        // The decoder knows the format but not this camera's variant of it.
        return fileFormat == Qov::kFileFormatRaw || fileFormat == Qov::kFileFormatDNG ? texts.unsupportedCamera
                                                                                      : texts.unsupportedFileType;
    default:
        return texts.unsupportedFileType;
    }
}

Qov::Size imageSize(const Qov::Image* image)
{
    ASSERT_X_RETURN_VALUE(image, "Image is null", Qov::Size());
    const std::shared_ptr<const Qov::Metadata::Metadata> metadata = image->GetMetadata();
    // The size recorded in the metadata is preferred; the image's own size is used only when there
    // is no metadata.
    return metadata ? metadata->GetRGBImageSize() : image->Size();
}

bool hasMinimalSize(const Qov::Image* image)
{
    if (!image)
        return false;
    const Qov::Size size = imageSize(image);
    // Unsigned, so a negative side fails too.
    return unsigned(size.Width()) >= unsigned(kMinimalSide) && unsigned(size.Height()) >= unsigned(kMinimalSide);
}

const Qov::Dictionary& processabilityParameters(const ImageKind& kind)
{
    CProcessabilityCache& cache = processabilityCache();
    // Held while an entry is made, so two threads asking for the same new kind do not both build
    // it. The returned reference is used after the lock is gone, which works because inserting
    // into a std::map does not move existing entries.
    std::lock_guard<std::mutex> lock(cache.mutex);
    auto found = cache.parameters.find(kind);
    if (found == cache.parameters.end()) {
        Qov::Dictionary seed;
        seed.SetValueForKey(CorrectionEngineKeys::kCropAuto.stdString(), Qov::Value(true));
        // The flags follow from the kind, not from the image's own metadata: 1 | 2 = 3 for raw and
        // 2 for the rest. That keeps one entry valid for every image of the kind.
        const uint32_t flags = kind.isRaw ? ImageFlags::kOpticsAllowed | ImageFlags::kAutoNoiseAllowed
                                          : ImageFlags::kAutoNoiseAllowed;
        LOG_D("Processability parameters made for raw " << kind.isRaw << ", own camera " << kind.isPocketa
                                                        << ", kind 2 " << kind.isKind2);
        found = cache.parameters.emplace(kind, enableVQCorrections(seed, kind, flags, ImageOrientation(1))).first;
    }
    return found->second;
}

bool canBeProcessed(const Qov::Image* image)
{
    if (!image)
        return false;
    // The local shared pointer keeps the runtime alive during the call below, even if the engine
    // is released meanwhile.
    const std::shared_ptr<ICorrectionEngineRuntime> runtime = startedEngineRuntime();
    ASSERT_X_RETURN_VALUE(runtime, "The correction engine is not started", false);

    const Qov::Dictionary parameters = processabilityParameters(readRawInfo(image));
    Qov::Size size(0, 0);
    // A refusal by the engine and an output side under 32 give the same answer, so the caller
    // cannot tell them apart.
    if (!runtime->computeScaledOutputSize(*image, parameters, size))
        return false;
    return size.Width() >= kMinimalSide && size.Height() >= kMinimalSide;
}

bool isProcessable(const Qov::Image* image)
{
    return image && hasMinimalSize(image) && canBeProcessed(image);
}

bool imageFileFormat(const QString& path, int& fileFormat)
{
    const std::string utf8Path = path.toStdString();
    const QFileInfo info(path);
    // A readable file is judged by its content; for a missing or locked one only the path is left
    // to go by. The format is filled in even when the function returns false.
    fileFormat = info.isFile() && info.isReadable() ? Qov::GetFileFormat(utf8Path)
                                                    : Qov::GetFileFormatFromPath(utf8Path);
    return isSupportedForLoading(path, 0);
}

int probeImageFile(const QString& path, QString* errorText)
{
    if (path.isEmpty())
        return Qov::kFileFormatUnknown;
    int fileFormat = Qov::kFileFormatUnknown;
    LoadImageParams params;
    // loadQovImage clears this text first, so after a successful load it is empty and the size
    // check below may fill it.
    params.errorText = errorText;
    params.fileFormat = &fileFormat;
    params.logFailure = true;
    // Information loads skip the checks in loadQovImage, which is why the size is tested here. The
    // engine check is not made, so a known format does not promise that the image can be
    // processed.
    Qov::Image* image = loadQovImage(path, LoadInfoWithSidecar, params);
    if (!image)
        return Qov::kFileFormatUnknown;

    int result = Qov::kFileFormatUnknown;
    // An image without metadata leaves the result unknown.
    if (const std::shared_ptr<const Qov::Metadata::Metadata> metadata = image->GetMetadata()) {
        const Qov::Size size = metadata->GetRGBImageSize();
        if (size.Width() < kMinimalSide || size.Height() < kMinimalSide) {
            if (errorText && errorText->isEmpty())
                *errorText = commonTexts().imageTooSmall;
        } else {
            result = fileFormat;
        }
    }
    // Released on every path that got an image; the caller receives only the format code.
    image->Release();
    return result;
}

} // namespace CeUtils
