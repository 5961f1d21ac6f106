#include <QovFilmOps/lightLeakOperation.h>

#include "filmMath.h"

#include <vector>

#include <cmath>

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
    m_spImage.reset();
    m_lastError.clear();
    const std::string id = stringParam(params, "EdgeTextureID", "");
    m_opacity = float(std::clamp(numberParam(params, "EdgeTexturingOpacity", 0.5), 0., 1.));
    if (!boolParam(params, "EdgeTexturingActive", true) || id.empty() || m_opacity <= 0.f)
        return true;
    const auto pack = sharedPack(m_resourcesFolder + "/Defects.lua", "Defects", &m_lastError);
    if (!pack)
        return false;
    const std::string path = pack->imagePath(id);
    if (path.empty()) {
        m_lastError = "unknown light leak " + id;
        return false;
    }
    auto image = cachedPng(path, &m_lastError);
    if (!image)
        return false;
    const int seed = int(numberParam(params, "EdgeTexturingSeed", 0.));
    static const char* const sides[4] = {"Left", "Top", "Right", "Bottom"};
    const std::string position = stringParam(params, "EdgeTexturingPosition", "Random");
    m_quarterTurns = ((seed % 4) + 4) % 4;
    for (int i = 0; i < 4; ++i)
        if (position == sides[i])
            m_quarterTurns = i;
    m_mirror = ((seed >> 2) & 1) != 0;
    m_invWidth = 1.f / float(std::max(1, info.fullWidth));
    m_invHeight = 1.f / float(std::max(1, info.fullHeight));
    m_spImage = std::move(image);
    return true;
}

void CLightLeakOperation::process(const CTileView& in, CTileView& out) const
{
    if (!m_spImage)
        return;
    const CAssetImage& image = *m_spImage;
    const int dx = offsetX(in, out), dy = offsetY(in, out);
    const float* columns = columnPositions(out, m_invWidth);
    for (int y = 0; y < out.height; ++y) {
        const float b = float((out.originY + y + 0.5) / out.scale) * m_invHeight;
        const float* src = pixelAt(in, dx, y + dy);
        float* dst = pixelAt(out, 0, y);
        for (int x = 0; x < out.width; ++x, src += 3, dst += 3) {
            const float a = columns[size_t(x)];
            // Undo the turns (normalised coordinates), then the mirror along the side.
            float u = a, v = b;
            switch (m_quarterTurns) {
            case 1: u = b; v = 1.f - a; break;
            case 2: u = 1.f - a; v = 1.f - b; break;
            case 3: u = 1.f - b; v = a; break;
            default: break;
            }
            if (m_mirror)
                v = 1.f - v;
            float value[4];
            image.sample(u * float(image.width), v * float(image.height), value);
            for (int c = 0; c < 3; ++c) {
                const int code = std::clamp(int(value[c] + 0.5f), 0, 255);
                const float light = m_opacity * m_decode[code];
                dst[c] = 1.f - (1.f - std::clamp(src[c], 0.f, 1.f)) * (1.f - light);
            }
        }
    }
}

} // namespace Qov::Film
