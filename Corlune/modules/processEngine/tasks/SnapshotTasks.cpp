/*
 * Renders small pictures of the open image from a snapshot's or a preset's settings and hands them
 * on as QImages. In both tasks getDictionaryParameters() prepares the settings and also leaves
 * state for the later steps, so it has to run first. The snapshot's sendResult() turns the picture
 * back by the orientation stored there, and the thumbnail's createTarget() and
 * needsVQCorrections() depend on whether the preset was found there. The factories at the end give
 * callers these tasks as plain CBaseTask pointers.
 */
#include "SnapshotTasks.h"

#include <processEngine/IImageProcessingDataProvider.h>
#include <processEngine/ProcessEngineOutputAdapter.h>
#include <processEngine/ProcessEngineTasks.h>
#include <processEngine/TaskResultReceivers.h>
#include <processEngine/job/IQovAgentProvider.h>

#include <correctionEngine/CEImageUtils.h>
#include <correctionEngine/CEutils.h>
#include <correctionEngine/ImageOrientation.h>
#include <correctionEngine/presetDictionary.h>
#include <keys/correctionEngineKeys.h>
#include <keys/processingIds.h>
#include <loggerSupport/qovLog.h>

#include <Qov/ImageHelpers.h>
#include <Qov/Target.h>

namespace {

constexpr int kListRenderMode = 3;
constexpr int kOptionCleared = 4;
// Serves both to recognise the default preset and to look up the base values under every other
// one. The comparison is case-sensitive, so "Default" would be an ordinary preset.
const QString kDefaultPresetId = QStringLiteral("default");

} // namespace

// ---- Snapshot ---------------------------------------------------------------

CProcessEngineSnapshotTask::CProcessEngineSnapshotTask(IImageProcessingDataProvider* provider, const QUuid& snapshotId,
                                                       const Qov::Dictionary& dictionary)
    : CProcessEngineOutputTask(provider, ProcessingTaskIds::kSnapshot, QRectF())
    , m_snapshotId(snapshotId)
    , m_dictionary(dictionary)
{
    qRegisterMetaType<QUuid>("QUuid");
    // The scale is settled at construction, while the thumbnail task chooses its own only when its
    // settings are prepared.
    if (provider && provider->initialImage())
        setScale(calculateLowResScale(QSize(500, 500)));
}

int CProcessEngineSnapshotTask::type() const
{
    return SnapshotTaskType;
}

// Snapshot tasks share one task id, so the snapshot's own id has to be compared too; otherwise
// renders for two snapshots would pass for the same one. The dictionary is left out on purpose of
// identity: a request with newer settings for the same snapshot still matches. The cast gives null
// for another kind of task, and testing it first protects the use of other.
bool CProcessEngineSnapshotTask::hasSameId(const CBaseTask* other) const
{
    const auto* snapshot = qobject_cast<const CProcessEngineSnapshotTask*>(other);
    return snapshot && other->id() == id() && snapshot->m_snapshotId == m_snapshotId;
}

void CProcessEngineSnapshotTask::connectResultSignals(QObject* receiver)
{
    CProcessEngineOutputTask::connectResultSignals(receiver);
    connectToReceiver(this, &CProcessEngineSnapshotTask::imageForSnapshotCreated, receiver,
                      &IOutputResultReceiver::onImageForSnapshotCreated);
}

bool CProcessEngineSnapshotTask::emitsProcessingSignals() const
{
    return false;
}

Qov::Dictionary CProcessEngineSnapshotTask::getDictionaryParameters()
{
    // Rendered turned as the snapshot shows the picture, so that its light
    // leak and frame stand where the engine lays them on the turned picture;
    // the result is turned back in sendResult, for the snapshot strip keeps
    // its thumbnails as the file stores the picture and turns them as it
    // draws them.
    Qov::Dictionary dictionary = m_dictionary;
    // The snapshot's own orientation wins, then the open image's. With neither, the member keeps
    // its default value.
    if (CeUtils::outputOrientationValue(dictionary).IsValid())
        m_renderedOrientation = CeUtils::outputOrientation(dictionary);
    else if (provider())
        m_renderedOrientation = ImageOrientation(provider()->currentOrientation());
    // Written back in every case, so the engine renders with exactly the orientation that
    // sendResult() will undo.
    CeUtils::setOutputOrientation(dictionary, m_renderedOrientation);
    addIccProfileParameters(dictionary);
    return dictionary;
}

