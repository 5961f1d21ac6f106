#pragma once

// How a host's file is written: into a temporary file beside it, renamed over
// it only when the whole picture was written, so the host never finds half a
// file and a failed save leaves its file as it was.

#include <QString>

#include <functional>

namespace HostSaveFile {

// Calls `write` with a fresh temporary path in the target's folder (same
// suffix, so the writer picks the target's format), then renames it over the
// target. False, with the target untouched and no temporary file left, when
// the folder takes no file, `write` fails or the rename fails.
bool writeThroughTemporary(const QString& target, const std::function<bool(const QString& temporary)>& write);

} // namespace HostSaveFile
