#pragma once

// The record of the temporary files that saves are writing (".<name>.qovsave-<pid>-XXXXXX<suffix>"
// beside the destination), kept as one small file per save in a folder of the user's data, so
// that a later start removes what a writer killed half-way left behind, wherever it saved.
//
// An entry is written before the temporary file is created and removed once the file has been
// renamed over its destination or is gone; it names the writer (process id and start time, so a
// reused process id is no writer) and the temporary files' path up to their random part.

#include <string>

namespace Qov::Codecs {

// Where the entries go; empty (the default) keeps no record. Set it before the first save.
void setSaveRecordFolder(const std::string& folder);
std::string saveRecordFolder();

// Removes the temporary files recorded by writers that no longer run (regular files of this user
// only) and their entries; entries of running writers stay. The number of files removed.
int removeAbandonedSaves();

} // namespace Qov::Codecs
