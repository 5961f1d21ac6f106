#pragma once

// The record of the partial files that saves are writing. A save writes its file beside the
// destination under a hidden temporary name and renames it over the destination at the end; a
// process killed half-way leaves the temporary file behind. With a record folder set, every save
// notes its temporary file there first and clears the note at its end, so that a later start can
// remove what killed writers left, wherever they were saving.

#include <Qov/QovFrameworkExport.h>

#include <string>

namespace Qov {

// The folder of the record (created, private to the user); empty keeps no record. Set it at the
// start of every process that saves, before its first save.
QOVFRAMEWORK_EXPORT void SetSaveRecordFolder(const std::string& utf8Folder);
QOVFRAMEWORK_EXPORT std::string GetSaveRecordFolder();

// Removes the partial files recorded by processes that no longer run, and their notes; the notes
// of running processes stay. Returns the number of files removed. Reads the folders the saves
// went to: run it away from the interface's thread.
QOVFRAMEWORK_EXPORT int RemoveAbandonedSaves();

} // namespace Qov
