/*
 * Renders previews, zoomed regions, adjustment masks and rotations of the open image and hands
 * them on as result records through signals. A task reads its side's parameters from the provider,
 * sets its scale just before its target is made, and turns the finished pixels into a record in
 * sendResult. What a run learns on the way (the parameters used, the output parameters with the
 * histogram) is kept in the task until the record is built, so a task run twice must replace it
 * each time. Rotations add bookkeeping that keeps them from answering a request twice.
 */
#include "ProcessEngineTasks.h"

#include <processEngine/IImageProcessingDataProvider.h>
#include <processEngine/TaskResultReceivers.h>
#include <processEngine/job/AgentProviders.h>
#include <processEngine/job/IQovAgentProvider.h>

#include <correctionEngine/CEutils.h>
#include <loggerSupport/qovLog.h>

#include <Qov/PixelData.h>
#include <Qov/Progress.h>
#include <Qov/Target.h>

#include <QVariant>

#include <cmath>

namespace {

// QVariant spells the flag as "true" or "false", so the before preview's id is "LoResTaskIdtrue"
// and the after preview's "LoResTaskIdfalse".
QString sideId(const char* prefix, bool isBefore)
{
    return QLatin1String(prefix) + QVariant(isBefore).toString();
}

// The deep copy gives a mask record pixels of its own, independent of the render buffer.
QImage imageCopyOf(const PixelDataPtr& pixels)
{
    return pixels.toQImage(Qov::kSampleLayoutRGB, QImage::Format_RGB888).copy();
}

bool fuzzyEqual(double a, double b)
{
    return qFuzzyCompare(a, b) || (qFuzzyIsNull(a) && qFuzzyIsNull(b));
}

} // namespace

void registerProcessEngineMetaTypes()
{
    registerDocumentEngineMetaTypes();
    qRegisterMetaType<ImageProcessingResult>("ImageProcessingResult");
    qRegisterMetaType<ImageLowResProcessingResult>("ImageLowResProcessingResult");
    qRegisterMetaType<ImageHiResProcessingResult>("ImageHiResProcessingResult");
    qRegisterMetaType<LoResMaskProcessingResult>("LoResMaskProcessingResult");
    qRegisterMetaType<HiResMaskProcessingResult>("HiResMaskProcessingResult");
}

QImage renderedImage(const PixelDataPtr& pixels)
{
    // Converted here, on the worker: the GUI thread wraps RGB32 in a pixmap
    // without touching the pixels, and would convert RGB888 itself.
    return pixels.toQImage(Qov::kSampleLayoutRGB, QImage::Format_RGB888).convertToFormat(QImage::Format_RGB32);
}

// An empty region stands for the whole picture. Otherwise the part outside the picture is cut off:
// a region 1000 x 800 at (3500, 0) of a 4000 x 3000 output covers 500 x 800.
QSize areaSizeOf(const QRectF& subRect, const QSize& fullOutputSize)
{
    if (!(subRect.width() > 0 && subRect.height() > 0))
        return fullOutputSize;
    const QRectF inside = subRect.intersected(QRectF(QPointF(0, 0), QSizeF(fullOutputSize)));
    return QSize(qRound(inside.width()), qRound(inside.height()));
}

// ---- CImageProcessEngineTask -------------------------------------------------

CImageProcessEngineTask::CImageProcessEngineTask(IImageProcessingDataProvider* provider, bool isBefore,
                                                 const QString& id, const QRectF& subRect)
    : CProcessEngineTask(provider, id, subRect)
    , m_isBefore(isBefore)
{
    // Done for each task built, so that the record types are known before its signals are
    // connected; registering a type again does no harm.
    registerProcessEngineMetaTypes();
}

CImageProcessEngineTask::CImageProcessEngineTask(const CImageProcessEngineTask& other)
    : CProcessEngineTask(other)
    , m_isBefore(other.m_isBefore)
{
}

