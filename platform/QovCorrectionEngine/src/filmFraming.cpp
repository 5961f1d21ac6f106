/*
 * Works out how large the picture becomes with an outside frame and where the picture sits inside
 * it. Preparing the operation resets the shared CFramedPicture to an unframed state; the size and
 * map queries then both go through layoutFor, which rewrites the layout in that record. The probe
 * adds the final width, and the scale and position helpers turn these full-resolution numbers into
 * pixels of a particular render.
 */
#include "filmFraming.h"

#include "engineLog.h"
#include <QovPixelOperation/parameterReader.h>

#include <Qov/Engine.h>

#include <algorithm>
#include <cmath>

namespace Qov {

// Keeps the trailing slash so that a file name can be appended directly: "a/b/c" gives "a/b/", and
// a bare name gives an empty string.
static std::string folderOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

CFilmDataPaths CFilmDataPaths::fromConfiguration()
{
    const Engine::Configuration configuration = Engine::CurrentConfiguration();
    CFilmDataPaths paths;
    const std::string programFolder = folderOf(configuration.grainDataPath);
    paths.grainDataPath = configuration.grainDataPath;
    paths.looksPath = programFolder.empty() ? std::string() : programFolder + "FilmLooks.lua";
    paths.resourcesFolder = folderOf(configuration.framesPackPath);
    // A frames pack path without a folder part falls back to Resources/ beside the grain data; if
    // that folder is unknown too, the result stays empty.
    if (paths.resourcesFolder.empty() && !programFolder.empty())
        paths.resourcesFolder = programFolder + "Resources/";
    return paths;
}

// The layout width includes the border, as frameWidth must: a 7000 pixel layout rendered 1750 wide
// gives 0.25. An empty layout gives 1.
double CFramedPicture::renderScale(int frameWidth) const
{
    return layout.outputWidth > 0 ? double(frameWidth) / double(layout.outputWidth) : 1.0;
}

// Each pyramid level halves the size. With a final width of 3500 for a 7000 pixel layout, print is
// 0.5, and level 2 gives 0.5 / 4 = 0.125.
double CFramedPicture::expectedScale(int scale) const
{
    const double print = layout.outputWidth > 0 && finalWidth > 0 ? double(finalWidth) / layout.outputWidth : 1.0;
    return std::ldexp(print, -scale);
}

// Rounds to a whole pixel, halves away from zero: a border of 250 at scale 0.25 is 62.5 and
// becomes 63.
int CFramedPicture::pictureX(double renderScale) const
{
    return int(std::lround(layout.pictureX * renderScale));
}

int CFramedPicture::pictureY(double renderScale) const
{
    return int(std::lround(layout.pictureY * renderScale));
}

// Overwrites the shared record even when no frame is active, so nothing from an earlier
// preparation survives. The sizes set here are provisional: layoutFor replaces them with the size
// that reaches this stage.
bool CFilmFramingOperation::prepare(const Dictionary& params, const CPrepareContext& context)
{
    m_spPicture->paths = CFilmDataPaths::fromConfiguration();
    m_spPicture->pictureWidth = context.sourceWidth;
    m_spPicture->pictureHeight = context.sourceHeight;
    m_spPicture->pictureToSource = CAffine();
    m_spPicture->sourceWidth = context.sourceWidth;
    m_spPicture->sourceHeight = context.sourceHeight;
    m_spPicture->layout = Film::CFramedLayout();
    m_spPicture->layout.outputWidth = context.sourceWidth;
    m_spPicture->layout.outputHeight = context.sourceHeight;
    m_params = params;
    m_frameKey = Parameters::text(params, "FrameID");
    m_active = Parameters::flag(params, "FramingActive") && Parameters::flag(params, "FramingOutside")
               && !m_frameKey.empty();
    m_scaleFactor = Parameters::number(params, "FramingScaleFactor");
    // NaN would pass both range comparisons, hence the separate finite test. Clearing m_active
    // makes layoutFor return the plain picture size after this failure.
    if (m_active && (!std::isfinite(m_scaleFactor) || m_scaleFactor < 0.0 || m_scaleFactor > 2.0)) {
        engineLog(ELogLevel::Warning, "framing: FramingScaleFactor %g outside 0..2, ignored", m_scaleFactor);
        m_active = false;
        return false;
    }
    return true;
}

void CFilmFramingOperation::hashParameters(CHasher& hasher) const
{
    hasher.add(m_active);
    // With the frame off, its other settings cannot affect the result, so changing them leaves the
    // hash alone.
    if (!m_active)
        return;
    hasher.add(m_frameKey);
    hasher.add(m_scaleFactor);
    hasher.add(Parameters::number(m_params, "FramingSeed", 0.0));
    hasher.add(m_spPicture->paths.resourcesFolder);
}

// Although const, this writes to the shared picture through the pointer. The returned reference is
// to that shared layout, so the next call changes what it refers to.
const Film::CFramedLayout& CFilmFramingOperation::layoutFor(const CSizeF& input) const
{
    CFramedPicture& picture = *m_spPicture;
    const int width = std::max(1, int(std::lround(input.width)));
    const int height = std::max(1, int(std::lround(input.height)));
    picture.pictureWidth = width;
    picture.pictureHeight = height;
    // Starts from the unframed layout, which is what stays when the frame is inactive.
    picture.layout = Film::CFramedLayout();
    picture.layout.outputWidth = width;
    picture.layout.outputHeight = height;
    if (m_active) {
        Film::CFramedLayout layout;
        if (Film::computeFramedLayout(picture.paths.resourcesFolder, m_params, width, height, layout)) {
            picture.layout = layout;
        } else {
            // Without the frame pack the frame cannot be drawn; keep its place as a blank border of
            // FramingScaleFactor x half the shorter side, so the output size does not depend on
            // whether the data is installed.
            engineLog(ELogLevel::Debug, "framing: frame pack in '%s' unreadable, blank border",
                      picture.paths.resourcesFolder.c_str());
            // For a 6000 x 4000 picture and a factor of 0.25 the border is 0.25 x 0.5 x 4000 =
            // 500, so the output is 7000 x 5000. A border that rounds to 0 leaves outside false.
            const int border = int(std::lround(m_scaleFactor * 0.5 * std::min(width, height)));
            Film::CFramedLayout& l = picture.layout;
            l.outside = border > 0;
            l.borderLeft = l.borderTop = l.borderRight = l.borderBottom = border;
            l.pictureX = l.pictureY = border;
            l.outputWidth = width + 2 * border;
            l.outputHeight = height + 2 * border;
        }
    }
    return picture.layout;
}

CSizeF CFilmFramingOperation::outputSize(const CSizeF& input) const
{
    const Film::CFramedLayout& layout = layoutFor(input);
    return {double(layout.outputWidth), double(layout.outputHeight)};
}

// Subtracts the picture's position: with a border of 500, output point (500, 500) maps to (0, 0),
// and border points map outside the picture.
CAffine CFilmFramingOperation::outputToInput(const CSizeF& input) const
{
    const Film::CFramedLayout& layout = layoutFor(input);
    CAffine map;
    map.tx = -double(layout.pictureX);
    map.ty = -double(layout.pictureY);
    return map;
}

CSizeF CFinalSizeProbe::outputSize(const CSizeF& input) const
{
    // Kept at 1 or more because expectedScale takes 0 to mean that no final width is known.
    m_spPicture->finalWidth = std::max(1, int(std::lround(input.width)));
    return input;
}

} // namespace Qov
