#pragma once

// Zip extractor front end over minizip.

#include <utilsDll/utilsDllExport.h>
#include <utilsDll/zip/unZipLimits.h>

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace UnZipMod {

// Extracts every entry of `archive` (or only `entry`, matched ignoring the
// case of ASCII letters, when it is not empty) under `destination`,
// decrypting with `password` when it is not empty. The archive is refused
// before anything is written when its directory passes `limits`. Missing
// folders are created; entries whose path would leave the destination, or
// that have no usable name, are skipped. All or nothing: files are put in
// place only once every entry was read whole, matching its declared size and
// CRC; a wrong password, a damaged entry or an entry holding more than it
// declares leaves no file and no new folder behind. `skipped`, when given,
// receives the names of the entries skipped for their names.
UTILSDLL_EXPORT bool extractZipArchive(const QString& destination, const QString& archive, const QString& entry,
                                       const QByteArray& password, const CExtractLimits& limits,
                                       QStringList* skipped = nullptr);

} // namespace UnZipMod
