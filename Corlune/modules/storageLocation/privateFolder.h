#pragma once

#include <utilsDll/utilsDllExport.h>

#include <QString>

namespace QOV_ztnv7 {

// Makes the folder and every missing folder above it with mode 0700: what
// the programs make for themselves (settings, data, caches, logs) is the
// user's alone. Folders that exist are left as they are. True when the path
// is a folder at the end; a relative or empty path is refused.
UTILSDLL_EXPORT bool makePrivateFolder(const QString& path);

} // namespace QOV_ztnv7
