#include "ProcessEngine.h"

#include <caf/CAFModulesManager.h>

#include <processEngine/IExternalImageSaver.h>
#include <processEngine/ProcessEngineJobsPool.h>
#include <processEngine/ProcessEngineOutputAdapter.h>
#include <processEngine/ProcessEngineTasks.h>
#include <processEngine/ProcessingRemovers.h>
#include <processEngine/job/ProcessEngineJob.h>
#include <processEngine/job/RenderSide.h>
#include <processEngine/tasks/HistogramData.h>
#include <processEngine/tasks/SaveTasks.h>

#include <correctionEngine/CEImageUtils.h>
#include <correctionEngine/CELoader.h>
#include <correctionEngine/CEutils.h>
#include <correctionEngine/commonTexts.h>
#include <correctionEngine/presetDictionary.h>
#include <keys/processingIds.h>
#include <loggerSupport/qovLog.h>
#include <utilsDll/wait/excludeUserInputEventLoop.h>
#include <utilsDll/wait/operationCompletionWaiter.h>

#include <Qov/Color.h>
#include <Qov/Image.h>
#include <Qov/LuaSerializer.h>
#include <Qov/Metadata.h>
#include <Qov/Progress.h>

#include <QCoreApplication>
#include <QCursor>
#include <QDataStream>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QReadLocker>
#include <QTimer>
#include <QWriteLocker>

#include <cmath>
#include <variant>

const QUuid CProcessEngine::autoCorrectionSnapshotId = CorrectionToolIds::kAutoCorrectionSnapshot;
const QUuid CProcessEngine::noCorrectionSnapshotId = CorrectionToolIds::kNoCorrectionSnapshot;

namespace {

constexpr char kInitialKey[] = "initial";
constexpr char kResultKey[] = "result";
constexpr char kRotationKey[] = "currentImageRotation";
constexpr char kHorizonKey[] = "keystoningHorizon";
constexpr char kSnapshotKey[] = "snapshot";

// |a - b| * 1e12 <= min(|a|, |b|): 0 equals only 0.
bool fuzzyEqual(double a, double b)
{
    return std::abs(a - b) * 1000000000000.0 <= std::min(std::abs(a), std::abs(b));
}

// While the full image loads: the wait cursor, user input swallowed.
class PEImageLoadProgress : public Qov::Progress
{
public:
    PEImageLoadProgress()
    {
        if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        m_filter = new CExcludeUserInpuEventsFilter(QCoreApplication::instance());
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    ~PEImageLoadProgress() override
    {
        if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            QGuiApplication::restoreOverrideCursor();
        delete m_filter;
    }

private:
    CExcludeUserInpuEventsFilter* m_filter = nullptr;
};

QVariantHash readBlob(const QByteArray& blob)
{
    QVariantHash hash;
    QDataStream stream(blob);
    stream >> hash;
    if (stream.status() != QDataStream::Ok)
        return QVariantHash();
    return hash;
}

// The dictionary written under name in the text; nullopt when absent or not
// a dictionary.
std::optional<Qov::Dictionary> readDictionary(Qov::LuaSerializer& serializer, const char* name, const QString& text)
{
    const std::string utf8 = text.toStdString();
    const std::unique_ptr<Qov::Value> value = serializer.Read(name, utf8);
    if (!value || value->Type() != Qov::ValueType::kDictionary)
        return std::nullopt;
    return value->AsDictionary();
}

QString writeDictionary(const char* name, const Qov::Dictionary& dictionary)
{
    Qov::LuaSerializer serializer(0);
    std::string text;
    serializer.Write(name, Qov::Value(dictionary), text);
    return QString::fromStdString(text);
}

QVariantMap snapshotsToVariantMap(const QHash<QUuid, Qov::Dictionary>& snapshots)
{
    QVariantMap map;
    for (auto it = snapshots.cbegin(); it != snapshots.cend(); ++it)
        map.insert(it.key().toString(), writeDictionary("name", it.value()));
    return map;
}

QHash<QUuid, Qov::Dictionary> snapshotsFromVariantMap(const QVariantMap& map)
{
    QHash<QUuid, Qov::Dictionary> snapshots;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        Qov::LuaSerializer serializer(0);
        if (const auto dictionary = readDictionary(serializer, "name", it.value().toString()))
            snapshots.insert(QUuid::fromString(it.key()), *dictionary);
    }
    return snapshots;
}

QString metadataTagAsString(const Qov::Metadata::Metadata& metadata, int tag, const std::string& fallback)
{
    const std::optional<Qov::Metadata::TagItem> item = metadata.GetTagItem(tag);
    if (item && std::holds_alternative<std::string>(*item))
        return QString::fromStdString(std::get<std::string>(*item));
    return QString::fromStdString(fallback);
}

} // namespace

// ---- Construction ------------------------------------------------------------

CProcessEngine::CProcessEngine()
{
    registerProcessEngineMetaTypes();
    qRegisterMetaType<Qov::FileFormat>("Qov::FileFormat");
    qRegisterMetaType<PixelDataPtr>("PixelDataPtr");
}

CProcessEngine::~CProcessEngine()
{
    m_hiResTasks.clear();
    m_pJobsPool.reset();
    m_snapshots.clear();
}

QObject* CProcessEngine::object()
{
    return this;
}

QObject* CProcessEngine::qobject()
{
    return this;
}

ProcessEngineSignals* CProcessEngine::signalsObject()
{
    return this;
}

bool CProcessEngine::isCurrentImage(const QovImageProxyWeakPtr& image) const
{
    if (!m_pJobsPool)
        return false;
    const QovImageProxyPtr strong = image.toStrongRef();
    return strong && strong.data() == m_pJobsPool->initialImage().data();
}

void CProcessEngine::addTask(CBaseTask* task)
{
    if (!m_pJobsPool) {
        delete task;
        return;
    }
    m_pJobsPool->addTask(task, QVariant());
}

bool CProcessEngine::isPictureLoaded() const
{
    return m_pJobsPool != nullptr;
}

bool CProcessEngine::isProcessingActive(ProcessingTypes types) const
{
    if (!m_pJobsPool)
        return false;
    if (types.testFlag(ImageProcessing) && m_pJobsPool->isImageJobBusy())
        return true;
    return types.testFlag(OutputProcessing) && m_pJobsPool->isOutputJobBusy();
}

void CProcessEngine::waitUntilProcessingIsActive(ProcessingTypes types)
{
    {
        QReadLocker locker(&m_waitLock);
        if (m_waitingForProcessing)
            return;
    }
    bool previous = false;
    {
        QWriteLocker locker(&m_waitLock);
        previous = m_waitingForProcessing;
        m_waitingForProcessing = true;
    }
    struct Restore
    {
        CProcessEngine* engine;
        bool value;
        ~Restore()
        {
            QWriteLocker locker(&engine->m_waitLock);
            engine->m_waitingForProcessing = value;
        }
    } restore{this, previous};
    QCoreApplication::sendPostedEvents();
    if (!isProcessingActive(types))
        return;
    const bool gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
    if (gui)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // The ticker wakes the loop when the work ends without posting anything.
    QTimer ticker;
    ticker.start(5);
    while (isProcessingActive(types))
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents);
    // Results posted by the work that just ended reach the engine too.
    QCoreApplication::sendPostedEvents();
    if (gui)
        QGuiApplication::restoreOverrideCursor();
}

void CProcessEngine::setZoomFactor(double zoomFactor)
{
    m_zoomFactor = zoomFactor;
}

double CProcessEngine::zoomFactor() const
{
    return m_zoomFactor.value();
}

bool CProcessEngine::areParametersEquivalent(const Qov::Dictionary& first, const Qov::Dictionary& second) const
{
    if (!m_pJobsPool)
        return false;
    return m_pJobsPool->removeDefaultParameters(first) == m_pJobsPool->removeDefaultParameters(second);
}

