/*
 * Builds a lookup table of floats, all zero or each equal to its index; other sample types leave
 * it empty.
 */
#include <Qov/Lut.h>

namespace Qov {

Lut::Lut(SampleType sampleType, unsigned int count, LutInit init)
    : m_sampleType(sampleType)
{
    if (sampleType != kSampleTypeFloat32 || count == 0)
        return;
    m_values.resize(count, 0.f);
    if (init == kLutInitIdentity) {
        for (unsigned int i = 0; i < count; ++i)
            m_values[i] = float(i);
    }
}

} // namespace Qov
