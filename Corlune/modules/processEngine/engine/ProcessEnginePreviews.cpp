/*
 * Turns requests for previews, tiles and masks into tasks of the document's pool, and what the
 * tasks deliver into stored side state and signals. The kept hi-res tasks are templates: the pool
 * gets a different object, so a side's last region can be rendered again after a parameter change.
 * A delivered render first passes acceptsRenderResult, is then recorded through storeSideResult
 * and emitted as a pixmap; lo-res renders replace the histograms as well. The previews of a
 * rotation come in through showRotatedImages, whose caller has already compared image and
 * orientation.
 */
#include "ProcessEnginePreviews.h"

#include "ProcessEngineDocument.h"
#include "ProcessEngineImageQueries.h"

#include <processEngine/ProcessEngineJobsPool.h>
#include <processEngine/ProcessEngineTasks.h>
#include <processEngine/job/RenderSide.h>
#include <processEngine/tasks/HistogramData.h>

#include <correctionEngine/CEutils.h>
#include <keys/correctionEngineKeys.h>

#include <loggerSupport/qovLog.h>

#include <QWriteLocker>

CProcessEnginePreviews::CProcessEnginePreviews(CProcessEngineDocument& document,
                                               const CProcessEngineImageQueries& queries)
    : m_document(document)
    , m_queries(queries)
{
}

// Defaulted here, where the hi-res task type is complete: the header only forward-declares it, and
// unique_ptr needs the full type to delete the kept tasks.
CProcessEnginePreviews::~CProcessEnginePreviews() = default;

// ---- Requests ----------------------------------------------------------------

void CProcessEnginePreviews::processLoResImage(bool isBefore)
{
    if (CProcessEngineJobsPool* pool = m_document.pool())
        m_document.addTask(new CProcessEngineLoResTask(pool, isBefore));
}

void CProcessEnginePreviews::processFirstPreviews(const Qov::Dictionary& initialAfterParams)
{
    CProcessEngineJobsPool* pool = m_document.pool();
    if (!pool)
        return;
    // Only what differs from the defaults decides below. Initial parameters holding nothing but
    // kCropAuto = true end up empty and cost one render; one real correction among them costs two.
    Qov::Dictionary changes = pool->removeDefaultParameters(initialAfterParams);
    // The automatic crop is what every picture starts with, the before picture too.
    CeUtils::removeKeyIfEqual(changes, CorrectionEngineKeys::kCropAuto, true);
    if (changes.IsEmpty()) {
        m_document.addTask(new CProcessEngineLoResUnitedTask(pool));
    } else {
        m_document.addTask(new CProcessEngineLoResTask(pool, true));
        m_document.addTask(new CProcessEngineLoResTask(pool, false));
    }
}

void CProcessEnginePreviews::reprocessSide(bool isBefore, bool resetHiResRegion)
{
    CProcessEngineJobsPool* pool = m_document.pool();
    if (!pool)
        return;
    m_document.addTask(new CProcessEngineLoResTask(pool, isBefore));
    // The pointers are borrowed: m_hiResTasks goes on owning the tasks collected here.
    std::vector<CProcessEngineHiResTask*> kept;
    for (const auto& task : m_hiResTasks) {
        if (task->isBefore() == isBefore)
            kept.push_back(task.get());
    }
    for (CProcessEngineHiResTask* task : kept) {
        // The kept task stays behind as the template of the next request, so the object handed to
        // the pool has to be a separate one.
        auto* copy = new CProcessEngineHiResTask(*task);
        if (resetHiResRegion) {
            // The copy loses its region for either side, the kept task for the after side alone.
            // With a kept region of 400 x 300, a reset of the before side renders the whole
            // picture once, and the next call without a reset renders the 400 x 300 again.
            copy->setRect(QRectF(0, 0, 0, 0));
            // The before side keeps its region for the next request.
            if (!isBefore)
                task->setRect(QRectF(0, 0, 0, 0));
        }
        // The preview goes first: while the changes keep coming (a drag) the
        // sharp render would only hold up the next one.
        pool->addTaskWhenSettled(copy);
    }
}

void CProcessEnginePreviews::reprocessBeforeAndAfterImages()
{
    CProcessEngineJobsPool* pool = m_document.pool();
    if (!pool)
        return;
    // Equivalent parameters give the same picture, so one preview task can serve both sides.
    if (m_document.areParametersEquivalent(pool->beforeDictionary(), pool->afterDictionary())) {
        m_document.addTask(new CProcessEngineLoResUnitedTask(pool));
        for (const auto& kept : m_hiResTasks) {
            // The region is cleared on the kept task before it is copied, so the queued tile and
            // the template agree. These tiles are queued at once, not held back until the requests
            // settle.
            kept->setRect(QRectF(0, 0, 0, 0));
            m_document.addTask(new CProcessEngineHiResTask(*kept));
        }
        return;
    }
    // With different parameters each side is rendered on its own, and the kept regions stay as
    // they are.
    reprocessSide(true, false);
    reprocessSide(false, false);
}