Qov::Target* CProcessEngineSnapshotTask::createTarget(const Qov::Dictionary& parameters, IQovAgentProvider* provider)
{
    return provider ? provider->addTarget(kListRenderMode, parameters, this) : nullptr;
}

void CProcessEngineSnapshotTask::sendResult(const PixelDataPtr& pixels, uint32_t, uint32_t)
{
    // Without pixels nothing is emitted, so the receiver must not count on one answer for each
    // request.
    if (!pixels)
        return;
    QImage picture = renderedImage(pixels);
    // A picture stored 600 by 400 and rendered with a quarter turn arrives as 400 by 600, and the
    // inverse makes it 600 by 400 again. Orientation 1 needs no turn, which spares a copy. Quarter
    // turns and mirrorings only move whole pixels, so the fast mode loses nothing.
    if (m_renderedOrientation.value() != 1)
        picture = picture.transformed(m_renderedOrientation.inverted().toTransform(), Qt::FastTransformation);
    emit imageForSnapshotCreated(initialImage(), m_snapshotId, picture);
}

// ---- Preset thumbnail -------------------------------------------------------

CProcessEnginePresetThumbnailTask::CProcessEnginePresetThumbnailTask(IImageProcessingDataProvider* provider,
                                                                     const QString& presetId,
                                                                     const QSize& thumbnailSize, quint64 version)
    : CProcessEngineOutputTask(provider, presetId, QRectF())
    , m_thumbnailSize(thumbnailSize)
    , m_version(version)
    , m_isDefault(presetId == kDefaultPresetId)
{
    ASSERT(provider && provider->initialImage());
}

int CProcessEnginePresetThumbnailTask::type() const
{
    return m_isDefault ? PriorityPresetThumbnailTaskType : PresetThumbnailTaskType;
}

// The version is part of the comparison: two requests for one preset at 120 by 80 with versions 4
// and 5 are different tasks, so the newer is not taken for a repeat of the older.
bool CProcessEnginePresetThumbnailTask::isSameTask(const CBaseTask* other) const
{
    const auto* thumbnail = qobject_cast<const CProcessEnginePresetThumbnailTask*>(other);
    return thumbnail && thumbnail->id() == id() && thumbnail->m_thumbnailSize == m_thumbnailSize
           && thumbnail->m_version == m_version;
}

void CProcessEnginePresetThumbnailTask::connectResultSignals(QObject* receiver)
{
    CProcessEngineOutputTask::connectResultSignals(receiver);
    connectToReceiver(this, &CProcessEnginePresetThumbnailTask::thumbnailCreated, receiver,
                      &IOutputResultReceiver::onThumbnailCreated);
}

bool CProcessEnginePresetThumbnailTask::emitsProcessingSignals() const
{
    return m_isDefault;
}

// The option is a single bit, so masking leaves the others alone: 6 becomes 2, and 2 stays 2. The
// provider is tested before its settings are read.
int CProcessEnginePresetThumbnailTask::processingOptions() const
{
    int options = CProcessEngineOutputTask::processingOptions();
    if ((options & kOptionCleared)
        && (m_isDefault || (provider() && CeUtils::isCropOrHorizonToolActive(provider()->afterDictionary()))))
        options &= ~kOptionCleared;
    return options;
}

