#include "renderer.h"

#include "engineLog.h"
#include "resampler.h"
#include "tilePool.h"

#include <QovEngineOps/rgbRows.h>

#include <emmintrin.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <type_traits>
#include <vector>

namespace Qov {

namespace {

// Tiles of a chain without spatial stages: small, so every stage's buffers stay in the core's cache.
constexpr int kTileWidth = 256;
constexpr int kTileHeight = 64;
// Tiles of a chain with spatial stages grow with the halo (the padding the stages need together)
// up to this side, which bounds the per-thread scratch (two buffers of (side + 2 halo)^2 pixels).
constexpr int kMaxTileSide = 1024;
// Tiles of a chain with spatial stages are at least this wide and high (unless the region is not).
constexpr int kMinTileSide = 64;
// Tiles per worker at least, so the last tiles do not leave cores idle.
constexpr int kTilesPerWorker = 2;
// Runs of per-pixel stages go through the tile in bands of about this many floats (in the core's
// cache for the whole run).
constexpr size_t kBandFloats = 24576;
constexpr int kMinBandRows = 4;

// Per-worker scratch, reused across tiles and renders.
struct CScratch
{
    std::vector<float> first;
    std::vector<float> second;
    std::vector<float> mask;
    std::vector<float> planes;
};
thread_local CScratch t_scratch;

std::atomic<bool> s_rowPlaneFusion{true};

float* reserve(std::vector<float>& buffer, size_t floats)
{
    if (buffer.size() < floats)
        buffer.resize(floats);
    return buffer.data();
}

struct CRect
{
    int x = 0, y = 0, width = 0, height = 0;
    CRect grown(int by) const { return {x - by, y - by, width + 2 * by, height + 2 * by}; }
};

CRect intersected(const CRect& a, const CRect& b)
{
    const int x0 = std::max(a.x, b.x);
    const int y0 = std::max(a.y, b.y);
    const int x1 = std::min(a.x + a.width, b.x + b.width);
    const int y1 = std::min(a.y + a.height, b.y + b.height);
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

struct CTileSize
{
    int width = kTileWidth;
    int height = kTileHeight;
};

// The tile size for a region whose stages need `halo` pixels around each tile. A tile of w x h
// pixels computes (w + 2 halo)(h + 2 halo) in its first stages, so with a halo the region is split
// into the even grid that finishes first: the fewest rounds of tiles over the workers times the
// work of one tile (ties: the least work in all), with at least kTilesPerWorker tiles per worker
// where the region allows it and sides of at most kMaxTileSide.
CTileSize chooseTileSize(int width, int height, int halo, int workers)
{
    if (halo <= 0)
        return {};
    workers = std::max(1, workers);
    const int wantedTiles = kTilesPerWorker * workers;
    const int maxColumns = std::max(1, (width + kMinTileSide - 1) / kMinTileSide);
    const int maxRows = std::max(1, (height + kMinTileSide - 1) / kMinTileSide);
    CTileSize best;
    double bestTime = 0;
    double bestWork = 0;
    bool found = false;
    for (int columns = 1; columns <= maxColumns; ++columns) {
        const int tileWidth = (width + columns - 1) / columns;
        if (tileWidth > kMaxTileSide && columns < maxColumns)
            continue;
        for (int rows = 1; rows <= maxRows; ++rows) {
            const int tileHeight = (height + rows - 1) / rows;
            if (tileHeight > kMaxTileSide && rows < maxRows)
                continue;
            const int tiles = columns * rows;
            if (tiles < wantedTiles && (columns < maxColumns || rows < maxRows))
                continue;
            const double tileWork = double(tileWidth + 2 * halo) * double(tileHeight + 2 * halo);
            const double time = double((tiles + workers - 1) / workers) * tileWork;
            const double work = double(tiles) * tileWork;
            if (!found || time < bestTime || (time == bestTime && work < bestWork)) {
                best = {tileWidth, tileHeight};
                bestTime = time;
                bestWork = work;
                found = true;
            }
        }
    }
    return best;
}

// Copies `rect` (frame coordinates, inside both) between two buffers that cover other rects.
void copyRect(const float* from, const CRect& fromRect, float* to, const CRect& toRect, const CRect& rect)
{
    for (int y = rect.y; y < rect.y + rect.height; ++y) {
        const float* source = from + (size_t(y - fromRect.y) * fromRect.width + size_t(rect.x - fromRect.x)) * 3;
        float* target = to + (size_t(y - toRect.y) * toRect.width + size_t(rect.x - toRect.x)) * 3;
        std::copy_n(source, size_t(rect.width) * 3, target);
    }
}

uint64_t stageKey(const CRenderRequest& request, size_t stage, int padding)
{
    CHasher hasher;
    hasher.add(request.source->id());
    hasher.add(request.pipeline->stageHash(stage));
    hasher.add(stage);
    const int values[6] = {request.scale, request.x, request.y, request.width, request.height, padding};
    hasher.add(values);
    return hasher.value();
}

// The sample value of 1.0 for an output sample type (1: 8-bit, 4: the host's 16-bit, else 16-bit).
template <int SampleType>
constexpr float kSampleMaximum = SampleType == 1   ? 255.f
                                 : SampleType == 4 ? 32768.f
                                                   : 65535.f;

// Samples of 16 floats (clamped to 0..1, scaled, rounded): the same values as the per-pixel loop
// of quantiseRows, which does the rest of a row.
template <int SampleType>
size_t quantiseSamples(const float* in, size_t count, void* out)
{
    constexpr float maximum = kSampleMaximum<SampleType>;
    const __m128 zero = _mm_setzero_ps();
    const __m128 one = _mm_set1_ps(1.f);
    const __m128 scale = _mm_set1_ps(maximum);
    const __m128 half = _mm_set1_ps(0.5f);
    // Not a number gives 0, as the conversion of the per-pixel loop does.
    auto convert = [&](const float* p) {
        const __m128 clamped = _mm_min_ps(_mm_max_ps(_mm_loadu_ps(p), zero), one);
        return _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(clamped, scale), half));
    };
    size_t i = 0;
    for (; i + 16 <= count; i += 16) {
        const __m128i a = convert(in + i);
        const __m128i b = convert(in + i + 4);
        const __m128i c = convert(in + i + 8);
        const __m128i d = convert(in + i + 12);
        if constexpr (SampleType == 1) {
            const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(a, b), _mm_packs_epi32(c, d));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(static_cast<uint8_t*>(out) + i), bytes);
        } else {
            // Unsigned 16-bit packing from signed saturation: offset by 32768 and back.
            const __m128i offset = _mm_set1_epi32(32768);
            const __m128i flip = _mm_set1_epi16(int16_t(-32768));
            auto pack = [&](__m128i low, __m128i high) {
                return _mm_xor_si128(_mm_packs_epi32(_mm_sub_epi32(low, offset), _mm_sub_epi32(high, offset)), flip);
            };
            auto* samples = static_cast<uint16_t*>(out) + i;
            _mm_storeu_si128(reinterpret_cast<__m128i*>(samples), pack(a, b));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(samples + 8), pack(c, d));
        }
    }
    return i;
}

