#pragma once

// A render target: one set of parameters over an agent's image, rendered at any scale (scale n:
// each side of the full-resolution output divided by 2^n, floored). A target keeps its parameters
// until they are replaced and its caches across parameter changes. Its calls may come from
// several threads; renders of one target run one at a time.

#include <Qov/CalibrationModule.h>
#include <Qov/CorrectionEngineExport.h>
#include <Qov/Dictionary.h>
#include <Qov/OutputBuffer.h>
#include <Qov/Rect.h>
#include <Qov/RenderSource.h>
#include <Qov/Size.h>

#include <memory>
#include <string>
#include <vector>

namespace Qov {

class PixelData;
class Progress;
class TileImage;

// Coordinate spaces of a converter.
QOVCORRECTIONENGINE_EXPORT extern const char* const kInputImage;       // source pixels, full size
QOVCORRECTIONENGINE_EXPORT extern const char* const kOutputImage;      // output pixels, full size
QOVCORRECTIONENGINE_EXPORT extern const char* const kLocalCorrections; // source as fractions 0..1

class QOVCORRECTIONENGINE_EXPORT ICoordConverter
{
public:
    virtual ~ICoordConverter();
    // Maps a point between two spaces. False for an unknown space or a map that cannot be inverted.
    virtual bool Project(const char* fromSpace, double x, double y, const char* toSpace, double& xOut,
                         double& yOut) const = 0;
    // The nearest point of `space` that holds picture (inside the source, or inside the output).
    // False for an unknown space.
    virtual bool Refine(const char* space, double x, double y, double& xOut, double& yOut) const = 0;
};

// Status of a target: code 0 no error, 1 failure (messages say why), 3 cancelled.
struct CEngineStatus
{
    int code = 0;
    std::vector<std::string> messages;
};

class TargetPrivate;

class QOVCORRECTIONENGINE_EXPORT Target final
{
public:
    ~Target();
    Target(const Target&) = delete;
    Target& operator=(const Target&) = delete;

    int Mode() const;
    const std::string& Name() const;
    // Replaces the parameters. False when a value was unusable (that group stays neutral).
    bool SetParameters(const Dictionary& params);
    Dictionary GetUserParameters() const;

    bool ComputeOutputSize(Size& size) const;
    bool ComputeScaledOutputSize(int scale, Size& size) const;
    // Renders the whole output at `scale` into `pixels`, which must have exactly that size.
    // False on a wrong buffer or when `progress` cancels (GetError then says which).
    bool ComputeScaledOutputImage(COutputBuffer& pixels, int scale, Progress* progress = nullptr);
    // `fullRect` in full-resolution output pixels -> the rectangle at `scale` that covers it
    // (clipped to the output). False when nothing is left.
    bool ComputeScaledDownOutputRect(int scale, const Rect& fullRect, Rect& scaledRect) const;
    // Renders the part of the output at `scale` that covers `fullRect` (see above); equal, pixel
    // for pixel, to the same part of ComputeScaledOutputImage at that scale.
    bool ComputeScaledOutputSubImage(COutputBuffer& pixels, int scale, const Rect& fullRect,
                                     Progress* progress = nullptr);
    // The same into a framework pixel buffer (sample type 1, 2 or 4; layout 9 RGB or 1 gray).
    bool ComputeScaledOutputImage(PixelData& pixels, int scale, Progress* progress = nullptr);
    bool ComputeScaledOutputSubImage(PixelData& pixels, int scale, const Rect& fullRect, Progress* progress = nullptr);
    // The whole output at `scale` as an 8-bit image (gray for a luminosity map, else RGB): the
    // last whole render of the current parameters when one was kept (scheduled processes,
    // luminosity maps), else a new render. The target owns the image (Retain it to keep it past
    // the next call or the target's end); null when the render fails.
    TileImage* GetOutputImage(int scale);
    // "HistogramData" {"Peak", "Red", "Green", "Blue": 256 int32 counts} when "HistogramActive",
    // "CropRectAuto" {x, y, w, h} when "AutoCropCalculations", and the geometry a coordinate
    // converter is made from. May render at `scale` to count the histogram.
    Dictionary GetOutputParams(int scale, bool reserved = false);
    // Makes sure everything a render at `scale` reads is built (the pyramid level).
    bool EnsurePrepared(int scale);
    CEngineStatus GetError(int scale, Progress* progress = nullptr) const;
    // A converter for the geometry recorded in `outputParams` (from GetOutputParams); null when
    // the dictionary holds none.
    std::unique_ptr<ICoordConverter> GetCoordConverterFromOutputParams(const Dictionary& outputParams) const;

    // The last whole-output render of a scheduled process (8-bit RGB, stride width * 3) and its
    // scale; empty before one.
    std::vector<uint8_t> LastOutput(int& scale, Size& size) const;

private:
    friend class Agent;
    friend class AgentPrivate;
    friend class CStripRenderer;
    Target(CRenderSourcePtr source, std::string name, int mode, const Dictionary& params, int filter,
           std::shared_ptr<const CalibrationModule::Correction> lens);
    std::unique_ptr<TargetPrivate> m_d;
};

} // namespace Qov