// Keeps at most one task per side: the first kept task of the side is updated and ends the loop,
// and a new one is added only when the side has none yet.
void CProcessEnginePreviews::processHiResImage(bool isBefore, const QRectF& rect)
{
    CProcessEngineJobsPool* pool = m_document.pool();
    if (!pool)
        return;
    for (const auto& kept : m_hiResTasks) {
        if (kept->isBefore() != isBefore)
            continue;
        // A throwaway task, never queued, that stands for the request. Its scale has to be
        // prepared before isSameTask, because the same region at another scale is a new request.
        CProcessEngineHiResTask candidate(pool, isBefore, rect);
        candidate.prepareScale();
        if (kept->isSameTask(&candidate))
            return;
        // The template takes the new region and scale first, so that the copy queued next carries
        // them.
        kept->setRect(rect);
        kept->setScale(candidate.scale());
        m_document.addTask(new CProcessEngineHiResTask(*kept));
        return;
    }
    auto* task = new CProcessEngineHiResTask(pool, isBefore, rect);
    task->prepareScale();
    // Copied after prepareScale, so that a repeated request compares equal, and before the task is
    // queued, while nothing else can be using it.
    m_hiResTasks.push_back(std::make_unique<CProcessEngineHiResTask>(*task));
    m_document.addTask(task);
}

void CProcessEnginePreviews::processLoResMaskImage(std::optional<int> maskIndex)
{
    // Stored before the pool is checked and before processHiResMaskImage runs, which reads it to
    // know which mask to render.
    m_currentMaskIndex = maskIndex;
    if (!maskIndex) {
        // A null image with the size (-1, -1) tells the overlay that there is no mask.
        emit loResMaskChanged(QImage(), QSize(-1, -1));
        return;
    }
    CProcessEngineJobsPool* pool = m_document.pool();
    if (!pool)
        return;
    // Connected before it is queued, so that no result can be missed. With this object as the
    // context, the lambda runs on its thread and is disconnected when it is destroyed.
    auto* task = new CProcessEngineLoResMaskRasterizationTask(pool, *maskIndex);
    connect(
        task, &CProcessEngineLoResMaskRasterizationTask::loResMaskProcessed, this,
        [this](const LoResMaskProcessingResult& result) { emit loResMaskChanged(result.mask, result.fullOutputSize); });
    m_document.addTask(task);
    // The newly chosen mask also needs its sharp part, for the region last asked for; with an
    // empty region this call queues nothing.
    processHiResMaskImage(m_hiResMaskRect);
}

void CProcessEnginePreviews::processHiResMaskImage(const QRectF& rect)
{
    // Remembered even when nothing can be rendered yet: a region set while no mask is shown is
    // used as soon as processLoResMaskImage selects one.
    m_hiResMaskRect = rect;
    CProcessEngineJobsPool* pool = m_document.pool();
    // Without a region (below 100 % zoom) the low-resolution mask is all the overlay shows: a render
    // of the whole picture at the zoom's scale would cost far more than the preview it serves.
    if (!pool || !m_currentMaskIndex || !(rect.width() > 0 && rect.height() > 0))
        return;
    auto* task = new CProcessEngineHiResMaskRasterizationTask(pool, *m_currentMaskIndex, rect);
    connect(task, &CProcessEngineHiResMaskRasterizationTask::hiResMaskProcessed, this,
            [this](const HiResMaskProcessingResult& result) {
                emit hiResMaskChanged(result.mask, result.size, result.topLeft);
            });
    m_document.addTask(task);
}

void CProcessEnginePreviews::forgetImage()
{
    // Without kept tasks reprocessSide queues no tile until processHiResImage is called again.
    m_hiResTasks.clear();
    m_beforeHistogram.reset();
    m_afterHistogram.reset();
}

CHistogramDataPtr CProcessEnginePreviews::histogram(bool isBefore) const
{
    if (!m_document.isOpen())
        return CHistogramDataPtr();
    return isBefore ? m_beforeHistogram : m_afterHistogram;
}

// ---- Results -----------------------------------------------------------------

