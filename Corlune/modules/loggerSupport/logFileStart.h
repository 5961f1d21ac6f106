#pragma once

// The main program's log file started once the launch knows whether it is
// the running instance: a second launch that only hands its files to the
// running instance must not roll that instance's file over (nor, after ten
// such launches, delete it while the instance still writes to it).

#include <utilsDll/utilsDllExport.h>

#include <QString>

namespace QOV_ztnv7 {

// As initLogger with the file logger, but nothing reaches a file yet: the
// start header and every line wait until startLogFile.
UTILSDLL_EXPORT void initFileLoggerAfterInstanceCheck(const QString& name);

// Starts the waiting file. ownFile true starts this run's own file as
// initLogger does (the last run's file rolls over to backup .1); false adds
// this run's lines to the end of the current file, which this run never
// rolls over, at its start or by its size. The start header and the lines
// that waited come first. Does nothing when no file waits.
UTILSDLL_EXPORT void startLogFile(bool ownFile);

} // namespace QOV_ztnv7
