#pragma once

// Packing a folder tree into a zip archive and extracting one into a folder.

#include <utilsDll/utilsDllExport.h>
#include <utilsDll/zip/unZipLimits.h>

#include <QDir>
#include <QFileInfo>
#include <QString>

namespace QOV_ztnv7 {

// Packs every file under `folder` (hidden files and folders excepted; entries
// named by their relative path, depth first, names ordered ignoring case)
// into `archive`, replacing it. True when at least one file was found and
// the archive was written.
UTILSDLL_EXPORT bool CompressDir(const QDir& folder, const QFileInfo& archive);

// CompressDir, then deletes the packed files (folders stay). The result is
// the packing's; failed deletions are logged only.
UTILSDLL_EXPORT bool CompressDirAndClearContent(const QDir& folder, const QFileInfo& archive);

// Extracts every entry of `archive` under `destination`, decrypting with
// `password` (UTF-8) when it is not empty; all or nothing, within `limits`
// (see UnZipMod::extractZipArchive). `skipped` receives the names of the
// entries left out for their names (ones that would leave the destination).
UTILSDLL_EXPORT bool DecompressFiles(const QFileInfo& archive, const QDir& destination, const QString& password,
                                     const UnZipMod::CExtractLimits& limits, QStringList* skipped = nullptr);

} // namespace QOV_ztnv7
