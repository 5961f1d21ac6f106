#pragma once

// The outside frame of the film library as a geometry operation, and the picture-in-frame layout
// that the tone and film adapters share.
//
// The film library decides how large an outside frame is (computeFramedLayout, from the frame's
// entry in Resources/Frames.lua); the geometry here follows it, so the frame operation paints
// exactly the border that the pipeline adds. Tone and film operations work in the picture's
// coordinates: the adapters shift tile origins by the picture's position inside the framed output.

#include "operation.h"

#include <QovFilmOps/frameOperation.h>

#include <memory>
#include <string>

namespace Qov {

// Where the engine's film data lives: FilmLooks.lua and lsn.gpa in the program folder, the packs in
// its Resources/ folder. Taken from the engine configuration (the folder of the grain data, the
// folder of the frames pack).
struct CFilmDataPaths
{
    std::string looksPath;
    std::string grainDataPath;
    std::string resourcesFolder; // ends with '/'

    static CFilmDataPaths fromConfiguration();
};

// Filled while the pipeline is prepared (by CFilmFramingOperation::outputSize, which runs before any
// pixel stage prepares) and read afterwards; never written during a render.
struct CFramedPicture
{
    CFilmDataPaths paths;
    int pictureWidth = 0; // picture before the outside frame, full resolution
    int pictureHeight = 0;
    Film::CFramedLayout layout; // outputWidth/Height: the framed output, full resolution
    int finalWidth = 0;         // the output after every geometry operation (print size included)
    // Picture (full resolution, before the outside frame) -> stored source pixels: crop,
    // straightening and orientation. Local-correction strokes are anchored in the source.
    CAffine pictureToSource;
    int sourceWidth = 0;
    int sourceHeight = 0;

    // Output pixels per full-resolution picture pixel at pyramid scale n, before rendering (for
    // tiling hints).
    double expectedScale(int scale) const;

    // Output pixels per full-resolution picture pixel for a render whose frame is frameWidth wide
    // (folds the pyramid scale and any print size together).
    double renderScale(int frameWidth) const;
    // Picture's top-left corner in the render's frame.
    int pictureX(double renderScale) const;
    int pictureY(double renderScale) const;
};
using CFramedPicturePtr = std::shared_ptr<CFramedPicture>;

class CFilmFramingOperation final : public IOperation
{
public:
    explicit CFilmFramingOperation(CFramedPicturePtr spPicture)
        : m_spPicture(std::move(spPicture))
    {
    }

    const char* name() const override { return "framing"; }
    bool prepare(const Dictionary& params, const CPrepareContext& context) override;
    // Never neutral: the pipeline must hand it the picture size even without a frame (the map is
    // then the identity, which composes exactly).
    bool isNeutral() const override { return false; }
    void hashParameters(CHasher& hasher) const override;
    bool changesGeometry() const override { return true; }
    CSizeF outputSize(const CSizeF& input) const override;
    CAffine outputToInput(const CSizeF& input) const override;
    void setInputToSource(const CAffine& inputToSource) override { m_spPicture->pictureToSource = inputToSource; }

private:
    const Film::CFramedLayout& layoutFor(const CSizeF& input) const;

    CFramedPicturePtr m_spPicture;
    Dictionary m_params;
    bool m_active = false;
    std::string m_frameKey;
    double m_scaleFactor = 0.25;
};

// Records the size after all geometry (print size included) for the tiling hints; identity map.
class CFinalSizeProbe final : public IOperation
{
public:
    explicit CFinalSizeProbe(CFramedPicturePtr spPicture)
        : m_spPicture(std::move(spPicture))
    {
    }

    const char* name() const override { return "final size"; }
    bool prepare(const Dictionary&, const CPrepareContext&) override { return true; }
    bool isNeutral() const override { return false; }
    void hashParameters(CHasher&) const override {}
    bool changesGeometry() const override { return true; }
    CSizeF outputSize(const CSizeF& input) const override;

private:
    CFramedPicturePtr m_spPicture;
};

} // namespace Qov
