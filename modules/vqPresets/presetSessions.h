#pragma once

// The sessions file of the preset folder: for each host session identifier,
// the time the preset was chosen and the preset identifier.

#include <QMap>
#include <QString>

class QIODevice;

struct CPresetSession
{
    QString time;
    QString presetId;
};

using PresetSessions = QMap<QString, CPresetSession>;

namespace CPresetUtils {

// Reads the Session elements of an open device; false when the content is
// not a sessions document (the map is then left empty).
bool readSessions(QIODevice& device, PresetSessions& sessions);
// Writes the sessions document to an open device.
bool writeSessions(QIODevice& device, const PresetSessions& sessions);
// Reads the sessions file at `path` and writes it again in full through a
// temporary file, so a failed write leaves the old file. A file that cannot
// be read as sessions is kept as it is (false); a missing file stays missing.
bool rewriteSessionsFile(const QString& path);

} // namespace CPresetUtils
