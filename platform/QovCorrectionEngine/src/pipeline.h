#pragma once

// The ordered list of operations of one target, prepared from a parameter dictionary. Geometry
// operations are composed into one map from output to source coordinates and a size; the other
// non-neutral operations form the pixel stages that run on every tile, the output colour last.
// A prepared pipeline is immutable: targets swap in a new one when their parameters change, so a
// render in progress keeps the one it started with.

#include "operation.h"
#include "pipelineStages.h"

#include <Qov/Dictionary.h>

#include <memory>
#include <vector>

namespace Qov {

class CPipeline final
{
public:
    CPipeline(const Dictionary& params, const CPrepareContext& context);

    // True when every operation accepted its parameters (unusable ones are neutral and logged).
    bool parametersValid() const { return m_valid; }
    // Full-resolution output size, and the size at 1/2^scale (each side floored, at least 1).
    int outputWidth() const { return m_width; }
    int outputHeight() const { return m_height; }
    void outputSize(int scale, int& width, int& height) const;
    // Full-resolution output coordinates -> source coordinates.
    const CAffine& outputToSource() const { return m_outputToSource; }
    const CAffine& sourceToOutput() const { return m_sourceToOutput; }
    // Hash of everything that decides where a pixel comes from.
    uint64_t geometryHash() const { return m_geometryHash; }
    // The pixel stages in order; the last converts to the output profile.
    const std::vector<const IOperation*>& pixelStages() const { return m_pixelStages; }
    // hash of geometry + pixel stages [0, count).
    uint64_t stageHash(size_t count) const { return m_stageHashes[count]; }
    // The automatic crop (fractions of the straightened picture, before orientation and user crop).
    const std::array<double, 4>& automaticCrop() const { return m_automaticCrop; }
    // The lens warp applied before the affine geometry; null for none.
    const CLensWarp* sourceWarp() const { return m_warp; }
    // The local adjustment whose mask a render outputs ("RasterizationMaskArray"); empty: the picture.
    const std::string& maskId() const { return m_maskId; }
    // "LuminosityMapActive": the output is the picture's luminosity, sRGB-encoded, in every channel.
    bool luminosityMap() const { return m_luminosityMap; }
    // ICC bytes of the output profile.
    std::vector<uint8_t> outputProfile() const;
    // Every key the operations looked up while preparing (present or not), each once.
    const std::vector<std::string>& keysRead() const { return m_keysRead; }

private:
    std::vector<CStage> m_stages;
    std::vector<const IOperation*> m_pixelStages;
    std::vector<uint64_t> m_stageHashes;
    std::vector<std::string> m_keysRead;
    CAffine m_outputToSource;
    CAffine m_sourceToOutput;
    uint64_t m_geometryHash = 0;
    std::array<double, 4> m_automaticCrop{0, 0, 1, 1};
    const CLensWarp* m_warp = nullptr;
    std::string m_maskId;
    bool m_luminosityMap = false;
    int m_width = 0;
    int m_height = 0;
    bool m_valid = true;
};

} // namespace Qov