// Reads the side's dictionary at the time of the call, so edits made after the task was created
// are rendered. The dictionary is stored before the ICC entries go into the working copy, and
// results therefore report the side's own parameters without them.
Qov::Dictionary CImageProcessEngineTask::getDictionaryParameters()
{
    if (provider())
        m_renderedParameters = m_isBefore ? provider()->beforeDictionary() : provider()->afterDictionary();
    Qov::Dictionary parameters = m_renderedParameters;
    addIccProfileParameters(parameters);
    return parameters;
}

Qov::Target* CImageProcessEngineTask::createTarget(const Qov::Dictionary& parameters, IQovAgentProvider* provider)
{
    // The scale comes first because the task itself is passed to addTarget and should already
    // carry the scale of this run. Each subclass chooses its rule through prepareScale.
    prepareScale();
    return provider ? provider->addTarget(2, parameters, this) : nullptr;
}

CBaseQovImageTask::RenderSideKind CImageProcessEngineTask::renderSide() const
{
    return m_isBefore ? RenderSideKind::Before : RenderSideKind::After;
}

void CImageProcessEngineTask::prepareLowResScale()
{
    // Without a provider or an open image the scale keeps its former value.
    if (provider() && provider()->initialImage())
        setScale(calculateLowResScale(
            QSize(CProcessEngineBaseLoResTask::kPreviewSide, CProcessEngineBaseLoResTask::kPreviewSide)));
}

void CImageProcessEngineTask::prepareZoomScale()
{
    const double zoom = provider() ? provider()->zoomFactor() : 1.0;
    // Picks the reduction from the zoom: 0.2 gives 2 (a quarter of each side), 0.25 and 0.5 give 1
    // (half), 0.75 and above give 0 (full size). Without a provider the zoom counts as 1.0, hence
    // full size.
    setScale(zoom < 0.25 ? 2 : zoom < 0.75 ? 1 : 0);
}

// ---- CProcessEngineBaseLoResTask ---------------------------------------------

CProcessEngineBaseLoResTask::CProcessEngineBaseLoResTask(IImageProcessingDataProvider* provider, bool isBefore,
                                                         const QString& id)
    : CImageProcessEngineTask(provider, isBefore, id, QRectF())
{
}

Qov::Dictionary CProcessEngineBaseLoResTask::getDictionaryParameters()
{
    Qov::Dictionary parameters = CImageProcessEngineTask::getDictionaryParameters();
    // Set on the returned copy only; renderedParameters() stays without this key, which is why the
    // separate histogram render in onOutputComputed has to set it again.
    parameters.SetValueForKey("HistogramActive", Qov::Value(true));
    return parameters;
}

Qov::Target* CProcessEngineBaseLoResTask::createTarget(const Qov::Dictionary& parameters, IQovAgentProvider* provider)
{
    // Forgets the output parameters of an earlier run. The rotation task renders twice with one
    // object, and a second pass that gets no target must not report the first pass's histogram.
    m_outputParameters = Qov::Dictionary();
    return CImageProcessEngineTask::createTarget(parameters, provider);
}

void CProcessEngineBaseLoResTask::prepareScale()
{
    prepareLowResScale();
}