template <int SampleType, int Channels>
void quantiseRows(const float* pixels, int width, int height, COutputBuffer& output, int outX, int outY,
                  CHistogram* histogram)
{
    constexpr float maximum = kSampleMaximum<SampleType>;
    using Sample = std::conditional_t<SampleType == 1, uint8_t, uint16_t>;
    for (int y = 0; y < height; ++y) {
        const float* in = pixels + size_t(y) * width * 3;
        auto* row = reinterpret_cast<Sample*>(output.data + size_t(outY + y) * output.strideBytes)
                    + size_t(outX) * Channels;
        int x = 0;
        if constexpr (Channels == 3) {
            // Colour samples map one to one; the 8-bit histogram bins are the 8-bit samples.
            if (!histogram || SampleType == 1) {
                x = int(quantiseSamples<SampleType>(in, size_t(width) * 3, row) / 3);
                if (histogram)
                    for (int i = 0; i < x; ++i)
                        for (int c = 0; c < 3; ++c)
                            ++(*histogram)[size_t(c)][row[i * 3 + c]];
                in += size_t(x) * 3;
            }
        }
        for (; x < width; ++x, in += 3) {
            const float r = std::clamp(in[0], 0.f, 1.f);
            const float g = std::clamp(in[1], 0.f, 1.f);
            const float b = std::clamp(in[2], 0.f, 1.f);
            if (histogram) {
                ++(*histogram)[0][size_t(r * 255.f + 0.5f)];
                ++(*histogram)[1][size_t(g * 255.f + 0.5f)];
                ++(*histogram)[2][size_t(b * 255.f + 0.5f)];
            }
            if constexpr (Channels == 1) {
                row[x] = Sample(uint32_t((0.2126f * r + 0.7152f * g + 0.0722f * b) * maximum + 0.5f));
            } else {
                row[x * 3] = Sample(uint32_t(r * maximum + 0.5f));
                row[x * 3 + 1] = Sample(uint32_t(g * maximum + 0.5f));
                row[x * 3 + 2] = Sample(uint32_t(b * maximum + 0.5f));
            }
        }
    }
}

