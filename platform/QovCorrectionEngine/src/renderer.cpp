#include "renderer.h"

#include "engineLog.h"
#include "tilePool.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <vector>

namespace Qov {

namespace {

constexpr int kTileWidth = 256;
constexpr int kTileHeight = 64;
constexpr float kFill = 1.f;  // outside the picture (the outside frame's border): white

// Per-worker scratch, reused across tiles and renders.
struct CScratch {
    std::vector<float> first;
    std::vector<float> second;
};
thread_local CScratch t_scratch;

float *reserve(std::vector<float> &buffer, size_t floats)
{
    if (buffer.size() < floats)
        buffer.resize(floats);
    return buffer.data();
}

// Reads source pixels for output pixels: maps each output pixel centre through the geometry into
// the pyramid level that best matches the footprint, and filters there.
class CResampler {
public:
    CResampler(const CRenderSource &source, const CAffine &map, int scale, int frameWidth, int frameHeight)
        : m_frameWidth(frameWidth), m_frameHeight(frameHeight)
    {
        double footprint = 1.0;
        chooseLevel(map, scale, source.levelCount(), m_levelIndex, footprint);
        m_level = &source.level(m_levelIndex);
        m_radius = footprint;
        const double toLevel = std::ldexp(1.0, scale - m_levelIndex);
        const double half = std::ldexp(0.5, scale);
        const double levelSize = std::ldexp(1.0, m_levelIndex);
        m_map.a = map.a * toLevel;
        m_map.b = map.b * toLevel;
        m_map.c = map.c * toLevel;
        m_map.d = map.d * toLevel;
        m_map.tx = (map.a * half + map.b * half + map.tx) / levelSize - 0.5;
        m_map.ty = (map.c * half + map.d * half + map.ty) / levelSize - 0.5;
        // A pixel centre outside the source rectangle: no picture there.
        m_minX = -0.5 - 1e-6;
        m_minY = m_minX;
        m_maxX = source.width() / levelSize - 0.5 + 1e-6;
        m_maxY = source.height() / levelSize - 0.5 + 1e-6;
        auto unit = [](double v) { return v == 0.0 || v == 1.0 || v == -1.0; };
        auto integral = [](double v) { return std::abs(v - std::round(v)) < 1e-7; };
        m_nearest = footprint <= 1.0 + 1e-9 && unit(m_map.a) && unit(m_map.b) && unit(m_map.c) && unit(m_map.d)
            && integral(m_map.tx) && integral(m_map.ty);
        m_bilinear = footprint <= 1.0 + 1e-6;
    }

    void fill(const CFloatTile &tile) const
    {
        for (int row = 0; row < tile.height; ++row) {
            const int y = std::clamp(tile.y + row, 0, m_frameHeight - 1);
            float *out = tile.row(row);
            for (int column = 0; column < tile.width; ++column, out += 3) {
                const int x = std::clamp(tile.x + column, 0, m_frameWidth - 1);
                const double lx = m_map.a * x + m_map.b * y + m_map.tx;
                const double ly = m_map.c * x + m_map.d * y + m_map.ty;
                if (lx < m_minX || lx > m_maxX || ly < m_minY || ly > m_maxY) {
                    out[0] = out[1] = out[2] = kFill;
                } else if (m_nearest) {
                    const float *p = pixel(int(std::lround(lx)), int(std::lround(ly)));
                    out[0] = p[0];
                    out[1] = p[1];
                    out[2] = p[2];
                } else if (m_bilinear) {
                    bilinear(lx, ly, out);
                } else {
                    tent(lx, ly, out);
                }
            }
        }
    }

private:
    const float *pixel(int x, int y) const
    {
        x = std::clamp(x, 0, m_level->width - 1);
        y = std::clamp(y, 0, m_level->height - 1);
        return m_level->row(y) + size_t(x) * 3;
    }

