/*
 * Answers two questions about a picture's geometry: how large the processed image is, and where
 * points fall between source and output. Both copy the side's parameters under its read lock, then
 * take an engine target from the target cache, which completes the parameters before handing them
 * over. The size question reaches a target only after two cheaper answers fail: the last rendered
 * size, if the geometry still matches, and a size remembered under the geometry's hash and text.
 * Projection remembers nothing and sets up its target on each call. Targets belong to the cache,
 * so a returned pointer must not be used after the cache is gone.
 */
#include "GeometryHelpers.h"

#include "job/IQovAgentProvider.h"
#include "job/RenderSide.h"

#include <correctionEngine/CEutils.h>
#include <loggerSupport/qovLog.h>

#include <Qov/Target.h>

#include <QReadLocker>

#include <array>

namespace {

// The geometry's string form, and so the filing of remembered sizes, is built from all nine keys.
// A parameter missing here cannot tell two remembered sizes apart.
const std::array<const char*, 9> kGeometryKeys = {"OutputOrientation",  "CropRect",        "FramingOutside",
                                                  "FramingScaleFactor", "FrameID",         "KeystoningHorizon",
                                                  "ActiveCorrectionID", "DCVCustomActive", "NoiseCustomActive"};

// The image's kind, options and orientation take part in the completion, so the same dictionary
// can yield different target parameters for different images.
Qov::Dictionary completed(const GeometryImageInfo& image, const Qov::Dictionary& parameters)
{
    return CeUtils::enableVQCorrections(parameters, image.kind, image.processingOptions,
                                        ImageOrientation(image.imageOrientation));
}

// The copy is made before the locker releases, so callers work on a stable dictionary and hold no
// lock while the engine computes.
Qov::Dictionary parametersOf(const RenderSide& side)
{
    QReadLocker locker(&side.lock);
    return side.parameters;
}

// Two absent values are equal, but an absent one differs from a present one, even if the present
// one holds the default. Callers that want defaults ignored must strip them from both dictionaries
// first.
bool sameValue(const Qov::Dictionary& a, const Qov::Dictionary& b, const char* key)
{
    const Qov::Value& first = a.GetValueForKey(key);
    const Qov::Value& second = b.GetValueForKey(key);
    if (!first.IsValid() || !second.IsValid())
        return first.IsValid() == second.IsValid();
    return first == second;
}

} // namespace

CProcessEngineTargetCache::CProcessEngineTargetCache(IQovAgentProvider* provider)
    : m_provider(provider)
{
}

CProcessEngineTargetCache::~CProcessEngineTargetCache()
{
    // Without a provider no target could have been added, since getTarget returns early, so there
    // is nothing to remove.
    if (m_provider) {
        for (Qov::Target* target : std::as_const(m_targets))
            m_provider->removeTarget(target);
    }
    m_targets.clear();
}

Qov::Target* CProcessEngineTargetCache::getTarget(const GeometryImageInfo& image, const Qov::Dictionary& parameters,
                                                  int mode)
{
    ASSERT_X_RETURN_VALUE(m_provider, "Bug!!!", nullptr);
    const Qov::Dictionary full = completed(image, parameters);
    // One target is kept per mode, so a second request for a mode re-parameterises the object an
    // earlier caller received. Finish with a target before asking for the same mode again.
    Qov::Target* target = m_targets.value(static_cast<unsigned>(mode), nullptr);
    if (!target) {
        target = m_provider->addTarget(mode, full);
        ASSERT(target);
        if (target)
            m_targets.insert(static_cast<unsigned>(mode), target);
    } else if (target->Mode() == mode) {
        ASSERT_X(target->SetParameters(full),
                 "Cannot set parameters: " << QString::fromStdString(full.OrderedStringRepr(std::string())));
    } else {
        ASSERT_X(false, "Cached target must be valid, mode must be the same: actual mode = "
                            << target->Mode() << ", expected mode = " << mode);
    }
    ASSERT(target);
    return target;
}

Qov::Dictionary geometryParameters(const Qov::Dictionary& parameters)
{
    Qov::Dictionary geometry;
    for (const char* key : kGeometryKeys) {
        const Qov::Value& value = parameters.GetValueForKey(key);
        if (value.IsValid())
            geometry.SetValueForKey(key, value);
    }
    return geometry;
}

bool geometryDiffers(const Qov::Dictionary& a, const Qov::Dictionary& b)
{
    if (a.IsEqualTo(b))
        return false;
    for (const char* key : {"OutputOrientation", "CropRect", "KeystoningHorizon", "ActiveCorrectionID",
                            "FramingOutside", "FramingScaleFactor"}) {
        if (!sameValue(a, b, key))
            return true;
    }
    // Looking at the first dictionary is enough, because the loop has already established that
    // FramingOutside is the same in both. FrameID counts only when that value reads as true: with
    // framing off or absent, two different frames are still the same geometry.
    const Qov::Value& framing = a.GetValueForKey("FramingOutside");
    bool ok = false;
    const bool framed = framing.IsValid() && framing.AsBool(&ok) && ok;
    return framed && !sameValue(a, b, "FrameID");
}