void CProcessEngine::finishRotation(bool success)
{
    if (!m_rotationInProgress)
        return;
    m_rotationInProgress = false;
    emit rotationCompleted(success);
}

void CProcessEngine::removeImageTasks(int mask, bool cancelRunning)
{
    if (!m_pJobsPool)
        return;
    const CImageProcessingRemover remover(mask);
    if (cancelRunning)
        m_pJobsPool->imageJob().cancelTasks(&remover);
    else
        m_pJobsPool->imageJob().removeTasks(&remover);
}

// ---- Parameter updates -------------------------------------------------------

bool CProcessEngine::recalculateCropIfGeometryKey(const std::string& key)
{
    if (!m_pJobsPool || (key != "CropRatio" && key != "KeystoningHorizon"))
        return false;
    m_pJobsPool->recalculateDefaultCropRect();
    return true;
}

void CProcessEngine::afterWrite(const std::string& key, bool resetHiResRegion)
{
    recalculateCropIfGeometryKey(key);
    reprocessAfterImage(resetHiResRegion);
}

void CProcessEngine::writeAfterValue(const std::string& key, const Qov::Value& value)
{
    RenderSide& after = m_pJobsPool->renderState().afterSide();
    QWriteLocker locker(&after.lock);
    after.parameters.SetValueForKey(key, value);
}

template <typename IsCurrent>
void CProcessEngine::writeChangedAfterValue(const std::string& key, const Qov::Value& value, IsCurrent isCurrent,
                                            bool resetHiResRegion)
{
    if (!m_pJobsPool)
        return;
    if (isCurrent(m_pJobsPool->afterDictionary().GetValueForKey(key)))
        return;
    writeAfterValue(key, value);
    afterWrite(key, resetHiResRegion);
}

void CProcessEngine::onCEPropertyIntChanged(const std::string& key, int value)
{
    writeChangedAfterValue(key, Qov::Value(static_cast<int32_t>(value)), [value](const Qov::Value& current) {
        return current.IsValid() && current.AsInt() == value;
    });
}

void CProcessEngine::onCEPropertyFloatChanged(const std::string& key, double value)
{
    if (!m_pJobsPool)
        return;
    const Qov::Value current = m_pJobsPool->afterDictionary().GetValueForKey(key);
    if (current.IsValid() && fuzzyEqual(current.AsDouble(), value))
        return;
    if (key == "KeystoningHorizon") {
        setKeystoningHorizon(value, false);
        return;
    }
    writeAfterValue(key, Qov::Value(value));
    recalculateCropIfGeometryKey(key);
    const bool reset =
        key == "FramingScaleFactor" && getCurrentParameters().GetValueForKey("FramingOutside").AsBool();
    reprocessAfterImage(reset);
}

void CProcessEngine::onCEPropertyStringChanged(const std::string& key, const QString& value)
{
    const std::string text = value.toStdString();
    if (!m_pJobsPool)
        return;
    const Qov::Value current = m_pJobsPool->afterDictionary().GetValueForKey(key);
    if (current.IsValid() && current.Type() == Qov::ValueType::kString && current.AsString() == text)
        return;
    {
        RenderSide& after = m_pJobsPool->renderState().afterSide();
        QWriteLocker locker(&after.lock);
        if (key != "ActiveCorrectionID") {
            after.parameters.SetValueForKey(key, Qov::Value(text));
        } else if (!text.empty()) {
            m_pJobsPool->setPendingDictionary(after.parameters);
            after.parameters.SetValueForKey(key, Qov::Value(text));
        } else {
            after.parameters.RemoveValueForKey(key);
            m_pJobsPool->setPendingDictionary(Qov::Dictionary());
        }
    }
    afterWrite(key, false);
}

void CProcessEngine::onCEPropertyBoolChanged(const std::string& key, bool value)
{
    writeChangedAfterValue(
        key, Qov::Value(value),
        [value](const Qov::Value& current) { return current.IsValid() && current.AsBool() == value; },
        key == "FramingOutside");
}

void CProcessEngine::onCEPropertyMapChanged(const std::string& key, const Qov::Dictionary& value)
{
    const Qov::Value wrapped(value);
    writeChangedAfterValue(key, wrapped, [&wrapped](const Qov::Value& current) { return current == wrapped; });
}

void CProcessEngine::onCEPropertyValueArrayChanged(const std::string& key, const Qov::ValueArray& value)
{
    const Qov::Value wrapped(value);
    writeChangedAfterValue(key, wrapped, [&wrapped](const Qov::Value& current) { return current == wrapped; });
}

void CProcessEngine::onCERemoveProperty(const std::string& key)
{
    if (!m_pJobsPool)
        return;
    bool removed = false;
    {
        RenderSide& after = m_pJobsPool->renderState().afterSide();
        QWriteLocker locker(&after.lock);
        removed = after.parameters.RemoveValueForKey(key);
    }
    if (removed)
        afterWrite(key, false);
}

void CProcessEngine::forceProcessImage()
{
    reprocessAfterImage(false);
}

bool CProcessEngine::addCEDictionaryParameters(const Qov::Dictionary& parameters)
{
    if (!m_pJobsPool || parameters.IsEmpty())
        return false;
    const Qov::Dictionary current = m_pJobsPool->afterDictionary();
    bool changed = false;
    for (const auto& entry : parameters) {
        if (!(current.GetValueForKey(entry.first) == entry.second)) {
            changed = true;
            break;
        }
    }
    if (!changed)
        return false;
    {
        RenderSide& after = m_pJobsPool->renderState().afterSide();
        QWriteLocker locker(&after.lock);
        after.parameters.AddEntriesFromDictionary(parameters);
    }
    for (const auto& entry : parameters) {
        if (recalculateCropIfGeometryKey(entry.first))
            break;
    }
    reprocessAfterImage(false);
    return true;
}

void CProcessEngine::clearAfterImageParams(bool removeCrop)
{
    if (!m_pJobsPool)
        return;
    {
        RenderSide& after = m_pJobsPool->renderState().afterSide();
        QWriteLocker locker(&after.lock);
        static const char* const kept[] = {"CropRect", "CropRatio", "CropAuto", "ActiveCorrectionID",
                                           "KeystoningHorizon"};
        std::vector<std::pair<const char*, Qov::Value>> values;
        for (const char* key : kept)
            values.emplace_back(key, after.parameters.GetValueForKey(key));
        after.parameters.RemoveAllValues();
        if (!removeCrop) {
            for (const auto& [key, value] : values) {
                if (value.IsValid())
                    after.parameters.SetValueForKey(key, value);
            }
        }
    }
    m_pJobsPool->recalculateDefaultCropRect();
    updateCurrentRotation();
}

void CProcessEngine::clearDictionaries()
{
    if (!m_pJobsPool)
        return;
    m_pJobsPool->setAfterDictionary(Qov::Dictionary());
    m_pJobsPool->recalculateDefaultCropRect();
    m_pJobsPool->setBeforeDictionary(Qov::Dictionary());
    updateCurrentRotation();
}

// ---- Opening -----------------------------------------------------------------

void CProcessEngine::resetBeforeOpen()
{
    if (CAFModulesManager::isInitialized())
        CAFModulesManager::instance().resetCurrentModule();
    m_pJobsPool.reset();
    m_hiResTasks.clear();
    m_snapshots.clear();
    const IPresetLookup* presets = presetLookup();
    ASSERT_X(presets, "No preset lookup: the fixed snapshots have no settings");
    m_snapshots.insert(autoCorrectionSnapshotId,
                       presets ? presets->dictionaryForPreset(QStringLiteral("autoCorrection")) : Qov::Dictionary());
    m_snapshots.insert(noCorrectionSnapshotId,
                       presets ? presets->dictionaryForPreset(QStringLiteral("noCorrection")) : Qov::Dictionary());
    m_beforeHistogram.reset();
    m_afterHistogram.reset();
    // A rotation that was still running is answered, so nobody waits for it.
    finishRotation(false);
}

