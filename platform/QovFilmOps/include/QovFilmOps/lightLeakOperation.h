#pragma once

#include <QovFilmOps/filmAssets.h>
#include <QovFilmOps/packImageLevels.h>
#include <QovPixelOperation/pixelOperation.h>

#include <array>
#include <memory>
#include <string>

namespace Qov::Film {

// Light leaks and edge defects from Resources/Defects.lua: "EdgeTextureID",
// "EdgeTexturingOpacity", "EdgeTexturingSeed" and "EdgeTexturingPosition"
// (side the light comes from). The leak is stretched over the output frame
// and screened onto the picture.
class CLightLeakOperation final : public IPixelOperation
{
public:
    explicit CLightLeakOperation(std::string resourcesFolder = {});

    bool prepare(const Qov::Dictionary& params, const CImageInfo& info) override;
    bool isNeutral() const override { return !m_image.isOpen(); }
    void process(const CTileView& in, CTileView& out) const override;
    // The same result computed pixel by pixel through CAssetImage::sample:
    // the reference process() is checked against.
    void processPerPixel(const CTileView& in, CTileView& out) const;

    std::string lastError() const override { return m_lastError; }

private:
    std::string m_resourcesFolder;
    std::string m_lastError;
    CPackImageLevels m_image;
    int m_quarterTurns = 0; // clockwise turns bringing the left edge to the side
    bool m_mirror = false;  // mirrored along the side
    float m_opacity = 0.5f;
    float m_invWidth = 1.f, m_invHeight = 1.f; // of the full-resolution output
    std::array<float, 256> m_decode{};

    // The leak's image for a render at `scale`.
    const CPackLevel& levelFor(double scale) const;
};

} // namespace Qov::Film
