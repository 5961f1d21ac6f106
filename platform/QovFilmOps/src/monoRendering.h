#pragma once

#include <Qov/Dictionary.h>

#include <string>

namespace Qov::Film::Detail {

// True when the picture is black and white by the time film effects see it: a B&W film
// rendering, or the B&W mode ("BlackAndWhiteActive").
bool isBlackAndWhitePicture(const Qov::Dictionary& params, const std::string& looksPath);

} // namespace Qov::Film::Detail