bool CProcessEngine::openFile(const QString& path, bool bInPluginMode, const Qov::Dictionary& initialAfterParams,
                              QString* strError)
{
    if (strError)
        strError->clear();
    waitUntilProcessingIsActive(ImageProcessing);
    LOG_D("CProcessEngine::openFile: " << QStringLiteral("Trying to open '%1' file").arg(path));

    int fileFormat = -1;
    if (!path.isEmpty()) {
        int infoFormat = -1;
        Qov::Image* info = CeUtils::loadQovImage(path, CeUtils::LoadInfoWithSidecar,
                                                 CeUtils::LoadImageParams{nullptr, strError, &infoFormat, true});
        if (info) {
            if (const auto metadata = info->GetMetadata()) {
                const Qov::Size size = metadata->GetRGBImageSize();
                if (size.Width() >= 32 && size.Height() >= 32)
                    fileFormat = infoFormat;
                else if (strError && strError->isEmpty())
                    *strError = commonTexts().unsupportedCamera;
            }
            info->Release();
        }
    }
    if (fileFormat == -1) {
        if (strError && strError->isEmpty())
            *strError = commonTexts().unsupportedFileType;
        return false;
    }

    Qov::Image* image = nullptr;
    {
        PEImageLoadProgress progress;
        image = CeUtils::loadQovImage(path, CeUtils::LoadFullWithSidecar,
                                      CeUtils::LoadImageParams{&progress, strError, &fileFormat, true});
    }
    if (!image)
        return false;

    CAFModulesManager::instance().clearCidCacheIfFolderChanged(path);
    const QovImageProxyPtr proxy(new CQovImageProxy(image, path));
    const CeUtils::MetadataPtr metadata = image->GetMetadata();
    int flags = 0;
    if (!bInPluginMode && CeUtils::opticalCorrectionsAreAllowed(metadata))
        flags |= CeUtils::ImageFlags::kOpticsAllowed;
    if (CeUtils::autoNoiseAllowed(fileFormat, metadata))
        flags |= CeUtils::ImageFlags::kAutoNoiseAllowed;
    if (!bInPluginMode && CeUtils::hasEmbeddedDigitalZoom(metadata))
        flags |= CeUtils::ImageFlags::kDigitalZoom;
    startDocument(fileFormat, proxy, true, flags, initialAfterParams);
    return true;
}

bool CProcessEngine::openPhotoshopImage(const QovImageProxyPtr& image, Qov::FileFormat fileFormat)
{
    if (!image || !image->image())
        return false;
    if (!CeUtils::hasMinimalSize(image->image()) || !CeUtils::canBeProcessed(image->image()))
        return false;
    startDocument(fileFormat, image, false, 0, Qov::Dictionary());
    return true;
}

void CProcessEngine::startDocument(int fileFormat, const QovImageProxyPtr& image, bool useMetadataOrientation,
                                   int flags, const Qov::Dictionary& initialAfterParams)
{
    if (!image || !image->image())
        return;
    const CeUtils::MetadataPtr metadata = image->image()->GetMetadata();
    flags |= static_cast<int>(CeUtils::nightModeFlag(metadata) | CeUtils::imageOrientation(metadata));

    auto pool = std::make_unique<CProcessEngineJobsPool>(image, fileFormat, useMetadataOrientation, flags, this,
                                                         &m_zoomFactor, initialAfterParams);
    pool->recalculateDefaultCropRect();
    // The kept tile requests and histograms belong to the previous image.
    m_hiResTasks.clear();
    m_beforeHistogram.reset();
    m_afterHistogram.reset();
    if (m_rotationInProgress)
        finishRotation(false);
    std::swap(m_pJobsPool, pool);
    pool.reset();

    if (flags & CeUtils::ImageFlags::kDigitalZoom)
        processPresetThumbnail(QStringLiteral("default"), QSize(-1, -1), 0);
    connect(m_pJobsPool.get(), &CProcessEngineJobsPool::updateOfCurrentRotationRequired, this,
            &CProcessEngine::updateCurrentRotation);

    if (useMetadataOrientation && getInitialImageRotation().value() != 1
        && rotateImageFromInitialState(getInitialImageRotation()))
        return;
    calculateImageSize();
    if (m_pJobsPool->removeDefaultParameters(initialAfterParams).IsEmpty()) {
        addTask(new CProcessEngineLoResUnitedTask(m_pJobsPool.get()));
    } else {
        addTask(new CProcessEngineLoResTask(m_pJobsPool.get(), true));
        addTask(new CProcessEngineLoResTask(m_pJobsPool.get(), false));
    }
}

// ---- Previews ----------------------------------------------------------------

void CProcessEngine::processLoResBeforeImage()
{
    if (m_pJobsPool)
        addTask(new CProcessEngineLoResTask(m_pJobsPool.get(), true));
}

void CProcessEngine::processLoResAfterImage()
{
    if (m_pJobsPool)
        addTask(new CProcessEngineLoResTask(m_pJobsPool.get(), false));
}

void CProcessEngine::reprocessSide(bool isBefore, bool resetHiResRegion)
{
    if (!m_pJobsPool)
        return;
    addTask(new CProcessEngineLoResTask(m_pJobsPool.get(), isBefore));
    std::vector<CProcessEngineHiResTask*> kept;
    for (const auto& task : m_hiResTasks) {
        if (task->isBefore() == isBefore)
            kept.push_back(task.get());
    }
    for (CProcessEngineHiResTask* task : kept) {
        auto* copy = new CProcessEngineHiResTask(*task);
        if (resetHiResRegion) {
            copy->setRect(QRectF(0, 0, 0, 0));
            // The before side keeps its region for the next request.
            if (!isBefore)
                task->setRect(QRectF(0, 0, 0, 0));
        }
        addTask(copy);
    }
}

void CProcessEngine::reprocessAfterImage(bool resetHiResRegion)
{
    reprocessSide(false, resetHiResRegion);
}

void CProcessEngine::reprocessBeforeImage(bool resetHiResRegion)
{
    reprocessSide(true, resetHiResRegion);
}

void CProcessEngine::processHiResImage(bool isBefore, const QRectF& rect)
{
    if (!m_pJobsPool)
        return;
    for (const auto& kept : m_hiResTasks) {
        if (kept->isBefore() != isBefore)
            continue;
        CProcessEngineHiResTask candidate(m_pJobsPool.get(), isBefore, rect);
        candidate.prepareScale();
        if (kept->isSameTask(&candidate))
            return;
        kept->setRect(rect);
        kept->setScale(candidate.scale());
        addTask(new CProcessEngineHiResTask(*kept));
        return;
    }
    auto* task = new CProcessEngineHiResTask(m_pJobsPool.get(), isBefore, rect);
    task->prepareScale();
    m_hiResTasks.push_back(std::make_unique<CProcessEngineHiResTask>(*task));
    addTask(task);
}

void CProcessEngine::processLoupeRect(bool, const QRectF&)
{
    ASSERT_X(false, "not implemented!");
}

void CProcessEngine::processLoResMaskImage(std::optional<int> maskIndex)
{
    m_currentMaskIndex = maskIndex;
    if (!maskIndex) {
        emit loResMaskChanged(QImage(), QSize(-1, -1));
        return;
    }
    if (!m_pJobsPool)
        return;
    auto* task = new CProcessEngineLoResMaskRasterizationTask(m_pJobsPool.get(), *maskIndex);
    connect(task, &CProcessEngineLoResMaskRasterizationTask::loResMaskProcessed, this,
            [this](const LoResMaskProcessingResult& result) { emit loResMaskChanged(result.mask, result.fullOutputSize); });
    addTask(task);
    processHiResMaskImage(m_hiResMaskRect);
}