bool CProcessEnginePreviews::acceptsRenderResult(const QovImageProxyWeakPtr& image, const ImageProcessingResult& result)
{
    if (!m_document.isCurrentImage(image))
        return false;
    // The orientation is read from the parameters the render was made with. A preview queued
    // before a rotation and delivered after it therefore fails here and cannot replace the rotated
    // one.
    if (CProcessEngineImageQueries::orientationOfDictionary(result.parameters) != m_queries.currentImageRotation())
        return false;
    // Checked last, so that a failed render of a closed photo or of an old orientation raises no
    // memory warning.
    if (result.image.isNull()) {
        ASSERT(false);
        emit outOfProcessingMemory();
        return false;
    }
    return true;
}

void CProcessEnginePreviews::storeSideResult(bool isBefore, const ImageProcessingResult& result)
{
    RenderSide& side = m_document.side(isBefore);
    bool sizeChanged = false;
    {
        // The lock ends with this block, before the signals: a slot that takes the same side's
        // lock would otherwise deadlock.
        QWriteLocker locker(&side.lock);
        // Compared before lastSize is overwritten. A second render of 4000 x 3000 emits nothing,
        // one of 3000 x 4000 does.
        sizeChanged = side.lastSize != result.fullOutputSize;
        side.lastSize = result.fullOutputSize;
        side.lastParameters = result.parameters;
    }
    if (!sizeChanged)
        return;
    if (isBefore)
        emit beforeImageSizeChanged(result.fullOutputSize, false);
    else
        emit afterImageSizeChanged(result.fullOutputSize, false);
}

void CProcessEnginePreviews::showUnitedLoResImage(const QovImageProxyWeakPtr& image,
                                                  const ImageLowResProcessingResult& result)
{
    if (!acceptsRenderResult(image, result))
        return;
    // Set before storeSideResult, whose size signals may lead a slot to ask for the histogram.
    // Both sides then share one histogram object.
    m_afterHistogram = histogramDataFromOutputParameters(result.outputParameters);
    m_beforeHistogram = m_afterHistogram;
    storeSideResult(true, result);
    storeSideResult(false, result);
    const QPixmap preview = QPixmap::fromImage(result.image);
    emit loResImagesRendered(preview, result.fullOutputSize, preview, result.fullOutputSize);
}

void CProcessEnginePreviews::showLoResImage(const QovImageProxyWeakPtr& image, bool isBefore,
                                            const ImageLowResProcessingResult& result)
{
    if (!acceptsRenderResult(image, result))
        return;
    (isBefore ? m_beforeHistogram : m_afterHistogram) = histogramDataFromOutputParameters(result.outputParameters);
    storeSideResult(isBefore, result);
    // The side this render does not concern gets a null pixmap and the size (-1, -1).
    if (isBefore)
        emit loResImagesRendered(QPixmap::fromImage(result.image), result.fullOutputSize, QPixmap(), QSize(-1, -1));
    else
        emit loResImagesRendered(QPixmap(), QSize(-1, -1), QPixmap::fromImage(result.image), result.fullOutputSize);
}

void CProcessEnginePreviews::showHiResImage(const QovImageProxyWeakPtr& image, bool isBefore,
                                            const ImageHiResProcessingResult& result)
{
    if (!acceptsRenderResult(image, result))
        return;
    // A tile also records the side's full output size and parameters, but leaves the histogram to
    // the lo-res renders.
    storeSideResult(isBefore, result);
    if (isBefore)
        emit hiResBeforeImageProcessed(QPixmap::fromImage(result.image), result.rect, result.areaSize);
    else
        emit hiResAfterImageProcessed(QPixmap::fromImage(result.image), result.rect, result.areaSize);
}

bool CProcessEnginePreviews::showRotatedImages(const ImageLowResProcessingResult& before,
                                               const ImageLowResProcessingResult& after)
{
    ASSERT(!before.image.isNull());
    ASSERT(!after.image.isNull());
    // Both images are tested before anything is stored, so a failure of one leaves the histograms
    // and last renderings of both sides untouched.
    if (before.image.isNull() || after.image.isNull()) {
        emit outOfProcessingMemory();
        return false;
    }
    m_beforeHistogram = histogramDataFromOutputParameters(before.outputParameters);
    m_afterHistogram = histogramDataFromOutputParameters(after.outputParameters);
    storeSideResult(true, before);
    storeSideResult(false, after);
    // One render serving both sides gives one pixmap, as it gives one image.
    const QPixmap beforePreview = QPixmap::fromImage(before.image);
    // Copies of one QImage have the same cache key, so a shared render is converted once.
    const QPixmap afterPreview = after.image.cacheKey() == before.image.cacheKey() ? beforePreview
                                                                                   : QPixmap::fromImage(after.image);
    emit loResImagesRendered(beforePreview, before.fullOutputSize, afterPreview, after.fullOutputSize);
    return true;
}

#include "moc_ProcessEnginePreviews.cpp"
