#pragma once

#include <utilsDll/utilsDllExport.h>

#include <QStringList>

namespace QOV_ztnv7 {

// The program's own folders it cannot keep files in, settings folder first,
// then the data folder: a folder that cannot be made, or in which no file can
// be made (a read-only home, an XDG folder the user cannot write). Each is
// tried by making a file in it and removing it again. Empty when all can be
// written; the data folder is left out while none is set.
UTILSDLL_EXPORT QStringList unwritableProgramFolders();

} // namespace QOV_ztnv7
