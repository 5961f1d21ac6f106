#pragma once

// What the image saver leaves on disk about itself, for the main program:
// its pid file (so a leftover saver of this user is ended by its pid, never
// by its name) and the temporary files of a save it did not finish.

#include <QString>

namespace IPC {

// The saver's program name (beside the main program).
inline const QString kSaverProgramName = QStringLiteral("ztnv7_saver");

// The pid file in the user's runtime folder.
QString saverPidFilePath();
// Written by the saver at start (atomically); removed at its normal end.
bool writeSaverPidFile();
void removeSaverPidFile();
// Ends the saver named by the pid file if it still runs, is ours and is a
// saver (not a process that got its pid later); removes the pid file. True
// when one was ended.
bool endLeftoverSaver();

// After the saver `saverPid` ended without a quit (crashed, killed): ends the
// helper processes it left (savers of ours in its process group; they end
// with it anyway) and waits, at most waitMs, until none of them runs any
// more, so that no file of theirs appears after the caller cleared them.
// False when one still ran at the end of the wait.
bool endSaverHelpers(qint64 saverPid, int waitMs = 2000);

// Removes the temporary files that a save of `targetPath` by process `pid`
// left beside it (".<name>.qovsave-<pid>-…"); the count removed.
int removeUnfinishedSaveFiles(const QString& targetPath, qint64 pid);
// Removes the temporary files beside `targetPath` whose writing process no
// longer runs (the saver's helpers, ended with it); the count removed.
int removeOrphanedSaveFiles(const QString& targetPath);

} // namespace IPC
