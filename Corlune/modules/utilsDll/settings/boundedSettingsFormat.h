#pragma once

// The format of the settings and preferences files the program reads: Qt's
// own (an INI file on this system), read through the bound of
// BoundedFile::kSettingsMaxBytes. QSettings reads a file again whenever it
// changed on disk, long after the file was looked at: each of those reads
// holds the bound itself, and a file refused then (grown past the bound, a
// read that failed) is neither taken nor written over by the store; the log
// names it.

#include <utilsDll/utilsDllExport.h>

#include <QSettings>

namespace QOV_ztnv7 {

// Registered with QSettings on first use; any thread.
UTILSDLL_EXPORT QSettings::Format boundedSettingsFormat();

} // namespace QOV_ztnv7
