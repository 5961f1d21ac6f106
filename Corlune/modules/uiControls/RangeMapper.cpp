/*
 * Converts slider positions to logic values and back, either one to one or by scaling between two
 * ranges. The base class keeps the visual bounds sorted, and both mapper kinds clamp positions
 * against them before producing a logic value. The visual range has to be set before the default
 * position, which is clamped once, against the bounds of that moment.
 */
#include "RangeMapper.h"

#include <loggerSupport/qovLog.h>

#include <QDoubleValidator>
#include <QIntValidator>

bool CAbstractRangeMapper::isEqual(const CAbstractRangeMapper* other) const
{
    return other && other->valueType() == valueType() && other->m_visualMin == m_visualMin
           && other->m_visualMax == m_visualMax;
}

void CAbstractRangeMapper::setVisualRange(int first, int second)
{
    // The direction is noted before the bounds are sorted, since it can't be recovered afterwards.
    // Neither mapping reads the flag, so position and logic value still rise together in an
    // inverted range.
    m_inverted = first > second;
    m_visualMin = std::min(first, second);
    m_visualMax = std::max(first, second);
}

void CAbstractRangeMapper::setDefaultVisualValue(int value)
{
    m_defaultVisualValue = clampVisual(value);
}

int CAbstractRangeMapper::clampVisual(int value) const
{
    return std::max(std::min(value, m_visualMax), m_visualMin);
}

template <typename T>
QVariant TLinearRangeMapper<T>::mapToLogic(int visualValue) const
{
    return QVariant(this->clampVisual(visualValue));
}

template <typename T>
int TLinearRangeMapper<T>::mapToVisual(const QVariant& logicValue) const
{
    // A floating-point value is rounded rather than cut off: 2.6 gives position 3.
    if constexpr (std::is_floating_point_v<T>)
        return this->clampVisual(qRound(logicValue.toDouble()));
    else
        return this->clampVisual(logicValue.toInt());
}

template <typename T>
QValidator* TLinearRangeMapper<T>::createValidator(bool forLogicValues, QObject* parent) const
{
    if (std::is_floating_point_v<T> && forLogicValues)
        return new QDoubleValidator(this->m_visualMin, this->m_visualMax, 1, parent);
    return new QIntValidator(this->m_visualMin, this->m_visualMax, parent);
}

template <typename T>
QVariant TCustomRangeMapper<TRangeMapper<T>>::mapToLogic(int visualValue) const
{
    const int visualSpan = this->m_visualMax - this->m_visualMin;
    if (visualSpan == 0)
        return QVariant(m_logicMin);
    const int clamped = this->clampVisual(visualValue);
    // With positions 0 to 100 and logic -5 to 5, position 75 gives 0.75 * 10 - 5 = 2.5; the
    // integer instance rounds that to 3.
    const double fraction = double(clamped - this->m_visualMin) / double(visualSpan);
    const double logicSpan = double(T(m_logicMax - m_logicMin));
    const double logic = fraction * 100.0 * (logicSpan / 100.0) + double(m_logicMin);
    if constexpr (std::is_floating_point_v<T>)
        return QVariant(logic);
    else
        return QVariant(qRound(logic));
}

template <typename T>
int TCustomRangeMapper<TRangeMapper<T>>::mapToVisual(const QVariant& logicValue) const
{
    bool ok = false;
    const double logic = logicValue.toDouble(&ok);
    ASSERT_BARE(ok);
    const double logicSpan = double(T(m_logicMax - m_logicMin));
    // Equal logic bounds would make the division below fail, so every value lands on the lowest
    // position.
    if (logicSpan == 0.0)
        return this->m_visualMin;
    const int visualSpan = this->m_visualMax - this->m_visualMin;
    // The inverse of mapToLogic: on the same ranges 2.5 gives 75, while a logic value of 10 gives
    // 150, past the visual maximum.
    const double x = (logic - double(m_logicMin)) / logicSpan * 100.0 * (double(visualSpan) / 100.0);
    return this->m_visualMin + qRound(x);
}

template <typename T>
QValidator* TCustomRangeMapper<TRangeMapper<T>>::createValidator(bool forLogicValues, QObject* parent) const
{
    if (!forLogicValues)
        return new QIntValidator(this->m_visualMin, this->m_visualMax, parent);
    if constexpr (std::is_floating_point_v<T>)
        return new QDoubleValidator(m_logicMin, m_logicMax, 1, parent);
    else
        return new QIntValidator(m_logicMin, m_logicMax, parent);
}

template <typename T>
bool TCustomRangeMapper<TRangeMapper<T>>::isEqual(const CAbstractRangeMapper* other) const
{
    if (!CAbstractRangeMapper::isEqual(other))
        return false;
    const auto* custom = dynamic_cast<const TCustomRangeMapper<TRangeMapper<T>>*>(other);
    if (!custom)
        return true;
    return custom->m_logicMin == m_logicMin && custom->m_logicMax == m_logicMax;
}

// The template bodies live in this file, so a mapper for another type needs its own instantiation
// here or it won't link.
template class TLinearRangeMapper<int>;
template class TLinearRangeMapper<double>;
template class TCustomRangeMapper<TRangeMapper<int>>;
template class TCustomRangeMapper<TRangeMapper<double>>;
