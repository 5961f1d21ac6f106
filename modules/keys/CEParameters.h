#pragma once

// Range descriptors of engine parameters: key, inclusive range and an
// optional neutral default. Built once during static initialisation; a
// descriptor with a bad range or a default outside it logs an assertion and
// keeps the given values.

#include <keys/CEDualString.h>

#include <optional>
#include <type_traits>

namespace CeParamDetail {
// Writes "<function>: ASSERT in <file>:<line>" at error level.
void logPlainAssertion(const char* function, const char* file, int line);
} // namespace CeParamDetail

template <typename T>
class CeParamT
{
    static_assert(std::is_same_v<T, float> || std::is_same_v<T, int>, "CeParamT is for float and int");

public:
    CeParamT(const char* key, T minimum, T maximum, std::optional<T> defaultValue = std::nullopt)
        : m_key(key)
        , m_minimum(minimum)
        , m_maximum(maximum)
        , m_default(defaultValue)
    {
        // Written as negations so that a NaN bound or default fails the check.
        if (!(m_minimum < m_maximum))
            CeParamDetail::logPlainAssertion(constructorName(), __FILE__, __LINE__);
        if (m_default && !(m_minimum <= *m_default && *m_default <= m_maximum))
            CeParamDetail::logPlainAssertion(constructorName(), __FILE__, __LINE__);
    }

    const CCEDualString& key() const { return m_key; }
    T minimum() const { return m_minimum; }
    T maximum() const { return m_maximum; }
    const std::optional<T>& defaultValue() const { return m_default; }
    // The default, or the minimum when the parameter has none (a slider's
    // start value).
    T startValue() const { return m_default.value_or(m_minimum); }

    // minimum <= value <= maximum; false for a NaN.
    bool isInRange(T value) const { return m_minimum <= value && value <= m_maximum; }

    // Carries `value` linearly from [sourceMin, sourceMax] onto
    // [targetMin, targetMax], without clamping. An empty source or target
    // range logs an assertion; the result is computed all the same.
    static float map(float value, float sourceMin, float sourceMax, float targetMin,
                     float targetMax) requires std::is_same_v<T, float>
    {
        if (!(sourceMin < sourceMax) || !(targetMin < targetMax))
            CeParamDetail::logPlainAssertion("CeParamT<float>::map", __FILE__, __LINE__);
        const double offset = static_cast<float>(value - sourceMin);
        const double sourceSpan = static_cast<float>(sourceMax - sourceMin);
        const double targetSpan = static_cast<float>(targetMax - targetMin);
        return static_cast<float>(offset / sourceSpan * targetSpan + targetMin);
    }

private:
    static constexpr const char* constructorName()
    {
        return std::is_same_v<T, float> ? "CeParamT<float>::CeParamT" : "CeParamT<int>::CeParamT";
    }

    CCEDualString m_key;
    T m_minimum;
    T m_maximum;
    std::optional<T> m_default;
};
