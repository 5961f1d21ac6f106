/*
 * Classifies undo steps by searching their texts, and recomputes the vignetting centre when the
 * frame around the picture changes size. The crop test builds on the vignetting test and adds
 * applied presets.
 */
#include "undoActionNames.h"

#include <keys/correctionEngineKeys.h>

#include <algorithm>

namespace UndoActionNames {

namespace {

// Each marker is paired with its own key, so a slider change of another parameter does not match.
bool containsBoth(const QString& text, const char* marker, const CCEDualString& key)
{
    return text.contains(QLatin1String(marker)) && text.contains(key.qString());
}

double rescaleAxis(double oldCenter, double pictureExtent, double newExtent)
{
    // Written as a negation so that NaN also returns the old centre, as zero and negative extents
    // do.
    if (!(newExtent > 0.0))
        return oldCenter;
    // Half the added extent lies before the picture: centre 0.25, picture 100 and new extent 200
    // give (50 + 25) / 200 = 0.375.
    const double center = ((newExtent - pictureExtent) * 0.5 + pictureExtent * oldCenter) / newExtent;
    return std::clamp(center, 0.0, 1.0);
}

} // namespace

bool isVignettingFrameChange(const QString& commandText)
{
    return containsBoth(commandText, kSliderValueChanged, CorrectionEngineKeys::kFramingScaleFactor)
           || containsBoth(commandText, kFrameOutsidePictureChanged, CorrectionEngineKeys::kFramingOutside);
}

bool isCropFrameChange(const QString& commandText)
{
    // Also matches kApplyPresetAndSwitchToSettings, which begins with the same words.
    return isVignettingFrameChange(commandText) || commandText.contains(QLatin1String(kApplyPreset));
}

QPointF rescaleVignettingCenter(const QPointF& oldCenter, const QSizeF& pictureSize, const QSizeF& newSize)
{
    return {rescaleAxis(oldCenter.x(), pictureSize.width(), newSize.width()),
            rescaleAxis(oldCenter.y(), pictureSize.height(), newSize.height())};
}

bool isSnapshotAction(const QString& actionText)
{
    return actionText.contains(QLatin1String(kAddSnapshot)) || actionText.contains(QLatin1String(kApplySnapshot))
           || actionText.contains(QLatin1String(kUpdateSnapshot));
}

} // namespace UndoActionNames
