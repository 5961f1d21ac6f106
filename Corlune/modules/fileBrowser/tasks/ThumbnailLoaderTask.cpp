#include "ThumbnailLoaderTask.h"

#include <fileBrowser/diskCache/CachedImageInfo.h>
#include <fileBrowser/diskCache/ImageDiskCache.h>
#include <fileBrowser/memoryStorage/thumbnailFitting.h>

#include <correctionEngine/CELoader.h>
#include <correctionEngine/CEutils.h>
#include <loggerSupport/qovLog.h>

#include <Qov/FileFormat.h>
#include <Qov/Image.h>
#include <Qov/ImageHelpers.h>
#include <Qov/PixelData.h>

#include <QDir>
#include <QFile>

namespace {

constexpr int kFullProcessingFlag = 0x10;
// The grid's cells are 180 x 160: the 160-pixel thumbnail a camera embeds
// fills one until the rendering comes, and reading it decodes no photo.
constexpr int kPreviewLongSide = 160;

// Whether the file could be opened now: a failure to open is worth another
// try later, a failure to decode is not.
bool isReachable(const QFileInfo& fileInfo)
{
    if (!fileInfo.absoluteDir().isReadable() || fileInfo.isDir())
        return false;
    QFile file(fileInfo.absoluteFilePath());
    return file.open(QIODevice::ReadOnly);
}

} // namespace

CThumbnailLoaderTask::CThumbnailLoaderTask(const QString& filePath, bool full, DiskCachePtr cache,
                                           const QSize& shownSize)
    : CQovImageLoaderTask(filePath, full ? CeUtils::LoadFullWithSidecar : CeUtils::LoadSmall, full)
    , m_full(full)
    , m_cache(std::move(cache))
    , m_shownSize(shownSize)
{
    m_result.filePath = filePath;
    m_result.full = full;
    // The render fits the cache's bound, or without a cache the framework's
    // small scale: the decode needs no more pixels.
    const int fullLongSide = cacheBound() > 0 ? cacheBound() : Qov::kLowScaleMinLongSide;
    setLoadMinLongSide(m_full ? fullLongSide : kPreviewLongSide);
    // Told by the name: a JPEG or TIFF misnamed is only counted as light.
    const Qov::FileFormat format = Qov::GetFileFormatFromPath(filePath.toStdString());
    m_holdsWholeImage = m_full && format != Qov::kFileFormatJPEG && format != Qov::kFileFormatTIFF;
}

CThumbnailLoaderTask::~CThumbnailLoaderTask() = default;

int CThumbnailLoaderTask::type() const
{
    return m_full ? HiResImageLoaderTaskType : ExifImageLoaderTaskType;
}

int CThumbnailLoaderTask::cacheBound() const
{
    return m_cache ? m_cache->boundSize() : 0;
}

bool CThumbnailLoaderTask::run(IQovAgentProvider* provider, Qov::Progress& progress)
{
    // Read here, not where the task is made: tasks are made on the GUI
    // thread, which touches no disk.
    m_result.fileTime = fileInfo().lastModified();
    const bool done = loadFromDiskCache() || CQovImageLoaderTask::run(provider, progress);
    // Scaled here, once, so that the grid only draws it.
    if (m_result.outcome == CThumbnailResult::Outcome::Loaded && !isCancelled())
        m_result.shown = FileBrowser::fitThumbnail(m_result.image, m_shownSize);
    return done;
}

bool CThumbnailLoaderTask::loadFromDiskCache()
{
    if (!m_cache || !m_cache->hasCache())
        return false;
    const QString key = DiskCache::CImageDiskCache::keyFor(fileInfo());
    if (m_cache->needsUpdate(key, m_result.fileTime))
        return false;
    const QVariant userData = m_cache->userData(key);
    if (!userData.canConvert<CachedImageInfo>())
        return false;
    const CachedImageInfo info = userData.value<CachedImageInfo>();
    // A full request wants a rendering: a stored preview does not answer it.
    if (m_full && info.isPreview)
        return false;
    const QImage image = m_cache->get(key);
    if (image.isNull() || m_cache->fileTime(key) != m_result.fileTime)
        return false;
    m_result.outcome = CThumbnailResult::Outcome::Loaded;
    m_result.image = image;
    m_result.full = !info.isPreview;
    m_result.imageSize = info.imageSize;
    m_result.fromDiskCache = true;
    return true;
}

