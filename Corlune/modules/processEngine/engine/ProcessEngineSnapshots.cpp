/*
 * Keeps a table from snapshot id to correction dictionary and moves dictionaries between it and
 * the two sides held by the job pool. Taking or updating a snapshot stores the after dictionary in
 * the table, showing one writes its entry to the before side, and recalling one writes it to the
 * after side. Both directions set the dictionary first, then announce the size, then ask the
 * previews to render that side again. Methods that touch a side give up without a pool, while the
 * table itself can be filled or emptied at any time.
 */
#include "ProcessEngineSnapshots.h"

#include "ProcessEngineDocument.h"
#include "ProcessEngineImageQueries.h"
#include "ProcessEngineParameters.h"
#include "ProcessEnginePreviews.h"
#include "ProcessEngineRotation.h"

#include <processEngine/ProcessEngineJobsPool.h>
#include <processEngine/ProcessEngineOutputAdapter.h>
#include <processEngine/job/RenderSide.h>

#include <correctionEngine/CEImageUtils.h>
#include <correctionEngine/CEutils.h>
#include <correctionEngine/presetDictionary.h>
#include <keys/correctionEngineKeys.h>
#include <keys/processingIds.h>
#include <loggerSupport/qovLog.h>

#include <QWriteLocker>

CProcessEngineSnapshots::CProcessEngineSnapshots(CProcessEngineDocument& document,
                                                 const CProcessEngineImageQueries& queries,
                                                 CProcessEnginePreviews& previews, CProcessEngineRotation& rotation,
                                                 CProcessEngineParameters& parameters)
    : m_document(document)
    , m_queries(queries)
    , m_previews(previews)
    , m_rotation(rotation)
    , m_parameters(parameters)
{
}

CProcessEngineJobsPool* CProcessEngineSnapshots::pool() const
{
    return m_document.pool();
}

// Clearing first also drops the user's snapshots, so just the two fixed ids remain. If the assert
// lets execution go on without a preset lookup, both ids still get an entry, an empty dictionary,
// so later lookups by them succeed.
void CProcessEngineSnapshots::resetToFixedSnapshots()
{
    m_snapshots.clear();
    const IPresetLookup* presets = presetLookup();
    ASSERT_X(presets, "No preset lookup: the fixed snapshots have no settings");
    m_snapshots.insert(CorrectionToolIds::kAutoCorrectionSnapshot,
                       presets ? presets->dictionaryForPreset(CorrectionEngineKeys::kAutoCorrection.qString())
                               : Qov::Dictionary());
    m_snapshots.insert(CorrectionToolIds::kNoCorrectionSnapshot,
                       presets ? presets->dictionaryForPreset(CorrectionEngineKeys::kNoCorrection.qString())
                               : Qov::Dictionary());
}

void CProcessEngineSnapshots::applySnapshotAsBefore(const Qov::Dictionary& dictionary)
{
    if (!pool())
        return;
    const ImageOrientation orientation = m_queries.currentImageRotation();
    // The orientation goes into a copy, so the before side follows the image's current rotation
    // while the stored snapshot keeps its own value.
    Qov::Dictionary before = dictionary;
    CeUtils::setOutputOrientation(before, orientation);
    pool()->setBeforeDictionary(before);
    m_rotation.announceBeforeSize();
    {
        // The inner scope ends the write lock before reprocessSide runs, so the render request is
        // not made with this lock still held.
        RenderSide& side = m_document.side(true);
        QWriteLocker locker(&side.lock);
        side.parameters.RemoveValueForKey("OutputOrientation");
    }
    m_previews.reprocessSide(true, false);
}

