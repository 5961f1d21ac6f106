#pragma once

// The demo's slider walk: in one mode, every slider the panel shows (with
// its palette's prerequisite set: a film, a grain film of custom size, a
// tone, a texture, leak and frame, blur and vignetting on) is moved off its
// default, one at a time, and must change the after preview.

#include <QImage>
#include <QSet>
#include <QStringList>

#include <functional>

class CSettingsWidget;
class QSignalSpy;

namespace SliderWalk {

// The preview source: the last after image and the engine's render signal.
struct SPreview
{
    QSignalSpy& rendered;
    std::function<QImage()> lastImage;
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

// A picture with every hue at several saturations and tones.
QImage hueRing(int size);

} // namespace SliderWalk
