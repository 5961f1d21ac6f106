#pragma once

// Saving a render target's full-size output as a JPEG or TIFF while it renders: the picture is
// decoded (when it is not yet), converted, rendered and encoded in bands at once
// (Qov::CStreamingRender), so the save holds the rows in flight, and for a turned picture its
// output, never a float copy of the whole picture. The file is the one the whole save
// (savePixelDataToDisk of the same target's whole render) writes, byte for byte: same pixels,
// EXIF, ICC profile and software tag.

#include <Qov/ImageStatus.h>
#include <Qov/Metadata.h>

#include <QString>

#include <functional>
#include <memory>

namespace Qov {
class Progress;
class Target;
} // namespace Qov

// True when a save to `path` can go through saveTargetInBands: a JPEG, or a TIFF (8- or 16-bit),
// by its extension.
bool canSaveInBands(const QString& path);

// Renders `target` at full size and writes it to `path`, 8-bit when `eightBit` (a JPEG always),
// else 16-bit. `progress` and `cancelled` (asked between bands) may stop it; `progress` is told
// the fraction of the output rendered. A failed or cancelled save leaves the path as it was;
// `status` says why.
bool saveTargetInBands(Qov::Target& target, const QString& path, int jpegQuality, bool tiffCompression, bool eightBit,
                       const std::shared_ptr<const Qov::Metadata::Metadata>& metadata, Qov::Progress* progress,
                       const std::function<bool()>& cancelled, Qov::ImageStatus& status);
