#pragma once

// The camera's own film simulation, as Fujifilm bodies record it in their
// maker note (part of an image's metadata, kept in its own header so that the
// many users of Metadata.h do not depend on it).

#include <Qov/Metadata.h>
#include <Qov/QovFrameworkExport.h>

#include <optional>
#include <string>

namespace Qov {

// The values are those of the engine's film renderings that stand for the simulations.
enum class ColorRenderingType : int
{
    FujiClassicChrome = 1851,
    FujiClassicChromePlus = 1852,
    FujiProNegativeHigh = 1853,
    FujiProNegativeStd = 1854,
    FujiClassicNeg = 1855,
    FujiEterna = 1856,
    FujiAstiaSoft = 1857,
    FujiProvia = 1858,
    FujiVelviaVivid = 1859,
    FujiEternaBleachBypass = 1860,
    DigitalFujiAcros = 1861,
    DigitalFujiAcrosGreenFilter = 1862,
    DigitalFujiAcrosRedFilter = 1863,
    DigitalFujiAcrosYellowFilter = 1864,
    DigitalFujiMonochrome = 1865,
    DigitalFujiMonochromeGreenFilter = 1866,
    DigitalFujiMonochromeRedFilter = 1867,
    DigitalFujiMonochromeYellowFilter = 1868,
    DigitalFujiSepia = 1869,
};

namespace Metadata {

// The camera's film simulation: a monochrome mode of the maker note's colour
// tag first, else its film mode; empty when the file records neither, or a
// mode no film rendering stands for.
QOVFRAMEWORK_EXPORT std::optional<ColorRenderingType> GetNativeCameraRendering(const Metadata& metadata);
// The same read straight from the file's EXIF, without decoding or measuring
// the image: for callers that need nothing else of every file they see. A
// file that cannot be read, or damaged metadata, gives no film.
QOVFRAMEWORK_EXPORT std::optional<ColorRenderingType> ReadNativeCameraRendering(const std::string& utf8Path);

} // namespace Metadata
} // namespace Qov
