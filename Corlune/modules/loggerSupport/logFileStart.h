#pragma once

// How a run starts its log file when it is not simply its program's only
// run. Every process that writes a log file appends to it, and any of them
// rolls it over once it has grown past its size (the others follow with
// their next line); only the run that claims the file as it starts rolls the
// last run's file over, and a run claims it only when no other running
// process holds it (sharedLogFile.h). So a launch that only hands its files
// to the running instance, a host's launch beside it or a batch helper never
// moves the file another process writes (nor, after ten such launches,
// deletes it).

#include <utilsDll/utilsDllExport.h>

#include <QString>

namespace QOV_ztnv7 {

// As initLogger with the file logger, but nothing reaches a file yet: the
// start header and every line wait until startLogFile.
UTILSDLL_EXPORT void initFileLoggerAfterInstanceCheck(const QString& name);

// Starts the waiting file. ownFile true claims the file and, when no other
// running process holds it, starts this run's own file as initLogger does
// (the last run's file rolls over to backup .1); false, or a file another
// process holds, adds this run's lines to the end of the current file. The
// start header and the lines that waited come first. Does nothing when no
// file waits.
UTILSDLL_EXPORT void startLogFile(bool ownFile);

// As initLogger with the file logger for a run that never claims its file:
// a helper among many, whose file the process that starts them claims
// (claimLogFile). Its lines go to the end of the file as it is.
UTILSDLL_EXPORT void initLoggerAddingToFile(const QString& name);

// Claims the log file of the program `name` for this process, until it ends:
// a process that starts helpers which log into a file of their own (with
// initLoggerAddingToFile) rolls that file over as the helpers' owner, once,
// when no other running process holds it.
UTILSDLL_EXPORT void claimLogFile(const QString& name);

} // namespace QOV_ztnv7
