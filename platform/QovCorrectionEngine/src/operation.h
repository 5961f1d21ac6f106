#pragma once

// The contract of one renderer operation (one correction group). An operation parses its part of
// the parameter dictionary once per change into a typed record (prepare), says whether it changes
// anything (isNeutral), and then either changes the geometry (a size and an affine map from its
// output to its input, in full-resolution pixels), or processes tiles of float linear RGB, or both.
//
// Required: name, prepare, isNeutral, hashParameters.
// Optional, with defaults: outputSize/outputToInput (geometry: identity), hints (no overlap, one
//   buffer), process (copies in to out), processesRowPlanes/processRowPlanes (not offered).
//
// Geometry operations are composed into one map before any pixel is read, so the pipeline resamples
// the source once, whatever the number of geometry operations.

#include <Qov/CalibrationModule.h>
#include <Qov/Dictionary.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Qov {

struct CRawCamera;

// out -> in: x_in = a*x + b*y + tx, y_in = c*x + d*y + ty (continuous pixel coordinates; pixel i
// covers [i, i+1)).
struct CAffine
{
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    void map(double x, double y, double& xOut, double& yOut) const
    {
        xOut = a * x + b * y + tx;
        yOut = c * x + d * y + ty;
    }
    // The map that applies `outer` first, then `inner`: result(p) = inner(outer(p)).
    static CAffine chain(const CAffine& outer, const CAffine& inner)
    {
        CAffine r;
        r.a = inner.a * outer.a + inner.b * outer.c;
        r.b = inner.a * outer.b + inner.b * outer.d;
        r.c = inner.c * outer.a + inner.d * outer.c;
        r.d = inner.c * outer.b + inner.d * outer.d;
        r.tx = inner.a * outer.tx + inner.b * outer.ty + inner.tx;
        r.ty = inner.c * outer.tx + inner.d * outer.ty + inner.ty;
        return r;
    }
    bool inverted(CAffine& out) const
    {
        const double det = a * d - b * c;
        if (det == 0)
            return false;
        out.a = d / det;
        out.b = -b / det;
        out.c = -c / det;
        out.d = a / det;
        out.tx = -(out.a * tx + out.b * ty);
        out.ty = -(out.c * tx + out.d * ty);
        return true;
    }
};

struct CSizeF
{
    double width = 0;
    double height = 0;
};

// What an operation may need to know about the image while preparing.
struct CPrepareContext
{
    int sourceWidth = 0; // full-resolution source, before any geometry
    int sourceHeight = 0;
    int mode = 2;                 // correction mode of the target (1 full, 2 preview, 3 thumbnails)
    uint32_t exifOrientation = 1; // the file's own orientation, 1..8
    const std::vector<uint8_t>* sourceIcc = nullptr;
    // The optical corrections of the agent's calibration module for this shot; null without one.
    std::shared_ptr<const CalibrationModule::Correction> lens;
    // Identity of the picture's content (CRenderSource::contentId): the same photo opened twice has
    // the same one, so seeded effects (grain) come out the same.
    uint64_t contentId = 0;
    // The camera's colour data when the source is a camera raw; null otherwise.
    const CRawCamera* rawCamera = nullptr;
};

class CLensWarp;

// How the scheduler must cut tiles for an operation at the current scale.
struct CTileHints
{
    int overlapPx = 0;        // pixels of input needed around each output pixel
    float memoryFactor = 1.f; // tile-sized buffers the operation needs
    int alignment = 1;
};

// The mask output channel of one tile: a coverage 0..1 per pixel of the tile's core (the pixels the
// render delivers, frame coordinates at the render scale), zero at the start. Present only in a
// render of a mask ("RasterizationMaskArray"); the operation that owns the named local adjustment
// writes its coverage there, and the renderer outputs it instead of the picture.
struct CMaskPlane
{
    float* data = nullptr;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    size_t stride = 0; // in floats

    float* row(int r) const { return data + size_t(r) * stride; }
};

// A tile of float RGB, interleaved. x, y: position of the first pixel in the output frame at the
// render scale; stride in floats.
struct CFloatTile
{
    float* data = nullptr;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    size_t stride = 0;
    CMaskPlane* mask = nullptr; // output tiles of a mask render only

    float* row(int r) const { return data + size_t(r) * stride; }
};

