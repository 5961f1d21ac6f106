#pragma once

// The photo host's launch module: the image that the application read from
// the host's record is opened in the editor window, which is shown for an
// interactive hand-over or, for a repeat one, restores the state the last
// interactive run stored and stays hidden while the application renders.

#include <Qov/Dictionary.h>

class CApplication;

namespace PhotoshopLaunch {

// The init code: 5 (the run goes on in CApplication::run) or 7.
int start(CApplication& app, bool interactive);

// The host has the picture the window handed back, rendered with these
// corrections: it counts as saved, under the window's preset.
void reportHandBack(CApplication& app, const Qov::Dictionary& settings);

} // namespace PhotoshopLaunch
