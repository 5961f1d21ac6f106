#pragma once

#include <QovFilmOps/filmAssets.h>
#include <QovFilmOps/packImageLevels.h>
#include <QovPixelOperation/pixelOperation.h>

#include <array>
#include <memory>
#include <string>

namespace Qov::Film {

// The frame pack index (Resources/Frames.lua): which frames exist and whether
// each may lie outside the picture.
class CFrameIndex
{
public:
    // Reads the index; false when it is missing or does not parse. Entries
    // without a file or with a bad slice are skipped.
    bool LoadFramePack(const std::string& path);
    // The entry's canBeOutside; false for an unknown name.
    bool CanBeOutside(const std::string& name) const;
    bool Contains(const std::string& name) const;

private:
    std::shared_ptr<const CAssetPack> m_spPack;
};

// Where the picture lies in the framed output, in full-resolution pixels.
struct CFramedLayout
{
    int outputWidth = 0; // size of the output (the picture's when the frame is inside)
    int outputHeight = 0;
    int pictureX = 0; // picture's top-left corner in the output
    int pictureY = 0;
    int borderLeft = 0, borderTop = 0, borderRight = 0, borderBottom = 0;
    bool outside = false;
};

// The framed output for a picture of pictureWidth x pictureHeight and the
// frame parameters ("FrameID", "FramingOutside", "FramingSeed",
// "FramingScaleFactor"). Without a frame, or with an unknown one, the output
// is the picture. False when the frame pack cannot be read.
bool computeFramedLayout(const std::string& resourcesFolder, const Qov::Dictionary& params, int pictureWidth,
                         int pictureHeight, CFramedLayout& layout);

// Frames from Resources/Frames.lua, composed over the picture as the last
// step, nine-sliced to the output. CImageInfo gives the picture's size.
// Inside the picture, `in` and `out` share the picture's coordinates. Outside
// it ("FramingOutside"), `out` is in the enlarged output's coordinates (see
// layout()) and `in` in the picture's; pixels off the picture are black.
class CFrameOperation final : public IPixelOperation
{
public:
    explicit CFrameOperation(std::string resourcesFolder = {});

    bool prepare(const Qov::Dictionary& params, const CImageInfo& info) override;
    bool isNeutral() const override { return !m_image.isOpen(); }
    void process(const CTileView& in, CTileView& out) const override;
    // The same result with the clear-window test made pixel by pixel: the
    // reference process() is checked against.
    void processPerPixel(const CTileView& in, CTileView& out) const;

    const CFramedLayout& layout() const { return m_layout; }
    std::string lastError() const override { return m_lastError; }

private:
    // Turned frame-image position for one output axis.
    float mapAxis(float pos, int length, int borderLow, int borderHigh, float imageLength, float sliceLow,
                  float sliceHigh, bool tiled) const;

    void render(const CTileView& in, CTileView& out, bool skipClearSpans) const;
    // The picture as it is, black off it: when the frame's image no longer decodes.
    void renderWithoutFrame(const CTileView& in, CTileView& out) const;
    // Turned frame position to the stored image's, in place.
    void toStoredImage(float& tx, float& ty) const;

    // The frame's image for a render at `scale`; its window is the clear
    // window of that image (see findClearWindow), in its own pixels.
    const CPackLevel& levelFor(double scale) const;
    // The part of an image's window where the frame is fully transparent
    // (shrunk by the bilinear footprint): left, top, right, bottom. The
    // slice is in the image's pixels.
    static std::array<float, 4> findClearWindow(const CAssetImage& image, const float slice[4]);

    std::string m_resourcesFolder;
    std::string m_lastError;
    CPackImageLevels m_image;
    CFramedLayout m_layout;
    int m_quarterTurns = 0;
    bool m_mirror = false;
    bool m_tile = false;
    float m_scale = 1.f;
    float m_turnedWidth = 0.f, m_turnedHeight = 0.f;
    float m_slice[4] = {}; // turned slice widths: left, top, right, bottom
    std::array<float, 256> m_decode{};
};

} // namespace Qov::Film
