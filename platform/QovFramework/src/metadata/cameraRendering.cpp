// The camera's film simulation from the Fujifilm maker-note tags: "Color"
// (0x1003) names the monochrome modes, "FilmMode" (0x1401) the colour ones.

#include "image/imagePrivate.h"

#include <Qov/CameraRendering.h>

#include <QovCodecs/codecs.h>

namespace Qov::Metadata {

namespace {

// An unlisted code is no error: nullopt lets renderingOf go on to the film mode.
std::optional<ColorRenderingType> fromColorMode(int mode)
{
    switch (mode) {
    case 0x300:
        return ColorRenderingType::DigitalFujiMonochrome;
    case 0x301:
        return ColorRenderingType::DigitalFujiMonochromeRedFilter;
    case 0x302:
        return ColorRenderingType::DigitalFujiMonochromeYellowFilter;
    case 0x303:
        return ColorRenderingType::DigitalFujiMonochromeGreenFilter;
    case 0x310:
        return ColorRenderingType::DigitalFujiSepia;
    case 0x500:
        return ColorRenderingType::DigitalFujiAcros;
    case 0x501:
        return ColorRenderingType::DigitalFujiAcrosRedFilter;
    case 0x502:
        return ColorRenderingType::DigitalFujiAcrosYellowFilter;
    case 0x503:
        return ColorRenderingType::DigitalFujiAcrosGreenFilter;
    default:
        return std::nullopt;
    }
}

// Needs a table of its own because the two tags reuse numbers: 0x500 is FujiProNegativeStd here
// but DigitalFujiAcros in the colour mode.
std::optional<ColorRenderingType> fromFilmMode(int mode)
{
    switch (mode) {
    case 0x000:
        return ColorRenderingType::FujiProvia;
    case 0x120:
        return ColorRenderingType::FujiAstiaSoft; // the smooth-skin studio portrait mode
    // Two codes share one rendering, so the mapping cannot be turned back into a tag value.
    case 0x200:
    case 0x400:
        return ColorRenderingType::FujiVelviaVivid;
    case 0x500:
        return ColorRenderingType::FujiProNegativeStd;
    case 0x501:
        return ColorRenderingType::FujiProNegativeHigh;
    case 0x600:
        return ColorRenderingType::FujiClassicChrome;
    case 0x700:
        return ColorRenderingType::FujiEterna;
    case 0x800:
        return ColorRenderingType::FujiClassicNeg;
    case 0x900:
        return ColorRenderingType::FujiEternaBleachBypass;
    default:
        return std::nullopt;
    }
}

// The colour mode is asked first, so a recognised monochrome mode wins over any film mode. Colour
// mode 0x501 with film mode 0x000 gives DigitalFujiAcrosRedFilter; a colour mode of 0 is not in
// the table, so the same film mode gives FujiProvia.
std::optional<ColorRenderingType> renderingOf(const Codecs::CMetadata& codec)
{
    if (codec.makerColorMode) {
        if (auto monochrome = fromColorMode(*codec.makerColorMode))
            return monochrome;
    }
    if (codec.makerFilmMode)
        return fromFilmMode(*codec.makerFilmMode);
    return std::nullopt;
}

} // namespace

std::optional<ColorRenderingType> GetNativeCameraRendering(const Metadata& metadata)
{
    return renderingOf(metadata.GetPrivate().codec);
}

// Works from the file without building a Metadata object. An unreadable file and an unknown
// rendering both come back as nullopt, so the caller cannot tell them apart.
std::optional<ColorRenderingType> ReadNativeCameraRendering(const std::string& utf8Path)
{
    Codecs::CMetadata codec;
    if (!Codecs::readMakerRenderingOfFile(utf8Path, codec).ok())
        return std::nullopt;
    return renderingOf(codec);
}

} // namespace Qov::Metadata
