#pragma once

#include <QovFilmOps/filmAssets.h>
#include <QovFilmOps/packImageLevels.h>
#include <QovPixelOperation/pixelOperation.h>

#include <memory>
#include <string>

namespace Qov::Film {

// Texture overlay from Resources/Textures.lua: "TextureID", "TexturingOpacity",
// "TexturingSeed" (mirroring and crop of the texture). The texture covers the
// output frame, so every tile and scale shows the same texture.
class CTextureOperation final : public IPixelOperation
{
public:
    // resourcesFolder: the folder holding Textures.lua; looksPath: FilmLooks.lua,
    // used to know whether the picture is black and white.
    explicit CTextureOperation(std::string resourcesFolder = {}, std::string looksPath = {});

    bool prepare(const Qov::Dictionary& params, const CImageInfo& info) override;
    bool isNeutral() const override { return !m_image.isOpen(); }
    void process(const CTileView& in, CTileView& out) const override;
    // The same result computed pixel by pixel through CAssetImage::sample:
    // the reference process() is checked against.
    void processPerPixel(const CTileView& in, CTileView& out) const;

    std::string lastError() const override { return m_lastError; }

private:
    std::string m_resourcesFolder;
    std::string m_looksPath;
    std::string m_lastError;
    CPackImageLevels m_image;
    bool m_turn = false; // portrait output: texture turned a quarter clockwise
    bool m_mirrorX = false, m_mirrorY = false;
    bool m_luminanceOnly = false;
    float m_scale = 1.f;                    // texture pixels per full-resolution output pixel
    float m_offsetX = 0.f, m_offsetY = 0.f; // crop offset, turned texture pixels
    float m_turnedWidth = 1.f, m_turnedHeight = 1.f;
    float m_strengthEv = 0.f; // strength * opacity
};

} // namespace Qov::Film
