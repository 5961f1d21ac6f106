#pragma once

// The engine's output orientation parameter ("OutputOrientation"), read and
// written in one place so that orientation numbers and engine names are
// mapped by one table; and the questions asked of an image's metadata when
// it is opened: its kind and its description flags.

#include <correctionEngine/CEImageKind.h>
#include <correctionEngine/ImageOrientation.h>

#include <Qov/Dictionary.h>
#include <Qov/Metadata.h>

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace Qov {
class Image;
}

namespace CeUtils {

// Writes the engine name of the orientation, 1 included.
void setOutputOrientation(Qov::Dictionary& parameters, ImageOrientation orientation);
// A copy of the entry (invalid when absent).
Qov::Value outputOrientationValue(const Qov::Dictionary& parameters);
// The orientation the entry names; 1 when absent or not an engine name.
ImageOrientation outputOrientation(const Qov::Dictionary& parameters);

} // namespace CeUtils

// ---- Image kind and description flags --------------------------------------
//
// The questions asked of an image's metadata when it is opened: its kind,
// and one answer per bit of its description flags (CeUtils::ImageFlags). The
// owner of the image or-s the answers together (describeImageFlags gives all
// of them at once). Any thread.

namespace CeUtils {

using MetadataPtr = std::shared_ptr<const Qov::Metadata::Metadata>;

// isRaw (image-kind value not 0), isPocketa, isKind2 (image-kind value 2);
// all false without an image or without metadata.
ImageKind readRawInfo(const Qov::Image* image);
ImageKind readRawInfo(const Qov::Metadata::Metadata* metadata);

// Bit 1: the image-kind value is 2 or 3. Without metadata logs "Metadata is
// null" and answers false.
bool opticalCorrectionsAreAllowed(const MetadataPtr& metadata);
// Bit 2, by file format (Qov::FileFormat code): unknown (-1) never, JPEG and
// TIFF when the body is calibrated (false and logged without metadata), raw
// formats always.
bool autoNoiseAllowed(int fileFormat, const MetadataPtr& metadata);
// Bit 4: the digital zoom ratio (tag 65) is recorded and neither 0 nor 1.
// Without metadata logs "Metadata is null" and answers false.
bool hasEmbeddedDigitalZoom(const MetadataPtr& metadata);
// The same for a tag value as GetTagItem gives it: a ratio that is not a
// double counts as 0; a NaN ratio counts as a zoom.
bool hasEmbeddedDigitalZoom(const std::optional<Qov::Metadata::TagItem>& ratio);
// Bits 64 (portrait) and 128 (landscape) from the exposure program (tag 18);
// 0 for anything else, logged unless the tag is missing or 0.
uint32_t imageOrientation(const Qov::Metadata::Metadata& metadata);
uint32_t imageOrientation(const MetadataPtr& metadata);
uint32_t imageOrientation(const std::optional<Qov::Metadata::TagItem>& exposureProgram);
// Bit 32 when the camera reports a night scene; 0 without metadata.
uint32_t nightModeFlag(const Qov::Metadata::Metadata* metadata);
uint32_t nightModeFlag(const MetadataPtr& metadata);

// Every bit above for an opened file. A host plug-in clears bits 1 and 4
// itself (it offers neither optics nor the zoom thumbnail).
uint32_t describeImageFlags(int fileFormat, const MetadataPtr& metadata);

// A text tag (maker, model, lens...) of the metadata; `fallback` when the
// tag is missing or not text.
QString metadataTagText(const Qov::Metadata::Metadata& metadata, int tag, const std::string& fallback = std::string());

} // namespace CeUtils