void quantise(const float* pixels, int width, int height, COutputBuffer& output, int outX, int outY,
              CHistogram* histogram)
{
    const bool gray = output.layout == 1;
    switch (output.sampleType) {
    case 1:
        return gray ? quantiseRows<1, 1>(pixels, width, height, output, outX, outY, histogram)
                    : quantiseRows<1, 3>(pixels, width, height, output, outX, outY, histogram);
    case 4:
        return gray ? quantiseRows<4, 1>(pixels, width, height, output, outX, outY, histogram)
                    : quantiseRows<4, 3>(pixels, width, height, output, outX, outY, histogram);
    default:
        return gray ? quantiseRows<2, 1>(pixels, width, height, output, outX, outY, histogram)
                    : quantiseRows<2, 3>(pixels, width, height, output, outX, outY, histogram);
    }
}

} // namespace

void chooseLevel(const CAffine& map, int scale, int levelCount, int& level, double& footprint)
{
    // Source pixels per output pixel, as the square root of the area scale.
    const double perPixel = std::ldexp(std::sqrt(std::abs(map.a * map.d - map.b * map.c)), scale);
    level = std::clamp(int(std::floor(std::log2(std::max(perPixel, 1.0)) + 1e-9)), 0, levelCount - 1);
    footprint = std::max(1.0, perPixel / std::ldexp(1.0, level));
}

void setRowPlaneFusion(bool enabled)
{
    s_rowPlaneFusion.store(enabled);
}

