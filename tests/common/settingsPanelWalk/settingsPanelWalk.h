#pragma once

// The preview walk of the settings panel on the real document engine, shared
// by the panel's demo and its tests. The slider walk moves, in both modes,
// every slider the panel shows off its default, one at a time, with its
// palette's prerequisite set (a film, a grain film of custom size, a tone, a
// texture, leak and frame, blur and vignetting on); each must change the
// after preview. A slider that changes nothing on the photo is tried again
// on a generated hue ring, for sliders that act only on hues or tones the
// photo lacks. The entry walk picks every entry but "none" of the film,
// grain, filter, texture, leak and frame combos; each must change the after
// preview too.

#include <QImage>
#include <QSet>
#include <QStringList>

#include <functional>

class CProcessEngine;
class CSettingsWidget;
class QSignalSpy;

namespace SliderWalk {

// The preview source: the last after image and the engine's render signal;
// `busy` (when set) tells whether the engine still has work, so that a walk
// need not wait for a quiet spell after every render.
struct SPreview
{
    QSignalSpy& rendered;
    std::function<QImage()> lastImage;
    std::function<bool()> busy = {};
};

// A preview on the engine's render signal; `lastImage` gives its last after
// image.
SPreview enginePreview(CProcessEngine& engine, QSignalSpy& rendered, std::function<QImage()> lastImage);

// What a walk went through and what of it left the preview unchanged, as
// "mode/control" (sliders) or "mode/combo=entry" (entries).
struct SWalkResult
{
    QStringList walked;
    QStringList unchanged;
    // Sliders that changed nothing on the photo, tried again on a hue ring.
    QStringList retriedOnHueRing;
    // Set when the walk could not run (no hue ring picture).
    QString error;
};

// Waits for the renders that follow a change and returns the last after
// image; `firstWaitMs` for the first one, then while more keep coming.
QImage settle(SPreview& preview, int firstWaitMs);

// Sets the palettes' prerequisites of the current mode.
void setPrerequisites(CSettingsWidget& panel);

// Walks the shown sliders of the current mode, only those named in `only`
// when it is not empty; returns "mode/slider" of each that left the preview
// unchanged.
QStringList walk(CSettingsWidget& panel, SPreview& preview, const QSet<QString>& only, QStringList& walked);

// Both modes on the open photo; what changed nothing there, again on a hue
// ring of `ringSize` pixels opened in `engine` (which then stays open), with
// `preset` (when not empty) applied again.
SWalkResult walkSliders(CSettingsWidget& panel, CProcessEngine& engine, SPreview& preview, const QString& preset,
                        int ringSize);

// Every entry but "none" of both modes' film combos and of the grain,
// filter, texture, leak and frame combos, each against the preview with
// "none"; every combo is left as it was found.
SWalkResult walkEntries(CSettingsWidget& panel, SPreview& preview);

// A picture with every hue at several saturations and tones.
QImage hueRing(int size);

} // namespace SliderWalk
