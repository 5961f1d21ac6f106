#pragma once

// The Linux form of the print service: rendered pixels put on a QPrinter page
// (a real printer, or a PDF file) at the render's resolution.

#include <correctionEngine/CETypedef.h>

class QPrinter;

// Prints the 8-bit RGB pixels on one page of the printer, centred, at
// resolution dots per inch (the picture's physical size is pixels /
// resolution; it is scaled down to fit the printable area when larger).
// False for empty pixels, a resolution of 0 or a printer that cannot start.
bool printPixels(const PixelDataPtr& pixels, unsigned int resolution, QPrinter& printer);