void CProcessEngine::processHiResMaskImage(const QRectF& rect)
{
    m_hiResMaskRect = rect;
    if (!m_pJobsPool || !m_currentMaskIndex)
        return;
    auto* task = new CProcessEngineHiResMaskRasterizationTask(m_pJobsPool.get(), *m_currentMaskIndex, rect);
    connect(task, &CProcessEngineHiResMaskRasterizationTask::hiResMaskProcessed, this,
            [this](const HiResMaskProcessingResult& result) {
                emit hiResMaskChanged(result.mask, result.size, result.topLeft);
            });
    addTask(task);
}

void CProcessEngine::cancelImageProcessing()
{
    removeImageTasks(CImageProcessingRemover::kAllImageKinds, true);
}

bool CProcessEngine::processPresetThumbnail(const QString& presetId, const QSize& size, quint64 version)
{
    if (!m_pJobsPool)
        return false;
    addTask(ProcessEngineOutput::makePresetThumbnailTask(m_pJobsPool.get(), presetId, size, version));
    return true;
}

void CProcessEngine::cancelPresetThumbnails(const QStringList& ids)
{
    if (!m_pJobsPool || ids.isEmpty())
        return;
    m_pJobsPool->removeThumbnailTasks(ids);
}

bool CProcessEngine::acceptsRenderResult(const QovImageProxyWeakPtr& image, const ImageProcessingResult& result)
{
    if (!isCurrentImage(image))
        return false;
    if (orientationOfDictionary(result.parameters) != getCurrentImageRotation())
        return false;
    if (result.image.isNull()) {
        ASSERT(false);
        emit outOfProcessingMemory();
        return false;
    }
    return true;
}

