/*
 * Turns a source picture and a parameter dictionary into pixels, output sizes, scaled rectangles,
 * output dictionaries and coordinate converters. Target is the front and TargetPrivate holds the
 * state. Setting parameters prepares a constant pipeline, and the other calls take a shared
 * snapshot of it, so a render keeps its own while the parameters change. The render calls meet in
 * renderRegion, which leaves behind the status and, for whole frames, the histogram and kept
 * pixels that later queries reuse while key and scale match. stateMutex covers short reads and
 * swaps, renderMutex a whole render, and the two are not held together.
 */
#include <Qov/Target.h>

#include "coordConverter.h"
#include "engineLog.h"
#include <QovPixelOperation/parameterReader.h>
#include "pipeline.h"
#include "renderer.h"
#include "targetPrivate.h"

#include <Qov/PixelData.h>
#include <Qov/Progress.h>
#include <Qov/TileImage.h>
#include <Qov/Value.h>

#include <algorithm>
#include <cmath>

namespace Qov {

namespace {

ValueArray numbers(std::initializer_list<double> values)
{
    ValueArray array;
    for (double v : values)
        array.Append(Value(v));
    return array;
}

// The caller's pixel buffer as the renderer's: 8- or 16-bit, RGB or gray.
bool outputBufferOf(PixelData& pixels, COutputBuffer& buffer)
{
    const int layout = pixels.SampleLayout();
    // Checked before anything is written, so on false the caller's COutputBuffer is unchanged.
    if (pixels.GetStatus() != PixelData::kStatusOK || !pixels.Buffer(0)
        || (layout != kSampleLayoutRGB && layout != kSampleLayoutGray))
        return false;
    buffer.sampleType = int(pixels.GetSampleType());
    buffer.layout = layout;
    buffer.width = pixels.Width();
    buffer.height = pixels.Height();
    buffer.strideBytes = pixels.Stride();
    // Borrowed, not copied: the render writes straight into the caller's memory, which must stay
    // alive until the call returns.
    buffer.data = pixels.Buffer(0);
    return true;
}

} // namespace

TargetPrivate::TargetPrivate(CRenderSourcePtr source_, std::string name_, int mode_, int filter_)
    : source(std::move(source_))
    , name(std::move(name_))
    , mode(mode_)
    , filter(filter_)
{
}

std::shared_ptr<const CPipeline> TargetPrivate::currentPipeline(Dictionary* paramsOut) const
{
    // Parameters and pipeline are copied under one lock so that they belong together. The returned
    // pointer keeps that pipeline alive after setParameters has replaced it.
    std::lock_guard<std::mutex> lock(stateMutex);
    if (paramsOut)
        *paramsOut = params;
    return pipeline;
}

bool TargetPrivate::setParameters(const Dictionary& newParams)
{
    CPrepareContext context;
    context.sourceWidth = source->width();
    context.sourceHeight = source->height();
    context.mode = mode;
    context.exifOrientation = source->exifOrientation();
    context.sourceIcc = &source->iccProfile();
    context.contentId = source->contentId();
    context.rawCamera = source->rawCamera();
    {
        // Only the lens is copied under the lock. The pipeline is built without it, so status and
        // size queries need not wait for the preparation.
        std::lock_guard<std::mutex> lock(stateMutex);
        context.lens = lens;
    }
    auto prepared = std::make_shared<const CPipeline>(newParams, context);
    std::lock_guard<std::mutex> lock(stateMutex);
    // Both are replaced under one lock, also when the parameters turn out invalid: the result
    // reports that, but the new dictionary and its pipeline are in force either way.
    params = newParams;
    pipeline = std::move(prepared);
    return pipeline->parametersValid();
}

void TargetPrivate::setLens(std::shared_ptr<const CalibrationModule::Correction> correction)
{
    Dictionary current;
    {
        // The lock ends before setParameters is called, which takes the same non-recursive mutex
        // and would otherwise deadlock. The rebuild is needed because a lens reaches the pipeline
        // only while it is being prepared.
        std::lock_guard<std::mutex> lock(stateMutex);
        lens = std::move(correction);
        current = params;
    }
    setParameters(current);
}

void TargetPrivate::setStatus(int code, const std::string& message)
{
    std::lock_guard<std::mutex> lock(stateMutex);
    // Replaces the previous outcome as a whole. The codes set here are 0 for success, 1 for
    // failure and 3 for cancelled; an empty message leaves the list empty.
    status.code = code;
    status.messages.clear();
    if (!message.empty())
        status.messages.push_back(message);
}

bool TargetPrivate::renderRegion(COutputBuffer& pixels, int scale, int x, int y, int width, int height,
                                 Progress* progress, bool wholeFrame, std::vector<uint8_t>* keep)
{
    Dictionary currentParams;
    // The request below holds only a raw pointer to the pipeline, so this local reference must
    // outlive the render.
    const std::shared_ptr<const CPipeline> prepared = currentPipeline(&currentParams);
    // Counts are taken for whole frames only; those of a region would replace the frame's
    // histogram with a partial one.
    const bool wantHistogram = wholeFrame && Parameters::flag(currentParams, "HistogramActive", false);
    CHistogram counts{};
    CRenderRequest request;
    request.source = source.get();
    request.pipeline = prepared.get();
    request.scale = scale;
    request.x = x;
    request.y = y;
    request.width = width;
    request.height = height;
    request.output = &pixels;
    if (progress) {
        request.cancelled = [progress] { return progress->TestCancel(); };
        // A whole frame is the work of its call; a region is a part of the caller's work, which
        // says itself how far it is.
        if (wholeFrame)
            request.progressed = [progress](double fraction) { progress->SetProgress(fraction); };
    }
    request.cache = &cache;
    request.histogram = wantHistogram ? &counts : nullptr;
    ERenderStatus result;
    {
        // Renders of one target share its stage cache and so run one after another. stateMutex
        // stays free meanwhile, so parameters can be changed and the status read during a long
        // render.
        std::lock_guard<std::mutex> lock(renderMutex);
        result = render(request);
    }
    if (result == ERenderStatus::Cancelled) {
        setStatus(3, "cancelled");
        return false;
    }
    if (result != ERenderStatus::Ok) {
        setStatus(1, "the render of target " + name + " failed (see the log)");
        return false;
    }
    setStatus(0, {});
    if (wantHistogram) {
        std::lock_guard<std::mutex> lock(stateMutex);
        histogram = counts;
        // The key comes from the pipeline that was rendered, not from the current one. If the
        // parameters changed meanwhile, the counts are stored under the old key and a lookup for
        // the new parameters does not match them.
        histogramKey = prepared->stageHash(prepared->pixelStages().size());
        histogramScale = scale;
        histogramValid = true;
    }
    // Whole 8-bit frames of scheduled processes and luminosity maps are kept for GetOutputImage.
    if (wholeFrame && pixels.sampleType == 1 && ((keep && pixels.layout == 9) || prepared->luminosityMap())) {
        std::vector<uint8_t> kept;
        if (keep && pixels.layout == 9) {
            kept = std::move(*keep);
        } else {
            // Rows are stored without padding, as GetOutputImage reads them back: a 100 pixel wide
            // RGB frame with a stride of 304 bytes is kept at 300 bytes a row.
            const size_t rowBytes = size_t(width) * pixels.channels();
            kept.resize(rowBytes * size_t(height));
            for (int row = 0; row < height; ++row)
                std::copy_n(pixels.data + size_t(row) * pixels.strideBytes, rowBytes,
                            kept.data() + rowBytes * size_t(row));
        }
        // Pixels, scale, size, layout and key change under one lock, so a reader never pairs new
        // pixels with an old description. The copying above is done before the lock is taken.
        std::lock_guard<std::mutex> lock(stateMutex);
        lastOutput = std::move(kept);
        lastScale = scale;
        lastSize = Size(width, height);
        lastLayout = pixels.layout;
        lastOutputKey = prepared->stageHash(prepared->pixelStages().size());
    }
    return true;
}

Target::Target(CRenderSourcePtr source, std::string name, int mode, const Dictionary& params, int filter,
               std::shared_ptr<const CalibrationModule::Correction> lens)
    : m_d(std::make_unique<TargetPrivate>(std::move(source), std::move(name), mode, filter))
{
    // Set directly rather than through setLens, so the pipeline is prepared once, with the lens in
    // it. From the next line on the pipeline is not null, which the other methods rely on.
    m_d->lens = std::move(lens);
    m_d->setParameters(params);
}

TargetPrivate::~TargetPrivate()
{
    // Gives back the one reference that GetOutputImage left with this object.
    if (outputImage)
        outputImage->Release();
}

// Defined here, where TargetPrivate is a complete type, because the unique_ptr has to delete it.
Target::~Target() = default;

int Target::Mode() const
{
    return m_d->mode;
}

const std::string& Target::Name() const
{
    return m_d->name;
}

bool Target::SetParameters(const Dictionary& params)
{
    return m_d->setParameters(params);
}

Dictionary Target::GetUserParameters() const
{
    Dictionary params;
    m_d->currentPipeline(&params);
    return params;
}

bool Target::ComputeOutputSize(Size& size) const
{
    return ComputeScaledOutputSize(0, size);
}

bool Target::ComputeScaledOutputSize(int scale, Size& size) const
{
    // A scale is a power-of-two exponent, 0 for full size and 3 for an eighth. The limit keeps
    // shifts by it in range; on false the size is left as it was.
    if (scale < 0 || scale > 30)
        return false;
    int width = 0;
    int height = 0;
    m_d->currentPipeline()->outputSize(scale, width, height);
    size = Size(width, height);
    return true;
}

bool Target::ComputeScaledOutputImage(COutputBuffer& pixels, int scale, Progress* progress)
{
    Size size;
    if (!ComputeScaledOutputSize(scale, size)) {
        // The size query itself does not touch the status, so the reason is recorded here for
        // GetError.
        m_d->setStatus(1, "scale out of range");
        return false;
    }
    return m_d->renderRegion(pixels, scale, 0, 0, size.Width(), size.Height(), progress, true);
}

bool Target::ComputeScaledDownOutputRect(int scale, const Rect& fullRect, Rect& scaledRect) const
{
    Size size;
    if (!ComputeScaledOutputSize(scale, size) || fullRect.IsEmpty())
        return false;
    // The rectangle is rounded outwards so that partly covered pixels are included: left and top
    // go down, right and bottom up. At scale 2, X 5 and width 6 give x0 = 5 >> 2 = 1 and x1 = (11
    // + 3) >> 2 = 3, so two output pixels. The 64-bit sums cannot overflow, and clamping cuts off
    // what lies outside the frame.
    const int64_t x0 = std::clamp<int64_t>(int64_t(fullRect.X()) >> scale, 0, size.Width());
    const int64_t y0 = std::clamp<int64_t>(int64_t(fullRect.Y()) >> scale, 0, size.Height());
    const int64_t step = int64_t(1) << scale;
    const int64_t x1 = std::clamp<int64_t>((int64_t(fullRect.X()) + fullRect.Width() + step - 1) >> scale, 0,
                                           size.Width());
    const int64_t y1 = std::clamp<int64_t>((int64_t(fullRect.Y()) + fullRect.Height() + step - 1) >> scale, 0,
                                           size.Height());
    // After clamping, a rectangle wholly outside the frame has no width or height left.
    if (x1 <= x0 || y1 <= y0)
        return false;
    scaledRect = Rect(int(x0), int(y0), int(x1 - x0), int(y1 - y0));
    return true;
}

bool Target::ComputeScaledOutputSubImage(COutputBuffer& pixels, int scale, const Rect& fullRect, Progress* progress)
{
    Rect scaled;
    if (!ComputeScaledDownOutputRect(scale, fullRect, scaled)) {
        m_d->setStatus(1, "the rectangle lies outside the output");
        return false;
    }
    Size size;
    ComputeScaledOutputSize(scale, size);
    // A rectangle that covers the full output counts as a whole frame, so it also reports progress
    // and can refresh the histogram and the kept pixels.
    const bool whole = scaled.X() == 0 && scaled.Y() == 0 && scaled.Width() == size.Width()
                       && scaled.Height() == size.Height();
    return m_d->renderRegion(pixels, scale, scaled.X(), scaled.Y(), scaled.Width(), scaled.Height(), progress, whole);
}

Dictionary Target::GetOutputParams(int scale, bool reserved)
{
    (void)reserved;
    Dictionary params;
    const std::shared_ptr<const CPipeline> prepared = m_d->currentPipeline(&params);
    Dictionary out;
    const CAffine& map = prepared->outputToSource();
    // GetCoordConverterFromOutputParams reads these six numbers back by position, so the order
    // must stay the same in both places.
    out.SetValueForKey("GeometryMap", Value(numbers({map.a, map.b, map.c, map.d, map.tx, map.ty})));
    // Written as text and compared as text when a converter is made from this dictionary.
    out.SetValueForKey("GeometryHash", Value(std::to_string(prepared->geometryHash())));
    out.SetValueForKey("InputImageSize", Value(numbers({double(m_d->source->width()), double(m_d->source->height())})));
    out.SetValueForKey("OutputImageSize",
                       Value(numbers({double(prepared->outputWidth()), double(prepared->outputHeight())})));
    if (Parameters::flag(params, "AutoCropCalculations", false)) {
        const auto& crop = prepared->automaticCrop();
        out.SetValueForKey("CropRectAuto", Value(numbers({crop[0], crop[1], crop[2], crop[3]})));
    }
    if (Parameters::flag(params, "HistogramActive", false)) {
        const uint64_t key = prepared->stageHash(prepared->pixelStages().size());
        bool have = false;
        CHistogram counts{};
        {
            std::lock_guard<std::mutex> lock(m_d->stateMutex);
            // Stored counts serve only if they come from the same pipeline hash and the same
            // scale. They are copied under the same lock as the test, so a render ending in
            // between cannot swap them.
            have = m_d->histogramValid && m_d->histogramKey == key && m_d->histogramScale == scale;
            counts = m_d->histogram;
        }
        if (!have) {
            // Count on a render at that scale.
            Size size;
            ComputeScaledOutputSize(scale, size);
            // The pixels are thrown away; only the counts matter. Three bytes a pixel means
            // 36,000,000 bytes for a 4000 by 3000 output.
            std::vector<uint8_t> scratch(size_t(size.Width()) * size.Height() * 3);
            COutputBuffer buffer{1, 9, size.Width(), size.Height(), size_t(size.Width()) * 3, scratch.data()};
            // Passing true for the whole frame is what makes renderRegion count. This render also
            // sets the target's status, and if it fails HistogramData is left out of the result.
            if (m_d->renderRegion(buffer, scale, 0, 0, size.Width(), size.Height(), nullptr, true)) {
                std::lock_guard<std::mutex> lock(m_d->stateMutex);
                counts = m_d->histogram;
                have = m_d->histogramValid;
            }
        }
        if (have) {
            Dictionary data;
            uint32_t peak = 0;
            const char* names[3] = {"Red", "Green", "Blue"};
            for (int c = 0; c < 3; ++c) {
                int32_t values[256];
                for (int i = 0; i < 256; ++i) {
                    // Counts are unsigned 32-bit but are handed over as signed, so larger ones are
                    // capped at 0x7fffffff instead of turning negative. The peak is taken over all
                    // three channels and capped the same way below.
                    values[i] = int32_t(std::min<uint32_t>(counts[c][i], 0x7fffffff));
                    peak = std::max(peak, counts[c][i]);
                }
                // Each channel is a block of 256 values of 4 bytes, 1024 bytes in the machine's
                // byte order.
                data.SetValueForKey(names[c], Value(ByteArray(values, sizeof(values))));
            }
            data.SetValueForKey("Peak", Value(int32_t(std::min<uint32_t>(peak, 0x7fffffff))));
            out.SetValueForKey("HistogramData", Value(data));
        }
    }
    return out;
}

bool Target::EnsurePrepared(int scale)
{
    if (scale < 0)
        return false;
    const std::shared_ptr<const CPipeline> prepared = m_d->currentPipeline();
    int level = 0;
    double footprint = 1.0;
    // Selects the source level for the current geometry and this scale; asking for that level is
    // the whole preparation, and nothing is rendered.
    chooseLevel(prepared->outputToSource(), scale, m_d->source->levelCount(), level, footprint);
    return m_d->source->level(level).memory != nullptr;
}

CEngineStatus Target::GetError(int scale, Progress* progress) const
{
    (void)scale;
    std::lock_guard<std::mutex> lock(m_d->stateMutex);
    CEngineStatus status = m_d->status;
    // A pending cancel is reported only over a successful status, so a recorded failure is not
    // hidden. Just the copy is changed; the stored status stays as it is.
    if (status.code == 0 && progress && progress->TestCancel())
        status = {3, {"cancelled"}};
    return status;
}

std::unique_ptr<ICoordConverter> Target::GetCoordConverterFromOutputParams(const Dictionary& outputParams) const
{
    const ValueArray map = outputParams.GetValueForKey("GeometryMap").AsValueArray();
    const ValueArray input = outputParams.GetValueForKey("InputImageSize").AsValueArray();
    const ValueArray output = outputParams.GetValueForKey("OutputImageSize").AsValueArray();
    // The dictionary comes from the caller, so the counts are checked before the elements are
    // indexed.
    if (map.Count() != 6 || input.Count() != 2 || output.Count() != 2)
        return nullptr;
    CAffine affine;
    affine.a = map[0].AsDouble();
    affine.b = map[1].AsDouble();
    affine.c = map[2].AsDouble();
    affine.d = map[3].AsDouble();
    affine.tx = map[4].AsDouble();
    affine.ty = map[5].AsDouble();
    if (input[0].AsDouble() <= 0 || input[1].AsDouble() <= 0)
        return nullptr;
    // The optical corrections are not in the dictionary: they come from the current pipeline when
    // the dictionary was made from the same geometry.
    const std::shared_ptr<const CPipeline> prepared = m_d->currentPipeline();
    const bool sameGeometry = outputParams.GetValueForKey("GeometryHash").AsString()
                              == std::to_string(prepared->geometryHash());
    // With another geometry the affine map from the dictionary still applies, but the current lens
    // warp would not fit it and is left out.
    const CLensWarp* warp = sameGeometry ? prepared->sourceWarp() : nullptr;
    // The warp is a raw pointer obtained from the pipeline, so the converter also receives a share
    // of that pipeline to keep it alive when the parameters change later.
    return std::make_unique<CCoordConverter>(affine, input[0].AsDouble(), input[1].AsDouble(), output[0].AsDouble(),
                                             output[1].AsDouble(), warp, warp ? prepared : nullptr);
}

bool Target::ComputeScaledOutputImage(PixelData& pixels, int scale, Progress* progress)
{
    COutputBuffer buffer;
    // An unusable buffer ends the call with status 1 before any rendering; otherwise the
    // COutputBuffer overload does the work.
    if (!outputBufferOf(pixels, buffer)) {
        m_d->setStatus(1, "the pixel buffer is not usable for a render");
        return false;
    }
    return ComputeScaledOutputImage(buffer, scale, progress);
}

bool Target::ComputeScaledOutputSubImage(PixelData& pixels, int scale, const Rect& fullRect, Progress* progress)
{
    COutputBuffer buffer;
    if (!outputBufferOf(pixels, buffer)) {
        m_d->setStatus(1, "the pixel buffer is not usable for a render");
        return false;
    }
    return ComputeScaledOutputSubImage(buffer, scale, fullRect, progress);
}

// Tries the cached image first, then the kept pixels, then a new render. The target holds the
// reference to the result: a later call with other parameters or another scale releases it, and so
// does the target's destruction.
TileImage* Target::GetOutputImage(int scale)
{
    Size size;
    if (!ComputeScaledOutputSize(scale, size))
        return nullptr;
    const std::shared_ptr<const CPipeline> prepared = m_d->currentPipeline();
    const uint64_t key = prepared->stageHash(prepared->pixelStages().size());
    {
        std::lock_guard<std::mutex> lock(m_d->stateMutex);
        if (m_d->outputImage && m_d->outputImageKey == key && m_d->outputImageScale == scale)
            return m_d->outputImage;
    }
    // The kept output of the last whole render when it is of these parameters, else a new render.
    std::vector<uint8_t> pixels;
    int layout = 9;
    {
        std::lock_guard<std::mutex> lock(m_d->stateMutex);
        // The size is compared as well as key and scale, because the bytes are read below as
        // tightly packed rows of exactly this size.
        if (!m_d->lastOutput.empty() && m_d->lastScale == scale && m_d->lastOutputKey == key && m_d->lastSize == size) {
            pixels = m_d->lastOutput;
            layout = m_d->lastLayout;
        }
    }
    if (pixels.empty()) {
        // A luminosity map is rendered as gray with one byte a pixel, anything else as RGB with
        // three.
        layout = prepared->luminosityMap() ? 1 : 9;
        const int channels = layout == 1 ? 1 : 3;
        pixels.resize(size_t(size.Width()) * size.Height() * channels);
        COutputBuffer buffer{1, layout, size.Width(), size.Height(), size_t(size.Width()) * channels, pixels.data()};
        if (!m_d->renderRegion(buffer, scale, 0, 0, size.Width(), size.Height(), nullptr, true))
            return nullptr;
    }
    void* data = pixels.data();
    // The view only borrows the local vector, so it is of use just within this call.
    const auto view = PixelData::CreateNoOwnership(&data, 1, kSampleTypeUInt8,
                                                   layout == 1 ? kSampleLayoutGray : kSampleLayoutRGB, size.Width(),
                                                   size.Height(), size_t(size.Width()) * (layout == 1 ? 1 : 3));
    TileImage* image = view ? TileImage::Create(*view) : nullptr;
    if (!image)
        return nullptr;
    std::lock_guard<std::mutex> lock(m_d->stateMutex);
    // The old image is released only once a new one exists, so a failed render or creation leaves
    // the cached image in place.
    if (m_d->outputImage)
        m_d->outputImage->Release();
    m_d->outputImage = image;
    m_d->outputImageKey = key;
    m_d->outputImageScale = scale;
    return image;
}

std::vector<uint8_t> Target::LastOutput(int& scale, Size& size) const
{
    std::lock_guard<std::mutex> lock(m_d->stateMutex);
    // Scale and size are read under the same lock as the pixels, so the three match. Until a whole
    // frame has been kept, the scale is -1 and the result is empty.
    scale = m_d->lastScale;
    size = m_d->lastSize;
    return m_d->lastOutput;
}

} // namespace Qov