void CProcessEngineSnapshots::createSnaphot(const QUuid& snapshotId, const Qov::Dictionary* pSrcSnapshotParams)
{
    if (!pool())
        return;
    ASSERT(!snapshotId.isNull());
    // The caller's dictionary is copied before the wait, so the insert below does not depend on
    // the pointer staying valid until then.
    const std::optional<Qov::Dictionary> source =
        pSrcSnapshotParams ? std::optional<Qov::Dictionary>(*pSrcSnapshotParams) : std::nullopt;
    m_document.waitUntilProcessingIsActive(ImageProcessing);
    // The pool is asked for again because the answer from before the wait may no longer hold.
    if (!pool())
        return;
    // An id that is already in the table keeps its stored dictionary, even when the caller passes
    // one, and that stored dictionary is what gets shown. Replacing an entry is the job of
    // updateSnapshot.
    if (!m_snapshots.contains(snapshotId))
        m_snapshots.insert(snapshotId, source ? *source : pool()->afterDictionary());
    applySnapshotAsBefore(m_snapshots.value(snapshotId));
}

void CProcessEngineSnapshots::deleteSnapshot(const QUuid& snapshotId)
{
    ASSERT(!snapshotId.isNull());
    m_snapshots.remove(snapshotId);
}

// Having no image is a normal case and returns false quietly; an unknown id also trips the assert,
// since callers are expected to pass ids from the table.
bool CProcessEngineSnapshots::hasSnapshotToUse(const QUuid& snapshotId) const
{
    if (!pool())
        return false;
    ASSERT(!snapshotId.isNull());
    if (!m_snapshots.contains(snapshotId)) {
        ASSERT(false);
        return false;
    }
    return true;
}

void CProcessEngineSnapshots::updateSnapshot(const QUuid& snapshotId, bool isCurrent)
{
    if (!hasSnapshotToUse(snapshotId))
        return;
    m_snapshots.insert(snapshotId, pool()->afterDictionary());
    if (isCurrent)
        applySnapshotAsBefore(m_snapshots.value(snapshotId));
}

void CProcessEngineSnapshots::recallSnapshot(const QUuid& snapshotId)
{
    if (!hasSnapshotToUse(snapshotId))
        return;
    // The order matters: the old after parameters go first, the snapshot's take their place, and
    // the crop rectangle, rotation and size are refreshed from them before the render is
    // requested.
    m_parameters.clearAfterImageParams(true);
    pool()->setAfterDictionary(m_snapshots.value(snapshotId));
    pool()->recalculateDefaultCropRect();
    m_rotation.updateCurrentRotation();
    m_rotation.announceAfterSize();
    m_previews.reprocessSide(false, true);
    // The signal carries the dictionary read back from the pool after these steps, not the table
    // entry.
    emit snapshotWasRecalled(snapshotId, pool()->afterDictionary());
}

void CProcessEngineSnapshots::reprocessSnapshot(const QUuid& snapshotId, bool isCurrent)
{
    if (!isCurrent)
        return;
    // An unknown id has nothing to show: the before view keeps what it shows.
    const auto found = m_snapshots.constFind(snapshotId);
    if (found == m_snapshots.cend()) {
        LOG_W("unknown snapshot " << snapshotId.toString());
        return;
    }
    applySnapshotAsBefore(found.value());
}

void CProcessEngineSnapshots::createImageForSnapshot(const QUuid& snapshotId)
{
    if (!hasSnapshotToUse(snapshotId))
        return;
    m_document.addTask(ProcessEngineOutput::makeSnapshotTask(pool(), snapshotId, m_snapshots.value(snapshotId)));
}

void CProcessEngineSnapshots::onImageForSnapshotCreated(const QovImageProxyWeakPtr& image, const QUuid& snapshotId,
                                                        const QImage& snapshot)
{
    // The task's result comes back later, when another image may be open; a result for an earlier
    // image is dropped here.
    if (!m_document.isCurrentImage(image))
        return;
    ASSERT(!snapshot.isNull());
    emit imageForSnapshotCreated(snapshotId, QPixmap::fromImage(snapshot));
}

#include "moc_ProcessEngineSnapshots.cpp"
