#pragma once

#include <Qov/PixelData.h>
#include <Qov/QovFrameworkExport.h>

#include <vector>

namespace Qov {

// A look-up table: one float output per input index. Only float tables
// (kSampleTypeFloat32) are supported; any other sample type or a count of 0
// gives an empty table that IsValid() refuses.
class QOVFRAMEWORK_EXPORT Lut
{
public:
    enum LutInit : int
    {
        kLutInitZero = 0,     // every entry 0
        kLutInitIdentity = 1, // entry i holds i
    };

    Lut(SampleType sampleType, unsigned int count, LutInit init);

    bool IsValid() const { return !m_values.empty(); }
    unsigned int Count() const { return unsigned(m_values.size()); }
    SampleType GetSampleType() const { return m_sampleType; }

    float* Buffer() { return m_values.data(); }
    const float* Buffer() const { return m_values.data(); }
    float operator[](unsigned int index) const { return m_values[index]; }

private:
    SampleType m_sampleType;
    std::vector<float> m_values;
};

} // namespace Qov