int CThumbnailLoaderTask::processingOptions() const
{
    return m_full ? CQovImageLoaderTask::processingOptions() | kFullProcessingFlag : 0;
}

Qov::Dictionary CThumbnailLoaderTask::getDictionaryParameters()
{
    Qov::Dictionary dictionary = CQovImageLoaderTask::getDictionaryParameters();
    if (!m_full)
        return dictionary;
    dictionary.SetValueForKey("NoiseActive", Qov::Value(false));
    if (const int bound = cacheBound()) {
        dictionary.SetValueForKey("CropActive", Qov::Value(true));
        dictionary.SetValueForKey("CropRatio", Qov::Value(0));
        dictionary.SetValueForKey("OutputSize", Qov::Value(bound));
        dictionary.SetValueForKey("OutputSizeUnit", Qov::Value("px"));
        dictionary.SetValueForKey("OutputInterpolation", Qov::Value("Bilinear"));
    }
    return dictionary;
}

void CThumbnailLoaderTask::onImageLoaded(Qov::Image* image)
{
    // With a cache the engine fits the render to its bound; without one
    // the framework's small scale keeps the render cheap.
    setScale(m_full && image && cacheBound() == 0 ? int(Qov::LowScaleForImage(image)) : 0);
}

void CThumbnailLoaderTask::sendResult(const PixelDataPtr& pixels, uint32_t, uint32_t)
{
    ASSERT_X_RETURN(pixels, "no pixels");
    const QImage picture = pixels.toQImage(Qov::kSampleLayoutRGB, QImage::Format_RGB888).copy();
    if (m_full) {
        if (const Qov::Image* loaded = image()) {
            // The file's size: the decode may be reduced.
            const Qov::Size size = CeUtils::imageSize(loaded);
            const bool turned = orientation() >= 5 && orientation() <= 8;
            m_result.imageSize = turned ? QSize(int(size.Height()), int(size.Width()))
                                        : QSize(int(size.Width()), int(size.Height()));
        }
    }
    m_result.outcome = CThumbnailResult::Outcome::Loaded;
    m_result.image = picture;
    saveToDiskCache(picture, m_result.imageSize);
}

void CThumbnailLoaderTask::saveToDiskCache(const QImage& picture, const QSize& imageSize)
{
    if (!m_cache || picture.isNull() || !m_cache->hasCache() || m_cache->isReadOnly())
        return;
    // Removed first, so that the new picture replaces a stored one even
    // when the file's time has not changed.
    m_cache->remove(DiskCache::CImageDiskCache::keyFor(fileInfo()));
    m_cache->put(picture, fileInfo(), QVariant::fromValue(CachedImageInfo(m_full ? imageSize : QSize(-1, -1))));
}

void CThumbnailLoaderTask::onProcessingFailed(bool cancelled)
{
    CQovImageLoaderTask::onProcessingFailed(cancelled);
    m_result.errorText = errorText();
    if (cancelled) {
        m_result.outcome = CThumbnailResult::Outcome::Cancelled;
    } else if (!isReachable(fileInfo())) {
        m_result.outcome = CThumbnailResult::Outcome::Unreachable;
    } else if (!m_full
               && Qov::IsImageSupported(fileInfo().absoluteFilePath().toStdString(),
                                        {Qov::kLoadingTypeRaw, Qov::kLoadingTypeJPEGTIFF})
                      .IsOK()) {
        // Supported, only without a usable embedded preview: the full
        // decode will show it.
        m_result.outcome = CThumbnailResult::Outcome::Loaded;
        m_result.image = QImage();
    } else {
        m_result.outcome = CThumbnailResult::Outcome::Failed;
    }
}
