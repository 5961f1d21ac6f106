/*
 * Converts a point from one named space to another by way of stored input pixels: Project calls
 * toInput for the source space, then fromInput for the target, so a space needs one branch in each
 * direction instead of a formula per pair. Refine stays off that path and clamps a point to the
 * bounds of its own space. An unknown space name makes the methods return false.
 */
#include "coordConverter.h"

#include "lensWarp.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Qov {

const char* const kInputImage = "InputImage";
const char* const kOutputImage = "OutputImage";
const char* const kLocalCorrections = "LocalCorrections";

ICoordConverter::~ICoordConverter() = default;

namespace {

// Compares the text, not the pointer, so a caller's own copy of a name matches. A null name
// matches nothing and ends in the callers' final false branch.
bool same(const char* a, const char* b)
{
    return a && std::strcmp(a, b) == 0;
}

} // namespace

CCoordConverter::CCoordConverter(const CAffine& outputToInput, double inputWidth, double inputHeight,
                                 double outputWidth, double outputHeight, const CLensWarp* warp,
                                 std::shared_ptr<const void> owner)
    : m_warp(warp)
    , m_owner(std::move(owner))
    , m_outputToInput(outputToInput)
    , m_inputWidth(inputWidth)
    , m_inputHeight(inputHeight)
    , m_outputWidth(outputWidth)
    , m_outputHeight(outputHeight)
{
    // Inverted once here. Only conversions into kOutputImage check the flag, so the other targets
    // still work when the affine has no inverse.
    m_invertible = m_outputToInput.inverted(m_inputToOutput);
}

bool CCoordConverter::toInput(const char* space, double x, double y, double& xOut, double& yOut) const
{
    if (same(space, kInputImage)) {
        xOut = x;
        yOut = y;
    } else if (same(space, kLocalCorrections)) {
        // Fractions scale by the input size: x = 0.25 in a 4000 wide input gives 1000.
        xOut = x * m_inputWidth;
        yOut = y * m_inputHeight;
    } else if (same(space, kOutputImage)) {
        // The affine comes first because the warp takes a point of the corrected picture, which is
        // what the affine yields.
        m_outputToInput.map(x, y, xOut, yOut);
        if (m_warp) {
            // Where the green channel of that corrected point is stored.
            double positions[3][2];
            float gain = 1.f;
            m_warp->map(xOut, yOut, positions, gain);
            xOut = positions[1][0];
            yOut = positions[1][1];
        }
    } else {
        return false;
    }
    return true;
}

bool CCoordConverter::fromInput(const char* space, double x, double y, double& xOut, double& yOut) const
{
    if (same(space, kInputImage)) {
        xOut = x;
        yOut = y;
    } else if (same(space, kLocalCorrections)) {
        xOut = x / m_inputWidth;
        yOut = y / m_inputHeight;
    } else if (same(space, kOutputImage)) {
        if (!m_invertible)
            return false;
        if (m_warp) {
            // The corrected point whose stored position is (x, y): the warp is close to the
            // identity, so a fixed-point iteration converges in a few steps.
            double cx = x;
            double cy = y;
            // Each pass subtracts the miss between where the guess is stored and the wanted
            // position. If the warp shifted x by 2, a target of 100 would start at guess 100,
            // stored at 102; the next guess, 98, is stored at 100 and the loop ends. The cap of 50
            // bounds the work per point.
            for (int i = 0; i < 50; ++i) {
                double positions[3][2];
                float gain = 1.f;
                m_warp->map(cx, cy, positions, gain);
                const double ex = positions[1][0] - x;
                const double ey = positions[1][1] - y;
                cx -= ex;
                cy -= ey;
                if (std::abs(ex) + std::abs(ey) < 1e-9)
                    break;
            }
            x = cx;
            y = cy;
        }
        // The affine is undone last, the reverse of the order in toInput.
        m_inputToOutput.map(x, y, xOut, yOut);
    } else {
        return false;
    }
    return true;
}

bool CCoordConverter::Project(const char* fromSpace, double x, double y, const char* toSpace, double& xOut,
                              double& yOut) const
{
    double ix = 0;
    double iy = 0;
    if (!std::isfinite(x) || !std::isfinite(y) || !toInput(fromSpace, x, y, ix, iy))
        return false;
    return fromInput(toSpace, ix, iy, xOut, yOut);
}

bool CCoordConverter::Refine(const char* space, double x, double y, double& xOut, double& yOut) const
{
    // std::clamp returns NaN unchanged and would turn an infinity into an edge, so both are
    // refused first.
    if (!std::isfinite(x) || !std::isfinite(y))
        return false;
    if (same(space, kInputImage)) {
        // Both ends are allowed: with a width of 4000, 4000.5 becomes 4000 and 4000 stays.
        xOut = std::clamp(x, 0.0, m_inputWidth);
        yOut = std::clamp(y, 0.0, m_inputHeight);
    } else if (same(space, kLocalCorrections)) {
        xOut = std::clamp(x, 0.0, 1.0);
        yOut = std::clamp(y, 0.0, 1.0);
    } else if (same(space, kOutputImage)) {
        xOut = std::clamp(x, 0.0, m_outputWidth);
        yOut = std::clamp(y, 0.0, m_outputHeight);
    } else {
        return false;
    }
    return true;
}

} // namespace Qov
