/*
 * Multiplies each picture pixel by a gain taken from a texture image, in which the stored value
 * 128 is neutral. prepare chooses the texture and works out once how it is scaled, turned,
 * mirrored and offset over the full picture; process and processPerPixel then only read those
 * members. Positions are computed in full-picture coordinates, so the texture runs on from one
 * tile to the next. With SSE2, process works on four lanes at a time; without it, process hands
 * over to processPerPixel.
 */
#include <QovFilmOps/textureOperation.h>
#include <QovPixelOperation/operationRegistry.h>

#include "filmMath.h"
#include "monoRendering.h"

#include <cmath>
#include <vector>

namespace Qov::Film {

using namespace Detail;

CTextureOperation::CTextureOperation(std::string resourcesFolder, std::string looksPath)
    : m_resourcesFolder(std::move(resourcesFolder))
    , m_looksPath(std::move(looksPath))
{
}

// Returns true with no image opened when the texture is off, unnamed or at zero opacity. A pack or
// image that does not load, or an unknown id, gives false.
bool CTextureOperation::prepare(const Qov::Dictionary& params, const CImageInfo& info)
{
    m_image.reset();
    m_lastError.clear();
    const std::string id = text(params, "TextureID");
    const double opacity = clamped(params, "TexturingOpacity");
    if (!flag(params, "TexturingActive") || id.empty() || opacity <= 0.)
        return true;
    const auto pack = sharedPack(m_resourcesFolder + "/Textures.lua", "Textures", &m_lastError);
    if (!pack)
        return false;
    const std::string path = pack->imagePath(id);
    if (path.empty()) {
        m_lastError = "unknown texture " + id;
        return false;
    }
    CPackImageLevels& image = m_image;
    if (!image.open(path, &m_lastError))
        return false;
    const Qov::Dictionary entry = pack->entry(id);
    const int seed = int(number(params, "TexturingSeed"));
    const float w = float(std::max(1, info.fullWidth)), h = float(std::max(1, info.fullHeight));
    m_turn = h > w;
    m_turnedWidth = float(m_turn ? image.height() : image.width());
    m_turnedHeight = float(m_turn ? image.width() : image.height());
    m_mirrorX = (seed & 1) != 0;
    m_mirrorY = (seed & 2) != 0;
    // Cover the output, then crop at a seed-dependent offset within the excess.
    const float cover = std::max(w / m_turnedWidth, h / m_turnedHeight);
    // Texture pixels per full-size picture pixel. A 3000 x 3000 texture over a 6000 x 4000 picture
    // has cover = max(2, 1.33) = 2 and scale 0.5: it uses 3000 x 2000 texture pixels and leaves an
    // excess of 1000 rows.
    m_scale = 1.f / cover;
    double fx = 0.5, fy = 0.5;
    if (seed != 0) {
        double whole = 0.;
        // The fractional parts scatter neighbouring seeds: seed 1 gives 0.618 and 0.755, seed 2
        // gives 0.236 and 0.510. modf keeps the sign, so a negative seed is shifted back into
        // range below: seed -1 gives -0.618, then 0.382.
        fx = std::modf(0.6180340 * seed, &whole);
        fy = std::modf(0.7548777 * seed, &whole);
        if (fx < 0.)
            fx += 1.;
        if (fy < 0.)
            fy += 1.;
    }
    // The axis that decided the cover has no excess, so its offset is about 0. In the example
    // above, seed 0 centres the crop with m_offsetY = 0.5 * 1000 = 500.
    m_offsetX = float(fx) * (m_turnedWidth - w * m_scale);
    m_offsetY = float(fy) * (m_turnedHeight - h * m_scale);
    m_strengthEv = float(entry.GetValueForKey("strength").AsDouble() * opacity);
    m_luminanceOnly = isBlackAndWhitePicture(params, m_looksPath);
    return true;
}

void CTextureOperation::process(const CTileView& in, CTileView& out) const
{
#if !defined(__SSE2__)
    processPerPixel(in, out);
#else
    // The second argument is texture pixels per rendered pixel: m_scale 0.5 at out.scale 0.25
    // makes 2.
    const CPackLevel& level = m_image.forRender(out.scale, m_scale / float(out.scale));
    if (!level.image) {
        copyThrough(in, out);
        return;
    }
    const CAssetImage& image = *level.image;
    const float toLevel = 1.f / float(level.reduction);
    // The texture's x follows the column and its y the row; a portrait
    // output turns the texture, so the stored x follows the row and the
    // stored y the column. The bilinear taps are computed once per column
    // and once per row.
    const int rowBytes = image.width * 4;
    auto columnTap = [&](float fx) {
        float tx = m_offsetX + fx * m_scale;
        if (m_mirrorX)
            tx = m_turnedWidth - tx;
        // The turn is a clockwise quarter turn, so stored y runs against tx. Without the
        // subtraction the texture would be transposed, which mirrors it as well. One step in
        // stored y is a whole row of bytes, one step in stored x is four.
        return m_turn ? axisTap((m_turnedWidth - tx) * toLevel, image.height, rowBytes)
                      : axisTap(tx * toLevel, image.width, 4);
    };
    auto rowTap = [&](float fy) {
        float ty = m_offsetY + fy * m_scale;
        if (m_mirrorY)
            ty = m_turnedHeight - ty;
        return m_turn ? axisTap(ty * toLevel, image.width, 4) : axisTap(ty * toLevel, image.height, rowBytes);
    };
    const CAxisTap* columnTaps = tapsOfColumns(out, 1.f, columnTap);
    const uint8_t* pixels = image.rgba.data();
    forEachAssetTap(in, out, columnTaps, !m_turn, rowTap,
                    [&](const float* src, float* dst, const CAxisTap& tx, const CAxisTap& ty) {
                        __m128 m = _mm_div_ps(_mm_sub_ps(sampleTapsSse(pixels, tx, ty), _mm_set1_ps(128.f)),
                                              _mm_set1_ps(127.f));
                        // 255 maps to 1, but 0 maps to -128 / 127 = -1.008, so the lower end needs
                        // the clamp.
                        m = _mm_min_ps(_mm_max_ps(m, _mm_set1_ps(-1.f)), _mm_set1_ps(1.f));
                        // One shared gain for the three channels keeps a coloured texture from
                        // tinting the picture.
                        if (m_luminanceOnly) {
                            float c[4];
                            _mm_storeu_ps(c, m);
                            m = _mm_set1_ps(luminance(c[0], c[1], c[2]));
                        }
                        float gain[4];
                        _mm_storeu_ps(gain, fastExp2Sse(_mm_mul_ps(_mm_set1_ps(m_strengthEv), m)));
                        // A picture pixel has three floats; storing all four lanes would spill
                        // into the next one.
                        for (int c = 0; c < 3; ++c)
                            dst[c] = src[c] * gain[c];
                    });
#endif
}

// Scalar counterpart of process with the same geometry and gain formula; a change to either
// belongs in both, or builds with and without SSE2 will differ.
void CTextureOperation::processPerPixel(const CTileView& in, CTileView& out) const
{
    const CPackLevel& level = m_image.forRender(out.scale, m_scale / float(out.scale));
    if (!level.image) {
        copyThrough(in, out);
        return;
    }
    const CAssetImage& image = *level.image;
    const float toLevel = 1.f / float(level.reduction);
    const int dx = offsetX(in, out), dy = offsetY(in, out);
    const float* columns = columnPositions(out);
    for (int y = 0; y < out.height; ++y) {
        // Centre of the row in full-size coordinates: originY 100, y 0 and scale 0.5 give 201.
        const float fy = float((out.originY + y + 0.5) / out.scale);
        const float* src = pixelAt(in, dx, y + dy);
        float* dst = pixelAt(out, 0, y);
        for (int x = 0; x < out.width; ++x, src += 3, dst += 3) {
            const float fx = columns[size_t(x)];
            // Position in the turned, mirrored texture, then in the stored one.
            float tx = m_offsetX + fx * m_scale, ty = m_offsetY + fy * m_scale;
            if (m_mirrorX)
                tx = m_turnedWidth - tx;
            if (m_mirrorY)
                ty = m_turnedHeight - ty;
            float value[4];
            if (m_turn)
                image.sample(ty * toLevel, (m_turnedWidth - tx) * toLevel, value);
            else
                image.sample(tx * toLevel, ty * toLevel, value);
            float m[3];
            for (int c = 0; c < 3; ++c)
                m[c] = std::clamp((value[c] - 128.f) / 127.f, -1.f, 1.f);
            if (m_luminanceOnly)
                m[0] = m[1] = m[2] = luminance(m[0], m[1], m[2]);
            for (int c = 0; c < 3; ++c)
                dst[c] = src[c] * fastExp2(m_strengthEv * m[c]);
        }
    }
}

} // namespace Qov::Film

namespace {

// The group's place in the pipeline (docs/QovCorrectionEngine.md lists the order keys).
const Qov::CPixelOperationRegistration
    kRegistration({.order = 3700,
                   .name = "texture",
                   .make = [](const Qov::COperationMakeArgs& args) -> std::unique_ptr<Qov::IPixelOperation> {
                       // Both paths are handed over here because prepare uses them to find the
                       // texture pack and to decide on luminance only.
                       return std::make_unique<Qov::Film::CTextureOperation>(args.resourcesFolder, args.looksPath);
                   }});

} // namespace