// Fetches the output parameters that makeResult later puts into the record. The preview's own
// target is asked first; a second render takes place only when its histogram is empty and a
// provider is there. If the histogram target cannot be added, the preview's output parameters stay
// as they are, without a histogram.
void CProcessEngineBaseLoResTask::onOutputComputed(int width, int height, IQovAgentProvider* provider,
                                                   Qov::Target* target, Qov::Progress* progress)
{
    if (!target)
        return;
    m_outputParameters = target->GetOutputParams(static_cast<unsigned>(scale()), false);
    const Qov::Value& histogram = m_outputParameters.GetValueForKey("HistogramData");
    if (!histogram.AsDictionary().IsEmpty() || !provider)
        return;
    // The engine gave no histogram with the preview: compute it apart on a
    // target of its own, at a size of at most kHistogramSide.
    Qov::Dictionary parameters = renderedParameters();
    parameters.SetValueForKey("HistogramActive", Qov::Value(true));
    parameters = withVQCorrections(parameters);
    const char* const histogramName = CProcessEngineAgentProvider::kHistogramTargetName;
    Qov::Target* histogramTarget = provider->addTarget(histogramName, 2, parameters);
    if (!histogramTarget)
        return;
    // The shorter side decides the scale, one step per halving. If the limit were 400, a 2000 x
    // 1500 output would go 1500, 750, 375 and end at scale 2.
    unsigned histogramScale = 0;
    int shorter = std::min(width, height);
    while (shorter > kHistogramSide) {
        shorter /= 2;
        ++histogramScale;
    }
    // Declared outside the condition so that a progress object made here lives until the histogram
    // render is over.
    std::unique_ptr<Qov::Progress> ownProgress;
    if (!progress) {
        ownProgress = std::make_unique<Qov::Progress>();
        progress = ownProgress.get();
    }
    provider->scheduleThreadGraphProcess(histogramName, histogramScale, nullptr, progress);
    // Must be read before removeTarget, as the values belong to that target. They replace the
    // preview's whole output dictionary, not just its histogram entry.
    m_outputParameters = provider->getOutputParameters(histogramName, histogramScale);
    provider->removeTarget(histogramTarget);
}

// Relies on getDictionaryParameters and onOutputComputed having run for the same pass, since the
// parameters and the histogram come from what they stored. The size passed in is that of the full
// output, not of the image.
ImageLowResProcessingResult CProcessEngineBaseLoResTask::makeResult(const PixelDataPtr& pixels, uint32_t fullWidth,
                                                                    uint32_t fullHeight) const
{
    ImageLowResProcessingResult result;
    result.image = renderedImage(pixels);
    result.parameters = renderedParameters();
    result.fullOutputSize = QSize(int(fullWidth), int(fullHeight));
    result.outputParameters = m_outputParameters;
    return result;
}

// ---- Lo-res and united previews ----------------------------------------------

CProcessEngineLoResTask::CProcessEngineLoResTask(IImageProcessingDataProvider* provider, bool isBefore)
    : CProcessEngineBaseLoResTask(provider, isBefore, sideId("LoResTaskId", isBefore))
{
}

int CProcessEngineLoResTask::type() const
{
    return isBefore() ? LoResBeforeTaskType : LoResAfterTaskType;
}

void CProcessEngineLoResTask::connectResultSignals(QObject* receiver)
{
    CProcessEngineBaseLoResTask::connectResultSignals(receiver);
    connectToReceiver(this, &CProcessEngineLoResTask::loResImageProcessed, receiver,
                      &IPreviewResultReceiver::onLoResImageProcessed);
}

// Without pixels nothing is emitted, so the receiver need not expect a record with a null image
// from here.
void CProcessEngineLoResTask::sendResult(const PixelDataPtr& pixels, uint32_t fullWidth, uint32_t fullHeight)
{
    if (pixels)
        emit loResImageProcessed(initialImage(), isBefore(), makeResult(pixels, fullWidth, fullHeight));
}

// Renders the after side once and reports it without a side flag, for use where one picture serves
// both sides.
CProcessEngineLoResUnitedTask::CProcessEngineLoResUnitedTask(IImageProcessingDataProvider* provider)
    : CProcessEngineBaseLoResTask(provider, false, QStringLiteral("FirstLoResTaskId"))
{
}

int CProcessEngineLoResUnitedTask::type() const
{
    return LoResUnitedTaskType;
}

void CProcessEngineLoResUnitedTask::connectResultSignals(QObject* receiver)
{
    CProcessEngineBaseLoResTask::connectResultSignals(receiver);
    connectToReceiver(this, &CProcessEngineLoResUnitedTask::unitedLoResImageProcessed, receiver,
                      &IPreviewResultReceiver::onUnitedLoResImageProcessed);
}