// Facts about the render a tile belongs to; same for every tile of one render.
struct CRenderContext
{
    int scale = 0;      // output pixels are 2^scale full-resolution pixels wide
    int frameWidth = 0; // output frame at this scale
    int frameHeight = 0;
    uint64_t imageId = 0;
    // The local adjustment whose mask is the output ("RasterizationMaskArray"); empty for none.
    std::string maskId;
};

// Incremental 64-bit FNV-1a, for parameter hashes.
class CHasher
{
public:
    void add(const void* data, size_t size)
    {
        const auto* bytes = static_cast<const uint8_t*>(data);
        for (size_t i = 0; i < size; ++i) {
            m_value ^= bytes[i];
            m_value *= 1099511628211ull;
        }
    }
    template <typename T>
    void add(const T& value)
    {
        add(&value, sizeof(T));
    }
    void add(const std::string& text)
    {
        add(text.data(), text.size());
        add(text.size());
    }
    void add(const std::vector<uint8_t>& bytes)
    {
        add(bytes.data(), bytes.size());
        add(bytes.size());
    }
    uint64_t value() const { return m_value; }

private:
    uint64_t m_value = 14695981039346656037ull;
};

class IOperation
{
public:
    virtual ~IOperation() = default;

    // Required: a short name for logs.
    virtual const char* name() const = 0;
    // Required: parses the keys of this group (a missing key is the control's default). Called on
    // the thread that sets the parameters, never during a render of the same pipeline. False when a
    // value is unusable; the operation is then neutral and the reason has been logged.
    virtual bool prepare(const Dictionary& params, const CPrepareContext& context) = 0;
    // Required: true when the operation changes nothing; the pipeline then skips it.
    virtual bool isNeutral() const = 0;
    // Required: feeds everything that changes this operation's result into the hasher.
    virtual void hashParameters(CHasher& hasher) const = 0;

    // Optional (geometry): true when the operation changes size or coordinates.
    virtual bool changesGeometry() const { return false; }
    // Optional (geometry): output size at full resolution for an input of `input` pixels.
    virtual CSizeF outputSize(const CSizeF& input) const { return input; }
    // Optional (geometry): map from output to input coordinates (full resolution).
    virtual CAffine outputToInput(const CSizeF& input) const
    {
        (void)input;
        return {};
    }
    // Optional (geometry): where this operation's input lies in the source (input -> source, full
    // resolution), told by the pipeline before it composes this operation's own map.
    virtual void setInputToSource(const CAffine& inputToSource) { (void)inputToSource; }
    // Optional (geometry, first operation only): a non-affine map from the corrected picture to
    // the stored pixels, per channel, with a gain (lens corrections); null for none.
    virtual const CLensWarp* sourceWarp() const { return nullptr; }

    // Optional (pixels): tiling needs at `scale`.
    virtual CTileHints hints(int scale) const
    {
        (void)scale;
        return {};
    }
    // Optional (pixels): `in` covers `out` grown by hints().overlapPx on every side. Pure
    // arithmetic; called on worker threads, concurrently, for different tiles. False: failure.
    virtual bool process(const CFloatTile& in, CFloatTile& out, const CRenderContext& context) const;
    // Optional (pixels, per-pixel stages): true when processRowPlanes() is offered, so that the
    // renderer can split a row into planes once for a run of such stages and join it once after.
    virtual bool processesRowPlanes() const { return false; }
    // Optional (pixels, processesRowPlanes()): what process() does in place to the `width` pixels of
    // the row at (x, y) in the frame (render scale), given as separate red, green and blue rows:
    // the same values bit for bit. Called on worker threads, concurrently.
    virtual void processRowPlanes(float* r, float* g, float* b, int x, int y, int width,
                                  const CRenderContext& context) const
    {
        (void)r;
        (void)g;
        (void)b;
        (void)x;
        (void)y;
        (void)width;
        (void)context;
    }
    // Optional (masks): true when this operation writes the coverage of local adjustment `id` into
    // out.mask during process().
    virtual bool drawsMask(const std::string& id) const
    {
        (void)id;
        return false;
    }
    // Optional: the keys the last prepare() looked up when it recorded them itself (in a log of its
    // own, which hides them from the pipeline's); empty otherwise.
    virtual std::vector<std::string> keysRead() const { return {}; }
};

} // namespace Qov
