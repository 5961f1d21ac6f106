#pragma once

// Gaussian blur of one float plane, approximated by three running box blurs
// (cost independent of the radius). Edges repeat the outermost pixel.
// Internal; `scratch` must hold width * height floats.

namespace Qov::Film::Detail {

void gaussianBlurPlane(float* plane, int width, int height, float sigmaPx, float* scratch);

} // namespace Qov::Film::Detail