void CProcessEngineLoResUnitedTask::sendResult(const PixelDataPtr& pixels, uint32_t fullWidth, uint32_t fullHeight)
{
    if (pixels)
        emit unitedLoResImageProcessed(initialImage(), makeResult(pixels, fullWidth, fullHeight));
}

// ---- Hi-res ------------------------------------------------------------------

CProcessEngineHiResTask::CProcessEngineHiResTask(IImageProcessingDataProvider* provider, bool isBefore,
                                                 const QRectF& rect)
    : CImageProcessEngineTask(provider, isBefore, sideId("HiResTaskId", isBefore), rect)
{
}

// The copy keeps the region, side and scale but starts with the cancel flag cleared, so a copy of
// a cancelled task can run.
CProcessEngineHiResTask::CProcessEngineHiResTask(const CProcessEngineHiResTask& other)
    : CImageProcessEngineTask(other)
{
    setCancelFlag(false);
}

int CProcessEngineHiResTask::type() const
{
    return isBefore() ? HiResBeforeTaskType : HiResAfterTaskType;
}

// Two tasks are the same when id, scale, side and region agree. A null or a task of another class
// fails the cast and counts as different. The region is compared with tolerance, so that rounding
// in a recalculated rectangle does not make an equal request look new.
bool CProcessEngineHiResTask::isSameTask(const CBaseTask* other) const
{
    const auto* task = qobject_cast<const CProcessEngineHiResTask*>(other);
    if (!task || task->id() != id() || task->scale() != scale() || task->isBefore() != isBefore())
        return false;
    const QRectF& a = subRect();
    const QRectF& b = task->subRect();
    return fuzzyEqual(a.x(), b.x()) && fuzzyEqual(a.y(), b.y()) && fuzzyEqual(a.width(), b.width())
           && fuzzyEqual(a.height(), b.height());
}

void CProcessEngineHiResTask::connectResultSignals(QObject* receiver)
{
    CImageProcessEngineTask::connectResultSignals(receiver);
    connectToReceiver(this, &CProcessEngineHiResTask::lastTransformationParametersChanged, receiver,
                      &IPreviewResultReceiver::onLastTransformationParametersChanged);
    connectToReceiver(this, &CProcessEngineHiResTask::hiResImageProcessed, receiver,
                      &IPreviewResultReceiver::onHiResImageProcessed);
}

void CProcessEngineHiResTask::onOutputComputed(int, int, IQovAgentProvider*, Qov::Target* target, Qov::Progress*)
{
    // Tells the receiver that the transformation may have changed; the signal carries the image
    // alone, so the receiver has to query the values itself.
    if (target)
        emit lastTransformationParametersChanged(initialImage());
}

void CProcessEngineHiResTask::sendResult(const PixelDataPtr& pixels, uint32_t fullWidth, uint32_t fullHeight)
{
    if (!pixels)
        return;
    ImageHiResProcessingResult result;
    result.image = renderedImage(pixels);
    result.parameters = renderedParameters();
    result.fullOutputSize = QSize(int(fullWidth), int(fullHeight));
    result.areaSize = areaSizeOf(subRect(), result.fullOutputSize);
    // The region is passed on as requested, while areaSize above is clipped to the picture; the
    // two differ when the request reaches past an edge.
    result.rect = subRect();
    emit hiResImageProcessed(initialImage(), isBefore(), result);
}

void CProcessEngineHiResTask::prepareScale()
{
    prepareZoomScale();
}

void CProcessEngineHiResTask::setRect(const QRectF& rect)
{
    setSubRect(rect);
}

// ---- Masks -------------------------------------------------------------------

