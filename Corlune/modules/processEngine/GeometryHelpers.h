#pragma once

// Synchronous geometry questions about the open image, answered on the
// caller's thread from targets of a separate agent, so they never wait for
// a render: the size of the processed picture and the projection of points
// between source and output. The target cache keeps one target per mode and
// only re-parameterises it; the calculator remembers sizes by geometry.

#include <correctionEngine/CEImageKind.h>

#include <Qov/Dictionary.h>
#include <Qov/Size.h>

#include <QCache>
#include <QList>
#include <QMap>
#include <QPointF>
#include <QString>

#include <string>

class IQovAgentProvider;
struct RenderSide;

namespace Qov {
class ICoordConverter;
class Target;
} // namespace Qov

// What the engine needs to know about the image to complete a parameter
// dictionary (enableVQCorrections).
struct GeometryImageInfo
{
    CeUtils::ImageKind kind;
    uint32_t processingOptions = 0;
    int imageOrientation = 1;
};

class CProcessEngineTargetCache
{
public:
    // provider: the geometry agent's provider, not owned; outlives the cache.
    explicit CProcessEngineTargetCache(IQovAgentProvider* provider);
    // Removes the cached targets from the agent, in ascending mode order.
    ~CProcessEngineTargetCache();
    CProcessEngineTargetCache(const CProcessEngineTargetCache&) = delete;
    CProcessEngineTargetCache& operator=(const CProcessEngineTargetCache&) = delete;

    // The target of that mode set up with the completed parameters; null when
    // the agent cannot make one (retried at the next request).
    Qov::Target* getTarget(const GeometryImageInfo& image, const Qov::Dictionary& parameters, int mode);

private:
    IQovAgentProvider* m_provider;
    QMap<unsigned, Qov::Target*> m_targets;
};

// The keys that decide the geometry, each copied when present.
Qov::Dictionary geometryParameters(const Qov::Dictionary& parameters);
// Whether the two parameter sets give a different geometry.
bool geometryDiffers(const Qov::Dictionary& a, const Qov::Dictionary& b);
// The 28-bit string hash of the geometry parameters' string form.
unsigned geometryKey(const Qov::Dictionary& geometry);

class CProcessEngineGeometryCalculator
{
public:
    static constexpr int kMaxCachedSizes = 1000;

    using KeyFunction = unsigned (*)(const Qov::Dictionary& geometry);
    // key: how sizes are filed (geometryKey; tests force collisions).
    explicit CProcessEngineGeometryCalculator(KeyFunction key = &geometryKey);

    // The size of the side's picture as processed with its current
    // parameters; the last rendered size when nothing can be computed.
    Qov::Size getSizeOfProcessedImage(const GeometryImageInfo& image, const RenderSide& side,
                                      CProcessEngineTargetCache& cache);
    QList<QPointF> projectPointCoordinates(const GeometryImageInfo& image, const RenderSide& side,
                                           const std::string& from, const std::string& to,
                                           CProcessEngineTargetCache& cache, const QList<QPointF>& points, bool refine);
    // inputToOutput: from source pixels to output pixels, else back.
    QList<QPointF> projectPointCoordinates(const GeometryImageInfo& image, const RenderSide& side, bool inputToOutput,
                                           CProcessEngineTargetCache& cache, const QList<QPointF>& points, bool refine);
    // All points, in order, or none when one cannot be projected.
    static QList<QPointF> projectPoints(const Qov::ICoordConverter* converter, const QList<QPointF>& points,
                                        const std::string& from, const std::string& to, bool refine);

    // How many sizes the engine computed (cache misses).
    int computedSizes() const { return m_computedSizes; }

private:
    struct CachedSize
    {
        // The geometry's full string form: two geometries whose hashes
        // collide must not share a size.
        std::string geometry;
        Qov::Size size;
    };
    KeyFunction m_key;
    QCache<unsigned, CachedSize> m_sizes;
    int m_computedSizes = 0;
};