ERenderStatus render(const CRenderRequest& request)
{
    if (!request.source || !request.pipeline || !request.output || !request.output->data || request.width <= 0
        || request.height <= 0) {
        engineLog(ELogLevel::Error, "render: missing source, pipeline or output buffer");
        return ERenderStatus::Failed;
    }
    COutputBuffer& output = *request.output;
    int frameWidth = 0;
    int frameHeight = 0;
    request.pipeline->outputSize(request.scale, frameWidth, frameHeight);
    const size_t rowBytes = size_t(output.width) * output.channels() * output.bytesPerSample();
    if (output.width != request.width || output.height != request.height || output.strideBytes < rowBytes
        || (output.sampleType != 1 && output.sampleType != 2 && output.sampleType != 4)
        || (output.layout != 9 && output.layout != 1) || request.x < 0 || request.y < 0
        || request.x + request.width > frameWidth || request.y + request.height > frameHeight) {
        engineLog(ELogLevel::Error,
                  "render: buffer %dx%d (type %d, layout %d) does not fit region %d,%d %dx%d of %dx%d", output.width,
                  output.height, output.sampleType, output.layout, request.x, request.y, request.width, request.height,
                  frameWidth, frameHeight);
        return ERenderStatus::Failed;
    }

    const std::vector<const IOperation*>& stages = request.pipeline->pixelStages();
    const size_t stageCount = stages.size();
    // padding[k]: pixels needed around a tile before stage k so that every later stage has its input.
    std::vector<int> padding(stageCount + 1, 0);
    for (size_t k = stageCount; k-- > 0;)
        padding[k] = padding[k + 1] + std::max(0, stages[k]->hints(request.scale).overlapPx);

    const bool fusion = s_rowPlaneFusion.load();
    const CRect region{request.x, request.y, request.width, request.height};
    const bool maskRender = !request.pipeline->maskId().empty();
    size_t startStage = 0;
    std::shared_ptr<const CStageBuffer> cached;
    std::vector<uint64_t> keys(stageCount);
    for (size_t s = 0; s < stageCount; ++s)
        keys[s] = stageKey(request, s, padding[s]);
    if (request.cache) {
        for (size_t s = maskRender ? 1 : stageCount; s-- > 0 && !cached;) {
            cached = request.cache->find(keys[s]);
            if (cached)
                startStage = s;
        }
    }
    // Keep the resampled picture for the next render, and the input of the stage that changed since
    // the last render of the same region (the group being edited: the next change is likely there
    // too). Nothing else: each kept stage costs a copy of the region in floats.
    std::vector<std::pair<size_t, std::shared_ptr<CStageBuffer>>> stores;
    if (request.cache) {
        std::vector<size_t> wanted;
        if (!cached)
            wanted.push_back(0);
        size_t changed = 0;
        if (!maskRender) {
            const std::vector<uint64_t> previous = request.cache->lastKeys();
            // keys[s] covers the stages before s: the first key that differs follows the changed stage.
            if (stageCount > 0 && previous.size() == stageCount && previous[0] == keys[0])
                for (size_t s = 1; s < stageCount; ++s)
                    if (previous[s] != keys[s]) {
                        changed = s - 1;
                        break;
                    }
            request.cache->setLastKeys(keys);
        }
        if (changed > startStage)
            wanted.push_back(changed);
        for (size_t s : wanted) {
            const CRect covered = region.grown(padding[s]);
            auto buffer = std::make_shared<CStageBuffer>();
            buffer->key = keys[s];
            buffer->x = covered.x;
            buffer->y = covered.y;
            buffer->width = covered.width;
            buffer->height = covered.height;
            if (!request.cache->fits(buffer->bytes()))
                continue;
            buffer->pixels = request.cache->acquire(size_t(covered.width) * covered.height * 3);
            if (buffer->pixels)
                stores.emplace_back(s, std::move(buffer));
        }
    }

    const CResampler resampler(*request.source, request.pipeline->outputToSource(), request.pipeline->sourceWarp(),
                               request.scale, frameWidth, frameHeight);
    if (!resampler.hasPixels()) {
        engineLog(ELogLevel::Error, "render: the source has no pixels to read");
        return ERenderStatus::Failed;
    }
    CRenderContext context;
    context.scale = request.scale;
    context.frameWidth = frameWidth;
    context.frameHeight = frameHeight;
    context.imageId = request.source->id();
    context.maskId = request.pipeline->maskId();

    // The pool has a thread per core; the calling thread shares a core with them.
    const CTileSize tileSize = chooseTileSize(request.width, request.height, padding[startStage],
                                              CTilePool::threadCount());
    const int tilesX = (request.width + tileSize.width - 1) / tileSize.width;
    const int tilesY = (request.height + tileSize.height - 1) / tileSize.height;
    std::mutex histogramMutex;

    auto work = [&](int task) -> bool {
        const CRect core{request.x + (task % tilesX) * tileSize.width, request.y + (task / tilesX) * tileSize.height, 0,
                         0};
        CRect tile = core;
        tile.width = std::min(tileSize.width, request.x + request.width - core.x);
        tile.height = std::min(tileSize.height, request.y + request.height - core.y);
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
        auto stored = [&](size_t stage) {
            return std::any_of(stores.begin(), stores.end(),
                               [stage](const auto& entry) { return entry.first == stage; });
        };
        // Stores the part of `rect` (the input of `stage`, held in `data`) that this tile owns.
        auto store = [&](size_t stage, const float* data, const CRect& rect) {
            for (auto& [s, buffer] : stores) {
                if (s != stage)
                    continue;
                const CRect owned = intersected(storeRect(padding[s]), rect);
                if (owned.width > 0 && owned.height > 0)
                    copyRect(data, rect, buffer->pixels.get(), {buffer->x, buffer->y, buffer->width, buffer->height},
                             owned);
            }
        };

        CRect inRect = tile.grown(padding[startStage]);
        std::vector<float>* inBuffer = &t_scratch.first;
        std::vector<float>* outBuffer = &t_scratch.second;
        float* in = reserve(*inBuffer, size_t(inRect.width) * inRect.height * 3);
        bool resamplePending = !cached;
        if (cached)
            copyRect(cached->pixels.get(), {cached->x, cached->y, cached->width, cached->height}, in, inRect, inRect);
        CMaskPlane maskPlane;
        if (maskRender) {
            maskPlane.data = reserve(t_scratch.mask, size_t(tile.width) * tile.height);
            std::fill_n(maskPlane.data, size_t(tile.width) * tile.height, 0.f);
            maskPlane.x = tile.x;
            maskPlane.y = tile.y;
            maskPlane.width = tile.width;
            maskPlane.height = tile.height;
            maskPlane.stride = size_t(tile.width);
        }
        CHistogram local{};
        bool quantised = false;
        size_t k = startStage;
        while (k < stageCount || resamplePending) {
            if (k == stageCount || padding[k] != padding[k + 1]) {
                // A spatial stage reads around each pixel: the whole padded tile must be there first.
                in = inBuffer->data();
                if (resamplePending) {
                    resampler.fill({in, inRect.x, inRect.y, inRect.width, inRect.height, size_t(inRect.width) * 3});
                    store(0, in, inRect);
                    resamplePending = false;
                }
                if (k == stageCount)
                    break;
                const CRect outRect = tile.grown(padding[k + 1]);
                float* out = reserve(*outBuffer, size_t(outRect.width) * outRect.height * 3);
                const CFloatTile inTile{in, inRect.x, inRect.y, inRect.width, inRect.height, size_t(inRect.width) * 3};
                CFloatTile outTile{out,
                                   outRect.x,
                                   outRect.y,
                                   outRect.width,
                                   outRect.height,
                                   size_t(outRect.width) * 3,
                                   maskRender ? &maskPlane : nullptr};
                if (!stages[k]->process(inTile, outTile, context)) {
                    engineLog(ELogLevel::Error, "render: operation %s failed on a tile", stages[k]->name());
                    return false;
                }
                std::swap(inBuffer, outBuffer);
                inRect = outRect;
                ++k;
                if (k < stageCount)
                    store(k, inBuffer->data(), inRect);
                continue;
            }
            // A run of per-pixel stages (and the resampling before them, when due): band by band in
            // place, so each band stays in the core's cache through the whole run.
            size_t end = k;
            while (end < stageCount && padding[end] == padding[end + 1])
                ++end;
            in = inBuffer->data();
            const size_t stride = size_t(inRect.width) * 3;
            const int bandRows = maskRender ? inRect.height
                                            : std::clamp(int(kBandFloats / stride), kMinBandRows, inRect.height);
            for (int top = 0; top < inRect.height; top += bandRows) {
                const CRect band{inRect.x, inRect.y + top, inRect.width, std::min(bandRows, inRect.height - top)};
                float* data = in + size_t(top) * stride;
                CFloatTile bandTile{
                    data, band.x, band.y, band.width, band.height, stride, maskRender ? &maskPlane : nullptr};
                if (resamplePending) {
                    resampler.fill(bandTile);
                    store(0, data, band);
                }
                for (size_t s = k; s < end;) {
                    // Consecutive stages that work on row planes share one split and one join of each
                    // row; a stage whose input is stored needs the joined rows, so a run ends before it.
                    size_t last = s + 1;
                    if (fusion && stages[s]->processesRowPlanes())
                        while (last < end && stages[last]->processesRowPlanes() && !stored(last))
                            ++last;
                    if (last - s > 1) {
                        const size_t width = size_t(band.width);
                        float* r = reserve(t_scratch.planes, 3 * width);
                        float* g = r + width;
                        float* b = g + width;
                        for (int row = 0; row < band.height; ++row) {
                            float* pixels = data + size_t(row) * stride;
                            splitRgbRow(pixels, r, g, b, band.width);
                            for (size_t p = s; p < last; ++p)
                                stages[p]->processRowPlanes(r, g, b, band.x, band.y + row, band.width, context);
                            joinRgbRow(r, g, b, pixels, band.width);
                        }
                    } else if (!stages[s]->process(bandTile, bandTile, context)) {
                        engineLog(ELogLevel::Error, "render: operation %s failed on a tile", stages[s]->name());
                        return false;
                    }
                    if (last < stageCount)
                        store(last, data, band);
                    s = last;
                }
                // The last run ends on the tile's core: each band goes out while it is in the cache.
                if (end == stageCount && !maskRender)
                    quantise(data, band.width, band.height, output, band.x - request.x, band.y - request.y,
                             request.histogram ? &local : nullptr);
            }
            resamplePending = false;
            quantised = end == stageCount && !maskRender;
            k = end;
        }
        // After the last stage the buffer is the tile's core (the padding has been used up).
        float* picture = inBuffer->data();
        if (maskRender) {
            // The mask replaces the picture: its coverage in every channel, not colour managed.
            for (size_t i = 0; i < size_t(tile.width) * tile.height; ++i)
                picture[i * 3] = picture[i * 3 + 1] = picture[i * 3 + 2] = maskPlane.data[i];
        }
        if (!quantised)
            quantise(picture, tile.width, tile.height, output, tile.x - request.x, tile.y - request.y,
                     request.histogram && !maskRender ? &local : nullptr);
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
    const int tileCount = tilesX * tilesY;
    std::atomic<int> tilesDone{0};
    const auto counted = [&](int task) {
        if (!work(task))
            return false;
        request.progressed(double(++tilesDone) / tileCount);
        return true;
    };
    const bool ok = request.progressed ? CTilePool::run(tileCount, counted, request.cancelled)
                                       : CTilePool::run(tileCount, work, request.cancelled);
    if (!ok)
        return request.cancelled && request.cancelled() ? ERenderStatus::Cancelled : ERenderStatus::Failed;
    for (auto& entry : stores)
        request.cache->insert(std::move(entry.second));
    return ERenderStatus::Ok;
}

} // namespace Qov
