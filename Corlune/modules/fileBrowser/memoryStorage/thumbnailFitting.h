#pragma once

// A thumbnail as the grid draws it: scaled once, smoothly, to fit the cell's
// picture box (keeping its shape), in a format a pixmap takes without a
// conversion. Runs on any thread, so the scaling stays off the GUI thread.

#include <QImage>
#include <QSize>

namespace FileBrowser {

// The picture fitted into box; unchanged in size when the box is empty or
// it fits exactly. Null for a null picture.
QImage fitThumbnail(const QImage& picture, const QSize& box);

} // namespace FileBrowser
