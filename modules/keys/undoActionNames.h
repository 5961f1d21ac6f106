#pragma once

// Texts of the undo commands. They are not translated, and tools match them
// as text: the crop and vignetting tools look at the latest command to learn
// whether it changed the frame around the picture.

#include <QPointF>
#include <QSizeF>
#include <QString>

namespace UndoActionNames {

// Followed directly by the parameter key's text.
constexpr char kSliderValueChanged[] = "Slider value changed";
// Followed directly by the parameter key's text.
constexpr char kFrameOutsidePictureChanged[] = "Frame outside picture changed";
constexpr char kToggleEnableButton[] = "Togglle enable button"; // spelt so
// Followed directly by the preset's identifier.
constexpr char kApplyPreset[] = "Apply preset";
constexpr char kApplyPresetAndSwitchToSettings[] = "Apply preset and switch to settings";
// Followed by one blank and the snapshot's name.
constexpr char kAddSnapshot[] = "Add snapshot";
constexpr char kApplySnapshot[] = "Apply snapshot";
constexpr char kUpdateSnapshot[] = "Update snapshot";
constexpr char kCropCorrectionActivated[] = "Crop correction activated";
// Name handed to the panels' deserialisation when a Photoshop session's
// state is restored; it produces no undo step.
constexpr char kRestoreStateForPS[] = "RestoreStateForPS";

// Does an undo step with this text concern the crop? True for a slider
// change of "FramingScaleFactor", a frame-outside change of "FramingOutside"
// and any applied preset. Case-sensitive.
bool isCropFrameChange(const QString& commandText);

// Does an undo step with this text change the frame, as the vignetting tool
// sees it? True for a slider change of "FramingScaleFactor" or a
// frame-outside change of "FramingOutside". Case-sensitive.
bool isVignettingFrameChange(const QString& commandText);

// The vignetting centre (fractions of the new extent, per axis) that keeps
// its place relative to the picture when the frame around it changes:
// ((newExtent - pictureExtent) * 0.5 + pictureExtent * oldCentre) / newExtent,
// clamped to 0..1. An axis whose new extent is not positive keeps its centre.
QPointF rescaleVignettingCenter(const QPointF& oldCenter, const QSizeF& pictureSize, const QSizeF& newSize);

// Snapshot action texts that make the process engine refresh its snapshots
// after restoring an undo record: the text contains one of them.
bool isSnapshotAction(const QString& actionText);

} // namespace UndoActionNames
