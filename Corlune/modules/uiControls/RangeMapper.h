#pragma once

// Conversion between a slider's integer positions (its visual value) and the
// logic value of the engine parameter behind it.
//
// A linear mapper's logic value is the position itself; a custom mapper maps
// the visual range linearly onto a logic range. Equal bounds never divide by
// zero: the value maps to the lower bound.

#include <QVariant>

#include <algorithm>
#include <type_traits>

class QObject;
class QValidator;

class CAbstractRangeMapper
{
public:
    enum ValueType : unsigned char
    {
        IntegerValue = 0,
        FloatValue = 1
    };

    explicit CAbstractRangeMapper(ValueType type)
        : m_valueType(type)
    {
    }
    virtual ~CAbstractRangeMapper() = default;
    CAbstractRangeMapper(const CAbstractRangeMapper&) = delete;
    CAbstractRangeMapper& operator=(const CAbstractRangeMapper&) = delete;

    virtual QVariant mapToLogic(int visualValue) const = 0;
    virtual int mapToVisual(const QVariant& logicValue) const = 0;
    // A new validator owned by `parent`, for logic or for visual values.
    virtual QValidator* createValidator(bool forLogicValues, QObject* parent) const = 0;
    virtual ValueType valueType() const { return m_valueType; }
    // Same value type and visual range; default and inversion are not compared.
    virtual bool isEqual(const CAbstractRangeMapper* other) const;

    // Given from the larger to the smaller bound, the range is inverted.
    void setVisualRange(int first, int second);
    // Clamped into the visual range.
    void setDefaultVisualValue(int value);

    int visualMinimum() const { return m_visualMin; }
    int visualMaximum() const { return m_visualMax; }
    int defaultVisualValue() const { return m_defaultVisualValue; }
    bool isInverted() const { return m_inverted; }

    int clampVisual(int value) const;

protected:
    ValueType m_valueType;
    int m_visualMin = 0;
    int m_visualMax = 0;
    int m_defaultVisualValue = 0;
    bool m_inverted = false;
};

// The abstract typed bases of the custom mappers.
template <typename T>
class TRangeMapper : public CAbstractRangeMapper
{
public:
    TRangeMapper()
        : CAbstractRangeMapper(std::is_floating_point_v<T> ? FloatValue : IntegerValue)
    {
    }
};

// Logic value = position (an int for both instances).
template <typename T>
class TLinearRangeMapper : public CAbstractRangeMapper
{
public:
    TLinearRangeMapper()
        : CAbstractRangeMapper(std::is_floating_point_v<T> ? FloatValue : IntegerValue)
    {
    }
    QVariant mapToLogic(int visualValue) const override;
    int mapToVisual(const QVariant& logicValue) const override;
    QValidator* createValidator(bool forLogicValues, QObject* parent) const override;
};

// A linear map of the visual range onto [logic minimum, logic maximum].
// mapToVisual is not clamped: logic values outside the range give positions
// outside the visual range.
template <class TBase>
class TCustomRangeMapper;

template <typename T>
class TCustomRangeMapper<TRangeMapper<T>> : public TRangeMapper<T>
{
public:
    TCustomRangeMapper(T first, T second) { setLogicRange(first, second); }

    void setLogicRange(T first, T second)
    {
        m_logicMin = std::min(first, second);
        m_logicMax = std::max(first, second);
    }
    T logicMinimum() const { return m_logicMin; }
    T logicMaximum() const { return m_logicMax; }

    QVariant mapToLogic(int visualValue) const override;
    int mapToVisual(const QVariant& logicValue) const override;
    QValidator* createValidator(bool forLogicValues, QObject* parent) const override;
    bool isEqual(const CAbstractRangeMapper* other) const override;

private:
    T m_logicMin = 0;
    T m_logicMax = 0;
};

using CIntLinearRangeMapper = TLinearRangeMapper<int>;
using CDoubleLinearRangeMapper = TLinearRangeMapper<double>;
using CIntCustomRangeMapper = TCustomRangeMapper<TRangeMapper<int>>;
using CDoubleCustomRangeMapper = TCustomRangeMapper<TRangeMapper<double>>;

extern template class TLinearRangeMapper<int>;
extern template class TLinearRangeMapper<double>;
extern template class TCustomRangeMapper<TRangeMapper<int>>;
extern template class TCustomRangeMapper<TRangeMapper<double>>;
