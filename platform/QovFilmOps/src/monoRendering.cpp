#include "monoRendering.h"

#include "filmMath.h"

#include <QovFilmOps/filmLooks.h>

namespace Qov::Film {

bool isMonoRendering(const Qov::Dictionary& params, const std::string& looksPath)
{
    if (looksPath.empty() || !Detail::boolParam(params, "ColorRenderingActive", true))
        return false;
    const std::string type = Detail::stringParam(params, "ColorRenderingType", "");
    if (type.empty())
        return false;
    const auto looks = CFilmLooks::shared(looksPath);
    const CFilmLook* look = looks ? looks->find(type) : nullptr;
    return look && look->mono;
}

namespace Detail {

bool isBlackAndWhitePicture(const Qov::Dictionary& params, const std::string& looksPath)
{
    const bool blackAndWhiteMode = boolParam(params, "ColorModeActive", true)
                                   && boolParam(params, "BlackAndWhiteActive", false);
    return blackAndWhiteMode || isMonoRendering(params, looksPath);
}

} // namespace Detail
} // namespace Qov::Film
