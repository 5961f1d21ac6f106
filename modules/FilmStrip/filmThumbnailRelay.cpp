/*
 * Routes a render by its id: the base render sets rotation 1 before the pixmap and ignores the
 * version.
 */
#include "filmThumbnailRelay.h"

#include "FilmModel.h"

namespace FilmThumbnailRelay {

void relay(FilmModel& model, const QString& id, const QPixmap& image, qulonglong version)
{
    if (id == kBasePresetId) {
        model.setRotation(1);
        model.setPreviewPixmap(image);
        return;
    }
    model.setThumbnailImage(id, image, version);
}

} // namespace FilmThumbnailRelay
