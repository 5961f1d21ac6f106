/*
 * Decides from the parameters whether a picture counts as black and white, through either the mode
 * flags or an active colour rendering whose look is marked mono.
 */
#include "monoRendering.h"

#include "filmMath.h"

#include <QovFilmOps/filmLooks.h>

namespace Qov::Film {

bool isMonoRendering(const Qov::Dictionary& params, const std::string& looksPath)
{
    if (looksPath.empty() || !Detail::flag(params, "ColorRenderingActive"))
        return false;
    const std::string type = Detail::text(params, "ColorRenderingType");
    if (type.empty())
        return false;
    const auto looks = CFilmLooks::shared(looksPath);
    const CFilmLook* look = looks ? looks->find(type) : nullptr;
    // With no looks or no entry for this type the pointer is null, and the rendering counts as
    // colour without reporting an error.
    return look && look->mono;
}

namespace Detail {

bool isBlackAndWhitePicture(const Qov::Dictionary& params, const std::string& looksPath)
{
    const bool blackAndWhiteMode = flag(params, "ColorModeActive") && flag(params, "BlackAndWhiteActive");
    // The flags are tested first, so the looks are not consulted when the mode already decides.
    return blackAndWhiteMode || isMonoRendering(params, looksPath);
}

} // namespace Detail
} // namespace Qov::Film
