/*
 * Chooses which queued tasks to drop: image tasks by a bit mask, preset thumbnails by id. The mask
 * from supersededBy uses the bits that bitForType assigns, so it can go straight into a
 * CImageProcessingRemover. A change to one switch therefore has to be matched in the other and in
 * kAllImageKinds.
 */
#include "ProcessingRemovers.h"

#include <keys/correctionEngineKeys.h>

CImageProcessingRemover::CImageProcessingRemover(int mask)
    : m_mask(mask)
{
}

std::optional<int> CImageProcessingRemover::bitForType(int type)
{
    switch (type) {
    case LoResBeforeTaskType:
        return 1;
    case LoResAfterTaskType:
        return 2;
    case HiResBeforeTaskType:
        return 4;
    case HiResAfterTaskType:
        return 8;
    case RotationTaskType:
        return 16;
    case LoResMaskTaskType:
        return 32;
    case HiResMaskTaskType:
        return 64;
    default:
        return std::nullopt;
    }
}

std::optional<int> CImageProcessingRemover::supersededBy(int type)
{
    switch (type) {
    case RotationTaskType:
    case LoResUnitedTaskType:
        return kAllImageKinds;
    case HiResAfterTaskType:
        return 8;
    case HiResBeforeTaskType:
        return 4;
    case LoResMaskTaskType:
        return 32;
    case HiResMaskTaskType:
        return 64;
    case LoResAfterTaskType:
        // The hi-res render of the same side goes too. The reverse does not hold: a new hi-res
        // after task gives only 8, so a waiting lo-res preview survives.
        return 2 | 8;
    case LoResBeforeTaskType:
        return 1 | 4;
    default:
        return std::nullopt;
    }
}

bool CImageProcessingRemover::isTopTask(CBaseTask* task, const QVariant&) const
{
    if (!task)
        return false;
    const std::optional<int> bit = bitForType(task->type());
    // With mask 10 (2 | 8), a hi-res after task has bit 8, and 10 & 8 is nonzero, so it is
    // selected.
    return bit ? (m_mask & *bit) != 0 : m_mask == 0;
}

ThumbnailProcessingRemover::ThumbnailProcessingRemover(const QStringList& presetIds)
    : m_presetIds(presetIds)
{
}

bool ThumbnailProcessingRemover::isTopTask(CBaseTask* task, const QVariant&) const
{
    if (!task || task->type() != PresetThumbnailTaskType)
        return false;
    if (task->id() == CorrectionEngineKeys::kDefault.qString())
        return false;
    return m_presetIds.isEmpty() || m_presetIds.contains(task->id());
}