CProcessEngineLoResMaskRasterizationTask::CProcessEngineLoResMaskRasterizationTask(
    IImageProcessingDataProvider* provider, int maskIndex)
    : CProcessEngineLoResMaskRasterizationTask(provider, maskIndex, QStringLiteral("LO_RES_MASK_TASK"), QRectF())
{
    // A negative index yields a task that is cancelled from the start. The hi-res mask task uses
    // the other constructor and is cancelled in getDictionaryParameters if no adjustment carries
    // its id.
    if (maskIndex < 0) {
        ASSERT_X(false, "Mask index is negative: " << maskIndex);
        setCancelFlag(true);
    }
}

CProcessEngineLoResMaskRasterizationTask::CProcessEngineLoResMaskRasterizationTask(
    IImageProcessingDataProvider* provider, int maskIndex, const QString& id, const QRectF& subRect)
    : CImageProcessEngineTask(provider, false, id, subRect)
    , m_maskIndex(maskIndex)
{
}

int CProcessEngineLoResMaskRasterizationTask::type() const
{
    return LoResMaskTaskType;
}

// Looks for the adjustment to rasterize and names it in the parameters. The index is compared as
// text with the adjustment's "Id", not with its place in the array: index 3 finds the entry whose
// Id is "3" even if it stands first. Every way of not finding it sets the cancel flag and returns
// the parameters without a mask request.
Qov::Dictionary CProcessEngineLoResMaskRasterizationTask::getDictionaryParameters()
{
    Qov::Dictionary parameters = CImageProcessEngineTask::getDictionaryParameters();
    const Qov::Value& local = parameters.GetValueForKey("LocalParameters");
    if (!local.IsValid()) {
        ASSERT_X(false, "Params do not contain LocalParameters. Mask can't be calculated");
        setCancelFlag(true);
        return parameters;
    }
    if (local.Type() != Qov::ValueType::kValueArray) {
        ASSERT_X(false, "LocalParameters is not an array");
        setCancelFlag(true);
        return parameters;
    }
    const std::string id = std::to_string(m_maskIndex);
    const Qov::ValueArray adjustments = local.AsValueArray();
    for (int i = 0; i < adjustments.Count(); ++i) {
        const Qov::Value& adjustment = adjustments.GetValueAtIndex(i);
        // Entries that are not dictionaries are passed over instead of ending the search.
        if (adjustment.Type() != Qov::ValueType::kDictionary)
            continue;
        if (adjustment.AsDictionary().GetValueForKey("Id").AsString() == id) {
            parameters.SetValueForKey("RasterizationMaskArray", Qov::Value(Qov::ValueArray{Qov::Value(id)}));
            return parameters;
        }
    }
    // Reached when no adjustment has the id, for instance because it was deleted between the
    // request and this run.
    setCancelFlag(true);
    return parameters;
}

// Deliberately connects nothing, not even the base class's signals: whoever wants a mask must
// connect to the task's own mask signals.
void CProcessEngineLoResMaskRasterizationTask::connectResultSignals(QObject*)
{
}

void CProcessEngineLoResMaskRasterizationTask::sendResult(const PixelDataPtr& pixels, uint32_t fullWidth,
                                                          uint32_t fullHeight)
{
    if (!pixels)
        return;
    emit loResMaskProcessed(LoResMaskProcessingResult{imageCopyOf(pixels), QSize(int(fullWidth), int(fullHeight))});
}

void CProcessEngineLoResMaskRasterizationTask::prepareScale()
{
    prepareLowResScale();
}

CBaseQovImageTask::RenderSideKind CProcessEngineLoResMaskRasterizationTask::renderSide() const
{
    return RenderSideKind::Mask;
}

// Shares the adjustment lookup and the mask render side with the lo-res task; what differs is the
// region, the scale rule and the record sent.
CProcessEngineHiResMaskRasterizationTask::CProcessEngineHiResMaskRasterizationTask(
    IImageProcessingDataProvider* provider, int maskIndex, const QRectF& rect)
    : CProcessEngineLoResMaskRasterizationTask(provider, maskIndex, QStringLiteral("HI_RES_MASK_TASK"), rect)
{
}

