#pragma once

// Saving a render target's full-size output as a JPEG in bands of rows: each band is rendered
// straight into the encoder's input while the band before is being encoded, so the save never
// holds the whole picture, nor copies it. The file is the one the whole save (savePixelDataToDisk
// of the same target's whole render) writes, byte for byte: same pixels, EXIF, ICC profile and
// software tag.

#include <Qov/ImageStatus.h>
#include <Qov/Metadata.h>

#include <QString>

#include <functional>
#include <memory>

namespace Qov {
class Progress;
class Target;
} // namespace Qov

// True when a save to `path` with these settings can go through saveTargetAsJpegInBands: an 8-bit
// JPEG of the whole output at full size.
bool canSaveJpegInBands(const QString& path, bool eightBit);

// Renders `target` at full size and writes it to `path`. `progress` and `cancelled` (asked
// between bands) may stop it; `progress` is told the fraction of the rows rendered. A failed or cancelled save leaves the path as it was; `status` says
// why.
bool saveTargetAsJpegInBands(Qov::Target& target, const QString& path, int jpegQuality,
                             const std::shared_ptr<const Qov::Metadata::Metadata>& metadata, Qov::Progress* progress,
                             const std::function<bool()>& cancelled, Qov::ImageStatus& status);
