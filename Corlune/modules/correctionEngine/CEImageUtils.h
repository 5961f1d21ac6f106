#pragma once

// The engine's output orientation parameter ("OutputOrientation"), read and
// written in one place so that orientation numbers and engine names are
// mapped by one table.

#include <correctionEngine/ImageOrientation.h>

#include <Qov/Dictionary.h>

namespace CeUtils {

// Orientation 1 removes the entry; any other writes its engine name.
void setOutputOrientation(Qov::Dictionary& parameters, ImageOrientation orientation);
// A copy of the entry (invalid when absent).
Qov::Value outputOrientationValue(const Qov::Dictionary& parameters);
// The orientation the entry names; 1 when absent or not an engine name.
ImageOrientation outputOrientation(const Qov::Dictionary& parameters);

} // namespace CeUtils
