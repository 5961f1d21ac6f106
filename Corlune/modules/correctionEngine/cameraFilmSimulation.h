#pragma once

// Automatic camera film simulation: an image whose camera recorded one of its
// own film simulations opens with the catalogue film that stands for it, when
// the setting "automaticallyApplyFujiDigitalRendering" (default on) allows.

#include <QHash>
#include <QSet>
#include <QSharedPointer>
#include <QString>

namespace Qov {
class IWritableDictionary;
} // namespace Qov

// The film ids of the colour simulations; every other id counts as black and white.
extern const QSet<QString> fujiColorFilmIds;

// The film id for the engine value of a camera rendering; empty outside 1851..1869.
QString fujiFilmIdForRendering(int renderingType);

// The film id of the camera's simulation in the file; empty when it records
// none, or when the file cannot be read. Reads the file's EXIF only.
QString fujiRenderingPresetIdForImage(const QString& imagePath);

// Writes "PresetType" and "ColorRenderingType" of the film into the dictionary
// with which an image is loaded; nothing when the setting is off or the id is empty.
void applyFujiRenderingToDictionary(const QString& filmId, Qov::IWritableDictionary& dictionary);

// Merges the film into the preset an image opens with. True only when it set
// the preset id to a non-empty film id.
bool applyFujiRenderingOnOpen(const QString& filmId, QString& presetId,
                              QSharedPointer<QHash<QString, QString>>& presetParameters);
