#pragma once

// The image half of the framework in one include: formats, loading, images,
// metadata, colour, pixels, saving and calibration modules.
#include <Qov/CAFList.h>
#include <Qov/CalibrationModule.h>
#include <Qov/CameraBlacklist.h>
#include <Qov/Color.h>
#include <Qov/ColorSpace.h>
#include <Qov/Exif.h>
#include <Qov/FileFormat.h>
#include <Qov/Image.h>
#include <Qov/ImageHelpers.h>
#include <Qov/ImageLoading.h>
#include <Qov/ImageStatus.h>
#include <Qov/Logging.h>
#include <Qov/Metadata.h>
#include <Qov/OutputOrientation.h>
#include <Qov/PixelData.h>
#include <Qov/TileImage.h>
#include <Qov/XmpHelpers.h>
