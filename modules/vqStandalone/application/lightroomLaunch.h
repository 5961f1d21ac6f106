#pragma once

// The catalogue host's launch module. One photo opens in the editor window,
// whose save writes the host's file (or the "save-image" target); several
// photos get one preset from a small dialog and are each rewritten; as a
// batch worker the program records the preset of a host session, or applies
// the session's preset to one photo without a window.
//
// The host's photo is its working copy, which it asks us to write: it is
// replaced whole through a temporary file beside it, and only a JPEG or TIFF
// is ever written (a camera raw fails untouched).

#include <QHash>
#include <QString>
#include <QStringList>

class CApplication;
class IProcessEngine;

namespace LightroomLaunch {

// The init code of the launch: 5 (window started) or 7 for the window; 2
// (processed) or 4 (cancelled) for several photos; for the batch worker 3
// (preset recorded) or 4 when choosing, 2 (written) or 7 when processing.
int start(CApplication& app, const QHash<QString, QString>& options, const QStringList& positional);

// Applies the preset's dictionary to the photo at `input` and writes the
// result to `target` (JPEG or TIFF by its suffix) through a temporary file.
// False, with `target` untouched, on any failure.
bool applyPresetAndSave(IProcessEngine& engine, const QString& input, const QString& presetId, const QString& target);

} // namespace LightroomLaunch
