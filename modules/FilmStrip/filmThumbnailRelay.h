#pragma once

// How the engine's preset thumbnails reach the film model, as the main
// window relays them: the base preset's render is the plain preview every
// tile shows until its own render arrives; every other id is a tile's.

#include <QPixmap>
#include <QString>

class FilmModel;

namespace FilmThumbnailRelay {
// The id of the base preset, whose render is the unprocessed preview.
inline const QString kBasePresetId = QStringLiteral("default");

void relay(FilmModel& model, const QString& id, const QPixmap& image, qulonglong version);
} // namespace FilmThumbnailRelay
