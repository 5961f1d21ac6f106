#pragma once

// Identifiers of render tasks, of the on-canvas correction tools and of the
// two built-in snapshots, and a few engine-side names.

#include <QString>
#include <QUuid>

// Texts carried by the process engine's tasks. The low-resolution preview
// and the full-resolution task append "true" or "false" (taskIdWithFlag).
namespace ProcessingTaskIds {

const QString kFirstLoRes = QStringLiteral("FirstLoResTaskId");
const QString kLoRes = QStringLiteral("LoResTaskId");
const QString kHiRes = QStringLiteral("HiResTaskId");
const QString kLoupe = QStringLiteral("LoupeTaskId");
const QString kSnapshot = QStringLiteral("SnapshotTaskId");
const QString kSave = QStringLiteral("SaveTaskId");
const QString kBatch = QStringLiteral("BatchTaskId");
const QString kPrint = QStringLiteral("PrintTaskId");
const QString kRotation = QStringLiteral("RotationTaskId");
const QString kLoResMask = QStringLiteral("LO_RES_MASK_TASK");
const QString kHiResMask = QStringLiteral("HI_RES_MASK_TASK");

// `base` directly followed by "true" or "false".
inline QString taskIdWithFlag(const QString& base, bool flag)
{
    return base + (flag ? QStringLiteral("true") : QStringLiteral("false"));
}

} // namespace ProcessingTaskIds

// Identifiers of the on-canvas tools (also the values of the engine key
// "ActiveCorrectionID", as lower-case brace text: QUuid::toString()) and of
// the two built-in snapshots.
namespace CorrectionToolIds {

extern const QUuid kLuminosityMaskPanel;
extern const QUuid kMaskBrush;
extern const QUuid kCrop;
extern const QUuid kHorizon;
extern const QUuid kArtisticVignettingCenter;
extern const QUuid kBlurVignettingCenter;
// The process engine keeps the dictionary of the preset "noCorrection" under
// this one, and that of "autoCorrection" under the next.
extern const QUuid kNoCorrectionSnapshot;
extern const QUuid kAutoCorrectionSnapshot;

} // namespace CorrectionToolIds

namespace EngineSideConstants {

// What CProcessEngine returns as its serialisation identifier.
const QString kProcessEngineId = QStringLiteral("ProcessEngine");
// Name of the engine target that computes histograms.
constexpr char kHistogramTargetName[] = "TestHisto";
// Software tag written into every saved image.
constexpr char kSoftwareTag[] = "Qov Tintora 7";

} // namespace EngineSideConstants
