#pragma once

// The previews of the open image: the lo-res pictures of the before and after
// sides with their histograms, the hi-res tiles of the zoomed region (each
// side's last tile request is kept, so a parameter change renders it again)
// and the masks of the local adjustments. It queues the render tasks and
// shows what they deliver: results of an image that is no longer open, or of
// an orientation that is no longer current, are dropped; the images the
// tasks made on the processing thread become pixmaps here, on the main
// thread. Its signals are the document engine's.

#include <processEngine/ProcessEngineResults.h>

#include <correctionEngine/qovimageproxy.h>

#include <QImage>
#include <QObject>
#include <QPixmap>
#include <QPointF>
#include <QRectF>
#include <QSharedPointer>
#include <QSize>

#include <memory>
#include <optional>
#include <vector>

class CHistogramData;
class CProcessEngineDocument;
class CProcessEngineHiResTask;
class CProcessEngineImageQueries;
using CHistogramDataPtr = QSharedPointer<CHistogramData>;

class CProcessEnginePreviews final : public QObject
{
    Q_OBJECT
public:
    CProcessEnginePreviews(CProcessEngineDocument& document, const CProcessEngineImageQueries& queries);
    ~CProcessEnginePreviews() override;

    // ---- Requests ----
    void processLoResImage(bool isBefore);
    // The first previews of a newly opened image: one serving both sides
    // when the initial after parameters are all defaults, else one per side.
    void processFirstPreviews(const Qov::Dictionary& initialAfterParams);
    // The side's preview at once and its kept tile once the requests settle
    // (a drag asks for one at every step); resetHiResRegion renders the
    // whole picture as tile (the after side also forgets its region).
    void reprocessSide(bool isBefore, bool resetHiResRegion);
    // Both sides again: one preview and whole-picture tiles when their
    // parameters render the same.
    void reprocessBeforeAndAfterImages();
    // A repeated request (same side, region and scale) renders nothing.
    void processHiResImage(bool isBefore, const QRectF& rect);
    // nullopt: no mask is shown any more.
    void processLoResMaskImage(std::optional<int> maskIndex);
    void processHiResMaskImage(const QRectF& rect);
    // Forgets the kept tile requests and the histograms of the image that
    // was open.
    void forgetImage();
    // The side's last histogram; null without an image.
    CHistogramDataPtr histogram(bool isBefore) const;

    // ---- Results, on the main thread ----
    void showLoResImage(const QovImageProxyWeakPtr& image, bool isBefore, const ImageLowResProcessingResult& result);
    void showUnitedLoResImage(const QovImageProxyWeakPtr& image, const ImageLowResProcessingResult& result);
    void showHiResImage(const QovImageProxyWeakPtr& image, bool isBefore, const ImageHiResProcessingResult& result);
    // The previews of a finished rotation of the open image; false, with
    // nothing shown, when the engine ran out of memory for one of them.
    bool showRotatedImages(const ImageLowResProcessingResult& before, const ImageLowResProcessingResult& after);

signals:
    void loResImagesRendered(const QPixmap& beforeImage, const QSize& originalBeforeImageSize,
                             const QPixmap& afterImage, const QSize& originalAfterImageSize);
    void hiResBeforeImageProcessed(const QPixmap& image, const QRectF& rect, const QSize& originalImageSize);
    void hiResAfterImageProcessed(const QPixmap& image, const QRectF& rect, const QSize& originalImageSize);
    void outOfProcessingMemory();
    // A delivered preview changed the side's size (never during a rotation).
    void beforeImageSizeChanged(const QSize& processedImageSize, bool bRotationInProcess);
    void afterImageSizeChanged(const QSize& processedImageSize, bool bRotationInProcess);
    void loResMaskChanged(const QImage& mask, const QSize& size);
    void hiResMaskChanged(const QImage& mask, const QSize& size, const QPointF& position);

private:
    // Whether a delivered render belongs to the open image at its current
    // rotation; a null image means the engine ran out of memory, which is
    // reported by outOfProcessingMemory.
    bool acceptsRenderResult(const QovImageProxyWeakPtr& image, const ImageProcessingResult& result);
    // Stores a delivered render as the side's last rendering; emits the
    // side's size signal when the size changed.
    void storeSideResult(bool isBefore, const ImageProcessingResult& result);

    CProcessEngineDocument& m_document;
    const CProcessEngineImageQueries& m_queries;
    std::vector<std::unique_ptr<CProcessEngineHiResTask>> m_hiResTasks;
    std::optional<int> m_currentMaskIndex;
    QRectF m_hiResMaskRect;
    CHistogramDataPtr m_beforeHistogram;
    CHistogramDataPtr m_afterHistogram;
};
