#include <QovFilmOps/lightLeakOperation.h>
#include <QovPixelOperation/operationRegistry.h>

#include "filmMath.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace Qov::Film {

using namespace Detail;

CLightLeakOperation::CLightLeakOperation(std::string resourcesFolder)
    : m_resourcesFolder(std::move(resourcesFolder))
{
    for (int i = 0; i < 256; ++i)
        m_decode[i] = decodeSrgb(float(i) / 255.f);
}

bool CLightLeakOperation::prepare(const Qov::Dictionary& params, const CImageInfo& info)
{
    m_image.reset();
    m_lastError.clear();
    const std::string id = text(params, "EdgeTextureID");
    m_opacity = float(clamped(params, "EdgeTexturingOpacity"));
    if (!flag(params, "EdgeTexturingActive") || id.empty() || m_opacity <= 0.f)
        return true;
    const auto pack = sharedPack(m_resourcesFolder + "/Defects.lua", "Defects", &m_lastError);
    if (!pack)
        return false;
    const std::string path = pack->imagePath(id);
    if (path.empty()) {
        m_lastError = "unknown light leak " + id;
        return false;
    }
    if (!m_image.open(path, &m_lastError))
        return false;
    const int seed = int(number(params, "EdgeTexturingSeed"));
    static const char* const sides[4] = {"Left", "Top", "Right", "Bottom"};
    const std::string position = text(params, "EdgeTexturingPosition");
    m_quarterTurns = ((seed % 4) + 4) % 4;
    for (int i = 0; i < 4; ++i)
        if (position == sides[i])
            m_quarterTurns = i;
    m_mirror = ((seed >> 2) & 1) != 0;
    m_invWidth = 1.f / float(std::max(1, info.fullWidth));
    m_invHeight = 1.f / float(std::max(1, info.fullHeight));
    return true;
}

const CPackLevel& CLightLeakOperation::levelFor(double scale) const
{
    // The leak is stretched over the output: the image's pixels per output
    // pixel along each output axis, the smaller one deciding.
    const bool columnGivesX = (m_quarterTurns & 1) == 0;
    const float alongColumns = float(columnGivesX ? m_image.width() : m_image.height()) * m_invWidth;
    const float alongRows = float(columnGivesX ? m_image.height() : m_image.width()) * m_invHeight;
    return m_image.forRender(scale, std::min(alongColumns, alongRows) / float(scale));
}

void CLightLeakOperation::process(const CTileView& in, CTileView& out) const
{
    const CPackLevel& level = levelFor(out.scale);
    if (!level.image) {
        copyThrough(in, out);
        return;
    }
    const CAssetImage& image = *level.image;
    // Positions along the whole image's axes, in the level's pixels.
    const float levelWidth = float(m_image.width()) / float(level.reduction);
    const float levelHeight = float(m_image.height()) / float(level.reduction);
    // Undoing the turns and the mirror maps each output axis onto one axis of
    // the asset: with no or two turns the column gives the asset's x and the
    // row its y, with one or three the other way round. The bilinear taps are
    // therefore computed once per column and once per row.
    const bool columnGivesX = (m_quarterTurns & 1) == 0;
    // Whether the normalised coordinate is reversed (1 - a) along each axis.
    const bool flipX = m_quarterTurns == 2 || m_quarterTurns == 3;
    const bool flipY = m_quarterTurns == 1 || m_quarterTurns == 2;
    const int rowBytes = image.width * 4;
    auto tap = [&](float a, bool toX) {
        float u = (toX ? flipX : flipY) ? 1.f - a : a;
        if (!toX && m_mirror)
            u = 1.f - u;
        return toX ? axisTap(u * levelWidth, image.width, 4) : axisTap(u * levelHeight, image.height, rowBytes);
    };
    const CAxisTap* columnTaps = tapsOfColumns(out, m_invWidth, [&](float a) { return tap(a, columnGivesX); });
    // 1 - the leak's light for each sampled code.
    float keep[256];
    for (int i = 0; i < 256; ++i) {
        const float light = m_opacity * m_decode[size_t(i)];
        keep[i] = 1.f - light;
    }
    const uint8_t* pixels = image.rgba.data();
    forEachAssetTap(
        in, out, columnTaps, columnGivesX, [&](float b) { return tap(b * m_invHeight, !columnGivesX); },
        [&](const float* src, float* dst, const CAxisTap& tx, const CAxisTap& ty) {
            float leakAlpha; // not used: the leak is screened
            const uint32_t codes = sampleTaps(pixels, tx, ty, leakAlpha);
            for (int i = 0; i < 3; ++i)
                dst[i] = 1.f - (1.f - std::clamp(src[i], 0.f, 1.f)) * keep[(codes >> (8 * i)) & 0xFFu];
        });
}

void CLightLeakOperation::processPerPixel(const CTileView& in, CTileView& out) const
{
    const CPackLevel& level = levelFor(out.scale);
    if (!level.image) {
        copyThrough(in, out);
        return;
    }
    const CAssetImage& image = *level.image;
    const float levelWidth = float(m_image.width()) / float(level.reduction);
    const float levelHeight = float(m_image.height()) / float(level.reduction);
    const int dx = offsetX(in, out), dy = offsetY(in, out);
    for (int y = 0; y < out.height; ++y) {
        const float b = float((out.originY + y + 0.5) / out.scale) * m_invHeight;
        const float* src = pixelAt(in, dx, y + dy);
        float* dst = pixelAt(out, 0, y);
        for (int x = 0; x < out.width; ++x, src += 3, dst += 3) {
            const float a = float((out.originX + x + 0.5) / out.scale) * m_invWidth;
            // Undo the turns (normalised coordinates), then the mirror along the side.
            float u = a, v = b;
            switch (m_quarterTurns) {
            case 1:
                u = b;
                v = 1.f - a;
                break;
            case 2:
                u = 1.f - a;
                v = 1.f - b;
                break;
            case 3:
                u = 1.f - b;
                v = a;
                break;
            default:
                break;
            }
            if (m_mirror)
                v = 1.f - v;
            float value[4];
            image.sample(u * levelWidth, v * levelHeight, value);
            for (int c = 0; c < 3; ++c) {
                const int code = std::clamp(int(value[c] + 0.5f), 0, 255);
                const float light = m_opacity * m_decode[size_t(code)];
                dst[c] = 1.f - (1.f - std::clamp(src[c], 0.f, 1.f)) * (1.f - light);
            }
        }
    }
}

} // namespace Qov::Film

namespace {

// The group's place in the pipeline (docs/QovCorrectionEngine.md lists the order keys).
const Qov::CPixelOperationRegistration
    kRegistration({.order = 3800,
                   .name = "light leak",
                   .make = [](const Qov::COperationMakeArgs& args) -> std::unique_ptr<Qov::IPixelOperation> {
                       return std::make_unique<Qov::Film::CLightLeakOperation>(args.resourcesFolder);
                   }});

} // namespace