    void bilinear(double lx, double ly, float *out) const
    {
        const double fx = std::floor(lx);
        const double fy = std::floor(ly);
        const float tx = float(lx - fx);
        const float ty = float(ly - fy);
        const int x0 = int(fx);
        const int y0 = int(fy);
        const float *p00 = pixel(x0, y0);
        const float *p10 = pixel(x0 + 1, y0);
        const float *p01 = pixel(x0, y0 + 1);
        const float *p11 = pixel(x0 + 1, y0 + 1);
        for (int c = 0; c < 3; ++c) {
            const float top = p00[c] + tx * (p10[c] - p00[c]);
            const float bottom = p01[c] + tx * (p11[c] - p01[c]);
            out[c] = top + ty * (bottom - top);
        }
    }

    // Triangle filter as wide as the footprint: an area average that does not alias when the
    // footprint lies between one and two level pixels.
    void tent(double lx, double ly, float *out) const
    {
        const int x0 = int(std::ceil(lx - m_radius));
        const int x1 = int(std::floor(lx + m_radius));
        const int y0 = int(std::ceil(ly - m_radius));
        const int y1 = int(std::floor(ly + m_radius));
        float weightsX[8];
        const int countX = std::min(8, x1 - x0 + 1);
        for (int i = 0; i < countX; ++i)
            weightsX[i] = float(std::max(0.0, 1.0 - std::abs(x0 + i - lx) / m_radius));
        float sum[3] = {0, 0, 0};
        float total = 0;
        for (int y = y0; y <= y1 && y < y0 + 8; ++y) {
            const float wy = float(std::max(0.0, 1.0 - std::abs(y - ly) / m_radius));
            for (int i = 0; i < countX; ++i) {
                const float w = wy * weightsX[i];
                const float *p = pixel(x0 + i, y);
                sum[0] += w * p[0];
                sum[1] += w * p[1];
                sum[2] += w * p[2];
                total += w;
            }
        }
        const float scale = total > 0 ? 1.f / total : 0.f;
        out[0] = sum[0] * scale;
        out[1] = sum[1] * scale;
        out[2] = sum[2] * scale;
    }

