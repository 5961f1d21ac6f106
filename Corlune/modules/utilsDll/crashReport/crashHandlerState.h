#pragma once

// What the fatal-signal handler needs, prepared ahead of a crash in ordinary
// code: a handler may not allocate, take locks or call into Qt, so every
// path, argument and text it uses is copied here into fixed buffers first.

#include <QByteArray>
#include <QStringList>

namespace QOV_ztnv7::crashHandler {

// The settings file and the key under which the module's state is kept
// ("started", "crashed", "finished"), and what to write into the settings
// store's lock file while the state is written: the lines a lock of the
// store's own holds (pid, program, host, machine and boot ids), so that its
// other users judge our lock as they judge theirs.
void prepareStateKey(const QByteArray& settingsFilePath, const QByteArray& key, const QByteArray& lockFileContents);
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
// The file is read and replaced while holding the settings store's own lock
// (`<settings file>.lock`, taken as the store takes it: created exclusively
// and flock'ed), so a settings write of any of our programs lands either
// before or after it, never in between. A lock whose holder has gone is
// removed; one held for longer than a settings write ever takes (the holder
// stuck, or this very thread crashed inside a settings write) is waited for
// about two seconds, then the state is written without it.
bool writeState(const char* value, bool flushToDisk = true);

} // namespace QOV_ztnv7::crashHandler
