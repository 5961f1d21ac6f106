#pragma once

// One film operation of QovFilmOps as a pixel stage of the pipeline.
//
// Order of the film stages: film rendering after the tone groups that act on colour (the film's
// curve and colour response act on the white-balanced, exposed and denoised colour picture, like
// light on the emulsion; a B&W film applies its own channel weights), then, after black and white
// and split toning, local corrections (dodging and burning on the rendered picture), grain (on the final
// tones, so the rendering's curve does not stretch it), artistic vignetting, vignetted blur,
// textures, light leaks and edge defects, and the frame last, over everything.
//
// Operations work in the picture's coordinates (an outside frame shifts tile origins), at the
// render's scale, with the picture's full-resolution size. Grain is seeded from the identity of the
// picture's content, so every tile, preview and target of one photo shows the same grain.

#include "filmFraming.h"
#include "operation.h"

#include <QovFilmOps/filmOperation.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Qov {

class CFilmOperationAdapter final : public IOperation
{
public:
    // Makes a fresh operation for the data paths and a seed (ignored by unseeded operations).
    using Factory = std::function<std::unique_ptr<Film::IFilmOperation>(const CFilmDataPaths&, uint32_t seed)>;
    // `seeded`: the operation takes its seed from the picture's content (grain). `isFrame`: its output
    // is the framed output and its input the picture.
    CFilmOperationAdapter(std::string name, Factory factory, CFramedPicturePtr spPicture, bool seeded = false,
                          bool isFrame = false);

    const char* name() const override { return m_name.c_str(); }
    bool prepare(const Dictionary& params, const CPrepareContext& context) override;
    bool isNeutral() const override { return m_neutral; }
    void hashParameters(CHasher& hasher) const override { hasher.add(m_parametersHash); }
    CTileHints hints(int scale) const override;
    bool process(const CFloatTile& in, CFloatTile& out, const CRenderContext& context) const override;
    // The operation prepared to show the named local adjustment's mask (it only shows the one named).
    bool drawsMask(const std::string& id) const override;

    // Seed of the grain for a content identity.
    static uint32_t seedForImage(uint64_t contentId);

private:
    static void copyMaskCoverage(const CFloatTile& shown, CMaskPlane& mask);

    std::string m_name;
    Factory m_factory;
    CFramedPicturePtr m_spPicture;
    bool m_seeded = false;
    bool m_isFrame = false;
    std::unique_ptr<Film::IFilmOperation> m_upOperation;
    Film::CImageInfo m_info{};
    bool m_neutral = true;
    uint64_t m_parametersHash = 0;
};

// The film rendering stage.
void appendFilmRendering(std::vector<std::unique_ptr<IOperation>>& operations, const CFramedPicturePtr& spPicture);
// The film effects after it, in their order (see above): local corrections ... frame.
void appendFilmEffects(std::vector<std::unique_ptr<IOperation>>& operations, const CFramedPicturePtr& spPicture);

} // namespace Qov