int CProcessEngineHiResMaskRasterizationTask::type() const
{
    return HiResMaskTaskType;
}

void CProcessEngineHiResMaskRasterizationTask::sendResult(const PixelDataPtr& pixels, uint32_t fullWidth,
                                                          uint32_t fullHeight)
{
    if (!pixels)
        return;
    const QSize full(static_cast<int>(fullWidth), static_cast<int>(fullHeight));
    // With an empty region the size reported is the full output size and the corner is that of the
    // empty rectangle.
    emit hiResMaskProcessed(
        HiResMaskProcessingResult{imageCopyOf(pixels), areaSizeOf(subRect(), full), subRect().topLeft()});
}

void CProcessEngineHiResMaskRasterizationTask::prepareScale()
{
    prepareZoomScale();
}

// ---- Rotation ----------------------------------------------------------------

CProcessEngineBaseRotationTask::CProcessEngineBaseRotationTask(IImageProcessingDataProvider* provider,
                                                               ImageOrientation orientation)
    : CProcessEngineBaseLoResTask(provider, false, QStringLiteral("RotationTaskId"))
    , m_orientation(orientation)
{
}

CProcessEngineBaseRotationTask::~CProcessEngineBaseRotationTask() = default;

int CProcessEngineBaseRotationTask::type() const
{
    return RotationTaskType;
}

// Names who is told when the task ends without a result, for a task whose signals are not
// connected through connectResultSignals, which sets the same receiver.
void CProcessEngineBaseRotationTask::setFailureReceiver(QObject* receiver)
{
    m_receiver = receiver;
}

void CProcessEngineBaseRotationTask::connectResultSignals(QObject* receiver)
{
    CProcessEngineBaseLoResTask::connectResultSignals(receiver);
    // A null receiver must not clear one given earlier through setFailureReceiver.
    if (!receiver)
        return;
    m_receiver = receiver;
    connectToReceiver(this, &CProcessEngineBaseRotationTask::rotationImageProcessed, receiver,
                      &IRotationResultReceiver::onRotationFinished);
    connectToReceiver(this, &CProcessEngineBaseRotationTask::rotationFailed, receiver,
                      &IRotationResultReceiver::onRotationFailed);
}

void CProcessEngineBaseRotationTask::onProcessingFailed(bool)
{
    // The flag outlives the report: CProcessEngineRotationTask::run checks it to skip its second
    // pass and to drop a half-finished pair.
    m_failed = true;
    reportFailed();
}

void CProcessEngineBaseRotationTask::reportFinished(const ImageLowResProcessingResult& before,
                                                    const ImageLowResProcessingResult& after)
{
    // Marked before the signal goes out, so that reportFailed, reportIfSilent and
    // onEndedWithoutResult stay quiet from here on.
    m_reported = true;
    emit rotationImageProcessed(initialImage(), m_orientation, before, after);
}

void CProcessEngineBaseRotationTask::reportFailed()
{
    // A failure can be noticed by several paths in one run; the first answer stands and later ones
    // are ignored.
    if (m_reported)
        return;
    m_reported = true;
    emit rotationFailed(initialImage(), m_orientation);
}

void CProcessEngineBaseRotationTask::reportIfSilent()
{
    // A run that ended before its render (cancelled at once) still answers
    // the rotation it was made for.
    if (!m_reported && isCurrentOrientation())
        reportFailed();
}

// Answers for a task that ended without reporting anything itself. It calls the receiver's
// interface instead of emitting, so it works even when no signal was connected.
void CProcessEngineBaseRotationTask::onEndedWithoutResult(ETaskEnd)
{
    if (m_reported || !m_receiver)
        return;
    m_reported = true;
    // A cross-cast, since the receiver is held as a QObject and the result interface is a separate
    // base of it.
    auto* target = dynamic_cast<IRotationResultReceiver*>(m_receiver.data());
    if (!target) {
        LOG_W("the receiver takes no rotation results");
        return;
    }
    // Queued, so the call runs in the receiver's thread. The image and orientation are captured by
    // value because the task may be gone by then. The receiver is also the context object: Qt
    // drops the call if it is destroyed first, which keeps the captured target pointer from being
    // used too late.
    const bool posted = QMetaObject::invokeMethod(
        m_receiver.data(),
        [target, image = initialImage(), orientation = m_orientation] { target->onRotationFailed(image, orientation); },
        Qt::QueuedConnection);
    if (!posted)
        LOG_E("the rotation's failure could not be posted");
}

