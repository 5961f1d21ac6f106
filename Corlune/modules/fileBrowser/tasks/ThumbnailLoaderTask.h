#pragma once

// Loads one file's thumbnail: the preview task takes the picture the file
// carries inside it (embedded preview, else a reduced decode), the full task
// decodes the whole image (at reduced scale, enough for the bound) and renders
// it through the engine, fitted to the disk cache's bound. Both keep the disk
// thumbnail cache in step and serve a current stored thumbnail without the
// engine: the preview task any, the full task a rendering.
//
// A task runs once on a loader thread (CThumbnailLoaderPool) and leaves its
// outcome in result(); the pool hands it to the list on the GUI thread. The
// picture travels as a QImage: pixmaps are made on the GUI thread.

#include <processEngine/QovImageLoaderTask.h>

#include <QDateTime>
#include <QFileInfo>
#include <QImage>
#include <QMetaType>
#include <QSize>

#include <memory>

namespace DiskCache {
class CImageDiskCache;
}

struct CThumbnailResult
{
    enum class Outcome
    {
        Loaded,      // image holds the thumbnail; null for a supported file without a preview
        Failed,      // the file cannot be shown; errorText says why
        Unreachable, // the file could not be opened now; it may be tried again
        Cancelled,   // nothing to report
    };

    Outcome outcome = Outcome::Cancelled;
    QString filePath;
    bool full = false;
    QImage image;
    // image fitted to the grid's picture box, on the loader thread.
    QImage shown;
    QDateTime fileTime;
    // Of the whole image as displayed; (-1, -1) for a preview.
    QSize imageSize = QSize(-1, -1);
    bool fromDiskCache = false;
    QString errorText;
};

Q_DECLARE_METATYPE(CThumbnailResult)

class CThumbnailLoaderTask : public CQovImageLoaderTask
{
    Q_OBJECT
public:
    using DiskCachePtr = std::shared_ptr<DiskCache::CImageDiskCache>;

    // full: decode the whole image (with the engine's support test first);
    // otherwise the embedded preview. cache may be null. shownSize: the
    // grid's picture box the result is fitted to (empty: not fitted).
    CThumbnailLoaderTask(const QString& filePath, bool full, DiskCachePtr cache, const QSize& shownSize = QSize());
    ~CThumbnailLoaderTask() override;

    bool isFull() const { return m_full; }
    // A full decode that holds the whole image while it runs: every one but
    // a JPEG or TIFF, decoded at reduced scale for the render, which takes a
    // few MiB.
    bool holdsWholeImage() const { return m_holdsWholeImage; }
    const QString& filePath() const { return m_result.filePath; }
    const CThumbnailResult& result() const { return m_result; }

    int type() const override;
    bool run(IQovAgentProvider* provider, Qov::Progress& progress) override;
    bool emitsProcessingSignals() const override { return false; }
    bool needsVQCorrections() const override { return m_full; }
    int processingOptions() const override;
    Qov::Dictionary getDictionaryParameters() override;
    void onImageLoaded(Qov::Image* image) override;
    void sendResult(const PixelDataPtr& pixels, uint32_t fullWidth, uint32_t fullHeight) override;
    void onProcessingFailed(bool cancelled) override;

private:
    bool loadFromDiskCache();
    void saveToDiskCache(const QImage& image, const QSize& imageSize);
    int cacheBound() const;

    const bool m_full;
    DiskCachePtr m_cache;
    const QSize m_shownSize;
    bool m_holdsWholeImage = false;
    CThumbnailResult m_result;
};