    const CFloatImage *m_level = nullptr;
    int m_levelIndex = 0;
    double m_radius = 1.0;
    CAffine m_map;  // output pixel index at the render scale -> level pixel centre coordinates
    double m_minX = 0, m_minY = 0, m_maxX = 0, m_maxY = 0;
    int m_frameWidth = 0;
    int m_frameHeight = 0;
    bool m_nearest = false;
    bool m_bilinear = true;
};

struct CRect {
    int x = 0, y = 0, width = 0, height = 0;
    CRect grown(int by) const { return {x - by, y - by, width + 2 * by, height + 2 * by}; }
};

// Copies `rect` (frame coordinates, inside both) between two buffers that cover other rects.
void copyRect(const float *from, const CRect &fromRect, float *to, const CRect &toRect, const CRect &rect)
{
    for (int y = rect.y; y < rect.y + rect.height; ++y) {
        const float *source = from + (size_t(y - fromRect.y) * fromRect.width + size_t(rect.x - fromRect.x)) * 3;
        float *target = to + (size_t(y - toRect.y) * toRect.width + size_t(rect.x - toRect.x)) * 3;
        std::copy_n(source, size_t(rect.width) * 3, target);
    }
}

uint64_t stageKey(const CRenderRequest &request, size_t stage, int padding)
{
    CHasher hasher;
    hasher.add(request.source->id());
    hasher.add(request.pipeline->stageHash(stage));
    hasher.add(stage);
    const int values[6] = {request.scale, request.x, request.y, request.width, request.height, padding};
    hasher.add(values);
    return hasher.value();
}

void quantise(const float *pixels, int width, int height, COutputBuffer &output, int outX, int outY,
              CHistogram *histogram)
{
    const int channels = output.channels();
    const float maximum = output.sampleType == 1 ? 255.f : output.sampleType == 4 ? 32768.f : 65535.f;
    for (int y = 0; y < height; ++y) {
        const float *in = pixels + size_t(y) * width * 3;
        uint8_t *row = output.data + size_t(outY + y) * output.strideBytes
            + size_t(outX) * channels * output.bytesPerSample();
        for (int x = 0; x < width; ++x, in += 3) {
            float values[3] = {std::clamp(in[0], 0.f, 1.f), std::clamp(in[1], 0.f, 1.f), std::clamp(in[2], 0.f, 1.f)};
            if (histogram)
                for (int c = 0; c < 3; ++c)
                    ++(*histogram)[c][size_t(values[c] * 255.f + 0.5f)];
            if (channels == 1) {
                values[0] = 0.2126f * values[0] + 0.7152f * values[1] + 0.0722f * values[2];
            }
            for (int c = 0; c < channels; ++c) {
                const uint32_t q = uint32_t(values[c] * maximum + 0.5f);
                if (output.sampleType == 1)
                    row[size_t(x) * channels + c] = uint8_t(q);
                else
                    reinterpret_cast<uint16_t *>(row)[size_t(x) * channels + c] = uint16_t(q);
            }
        }
    }
}

} // namespace

void chooseLevel(const CAffine &map, int scale, int levelCount, int &level, double &footprint)
{
    // Source pixels per output pixel, as the square root of the area scale.
    const double perPixel = std::ldexp(std::sqrt(std::abs(map.a * map.d - map.b * map.c)), scale);
    level = std::clamp(int(std::floor(std::log2(std::max(perPixel, 1.0)) + 1e-9)), 0, levelCount - 1);
    footprint = std::max(1.0, perPixel / std::ldexp(1.0, level));
}

ERenderStatus render(const CRenderRequest &request)
{
    if (!request.source || !request.pipeline || !request.output || !request.output->data || request.width <= 0
        || request.height <= 0) {
        engineLog(ELogLevel::Error, "render: missing source, pipeline or output buffer");
        return ERenderStatus::Failed;
    }
    COutputBuffer &output = *request.output;
    int frameWidth = 0;
    int frameHeight = 0;
    request.pipeline->outputSize(request.scale, frameWidth, frameHeight);
    const size_t rowBytes = size_t(output.width) * output.channels() * output.bytesPerSample();
    if (output.width != request.width || output.height != request.height || output.strideBytes < rowBytes
        || (output.sampleType != 1 && output.sampleType != 2 && output.sampleType != 4)
        || (output.layout != 9 && output.layout != 1) || request.x < 0 || request.y < 0
        || request.x + request.width > frameWidth || request.y + request.height > frameHeight) {
        engineLog(ELogLevel::Error, "render: buffer %dx%d (type %d, layout %d) does not fit region %d,%d %dx%d of %dx%d",
                  output.width, output.height, output.sampleType, output.layout, request.x, request.y, request.width,
                  request.height, frameWidth, frameHeight);
        return ERenderStatus::Failed;
    }

    const std::vector<const IOperation *> &stages = request.pipeline->pixelStages();
    const size_t stageCount = stages.size();
    // padding[k]: pixels needed around a tile before stage k so that every later stage has its input.
    std::vector<int> padding(stageCount + 1, 0);
    for (size_t k = stageCount; k-- > 0;)
        padding[k] = padding[k + 1] + std::max(0, stages[k]->hints(request.scale).overlapPx);

    const CRect region{request.x, request.y, request.width, request.height};
    size_t startStage = 0;
    std::shared_ptr<const CStageBuffer> cached;
    if (request.cache) {
        for (size_t s = stageCount; s-- > 0 && !cached;) {
            cached = request.cache->find(stageKey(request, s, padding[s]));
            if (cached)
                startStage = s;
        }
    }
    // Keep the resampled picture and the input of the last stage for the next render.
    std::vector<std::pair<size_t, std::shared_ptr<CStageBuffer>>> stores;
    if (request.cache) {
        std::vector<size_t> wanted;
        if (!cached)
            wanted.push_back(0);
        if (stageCount >= 1 && stageCount - 1 > startStage)
            wanted.push_back(stageCount - 1);
        for (size_t s : wanted) {
            const CRect covered = region.grown(padding[s]);
            auto buffer = std::make_shared<CStageBuffer>();
            buffer->key = stageKey(request, s, padding[s]);
            buffer->x = covered.x;
            buffer->y = covered.y;
            buffer->width = covered.width;
            buffer->height = covered.height;
            if (!request.cache->fits(buffer->bytes()))
                continue;
            buffer->pixels.reset(new (std::nothrow) float[size_t(covered.width) * covered.height * 3]);
            if (buffer->pixels)
                stores.emplace_back(s, std::move(buffer));
        }
    }

    const CResampler resampler(*request.source, request.pipeline->outputToSource(), request.scale, frameWidth,
                               frameHeight);
    CRenderContext context;
    context.scale = request.scale;
    context.frameWidth = frameWidth;
    context.frameHeight = frameHeight;
    context.imageId = request.source->id();

    const int tilesX = (request.width + kTileWidth - 1) / kTileWidth;
    const int tilesY = (request.height + kTileHeight - 1) / kTileHeight;
    std::mutex histogramMutex;

    auto work = [&](int task) -> bool {
        const CRect core{request.x + (task % tilesX) * kTileWidth, request.y + (task / tilesX) * kTileHeight, 0, 0};
        CRect tile = core;
        tile.width = std::min(kTileWidth, request.x + request.width - core.x);
        tile.height = std::min(kTileHeight, request.y + request.height - core.y);
        // Where this tile writes a stored stage: its core, plus the padding on the region's borders.
        auto storeRect = [&](int pad) {
            CRect r = tile;
            const bool left = tile.x == region.x;
            const bool top = tile.y == region.y;
            const bool right = tile.x + tile.width == region.x + region.width;
            const bool bottom = tile.y + tile.height == region.y + region.height;
            r.x -= left ? pad : 0;
            r.y -= top ? pad : 0;
            r.width += (left ? pad : 0) + (right ? pad : 0);
            r.height += (top ? pad : 0) + (bottom ? pad : 0);
            return r;
        };
        auto store = [&](size_t stage, const float *data, const CRect &rect) {
            for (auto &[s, buffer] : stores)
                if (s == stage)
                    copyRect(data, rect, buffer->pixels.get(), {buffer->x, buffer->y, buffer->width, buffer->height},
                             storeRect(padding[s]));
        };

        CRect inRect = tile.grown(padding[startStage]);
        float *in = reserve(t_scratch.first, size_t(inRect.width) * inRect.height * 3);
        if (cached) {
            copyRect(cached->pixels.get(), {cached->x, cached->y, cached->width, cached->height}, in, inRect, inRect);
        } else {
            CFloatTile target{in, inRect.x, inRect.y, inRect.width, inRect.height, size_t(inRect.width) * 3};
            resampler.fill(target);
            store(0, in, inRect);
        }
        std::vector<float> *inBuffer = &t_scratch.first;
        std::vector<float> *outBuffer = &t_scratch.second;
        for (size_t k = startStage; k < stageCount; ++k) {
            const CRect outRect = tile.grown(padding[k + 1]);
            float *out = reserve(*outBuffer, size_t(outRect.width) * outRect.height * 3);
            in = inBuffer->data();
            const CFloatTile inTile{in, inRect.x, inRect.y, inRect.width, inRect.height, size_t(inRect.width) * 3};
            CFloatTile outTile{out, outRect.x, outRect.y, outRect.width, outRect.height, size_t(outRect.width) * 3};
            if (!stages[k]->process(inTile, outTile, context)) {
                engineLog(ELogLevel::Error, "render: operation %s failed on a tile", stages[k]->name());
                return false;
            }
            std::swap(inBuffer, outBuffer);
            inRect = outRect;
            if (k + 1 < stageCount)
                store(k + 1, inBuffer->data(), inRect);
        }
        CHistogram local{};
        quantise(inBuffer->data(), tile.width, tile.height, output, tile.x - request.x, tile.y - request.y,
                 request.histogram ? &local : nullptr);
        if (request.histogram) {
            std::lock_guard<std::mutex> lock(histogramMutex);
            for (int c = 0; c < 3; ++c)
                for (int i = 0; i < 256; ++i)
                    (*request.histogram)[c][i] += local[c][i];
        }
        return true;
    };

    if (request.histogram)
        *request.histogram = CHistogram{};
    const bool ok = CTilePool::run(tilesX * tilesY, work, request.cancelled);
    if (!ok)
        return request.cancelled && request.cancelled() ? ERenderStatus::Cancelled : ERenderStatus::Failed;
    for (auto &entry : stores)
        request.cache->insert(std::move(entry.second));
    return ERenderStatus::Ok;
}

} // namespace Qov
