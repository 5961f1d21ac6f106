#pragma once

#include "operation.h"

#include <Qov/Target.h>

#include <memory>

namespace Qov {

// Maps points between the source (kInputImage), the full-resolution output (kOutputImage) and the
// source as fractions (kLocalCorrections, where local corrections are anchored, so they stay on the
// same content when crop, straightening or orientation change).
class CCoordConverter final : public ICoordConverter
{
public:
    // `warp` (may be null) maps the corrected picture to the stored pixels (optical corrections);
    // `owner` keeps it alive.
    CCoordConverter(const CAffine& outputToInput, double inputWidth, double inputHeight, double outputWidth,
                    double outputHeight, const CLensWarp* warp = nullptr, std::shared_ptr<const void> owner = {});
    bool Project(const char* fromSpace, double x, double y, const char* toSpace, double& xOut,
                 double& yOut) const override;
    bool Refine(const char* space, double x, double y, double& xOut, double& yOut) const override;

private:
    bool toInput(const char* space, double x, double y, double& xOut, double& yOut) const;
    bool fromInput(const char* space, double x, double y, double& xOut, double& yOut) const;

    const CLensWarp* m_warp = nullptr;
    std::shared_ptr<const void> m_owner;
    CAffine m_outputToInput;
    CAffine m_inputToOutput;
    bool m_invertible = false;
    double m_inputWidth;
    double m_inputHeight;
    double m_outputWidth;
    double m_outputHeight;
};

} // namespace Qov