unsigned geometryKey(const Qov::Dictionary& geometry)
{
    // An empty dictionary is hashed as the text "0", whose single byte gives the key 48.
    const std::string text = geometry.GetKeys().empty() ? std::string("0") : geometry.StringRepr();
    unsigned h = 0;
    for (const char byte : text) {
        // Shifts in four bits per byte: "ab" gives 97, then 97 * 16 + 98 = 1650. Bytes from 0x80
        // up count as negative (0xE9 adds -23), and the unsigned sum wraps.
        h = h * 16 + static_cast<unsigned>(static_cast<int>(static_cast<signed char>(byte)));
        // Folds bits 28 to 31 back into bits 5 to 8 before the mask drops them, so early
        // characters of a long text still influence the key. The mask also keeps the next
        // multiplication by 16 within 32 bits.
        h ^= (h >> 23) & 0x1E0u;
        h &= 0x0FFFFFFFu;
    }
    return h;
}

// A null key function falls back to geometryKey. Each size is inserted at cost 1, so the cache's
// limit is a number of entries.
CProcessEngineGeometryCalculator::CProcessEngineGeometryCalculator(KeyFunction key)
    : m_key(key ? key : &geometryKey)
    , m_sizes(kMaxCachedSizes)
{
}

Qov::Size CProcessEngineGeometryCalculator::getSizeOfProcessedImage(const GeometryImageInfo& image,
                                                                    const RenderSide& side,
                                                                    CProcessEngineTargetCache& cache)
{
    Qov::Size size;
    Qov::Dictionary lastParameters;
    {
        // Size and parameters are read under one lock, so they belong to the same render.
        QReadLocker locker(&side.lock);
        size = Qov::Size(side.lastSize.width(), side.lastSize.height());
        lastParameters = side.lastParameters;
    }
    const Qov::Dictionary geometry = geometryParameters(parametersOf(side));
    const ImageOrientation orientation(image.imageOrientation);
    // A side with no rendered size yet fails the first test. Defaults are stripped from both
    // dictionaries so that a key written out with its default value does not force a computation.
    if (size.Width() >= 1 && size.Height() >= 1
        && !geometryDiffers(
            CeUtils::removeDefaultParameters(lastParameters, image.kind, image.processingOptions, orientation),
            CeUtils::removeDefaultParameters(geometry, image.kind, image.processingOptions, orientation)))
        return size;

    const unsigned key = m_key(geometry);
    const std::string geometryText = geometry.StringRepr();
    // The hash only finds the entry; the text decides. On a collision this counts as a miss, and
    // the insert below replaces the other geometry's size.
    if (CachedSize* cached = m_sizes.object(key); cached && cached->geometry == geometryText)
        return cached->size;

    Qov::Size answer = size;
    Qov::Target* target = cache.getTarget(image, parametersOf(side), 1);
    Qov::Size computed;
    if (target && target->ComputeOutputSize(computed)) {
        // Only a successful computation is remembered. After a failure the last rendered size is
        // returned and the next call tries again.
        answer = computed;
        ++m_computedSizes;
        m_sizes.insert(key, new CachedSize{geometryText, computed}, 1);
    } else {
        ASSERT(target);
        ASSERT(false);
    }
    // The parameters changed while the engine computed: answer for the new ones.
    if (geometryDiffers(geometryParameters(parametersOf(side)), geometry))
        return getSizeOfProcessedImage(image, side, cache);
    return answer;
}

QList<QPointF> CProcessEngineGeometryCalculator::projectPointCoordinates(const GeometryImageInfo& image,
                                                                         const RenderSide& side,
                                                                         const std::string& from, const std::string& to,
                                                                         CProcessEngineTargetCache& cache,
                                                                         const QList<QPointF>& points, bool refine)
{
    const Qov::Dictionary parameters = parametersOf(side);
    // Mode 2 keeps this target apart from the mode 1 target used for sizes, so neither question
    // changes the other's parameters.
    Qov::Target* target = cache.getTarget(image, parameters, 2);
    if (!target)
        return {};
    // Points map through the geometry alone: the picture's pixels are not converted for it.
    const std::unique_ptr<Qov::ICoordConverter> converter =
        target->GetCoordConverterFromOutputParams(target->GetOutputParams(0, false));
    if (!converter)
        return {};
    return projectPoints(converter.get(), points, from, to, refine);
}

QList<QPointF> CProcessEngineGeometryCalculator::projectPointCoordinates(const GeometryImageInfo& image,
                                                                         const RenderSide& side, bool inputToOutput,
                                                                         CProcessEngineTargetCache& cache,
                                                                         const QList<QPointF>& points, bool refine)
{
    const std::string input = Qov::kInputImage;
    const std::string output = Qov::kOutputImage;
    return projectPointCoordinates(image, side, inputToOutput ? input : output, inputToOutput ? output : input, cache,
                                   points, refine);
}

QList<QPointF> CProcessEngineGeometryCalculator::projectPoints(const Qov::ICoordConverter* converter,
                                                               const QList<QPointF>& points, const std::string& from,
                                                               const std::string& to, bool refine)
{
    QList<QPointF> result;
    if (!converter)
        return result;
    ASSERT(!points.isEmpty());
    ASSERT(!from.empty());
    ASSERT(!to.empty());
    result.reserve(points.size());
    for (const QPointF& point : points) {
        double x = 0;
        double y = 0;
        bool ok = converter->Project(from.c_str(), point.x(), point.y(), to.c_str(), x, y);
        if (refine)
            ok = converter->Refine(to.c_str(), x, y, x, y);
        if (!ok) {
            LOG_W("Converter projection error from \"" << QString::fromStdString(from) << "\" to \""
                                                       << QString::fromStdString(to) << "\"");
            // Points already projected are dropped too, so a non-empty result always matches the
            // input index by index.
            result.clear();
            return result;
        }
        result.append(QPointF(x, y));
    }
    return result;
}
