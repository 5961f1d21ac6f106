#include <QovFilmOps/frameOperation.h>
#include <QovPixelOperation/operationRegistry.h>

#include "filmMath.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace Qov {

namespace {

using namespace Film::Detail;

const char kFramesIndex[] = "/Frames.lua";
const char kFramesTable[] = "Frames";

// The frame's placement for a picture: variant, scale and borders.
struct CFrameGeometry
{
    int quarterTurns = 0;
    bool mirror = false;
    bool tile = false;
    float scale = 1.f;
    float turnedWidth = 0.f, turnedHeight = 0.f;
    float slice[4] = {};
    Film::CFramedLayout layout;
};

bool readSlice(const Qov::Dictionary& entry, float slice[4])
{
    if (!readNumbers(entry.GetValueForKey("slice"), slice, 4))
        return false;
    const double width = entry.GetValueForKey("width").AsDouble();
    const double height = entry.GetValueForKey("height").AsDouble();
    for (int i = 0; i < 4; ++i)
        if (slice[i] < 0.f)
            return false;
    return slice[0] + slice[2] < width && slice[1] + slice[3] < height;
}

bool frameGeometry(const Qov::Dictionary& entry, const Qov::Dictionary& params, int pictureWidth, int pictureHeight,
                   CFrameGeometry& g)
{
    float slice[4];
    if (!readSlice(entry, slice) || pictureWidth <= 0 || pictureHeight <= 0)
        return false;
    const int seed = int(number(params, "FramingSeed"));
    const int variant = ((seed % 8) + 8) % 8;
    g.mirror = (variant & 4) != 0;
    g.quarterTurns = variant & 3;
    g.tile = entry.GetValueForKey("edges").AsStringView() == "tile";
    float w = float(entry.GetValueForKey("width").AsDouble());
    float h = float(entry.GetValueForKey("height").AsDouble());
    if (g.mirror)
        std::swap(slice[0], slice[2]);
    for (int i = 0; i < g.quarterTurns; ++i) {
        // A clockwise turn brings the bottom border to the left, left to top, ...
        const float turned[4] = {slice[3], slice[0], slice[1], slice[2]};
        std::copy(turned, turned + 4, slice);
        std::swap(w, h);
    }
    g.turnedWidth = w;
    g.turnedHeight = h;
    std::copy(slice, slice + 4, g.slice);

    const double k = clamped(params, "FramingScaleFactor");
    Film::CFramedLayout& l = g.layout;
    l.outside = flag(params, "FramingOutside") && entry.GetValueForKey("canBeOutside").AsBool();
    if (l.outside) {
        // Around the picture: the frame's window takes the picture's short side.
        const double windowShort = std::min(w - slice[0] - slice[2], h - slice[1] - slice[3]);
        g.scale = float(std::min(pictureWidth, pictureHeight) / windowShort * (k / 0.25));
    } else {
        // Over the picture: the whole frame fits the picture, its borders keeping their designed
        // proportions (one scale for both axes, so corners are not distorted); the edges then
        // stretch or tile along the picture's sides.
        double scale = std::min(pictureWidth / double(w), pictureHeight / double(h)) * (k / 0.25);
        // The borders of an axis cover at most 90 % of it: shrink the whole frame, not one axis.
        const double across = std::max((slice[0] + slice[2]) * scale / pictureWidth,
                                       (slice[1] + slice[3]) * scale / pictureHeight);
        if (across > 0.9)
            scale *= 0.9 / across;
        g.scale = float(scale);
    }
    l.borderLeft = int(std::lround(slice[0] * g.scale));
    l.borderTop = int(std::lround(slice[1] * g.scale));
    l.borderRight = int(std::lround(slice[2] * g.scale));
    l.borderBottom = int(std::lround(slice[3] * g.scale));
    if (l.outside) {
        l.outputWidth = pictureWidth + l.borderLeft + l.borderRight;
        l.outputHeight = pictureHeight + l.borderTop + l.borderBottom;
        l.pictureX = l.borderLeft;
        l.pictureY = l.borderTop;
    } else {
        l.outputWidth = pictureWidth;
        l.outputHeight = pictureHeight;
    }
    return true;
}

} // namespace

