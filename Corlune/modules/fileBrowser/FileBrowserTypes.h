#pragma once

// The file browser's shared vocabulary: the models' roles, the format codes
// the rows report and the states of a thumbnail.

#include <Qt>

namespace FileBrowser {

enum Role
{
    FilePathRole = Qt::UserRole + 1,         // 257 QString
    FileNameRole = Qt::UserRole + 2,         // 258 QString
    FileFormatRole = Qt::UserRole + 3,       // 259 int, a format code
    LoadErrorRole = Qt::UserRole + 4,        // 260 QString, the last failed load's text
    FormatLabelRole = Qt::UserRole + 5,      // 261 QString, " - JPG" and the like
    ThumbnailStateRole = Qt::UserRole + 6,   // 262 int, a ThumbnailState (0: no row)
    ImageSizeRole = Qt::UserRole + 7,        // 263 QSize, (-1, -1) until a full decode
    ShootDateRole = Qt::UserRole + 8,        // 264 QDateTime, invalid until read
    ModificationDateRole = Qt::UserRole + 9, // 265 QDateTime
    PersistPixmapRole = Qt::UserRole + 10,   // 266 setData: keep the row's picture on screen
    RefreshPixmapRole = Qt::UserRole + 11,   // 267 setData: load the thumbnail again
    HiddenCompanionRole = Qt::UserRole + 12, // 268 bool: a JPEG beside its raw file
};

// The framework's codes (-1 unsupported, 0 JPEG, 1 TIFF, other values raw)
// and the browser's own code for a raw file with a JPEG companion.
enum FormatCode
{
    UnknownFormat = -1,
    JpegFormat = 0,
    TiffFormat = 1,
    RawPlusJpegFormat = 1000,
};

inline bool isRawFormat(int code)
{
    return code != UnknownFormat && code != JpegFormat && code != TiffFormat;
}

enum ThumbnailState
{
    Empty = 1,          // nothing shown, nothing requested
    PreviewPending = 2, // an embedded-preview load is queued
    FullPending = 3,    // a full decode is queued; the preview shows meanwhile
    Preview = 4,        // the embedded preview (or nothing usable) is shown
    Full = 5,           // the full decode is shown
    Failed = 6,         // the image could not be loaded
    Outdated = 7,       // the file changed; the old picture shows until reloaded
};

} // namespace FileBrowser