Qov::Dictionary CProcessEnginePresetThumbnailTask::getDictionaryParameters()
{
    IImageProcessingDataProvider* data = provider();
    // One side below 1 is enough to choose full scale, so 120 by 0 is not treated as a size to
    // fit.
    if (m_thumbnailSize.width() < 1 || m_thumbnailSize.height() < 1) {
        const QovImageProxyPtr& image = data ? data->initialImage() : QovImageProxyPtr();
        setScale(static_cast<int>(Qov::FullScaleForImage(image ? image->image() : nullptr)));
    } else if (data) {
        setScale(calculateLowResScale(m_thumbnailSize));
    }

    const IPresetLookup* presets = presetLookup();
    StringsMap parameters;
    bool found = false;
    if (presets) {
        // Packs are searched first, so a pack preset wins over another preset with the same id.
        // The default preset skips the packs and always comes from the general lookup.
        if (!m_isDefault)
            found = presets->findPackPresetParams(id(), parameters);
        if (!found)
            found = presets->findPresetParams(id(), parameters);
    }
    // Stored for createTarget() and needsVQCorrections(). The member starts as true, so before
    // this point they cannot tell that a preset is unknown.
    m_presetFound = found;

    Qov::Dictionary dictionary;
    if (found) {
        StringsMap defaults;
        presets->findPresetParams(kDefaultPresetId, defaults);
        dictionary = CPresetDictionary::convertPresetParamsToDictionary(defaults, parameters);
    } else {
        LOG_W("Unknown preset "
              << id() << ": no thumbnail is rendered");
    }

    // An unknown preset leaves the dictionary empty and skips the picture's own settings. These
    // come after the conversion so that they override what the preset says about the same keys.
    if (dictionary.Count() > 0 && data) {
        addIccProfileParameters(dictionary);
        // The light leak's side stays the preset's: the engine lays the leak on the picture as it
        // stands after the orientation, as the preview and the saved file show it.
        CeUtils::setOutputOrientation(dictionary, ImageOrientation(data->currentOrientation()));
        // The crop is written only when it differs from the default, and then together with its
        // active flag. Otherwise both keys stay as the preset's settings have them.
        const Qov::ValueArray crop = data->getCropRect(false, true);
        if (!CeUtils::cropRectsEqual(crop, data->defaultCropRect(), CeUtils::defaultCropRect())) {
            dictionary.SetValueForKey("CropActive", Qov::Value(true));
            dictionary.SetValueForKey("CropRect", Qov::Value(crop));
        }
        dictionary.SetValueForKey("KeystoningHorizon", Qov::Value(data->keystoningHorizon(true)));
        // Copied only when the current settings hold a ratio, so that an absent one does not
        // replace the preset's value.
        const Qov::Value ratio = data->afterDictionary().GetValueForKey("CropRatio");
        if (ratio.IsValid())
            dictionary.SetValueForKey("CropRatio", ratio);
    }
    // This runs for an unknown preset too, so the returned dictionary is not empty even then. That
    // is why the later steps rely on m_presetFound and not on the entry count.
    dictionary.SetValueForKey("NoiseActive", Qov::Value(false));
    return dictionary;
}

bool CProcessEnginePresetThumbnailTask::needsVQCorrections() const
{
    return m_presetFound && CProcessEngineOutputTask::needsVQCorrections();
}

Qov::Target* CProcessEnginePresetThumbnailTask::createTarget(const Qov::Dictionary& parameters,
                                                             IQovAgentProvider* provider)
{
    // A null target is how an unknown preset ends without a render.
    if (!m_presetFound || !provider)
        return nullptr;
    return provider->addTarget(kListRenderMode, parameters, this);
}

void CProcessEnginePresetThumbnailTask::sendResult(const PixelDataPtr& pixels, uint32_t, uint32_t)
{
    if (!pixels)
        return;
    // The version goes back unchanged, so the receiver can tell which request the picture answers.
    emit thumbnailCreated(initialImage(), id(), renderedImage(pixels), m_version);
}

// The output adapter's factories of these two tasks stand here: what builds a
// task with a QImage result stays out of the save path's objects.
namespace ProcessEngineOutput {

// The task is made with plain new and no parent, so the caller takes over its ownership.
CBaseTask* makeSnapshotTask(IImageProcessingDataProvider* provider, const QUuid& snapshotId,
                            const Qov::Dictionary& dictionary)
{
    return new CProcessEngineSnapshotTask(provider, snapshotId, dictionary);
}

// Ownership passes to the caller here too. The preset id becomes the task id, and the constructor
// decides from it whether this is the default thumbnail.
CBaseTask* makePresetThumbnailTask(IImageProcessingDataProvider* provider, const QString& presetId, const QSize& size,
                                   quint64 version)
{
    return new CProcessEnginePresetThumbnailTask(provider, presetId, size, version);
}

} // namespace ProcessEngineOutput

#include "moc_SnapshotTasks.cpp"
