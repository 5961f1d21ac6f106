#pragma once

// The main program's side of the photo host's hand-over: the record's pixels,
// XMP text and ICC profile become an engine image, and the rendered image
// goes back into the record. Free functions without state; the record and
// its pixels belong to the caller.

#include <correctionEngine/CETypedef.h>
#include <correctionEngine/qovimageproxy.h>

#include <Qov/Metadata.h>

#include <memory>

namespace QOV_ztnv7 {
class PhotoshopClientDataStructure;
}

namespace PSHelper {

// The record's own pixels as an image: depth 8 or 16, positive dimensions,
// and a pixel buffer of exactly width x height x depth x 3 / 8 bytes
// (counted in 64 bits). The record must have been read whole; "exitCode"
// becomes 3 once it was. Empty on any failure.
QovImageProxyPtr load(QOV_ztnv7::PhotoshopClientDataStructure& record);

// Writes the rendered image into the record and the record to its files.
// The hand-back depth comes from the sample type (8-bit or the host's 16-bit
// samples), never from the stride; an empty, failed or unexpected render
// writes "exitCode" -1 and no pixels. True when the record was written with
// "exitCode" 0.
bool save(const PixelDataPtr& rendered, QOV_ztnv7::PhotoshopClientDataStructure& record);

// The metadata made from the record's XMP text, size and profile; empty when
// the text gives none.
std::shared_ptr<const Qov::Metadata::Metadata>
createMetadataFromPhotoshopData(const QOV_ztnv7::PhotoshopClientDataStructure& record);

} // namespace PSHelper
