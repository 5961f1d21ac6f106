#pragma once

// Zip extractor front end over minizip.

#include <utilsDll/utilsDllExport.h>

#include <QByteArray>
#include <QString>

namespace UnZipMod {

// Extracts every entry of `archive` (or only `entry`, matched ignoring the
// case of ASCII letters, when it is not empty) under `destination`,
// decrypting with `password` when it is not empty. Missing folders are
// created; entries whose path would leave the destination are skipped. A
// file is put in place only once its data passed the CRC check, so a wrong
// password or a damaged entry leaves no partial file. The first failing
// entry ends a walk over all entries (files written before it stay).
UTILSDLL_EXPORT bool extractZipArchive(const QString& destination, const QString& archive, const QString& entry,
                                       const QByteArray& password);

} // namespace UnZipMod