namespace Film {

bool CFrameIndex::LoadFramePack(const std::string& path)
{
    m_spPack = sharedPack(path, kFramesTable);
    return m_spPack != nullptr;
}

bool CFrameIndex::Contains(const std::string& name) const
{
    if (!m_spPack || name.empty())
        return false;
    const Qov::Dictionary entry = m_spPack->entry(name);
    float slice[4];
    return !m_spPack->imagePath(name).empty() && readSlice(entry, slice);
}

bool CFrameIndex::CanBeOutside(const std::string& name) const
{
    return Contains(name) && m_spPack->entry(name).GetValueForKey("canBeOutside").AsBool();
}

bool computeFramedLayout(const std::string& resourcesFolder, const Qov::Dictionary& params, int pictureWidth,
                         int pictureHeight, CFramedLayout& layout)
{
    layout = CFramedLayout();
    layout.outputWidth = pictureWidth;
    layout.outputHeight = pictureHeight;
    const std::string id = text(params, "FrameID");
    if (!flag(params, "FramingActive") || id.empty())
        return true;
    const auto pack = sharedPack(resourcesFolder + kFramesIndex, kFramesTable);
    if (!pack)
        return false;
    CFrameGeometry geometry;
    if (pack->imagePath(id).empty() || !frameGeometry(pack->entry(id), params, pictureWidth, pictureHeight, geometry))
        return true;
    layout = geometry.layout;
    return true;
}

CFrameOperation::CFrameOperation(std::string resourcesFolder)
    : m_resourcesFolder(std::move(resourcesFolder))
{
    for (int i = 0; i < 256; ++i)
        m_decode[i] = decodeSrgb(float(i) / 255.f);
}

bool CFrameOperation::prepare(const Qov::Dictionary& params, const CImageInfo& info)
{
    m_image.reset();
    m_lastError.clear();
    m_layout = CFramedLayout();
    m_layout.outputWidth = info.fullWidth;
    m_layout.outputHeight = info.fullHeight;
    const std::string id = text(params, "FrameID");
    if (!flag(params, "FramingActive") || id.empty())
        return true;
    const auto pack = sharedPack(m_resourcesFolder + kFramesIndex, kFramesTable, &m_lastError);
    if (!pack)
        return false;
    const std::string path = pack->imagePath(id);
    CFrameGeometry g;
    if (path.empty() || !frameGeometry(pack->entry(id), params, info.fullWidth, info.fullHeight, g)) {
        m_lastError = "unknown or bad frame " + id;
        return false;
    }
    // Scaled to nothing (its size at 0), the frame has no pixels to draw.
    if (!(g.scale > 0.f))
        return true;
    if (!m_image.open(path, &m_lastError))
        return false;
    m_quarterTurns = g.quarterTurns;
    m_mirror = g.mirror;
    m_tile = g.tile;
    m_scale = g.scale;
    m_turnedWidth = g.turnedWidth;
    m_turnedHeight = g.turnedHeight;
    std::copy(g.slice, g.slice + 4, m_slice);
    m_layout = g.layout;
    // The stored slice, before the turns and the mirror.
    float stored[4] = {};
    readSlice(pack->entry(id), stored);
    m_image.setLevelPrepare([stored](CPackLevel& level) {
        float slice[4];
        for (int i = 0; i < 4; ++i)
            slice[i] = stored[i] / float(level.reduction);
        level.window = findClearWindow(*level.image, slice);
    });
    return true;
}

const CPackLevel& CFrameOperation::levelFor(double scale) const
{
    // The borders keep the frame's proportions: 1 / m_scale of its pixels per
    // picture pixel.
    return m_image.forRender(scale, float(1. / (double(m_scale) * scale)));
}

std::array<float, 4> CFrameOperation::findClearWindow(const CAssetImage& image, const float slice[4])
{
    // Pixels in the clear window show the picture as it is. A reduced image's
    // pixel is clear only when its whole block is.
    int left = int(slice[0]), top = int(slice[1]);
    int right = image.width - int(slice[2]), bottom = image.height - int(slice[3]);
    auto rowClear = [&](int y) {
        for (int x = left; x < right; ++x)
            if (image.pixel(x, y)[3] != 0)
                return false;
        return true;
    };
    auto columnClear = [&](int x) {
        for (int y = top; y < bottom; ++y)
            if (image.pixel(x, y)[3] != 0)
                return false;
        return true;
    };
    bool changed = true;
    while (changed && left < right && top < bottom) {
        changed = false;
        if (!rowClear(top)) {
            ++top;
            changed = true;
        }
        if (top < bottom && !rowClear(bottom - 1)) {
            --bottom;
            changed = true;
        }
        if (!columnClear(left)) {
            ++left;
            changed = true;
        }
        if (left < right && !columnClear(right - 1)) {
            --right;
            changed = true;
        }
    }
    return {float(left + 1), float(top + 1), float(right - 1), float(bottom - 1)};
}

float CFrameOperation::mapAxis(float pos, int length, int borderLow, int borderHigh, float imageLength, float sliceLow,
                               float sliceHigh, bool tiled) const
{
    if (pos < float(borderLow))
        return pos * sliceLow / float(borderLow);
    if (pos >= float(length - borderHigh))
        return imageLength - sliceHigh
               + (pos - float(length - borderHigh)) * sliceHigh / float(std::max(1, borderHigh));
    const float middle = float(std::max(1, length - borderLow - borderHigh));
    const float imageMiddle = imageLength - sliceLow - sliceHigh;
    float local = pos - float(borderLow);
    float span = middle;
    if (tiled) {
        // A perforated edge repeats its segment instead of stretching it.
        const float segment = std::max(1.f, m_scale * imageMiddle);
        const float repeats = std::max(1.f, std::round(middle / segment));
        span = middle / repeats;
        local = std::fmod(local, span);
    }
    return sliceLow + local * imageMiddle / span;
}

void CFrameOperation::process(const CTileView& in, CTileView& out) const
{
    render(in, out, true);
}

void CFrameOperation::processPerPixel(const CTileView& in, CTileView& out) const
{
    render(in, out, false);
}

void CFrameOperation::toStoredImage(float& tx, float& ty) const
{
    // Undo the clockwise turns, then the mirror. Each result depends on one
    // of tx and ty alone: a turn swaps them and reverses one.
    float width = m_turnedWidth, height = m_turnedHeight;
    for (int i = 0; i < m_quarterTurns; ++i) {
        const float oldX = ty, oldY = width - tx;
        tx = oldX;
        ty = oldY;
        std::swap(width, height);
    }
    if (m_mirror)
        tx = width - tx;
}

void CFrameOperation::renderWithoutFrame(const CTileView& in, CTileView& out) const
{
    const int pictureX = int(std::lround(m_layout.pictureX * out.scale)) + in.originX - out.originX;
    const int pictureY = int(std::lround(m_layout.pictureY * out.scale)) + in.originY - out.originY;
    for (int y = 0; y < out.height; ++y) {
        const int sy = y - pictureY;
        const bool rowOnPicture = sy >= 0 && sy < in.height;
        const int from = rowOnPicture ? std::clamp(pictureX, 0, out.width) : out.width;
        const int to = rowOnPicture ? std::clamp(pictureX + in.width, from, out.width) : out.width;
        float* const dstRow = pixelAt(out, 0, y);
        std::fill(dstRow, dstRow + size_t(from) * 3, 0.f);
        if (to > from) {
            const float* src = pixelAt(in, from - pictureX, sy);
            if (src != dstRow + size_t(from) * 3)
                std::memmove(dstRow + size_t(from) * 3, src, size_t(to - from) * 3 * sizeof(float));
        }
        std::fill(dstRow + size_t(to) * 3, dstRow + size_t(out.width) * 3, 0.f);
    }
}

void CFrameOperation::render(const CTileView& in, CTileView& out, bool skipClearSpans) const
{
    const CPackLevel& level = levelFor(out.scale);
    if (!level.image) {
        // Nothing to draw: the picture as it is, black off it.
        renderWithoutFrame(in, out);
        return;
    }
    const CAssetImage& image = *level.image;
    // Stored-image positions in the level's pixels.
    const float toLevel = 1.f / float(level.reduction);
    const std::array<float, 4>& clearWindow = level.window;
    const CFramedLayout& l = m_layout;
    const double scale = out.scale;
    // Picture offset in the output at this scale (0 inside the picture).
    const int pictureX = int(std::lround(l.pictureX * scale)) + in.originX - out.originX;
    const int pictureY = int(std::lround(l.pictureY * scale)) + in.originY - out.originY;
    // The horizontal frame coordinate depends on the column alone (and on
    // whether the row lies in a tiled border): computed once per tile.
    thread_local std::vector<float> columnPlain, columnTiled;
    thread_local std::vector<unsigned char> columnBorder, clearPlain, clearTiled;
    const size_t width = size_t(std::max(0, out.width));
    if (columnPlain.size() < width) {
        columnPlain.resize(width);
        columnTiled.resize(width);
        columnBorder.resize(width);
        clearPlain.resize(width);
        clearTiled.resize(width);
    }
    // A pixel lies in the clear window when its stored x and y both do. With
    // no or two turns the column gives the stored x and the row the stored y,
    // with one or three the other way round, so the test is a column part
    // times a row part (the unused coordinate is a placeholder).
    const bool columnGivesX = (m_quarterTurns & 1) == 0;
    auto insideX = [&](float v) {
        v *= toLevel;
        return v > clearWindow[0] && v < clearWindow[2];
    };
    auto insideY = [&](float v) {
        v *= toLevel;
        return v > clearWindow[1] && v < clearWindow[3];
    };
    // The stored coordinate a column position gives, and the one a row
    // position gives.
    auto storedOfColumn = [&](float position) {
        float tx = position, ty = 0.f;
        toStoredImage(tx, ty);
        return columnGivesX ? tx : ty;
    };
    auto storedOfRow = [&](float position) {
        float tx = 0.f, ty = position;
        toStoredImage(tx, ty);
        return columnGivesX ? ty : tx;
    };
    // The clear test and the bilinear tap of a stored x (alongX) or y.
    const int rowBytes = image.width * 4;
    auto inside = [&](float v, bool alongX) { return alongX ? insideX(v) : insideY(v); };
    auto tapAlong = [&](float v, bool alongX) {
        return alongX ? axisTap(v * toLevel, image.width, 4) : axisTap(v * toLevel, image.height, rowBytes);
    };
    thread_local std::vector<CAxisTap> tapsPlain, tapsTiled;
    if (tapsPlain.size() < width) {
        tapsPlain.resize(width);
        tapsTiled.resize(width);
    }
    for (int x = 0; x < out.width; ++x) {
        const float fx = float((out.originX + x + 0.5) / scale);
        columnBorder[size_t(x)] = fx < float(l.borderLeft) || fx >= float(l.outputWidth - l.borderRight);
        columnPlain[size_t(x)] = mapAxis(fx, l.outputWidth, l.borderLeft, l.borderRight, m_turnedWidth, m_slice[0],
                                         m_slice[2], false);
        columnTiled[size_t(x)] = m_tile ? mapAxis(fx, l.outputWidth, l.borderLeft, l.borderRight, m_turnedWidth,
                                                  m_slice[0], m_slice[2], true)
                                        : columnPlain[size_t(x)];
        clearPlain[size_t(x)] = clearTiled[size_t(x)] = 0;
        if (skipClearSpans) {
            const float plain = storedOfColumn(columnPlain[size_t(x)]);
            const float tiled = storedOfColumn(columnTiled[size_t(x)]);
            clearPlain[size_t(x)] = inside(plain, columnGivesX);
            clearTiled[size_t(x)] = inside(tiled, columnGivesX);
            tapsPlain[size_t(x)] = tapAlong(plain, columnGivesX);
            tapsTiled[size_t(x)] = tapAlong(tiled, columnGivesX);
        }
    }
    const uint8_t* pixels = image.rgba.data();
    for (int y = 0; y < out.height; ++y) {
        const float fy = float((out.originY + y + 0.5) / scale);
        const bool rowInBorder = fy < float(l.borderTop) || fy >= float(l.outputHeight - l.borderBottom);
        const float rowPlain = mapAxis(fy, l.outputHeight, l.borderTop, l.borderBottom, m_turnedHeight, m_slice[1],
                                       m_slice[3], false);
        const float rowTiled = m_tile ? mapAxis(fy, l.outputHeight, l.borderTop, l.borderBottom, m_turnedHeight,
                                                m_slice[1], m_slice[3], true)
                                      : rowPlain;
        const bool tiledRow = m_tile && rowInBorder;
        const float* columns = tiledRow ? columnTiled.data() : columnPlain.data();
        const unsigned char* clearColumns = tiledRow ? clearTiled.data() : clearPlain.data();
        const CAxisTap* columnTaps = tiledRow ? tapsTiled.data() : tapsPlain.data();
        // Row part of the taps and of the clear test for columns in a border
        // and elsewhere.
        CAxisTap rowTapInBorder, rowTapElsewhere;
        bool clearInBorder = false, clearElsewhere = false;
        if (skipClearSpans) {
            const float inBorder = storedOfRow(rowTiled), elsewhere = storedOfRow(rowPlain);
            rowTapInBorder = tapAlong(inBorder, !columnGivesX);
            rowTapElsewhere = tapAlong(elsewhere, !columnGivesX);
            clearInBorder = inside(inBorder, !columnGivesX);
            clearElsewhere = inside(elsewhere, !columnGivesX);
        }
        const bool anyClear = clearInBorder || clearElsewhere;
        auto clear = [&](int x) {
            return clearColumns[size_t(x)] != 0 && (columnBorder[size_t(x)] != 0 ? clearInBorder : clearElsewhere);
        };
        const int sy = y - pictureY;
        const bool rowOnPicture = sy >= 0 && sy < in.height;
        float* const dstRow = pixelAt(out, 0, y);
        for (int x = 0; x < out.width;) {
            if (anyClear && clear(x)) {
                // A clear span shows the picture as it is (black off the picture).
                int end = x + 1;
                while (end < out.width && clear(end))
                    ++end;
                const int from = rowOnPicture ? std::clamp(pictureX, x, end) : end;
                const int to = rowOnPicture ? std::clamp(pictureX + in.width, from, end) : end;
                std::fill(dstRow + size_t(x) * 3, dstRow + size_t(from) * 3, 0.f);
                if (to > from) {
                    const float* src = pixelAt(in, from - pictureX, sy);
                    float* dst = dstRow + size_t(from) * 3;
                    if (src != dst)
                        std::memmove(dst, src, size_t(to - from) * 3 * sizeof(float));
                }
                std::fill(dstRow + size_t(to) * 3, dstRow + size_t(end) * 3, 0.f);
                x = end;
                continue;
            }
            float* dst = dstRow + size_t(x) * 3;
            const bool columnInBorder = columnBorder[size_t(x)] != 0;
            float picture[3] = {0.f, 0.f, 0.f};
            const int sx = x - pictureX;
            if (sx >= 0 && rowOnPicture && sx < in.width) {
                const float* src = pixelAt(in, sx, sy);
                picture[0] = src[0];
                picture[1] = src[1];
                picture[2] = src[2];
            }
            float value[4];
            if (skipClearSpans) {
                // Outside the clear spans: sampled through the taps.
                const CAxisTap& column = columnTaps[size_t(x)];
                const CAxisTap& row = columnInBorder ? rowTapInBorder : rowTapElsewhere;
                const CAxisTap& tapX = columnGivesX ? column : row;
                const CAxisTap& tapY = columnGivesX ? row : column;
                float opacity;
                const uint32_t codes = sampleTaps(pixels, tapX, tapY, opacity);
                ++x;
                const float alpha = opacity / 255.f;
                for (int c = 0; c < 3; ++c)
                    dst[c] = alpha * m_decode[(codes >> (8 * c)) & 0xFFu] + (1.f - alpha) * picture[c];
                continue;
            } else {
                float tx = columns[x];
                float ty = columnInBorder ? rowTiled : rowPlain;
                toStoredImage(tx, ty);
                ++x;
                if (insideX(tx) && insideY(ty)) {
                    dst[0] = picture[0];
                    dst[1] = picture[1];
                    dst[2] = picture[2];
                    continue;
                }
                image.sample(tx * toLevel, ty * toLevel, value);
            }
            const float alpha = value[3] / 255.f;
            for (int c = 0; c < 3; ++c) {
                const float frame = m_decode[size_t(std::clamp(int(value[c] + 0.5f), 0, 255))];
                dst[c] = alpha * frame + (1.f - alpha) * picture[c];
            }
        }
    }
}

} // namespace Film
} // namespace Qov

namespace {

// The group's place in the pipeline (docs/QovCorrectionEngine.md lists the order keys).
// Last of the pixel groups, over everything.
const Qov::CPixelOperationRegistration
    kRegistration({.order = 3900,
                   .name = "frame",
                   .make = [](const Qov::COperationMakeArgs& args) -> std::unique_ptr<Qov::IPixelOperation> {
                       return std::make_unique<Qov::Film::CFrameOperation>(args.resourcesFolder);
                   },
                   .isFrame = true});

} // namespace