// Tells whether the rotation is still wanted. The user may turn the picture again while a task
// waits or renders, so the runs ask this anew at each stage; without a provider the answer is no.
bool CProcessEngineBaseRotationTask::isCurrentOrientation() const
{
    return provider() && provider()->currentOrientation() == m_orientation.value();
}

CProcessEngineUnitedRotationTask::CProcessEngineUnitedRotationTask(IImageProcessingDataProvider* provider,
                                                                   ImageOrientation orientation)
    : CProcessEngineBaseRotationTask(provider, orientation)
{
}

bool CProcessEngineUnitedRotationTask::run(IQovAgentProvider* provider, Qov::Progress& progress)
{
    // A rotation already replaced by another is not rendered, and no failure is reported from
    // here.
    if (!isCurrentOrientation())
        return false;
    const bool result = CProcessEngineBaseRotationTask::run(provider, progress);
    reportIfSilent();
    return result;
}

void CProcessEngineUnitedRotationTask::sendResult(const PixelDataPtr& pixels, uint32_t fullWidth, uint32_t fullHeight)
{
    if (!pixels || !isCurrentOrientation())
        return;
    const ImageLowResProcessingResult result = makeResult(pixels, fullWidth, fullHeight);
    // One render stands for both sides, so the receiver gets the same record as before and after.
    reportFinished(result, result);
}

CProcessEngineRotationTask::CProcessEngineRotationTask(IImageProcessingDataProvider* provider,
                                                       ImageOrientation orientation)
    : CProcessEngineBaseRotationTask(provider, orientation)
{
}

CProcessEngineRotationTask::~CProcessEngineRotationTask() = default;

// Renders the after side, then the before side, with the same task object, and reports both in one
// signal. sendResult only stores each side's record, so the receiver never sees one side turned
// without the other.
bool CProcessEngineRotationTask::run(IQovAgentProvider* provider, Qov::Progress& progress)
{
    if (isCurrentOrientation()) {
        setBefore(false);
        CProcessEngineBaseRotationTask::run(provider, progress);
    }
    // The orientation is checked again because it may have changed during the first pass. The
    // second pass is also pointless unless the first one delivered its record.
    if (isCurrentOrientation() && !failed() && m_afterResult) {
        setBefore(true);
        CProcessEngineBaseRotationTask::run(provider, progress);
    }
    // If either pass failed, the record of the other is dropped too, so no incomplete pair is
    // reported.
    if (failed()) {
        m_beforeResult.reset();
        m_afterResult.reset();
    }
    if (isCurrentOrientation() && m_beforeResult && m_afterResult)
        reportFinished(*m_beforeResult, *m_afterResult);
    // Comes last, after the chance to report success: it turns a run that is still wanted but
    // delivered nothing into a failure.
    reportIfSilent();
    return !failed();
}

void CProcessEngineRotationTask::sendResult(const PixelDataPtr& pixels, uint32_t fullWidth, uint32_t fullHeight)
{
    if (!pixels || !isCurrentOrientation())
        return;
    // Stored under the side that run selected with setBefore, so the flag must not change until
    // the pass has delivered.
    auto result = std::make_unique<ImageLowResProcessingResult>(makeResult(pixels, fullWidth, fullHeight));
    (isBefore() ? m_beforeResult : m_afterResult) = std::move(result);
}

#include "moc_ProcessEngineTasks.cpp"