void CProcessEngine::storeSideResult(bool isBefore, const ImageProcessingResult& result)
{
    RenderSide& side = isBefore ? m_pJobsPool->renderState().beforeSide() : m_pJobsPool->renderState().afterSide();
    bool sizeChanged = false;
    {
        QWriteLocker locker(&side.lock);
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

void CProcessEngine::onUnitedLoResImageProcessed(const QovImageProxyWeakPtr& pInitialImagePtr,
                                                 const ImageLowResProcessingResult& imageResult)
{
    if (!acceptsRenderResult(pInitialImagePtr, imageResult))
        return;
    m_afterHistogram = histogramDataFromOutputParameters(imageResult.outputParameters);
    m_beforeHistogram = m_afterHistogram;
    storeSideResult(true, imageResult);
    storeSideResult(false, imageResult);
    const QPixmap preview = QPixmap::fromImage(imageResult.image);
    emit loResImagesRendered(preview, imageResult.fullOutputSize, preview, imageResult.fullOutputSize);
}

void CProcessEngine::onLoResImageProcessed(const QovImageProxyWeakPtr& pInitialImagePtr, bool isBeforeImage,
                                           const ImageLowResProcessingResult& imageResult)
{
    if (!acceptsRenderResult(pInitialImagePtr, imageResult))
        return;
    (isBeforeImage ? m_beforeHistogram : m_afterHistogram) =
        histogramDataFromOutputParameters(imageResult.outputParameters);
    storeSideResult(isBeforeImage, imageResult);
    if (isBeforeImage)
        emit loResImagesRendered(QPixmap::fromImage(imageResult.image), imageResult.fullOutputSize, QPixmap(),
                                 QSize(-1, -1));
    else
        emit loResImagesRendered(QPixmap(), QSize(-1, -1), QPixmap::fromImage(imageResult.image),
                                 imageResult.fullOutputSize);
}

void CProcessEngine::onHiResImageProcessed(const QovImageProxyWeakPtr& pInitialImagePtr, bool isBeforeImage,
                                           const ImageHiResProcessingResult& imageResult)
{
    if (!acceptsRenderResult(pInitialImagePtr, imageResult))
        return;
    storeSideResult(isBeforeImage, imageResult);
    if (isBeforeImage)
        emit hiResBeforeImageProcessed(QPixmap::fromImage(imageResult.image), imageResult.rect, imageResult.areaSize);
    else
        emit hiResAfterImageProcessed(QPixmap::fromImage(imageResult.image), imageResult.rect, imageResult.areaSize);
}

// ---- Relays ------------------------------------------------------------------

void CProcessEngine::onProcessingStarted(const QovImageProxyWeakPtr& pInitialImagePtr)
{
    if (isCurrentImage(pInitialImagePtr))
        emit processingStarted();
}

void CProcessEngine::onProcessingError(const QovImageProxyWeakPtr& pInitialImagePtr, int nErrCode)
{
    if (isCurrentImage(pInitialImagePtr))
        emit processingError(nErrCode);
}

void CProcessEngine::onProcessingFinished(const QovImageProxyWeakPtr& pInitialImagePtr)
{
    if (isCurrentImage(pInitialImagePtr))
        emit processingFinished();
}

void CProcessEngine::onLastTransformationParametersChanged(const QovImageProxyWeakPtr& pInitialImagePtr)
{
    if (isCurrentImage(pInitialImagePtr))
        emit trasformOutParamsSignalWasSent();
}

void CProcessEngine::onThumbnailCreated(const QovImageProxyWeakPtr& pInitialImagePtr, const QString& id,
                                        const QImage& image, quint64 nVersion)
{
    if (!isCurrentImage(pInitialImagePtr))
        return;
    ASSERT(!image.isNull());
    emit thumbnailCreated(id, QPixmap::fromImage(image), nVersion);
}

void CProcessEngine::onPrintImageCreated(const QovImageProxyWeakPtr& pInitialImagePtr, const PixelDataPtr& ptr)
{
    if (isCurrentImage(pInitialImagePtr))
        emit printImageCreated(ptr);
}

void CProcessEngine::onSaveFailed(const QovImageProxyWeakPtr& pInitialImagePtr)
{
    if (isCurrentImage(pInitialImagePtr))
        emit fileSaveCompleted(false, Qov::kFileFormatUnknown);
}

void CProcessEngine::onSaveImageToFileCompleted(const QovImageProxyWeakPtr& pInitialImagePtr, Qov::FileFormat format)
{
    if (isCurrentImage(pInitialImagePtr))
        emit fileSaveCompleted(true, format);
}

void CProcessEngine::onImageForSnapshotCreated(const QovImageProxyWeakPtr& pInitialImagePtr, const QUuid& snapshotId,
                                               const QImage& snapshot)
{
    if (!isCurrentImage(pInitialImagePtr))
        return;
    ASSERT(!snapshot.isNull());
    emit imageForSnapshotCreated(snapshotId, QPixmap::fromImage(snapshot));
}

void CProcessEngine::processResultImageForPrinting(double outputWidth, double outputHeight,
                                                   const QString& outputSizeUnit, int outputResolutionInDPI)
{
    if (!m_pJobsPool)
        return;
    addTask(ProcessEngineOutput::makePrintTask(m_pJobsPool.get(), outputWidth, outputHeight, outputSizeUnit,
                                               outputResolutionInDPI));
}

// ---- Saving ------------------------------------------------------------------

void CProcessEngine::saveOpenedFile(const QString& path, int jpgCompression, bool tiffCompress, bool tiffConvert,
                                    Qov::FileFormat fileFormat, IExternalImageSaver* pExternalSaver)
{
    startSaveOperation(path, jpgCompression, tiffCompress, tiffConvert, fileFormat, pExternalSaver);
}

void CProcessEngine::startSaveOperation(const QString& path, int jpgCompression, bool tiffCompress, bool tiffConvert,
                                        Qov::FileFormat fileFormat, IExternalImageSaver* pExternalSaver)
{
    LOG_I("CProcessEngine::startSaveOperation: Save image to " << path);
    if (!m_pJobsPool)
        return;
    const QString source = QDir::toNativeSeparators(m_pJobsPool->initialImage()->filePath());
    if (pExternalSaver && !source.isEmpty() && QFileInfo::exists(source)) {
        LOG_D("CProcessEngine::startSaveOperation: Saving uses external saver");
        Qov::Dictionary dictionary = m_pJobsPool->afterDictionary();
        dictionary.RemoveValueForKey("ActiveCorrectionID");
        bool isRaw = false;
        bool isPocketa = false;
        bool isKind2 = false;
        getRawInfo(isRaw, isPocketa, isKind2);
        const CeUtils::ImageKind kind{isRaw, isPocketa, isKind2};
        dictionary = CeUtils::enableVQCorrections(dictionary, kind, static_cast<uint32_t>(imageFlags()),
                                                  getInitialImageRotation());
        if (m_pJobsPool->inputFormat() == Qov::kFileFormatOwnCamera)
            CeUtils::enableTnrEisInDictionary(kind, dictionary);
        CeUtils::setOutputOrientation(dictionary, getCurrentImageRotation());
        const Qov::FileFormat format = Qov::GetFileFormatFromPath(path.toStdString());
        // The save counts as done only when the saver reports the file and
        // the file is really there, new and readable.
        m_externalSaves.insert(QDir::cleanPath(path), ExternalSave{format, std::make_shared<CSaveTargetWatch>(path)});
        CExternalImageSaverNotifier* notifier = pExternalSaver->notifier();
        if (notifier && !m_externalSaverNotifiers.contains(notifier)) {
            connect(notifier, &CExternalImageSaverNotifier::batchFileProcessed, this,
                    &CProcessEngine::onExternalFileSaved);
            m_externalSaverNotifiers.append(notifier);
        }
        const QString cafId = CAFModulesManager::instance().currentCafId();
        const QString cafPath = cafId.isEmpty() ? QString() : CAFModulesManager::moduleFilePath(cafId);
        pExternalSaver->saveImage(source, path, dictionary, jpgCompression, tiffConvert, tiffCompress, cafPath);
        if (!notifier) {
            // A saver that cannot report its end is not trusted with the edits.
            LOG_W("CProcessEngine::startSaveOperation: the external saver cannot report the end of the save");
            m_externalSaves.remove(QDir::cleanPath(path));
            emit fileSaveCompleted(false, Qov::kFileFormatUnknown);
        }
        return;
    }
    LOG_D("CProcessEngine::startSaveOperation: Saving doesn't use external saver");
    waitUntilProcessingIsActive(ImageProcessing);
    if (!m_pJobsPool)
        return;
    addTask(ProcessEngineOutput::makeSaveToFileTask(m_pJobsPool.get(), path, jpgCompression, tiffCompress,
                                                    tiffConvert, fileFormat));
}

void CProcessEngine::onExternalFileSaved(const QString& outputFile, bool success)
{
    const QString key = QDir::cleanPath(outputFile);
    const auto found = m_externalSaves.find(key);
    if (found == m_externalSaves.end())
        return;
    const ExternalSave save = found.value();
    m_externalSaves.erase(found);
    const bool written = success && save.watch->writtenSince();
    if (success && !written)
        LOG_W("CProcessEngine::onExternalFileSaved: the saver reported " << outputFile
                                                                       << " written, but no new image is there");
    emit fileSaveCompleted(written, written ? save.format : Qov::kFileFormatUnknown);
}

bool CProcessEngine::saveOpenedFileSync(const QString& path, int jpgCompression, bool tiffCompress, bool tiffConvert,
                                        Qov::FileFormat fileFormat, bool bBlockUserInput)
{
    if (path.isEmpty())
        return false;
    // Nothing can be saved, so nothing will report: no reason to wait.
    if (!m_pJobsPool) {
        LOG_W("CProcessEngine::saveOpenedFileSync: no image is open");
        return false;
    }
    QOV_ztnv7::COperationCompletionWaiter waiter(bBlockUserInput);
    if (!waiter.makeConnection(this, &ProcessEngineSignals::fileSaveCompleted))
        LOG_E("CProcessEngine::saveOpenedFileSync: cannot wait for the end of the save");
    // A pool dropped before the save ran takes the save with it.
    const QMetaObject::Connection dropped = connect(m_pJobsPool.get(), &QObject::destroyed, &waiter,
                                                    &QOV_ztnv7::COperationCompletionWaiter::setOperationFailed,
                                                    Qt::QueuedConnection);
    startSaveOperation(path, jpgCompression, tiffCompress, tiffConvert, fileFormat, nullptr);
    waiter.startWaiting(kSyncSaveTimeoutMs);
    disconnect(dropped);
    return waiter.isOperationSuccess();
}

PixelDataPtr CProcessEngine::processOpenedImageForPS()
{
    if (!m_pJobsPool) {
        LOG_D("CProcessEngine::processOpenedImageForPS: Pool is empty");
        return PixelDataPtr();
    }
    if (!m_pJobsPool->initialImage() || !m_pJobsPool->initialImage()->image()) {
        LOG_D("CProcessEngine::processOpenedImageForPS: Source image is not in pool");
        return PixelDataPtr();
    }
    const bool eightBit = inputImageSampleType() == Qov::kSampleTypeUInt8;
    bool waitOk = false;
    QovImageProxyWeakPtr rendered;
    PixelDataPtr result = ProcessEngineOutput::renderForHost(
        m_pJobsPool.get(), eightBit, [this](CBaseTask* task) { addTask(task); }, waitOk, rendered);
    if (waitOk && m_pJobsPool && isCurrentImage(rendered)) {
        if (!result)
            LOG_D("CProcessEngine::processOpenedImageForPS: Empty received data after processing");
    } else {
        LOG_D("CProcessEngine::processOpenedImageForPS: Processing wait error");
        if (!rendered.toStrongRef())
            LOG_D("CProcessEngine::processOpenedImageForPS: Initial image is not set");
        if (!m_pJobsPool)
            LOG_D("CProcessEngine::processOpenedImageForPS: Pool is nullptr after processing task");
        else if (!m_pJobsPool->initialImage())
            LOG_D("CProcessEngine::processOpenedImageForPS: Source image is not in pool after processing task");
        else if (rendered.toStrongRef() && !isCurrentImage(rendered))
            LOG_D("CProcessEngine::processOpenedImageForPS: Source image in pool does not equal to initial image");
        result = PixelDataPtr();
    }
    emit fileSaveCompleted(!result.isNull(), Qov::kFileFormatUnknown);
    return result;
}

bool CProcessEngine::isImageProcessingNeeded(const QByteArray& oldState, const QByteArray& newState) const
{
    const QVariantHash oldHash = readBlob(oldState);
    const QVariantHash newHash = readBlob(newState);
    for (const QVariantHash* hash : {&oldHash, &newHash}) {
        if (!hash->contains(kInitialKey) || !hash->contains(kResultKey) || !hash->contains(kRotationKey))
            return true;
    }
    Qov::LuaSerializer serializer(0);
    const auto oldResult = readDictionary(serializer, kResultKey, oldHash.value(kResultKey).toString());
    ASSERT(oldResult.has_value());
    const auto newResult = readDictionary(serializer, kResultKey, newHash.value(kResultKey).toString());
    ASSERT(newResult.has_value());
    if (!(oldResult.value_or(Qov::Dictionary()) == newResult.value_or(Qov::Dictionary())))
        return true;
    return oldHash.value(kRotationKey).toString() != newHash.value(kRotationKey).toString();
}

// ---- Queries -----------------------------------------------------------------

int CProcessEngine::imageFlags() const
{
    return m_pJobsPool ? m_pJobsPool->processingOptions() : 0;
}

QSize CProcessEngine::getSizeOfProcessedBeforeImage() const
{
    if (!m_pJobsPool)
        return QSize(-1, -1);
    const Qov::Size size = m_pJobsPool->getSizeOfProcessedBeforeImage();
    return QSize(size.Width(), size.Height());
}

QSize CProcessEngine::getSizeOfProcessedAfterImage() const
{
    if (!m_pJobsPool)
        return QSize(-1, -1);
    const Qov::Size size = m_pJobsPool->sizeOfProcessedAfterImage();
    return QSize(size.Width(), size.Height());
}

Qov::Dictionary CProcessEngine::getCurrentParameters() const
{
    return getAfterParameters();
}

Qov::Dictionary CProcessEngine::getBeforeParameters() const
{
    return m_pJobsPool ? m_pJobsPool->beforeDictionary() : Qov::Dictionary();
}

Qov::Dictionary CProcessEngine::getAfterParameters() const
{
    return m_pJobsPool ? m_pJobsPool->afterDictionary() : Qov::Dictionary();
}

QSize CProcessEngine::getOriginalImageSize() const
{
    return m_pJobsPool ? m_pJobsPool->imageSize() : QSize(-1, -1);
}

Qov::ValueArray CProcessEngine::getCropRect(bool oriented, bool fromToolBase) const
{
    return m_pJobsPool ? m_pJobsPool->getCropRect(oriented, fromToolBase) : CeUtils::defaultCropRect();
}

double CProcessEngine::getKeystoningHorizon(bool fromToolBase) const
{
    return m_pJobsPool ? m_pJobsPool->keystoningHorizon(fromToolBase) : 0.0;
}

QList<QPointF> CProcessEngine::projectPointCoordinates(const QList<QPointF>& points, const std::string& from,
                                                       const std::string& to, int option)
{
    if (!m_pJobsPool || points.isEmpty())
        return {};
    return m_pJobsPool->projectPointCoordinates(from, to, points, option != 0);
}

QList<QPointF> CProcessEngine::projectPointCoordinates(const QList<QPointF>& points, int direction, int option)
{
    if (!m_pJobsPool || points.isEmpty())
        return {};
    return m_pJobsPool->projectPointCoordinates(direction == 0, points, option != 0);
}

void CProcessEngine::getRawInfo(bool& isRaw, bool& isPocketa, bool& isKind2) const
{
    isRaw = isPocketa = isKind2 = false;
    if (m_pJobsPool)
        m_pJobsPool->rawInfo(isRaw, isPocketa, isKind2);
}

bool CProcessEngine::isAfterImageModified() const
{
    return m_pJobsPool && !m_pJobsPool->removeDefaultParameters(m_pJobsPool->afterDictionary()).IsEmpty();
}

std::vector<Qov::Metadata::WhiteBalanceEntry> CProcessEngine::getWhiteBalancePresets() const
{
    ASSERT_X_RETURN_VALUE(m_pJobsPool, "Pool is not initialized yet", {});
    return m_pJobsPool->getWhiteBalancePresets();
}

std::optional<float> CProcessEngine::getGrayLevelAtPoint(const QPointF& point)
{
    ASSERT_X_RETURN_VALUE(m_pJobsPool, "Jobs pool is nullptr", std::nullopt);
    return m_pJobsPool->getGrayLevelAtPoint(point);
}

Qov::ValueArray CProcessEngine::getColorAtPoint(const QPointF& point)
{
    if (!m_pJobsPool)
        return Qov::ValueArray();
    const Qov::Color color = m_pJobsPool->colorAtPoint(point);
    Qov::ValueArray components;
    for (int i = 0; i < 3; ++i)
        components.Append(Qov::Value(static_cast<double>(color.GetComponent(i))));
    return components;
}

QImage CProcessEngine::getBrushImage(const BrushParameters& brush)
{
    return m_pJobsPool ? m_pJobsPool->getBrushImage(brush) : QImage();
}

std::optional<Qov::Metadata::WhiteBalanceEntry> CProcessEngine::getWhiteBalanceFromColor(const Qov::Color& color)
{
    ASSERT_X_RETURN_VALUE(m_pJobsPool, "Jobs pool is nullptr", std::nullopt);
    return m_pJobsPool->getWhiteBalanceFromColor(color);
}

bool CProcessEngine::setCropRect(const Qov::ValueArray& cropRect)
{
    if (!m_pJobsPool)
        return false;
    const Qov::ValueArray defaultCrop = m_pJobsPool->defaultCropRect();
    Qov::ValueArray crop;
    if (cropRect.Count() == 4) {
        crop = CProcessEngineJobsPool::rotateCropRect(cropRect, getCurrentImageRotation().value(), false);
    } else {
        crop = defaultCrop;
        ASSERT(crop.Count() == 4);
    }
    {
        RenderSide& after = m_pJobsPool->renderState().afterSide();
        QWriteLocker locker(&after.lock);
        const Qov::ValueArray current = after.parameters.GetValueForKey("CropRect").AsValueArray();
        if (CeUtils::cropRectsEqual(current, crop, defaultCrop))
            return false;
        if (CeUtils::cropRectsEqual(crop, defaultCrop, defaultCrop))
            after.parameters.RemoveValueForKey("CropRect");
        else
            after.parameters.SetValueForKey("CropRect", Qov::Value(crop));
    }
    removeImageTasks(2 + 8, false);
    reprocessAfterImage(true);
    return true;
}

void CProcessEngine::setKeystoningHorizon(double fVal, bool force)
{
    if (!m_pJobsPool)
        return;
    const double current = getKeystoningHorizon(false);
    if (fuzzyEqual(fVal, current) && !force)
        return;
    {
        RenderSide& after = m_pJobsPool->renderState().afterSide();
        QWriteLocker locker(&after.lock);
        after.parameters.RemoveValueForKey("CropRect");
        if (fVal == 0)
            after.parameters.RemoveValueForKey("KeystoningHorizon");
        else
            after.parameters.SetValueForKey("KeystoningHorizon", Qov::Value(fVal));
    }
    recalculateCropIfGeometryKey("KeystoningHorizon");
    removeImageTasks(2 + 8, true);
    reprocessAfterImage(true);
}

CHistogramDataPtr CProcessEngine::getHistogramData(bool bForBeforeImage) const
{
    if (!m_pJobsPool)
        return CHistogramDataPtr();
    return bForBeforeImage ? m_beforeHistogram : m_afterHistogram;
}

Qov::FileFormat CProcessEngine::inputFormat() const
{
    return m_pJobsPool ? static_cast<Qov::FileFormat>(m_pJobsPool->inputFormat()) : Qov::kFileFormatUnknown;
}

Qov::SampleType CProcessEngine::inputImageSampleType() const
{
    ASSERT_X_RETURN_VALUE(m_pJobsPool, "Processing pool is not initialized", Qov::SampleType(0));
    const QovImageProxyPtr& image = m_pJobsPool->initialImage();
    ASSERT_X_RETURN_VALUE(image && image->image(), "Source image is null", Qov::SampleType(0));
    return image->image()->GetSampleType();
}

QString CProcessEngine::metadataValueAsText(int tagId) const
{
    ASSERT_X_RETURN_VALUE(m_pJobsPool, "No image is opened", QString());
    const QovImageProxyPtr& image = m_pJobsPool->initialImage();
    ASSERT_X_RETURN_VALUE(image && image->image(), "Source image is null", QString());
    const auto metadata = image->image()->GetMetadata();
    if (!metadata)
        return QString();
    return metadataTagAsString(*metadata, tagId, std::string());
}

ImageOrientation CProcessEngine::orientationOfDictionary(const Qov::Dictionary& dictionary)
{
    const std::string name = dictionary.GetValueForKey("OutputOrientation").AsString();
    return ImageOrientation::fromEngineString(name).value_or(ImageOrientation());
}

// ---- Rotation ----------------------------------------------------------------

ImageOrientation CProcessEngine::getCurrentImageRotation() const
{
    return m_pJobsPool ? ImageOrientation(m_pJobsPool->currentOrientation()) : ImageOrientation();
}

ImageOrientation CProcessEngine::getInitialImageRotation() const
{
    return m_pJobsPool ? ImageOrientation(m_pJobsPool->imageOrientation()) : ImageOrientation();
}

bool CProcessEngine::rotateImageFromInitialState(ImageOrientation direction)
{
    if (!m_pJobsPool || direction == getCurrentImageRotation())
        return false;
    removeImageTasks(CImageProcessingRemover::kAllImageKinds, false);
    m_pJobsPool->removeThumbnailTasks(QStringList());
    if (m_rotationInProgress) {
        // A result of the previous rotation already posted is handled first.
        QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
        finishRotation(false);
    }
    m_rotationInProgress = true;
    m_pJobsPool->setCurrentOrientation(direction.value());
    {
        RenderSide& after = m_pJobsPool->renderState().afterSide();
        QWriteLocker locker(&after.lock);
        CeUtils::setOutputOrientation(after.parameters, direction);
    }
    {
        RenderSide& before = m_pJobsPool->renderState().beforeSide();
        QWriteLocker locker(&before.lock);
        CeUtils::setOutputOrientation(before.parameters, direction);
    }
    calculateImageSize();
    emit rotationChanged(direction);
    calculateImageSize();
    CProcessEngineBaseRotationTask* task = nullptr;
    if (areParametersEquivalent(m_pJobsPool->beforeDictionary(), m_pJobsPool->afterDictionary()))
        task = new CProcessEngineUnitedRotationTask(m_pJobsPool.get(), direction);
    else
        task = new CProcessEngineRotationTask(m_pJobsPool.get(), direction);
    task->setFailureReceiver(this);
    addTask(task);
    return true;
}

bool CProcessEngine::rotateImageFromCurrentState(OrientationChangeAction direction)
{
    return rotateImageFromInitialState(getCurrentImageRotation().transformed(direction));
}

void CProcessEngine::resetRotation()
{
    if (!m_pJobsPool)
        return;
    m_pJobsPool->setCurrentOrientation(m_pJobsPool->imageOrientation());
    // A rotation still on its way renders an orientation that is no longer
    // current and will not report: it is answered here.
    finishRotation(false);
    emit rotationChanged(getCurrentImageRotation());
}

void CProcessEngine::calculateImageSize()
{
    if (!m_pJobsPool)
        return;
    emit beforeImageSizeChanged(getSizeOfProcessedBeforeImage(), m_rotationInProgress);
    emit afterImageSizeChanged(getSizeOfProcessedAfterImage(), m_rotationInProgress);
}

void CProcessEngine::updateCurrentRotation()
{
    if (!m_pJobsPool)
        return;
    const ImageOrientation orientation = getCurrentImageRotation();
    {
        RenderSide& before = m_pJobsPool->renderState().beforeSide();
        QWriteLocker locker(&before.lock);
        CeUtils::setOutputOrientation(before.parameters, orientation);
    }
    const double horizon = getKeystoningHorizon(false);
    RenderSide& after = m_pJobsPool->renderState().afterSide();
    QWriteLocker locker(&after.lock);
    CeUtils::setOutputOrientation(after.parameters, orientation);
    if (fuzzyEqual(horizon, 0.0))
        after.parameters.RemoveValueForKey("KeystoningHorizon");
    else
        after.parameters.SetValueForKey("KeystoningHorizon", Qov::Value(horizon));
}

void CProcessEngine::onRotationFinished(const QovImageProxyWeakPtr& pInitialImagePtr, ImageOrientation r,
                                        const ImageLowResProcessingResult& beforeImageResult,
                                        const ImageLowResProcessingResult& afterImageResult)
{
    if (!isCurrentImage(pInitialImagePtr) || r != getCurrentImageRotation())
        return;
    ASSERT(!beforeImageResult.image.isNull());
    ASSERT(!afterImageResult.image.isNull());
    bool outcome = false;
    if (beforeImageResult.image.isNull() || afterImageResult.image.isNull()) {
        emit outOfProcessingMemory();
    } else {
        m_beforeHistogram = histogramDataFromOutputParameters(beforeImageResult.outputParameters);
        m_afterHistogram = histogramDataFromOutputParameters(afterImageResult.outputParameters);
        storeSideResult(true, beforeImageResult);
        storeSideResult(false, afterImageResult);
        // One render serving both sides gives one pixmap, as it gives one image.
        const QPixmap before = QPixmap::fromImage(beforeImageResult.image);
        const QPixmap after = afterImageResult.image.cacheKey() == beforeImageResult.image.cacheKey()
                                  ? before
                                  : QPixmap::fromImage(afterImageResult.image);
        emit loResImagesRendered(before, beforeImageResult.fullOutputSize, after, afterImageResult.fullOutputSize);
        calculateImageSize();
        outcome = true;
    }
    finishRotation(outcome);
}

void CProcessEngine::onRotationFailed(const QovImageProxyWeakPtr& pInitialImagePtr, ImageOrientation r)
{
    if (!isCurrentImage(pInitialImagePtr) || r != getCurrentImageRotation())
        return;
    finishRotation(false);
}

// ---- Calibration modules -----------------------------------------------------

bool CProcessEngine::installCafModule(const QString& cid, bool bAlsoReprocessBeforeAndAfterImages)
{
    if (!m_pJobsPool)
        return false;
    removeImageTasks(CImageProcessingRemover::kAllImageKinds, true);
    // The pool recomputes the default crop when the module is installed.
    if (!m_pJobsPool->installCafModule(cid))
        return false;
    emit cafModuleWasInstalled(cid);
    if (bAlsoReprocessBeforeAndAfterImages)
        reprocessBeforeAndAfterImages();
    return true;
}

bool CProcessEngine::removeCafModule(bool bAlsoReprocessBeforeAndAfterImages)
{
    if (!m_pJobsPool)
        return false;
    removeImageTasks(CImageProcessingRemover::kAllImageKinds, true);
    if (!m_pJobsPool->removeCafModule())
        return false;
    emit cafModuleWasInstalled(QString());
    if (bAlsoReprocessBeforeAndAfterImages)
        reprocessBeforeAndAfterImages();
    return true;
}

void CProcessEngine::reprocessBeforeAndAfterImages()
{
    if (!m_pJobsPool)
        return;
    if (areParametersEquivalent(m_pJobsPool->beforeDictionary(), m_pJobsPool->afterDictionary())) {
        addTask(new CProcessEngineLoResUnitedTask(m_pJobsPool.get()));
        for (const auto& kept : m_hiResTasks) {
            kept->setRect(QRectF(0, 0, 0, 0));
            addTask(new CProcessEngineHiResTask(*kept));
        }
        return;
    }
    reprocessBeforeImage(false);
    reprocessAfterImage(false);
}

// ---- Document state blob -----------------------------------------------------

QString CProcessEngine::id() const
{
    return QStringLiteral("ProcessEngine");
}

QByteArray CProcessEngine::serialize() const
{
    if (!m_pJobsPool)
        return QByteArray();
    QVariantHash hash;
    hash.insert(kInitialKey, writeDictionary(kInitialKey, m_pJobsPool->beforeDictionary()));
    hash.insert(kResultKey, writeDictionary(kResultKey, m_pJobsPool->afterDictionary()));
    hash.insert(kRotationKey, getCurrentImageRotation().toEngineString<QString>());
    hash.insert(kHorizonKey, getKeystoningHorizon(false));
    hash.insert(kSnapshotKey, snapshotsToVariantMap(m_snapshots));
    QByteArray blob;
    QDataStream stream(&blob, QIODevice::WriteOnly);
    stream << hash;
    return blob;
}

void CProcessEngine::deserialize(const QByteArray& data, bool reload, const QString& stepText)
{
    if (!m_pJobsPool)
        return;
    const QVariantHash hash = readBlob(data);
    ASSERT(hash.contains(kInitialKey));
    Qov::LuaSerializer serializer(0);
    m_pJobsPool->setBeforeDictionary(
        readDictionary(serializer, kInitialKey, hash.value(kInitialKey).toString()).value_or(Qov::Dictionary()));

    ASSERT(hash.contains(kHorizonKey));
    setKeystoningHorizon(hash.value(kHorizonKey).toDouble(), false);

    ASSERT(hash.contains(kResultKey));
    const Qov::Dictionary previous = m_pJobsPool->afterDictionary();
    const Qov::Dictionary restored =
        readDictionary(serializer, kResultKey, hash.value(kResultKey).toString()).value_or(Qov::Dictionary());
    m_pJobsPool->setAfterDictionary(restored);
    if (!(previous == restored)) {
        m_pJobsPool->recalculateDefaultCropRect();
        const std::string previousTool = previous.GetValueForKey("ActiveCorrectionID").AsString();
        const std::string newTool = restored.GetValueForKey("ActiveCorrectionID").AsString();
        if (previousTool != newTool) {
            if (!newTool.empty()) {
                m_pJobsPool->setPendingDictionary(previous);
                ASSERT(previousTool.empty());
            } else {
                m_pJobsPool->setPendingDictionary(Qov::Dictionary());
            }
        }
    }

    ASSERT(hash.contains(kSnapshotKey));
    m_snapshots = snapshotsFromVariantMap(hash.value(kSnapshotKey).toMap());

    ASSERT(hash.contains(kRotationKey));
    const ImageOrientation target =
        ImageOrientation::fromEngineString(hash.value(kRotationKey).toString()).value_or(ImageOrientation());
    if (target != getCurrentImageRotation()) {
        QOV_ztnv7::COperationCompletionWaiter waiter(true);
        if (!waiter.makeConnection(this, &CProcessEngine::rotationCompleted))
            LOG_E("CProcessEngine::deserialize: cannot wait for the end of the rotation");
        if (rotateImageFromInitialState(target))
            waiter.startWaiting(-1);
        reprocessAfterImage(false);
    }

    for (const char* step : {"Add snapshot", "Apply snapshot", "Update snapshot"}) {
        if (stepText.contains(QLatin1String(step))) {
            emit beforeImageSizeChanged(getSizeOfProcessedBeforeImage(), m_rotationInProgress);
            reprocessBeforeImage(false);
            break;
        }
    }
    if (reload)
        forceProcessImage();
}

bool CProcessEngine::equal(const QByteArray& first, const QByteArray& second) const
{
    auto dictionariesOf = [](const QByteArray& blob) {
        std::vector<Qov::Dictionary> dictionaries;
        const QVariantHash hash = readBlob(blob);
        for (const char* key : {kInitialKey, kResultKey}) {
            if (!hash.contains(key))
                continue;
            Qov::LuaSerializer serializer(0);
            const auto dictionary = readDictionary(serializer, key, hash.value(key).toString());
            ASSERT(dictionary.has_value());
            if (dictionary)
                dictionaries.push_back(*dictionary);
        }
        return dictionaries;
    };
    const std::vector<Qov::Dictionary> a = dictionariesOf(first);
    const std::vector<Qov::Dictionary> b = dictionariesOf(second);
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (!(a[i] == b[i]))
            return false;
    }
    return true;
}

QString CProcessEngine::getBeforeDictionary() const
{
    if (!m_pJobsPool)
        return QString();
    return writeDictionary("dictionary", m_pJobsPool->removeDefaultParameters(m_pJobsPool->beforeDictionary()));
}

QString CProcessEngine::getAfterDictionary() const
{
    if (!m_pJobsPool)
        return QString();
    return writeDictionary("dictionary", m_pJobsPool->removeDefaultParameters(m_pJobsPool->afterDictionary()));
}

// ---- Snapshots ---------------------------------------------------------------

void CProcessEngine::applySnapshotAsBefore(const Qov::Dictionary& dictionary)
{
    if (!m_pJobsPool)
        return;
    const ImageOrientation orientation = getCurrentImageRotation();
    Qov::Dictionary before = dictionary;
    CeUtils::setOutputOrientation(before, orientation);
    m_pJobsPool->setBeforeDictionary(before);
    emit beforeImageSizeChanged(getSizeOfProcessedBeforeImage(), m_rotationInProgress);
    {
        RenderSide& side = m_pJobsPool->renderState().beforeSide();
        QWriteLocker locker(&side.lock);
        side.parameters.RemoveValueForKey("OutputOrientation");
    }
    reprocessBeforeImage(false);
}

void CProcessEngine::createSnaphot(const QUuid& snapshotId, const Qov::Dictionary* pSrcSnapshotParams)
{
    if (!m_pJobsPool)
        return;
    ASSERT(!snapshotId.isNull());
    const std::optional<Qov::Dictionary> source =
        pSrcSnapshotParams ? std::optional<Qov::Dictionary>(*pSrcSnapshotParams) : std::nullopt;
    waitUntilProcessingIsActive(ImageProcessing);
    if (!m_pJobsPool)
        return;
    if (!m_snapshots.contains(snapshotId))
        m_snapshots.insert(snapshotId, source ? *source : m_pJobsPool->afterDictionary());
    applySnapshotAsBefore(m_snapshots.value(snapshotId));
}

void CProcessEngine::deleteSnapshot(const QUuid& snapshotId)
{
    ASSERT(!snapshotId.isNull());
    m_snapshots.remove(snapshotId);
}

bool CProcessEngine::hasSnapshotToUse(const QUuid& snapshotId) const
{
    if (!m_pJobsPool)
        return false;
    ASSERT(!snapshotId.isNull());
    if (!m_snapshots.contains(snapshotId)) {
        ASSERT(false);
        return false;
    }
    return true;
}

void CProcessEngine::updateSnapshot(const QUuid& snapshotId, bool isCurrent)
{
    if (!hasSnapshotToUse(snapshotId))
        return;
    m_snapshots.insert(snapshotId, m_pJobsPool->afterDictionary());
    if (isCurrent)
        applySnapshotAsBefore(m_snapshots.value(snapshotId));
}

void CProcessEngine::recallSnapshot(const QUuid& snapshotId)
{
    if (!hasSnapshotToUse(snapshotId))
        return;
    clearAfterImageParams(true);
    m_pJobsPool->setAfterDictionary(m_snapshots.value(snapshotId));
    m_pJobsPool->recalculateDefaultCropRect();
    updateCurrentRotation();
    emit afterImageSizeChanged(getSizeOfProcessedAfterImage(), m_rotationInProgress);
    reprocessAfterImage(true);
    emit snapshotWasRecalled(snapshotId, m_pJobsPool->afterDictionary());
}

void CProcessEngine::reprocessSnapshot(const QUuid& snapshotId, bool isCurrent)
{
    if (!isCurrent)
        return;
    // An unknown id has nothing to show: the before view keeps what it shows.
    const auto found = m_snapshots.constFind(snapshotId);
    if (found == m_snapshots.cend()) {
        LOG_W("CProcessEngine::reprocessSnapshot: unknown snapshot " << snapshotId.toString());
        return;
    }
    applySnapshotAsBefore(found.value());
}

void CProcessEngine::createImageForSnapshot(const QUuid& snapshotId)
{
    if (!hasSnapshotToUse(snapshotId))
        return;
    addTask(ProcessEngineOutput::makeSnapshotTask(m_pJobsPool.get(), snapshotId, m_snapshots.value(snapshotId)));
}
