#pragma once

// Zip writer front end over minizip.

#include <utilsDll/utilsDllExport.h>

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace ZipMod {

// Writes `files` (paths relative to `baseFolder`, which also name the
// entries) into the archive at `archivePath`. `mode` is minizip's opening
// mode (0 creates the archive anew); `level` the deflate level (the callers
// pass 9). With a non-empty `password` every entry is encrypted with the
// traditional PKWARE cipher. Entry names are stored as UTF-8 and flagged so.
// True when every file was written and the archive closed without error;
// the first failing file ends the work, leaving a valid archive of the
// entries written so far.
UTILSDLL_EXPORT bool addToZipFile(const QString& archivePath, int mode, const QString& baseFolder,
                                  const QStringList& files, int level, const QByteArray& password);

// DOS date and time (date in the high 16 bits) of a local date and time, and
// back; years before 1980 give 1980-01-01 00:00.
UTILSDLL_EXPORT quint32 toDosDateTime(const QDateTime& localTime);
UTILSDLL_EXPORT QDateTime fromDosDateTime(quint32 dosDateTime);

} // namespace ZipMod
