#pragma once

// What the fatal-signal handler needs, prepared ahead of a crash in ordinary
// code: a handler may not allocate, take locks or call into Qt, so every
// path, argument and text it uses is copied here into fixed buffers first.

#include <QByteArray>
#include <QStringList>

namespace QOV_ztnv7::crashHandler {

// The settings file and the key under which the module's state is kept
// ("started", "crashed", "finished").
void prepareStateKey(const QByteArray& settingsFilePath, const QByteArray& key);
// The dump file to write when the user allows crash reports.
void prepareDumpPath(const QByteArray& dumpPath);
// The crash sender and its arguments (without the program name).
void prepareRelay(const QByteArray& program, const QList<QByteArray>& arguments);
// Whether the user allows crash reports: a dump, the sender and exit code 1;
// without it the crash is only marked and handed on.
void setReportConsent(bool allowed);

// Installs the handlers for SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT (crash),
// SIGTERM and SIGINT (an ordinary end) and the terminate handler, keeping the
// previous ones. Installing twice installs nothing more.
void install();
// Puts the previous handlers back.
void uninstall();
bool isInstalled();

// Writes `value` for the prepared key into the settings file with plain
// system calls only. Public so that the normal path and tests share it.
// Without flushToDisk the file is replaced but not flushed to the disk: it
// outlives a crash of this process all the same (not of the system).
bool writeState(const char* value, bool flushToDisk = true);

} // namespace QOV_ztnv7::crashHandler
