/*
 * Holds an integer value that a click replaces with the next list entry or a random number, then
 * announces it under the parameter key. Setting, restoring and re-announcing the value go separate
 * ways: setCurrentValue() informs the twin, actualizeValue() emits the signal, and
 * deserializeExclusive() does neither.
 */
#include "randomizePushButton.h"

#include <QDataStream>
#include <QIODevice>

CRandomizePushButton::CRandomizePushButton(QWidget* parent)
    : CCESettingsPushButton(parent)
    // From the system's entropy: buttons made in the same millisecond must
    // not draw the same numbers.
    , m_randomGenerator(QRandomGenerator::system()->generate())
{
    connect(this, &QOV_ztnv7::CSettingsPushButton::clicked, this, &CRandomizePushButton::onButtonClicked);
    setButtonToolTip(tr("Randomize"));
}

void CRandomizePushButton::setValueList(const QList<int>& values)
{
    // The check uses the value held at this moment, so set the current value before the list.
    ASSERT_BARE(values.contains(m_currentValue));
    m_valueList = values;
}

void CRandomizePushButton::setCurrentValue(int value)
{
    // Stored before the twin is told: with two buttons linked to each other, the twin then finds
    // the value equal here and the calls end.
    m_currentValue = value;
    if (m_twin && m_twin != this && m_twin->currentValue() != value)
        m_twin->setCurrentValue(value);
}

void CRandomizePushButton::onButtonClicked()
{
    ASSERT_BARE(isBound());
    if (m_valueList.isEmpty()) {
        m_currentValue = static_cast<int>(m_randomGenerator.generate());
    } else {
        const qsizetype position = m_valueList.indexOf(m_currentValue);
        ASSERT_BARE(position >= 0);
        // The remainder wraps the end round to the start. With 0, 4, 3, 1 the value 4 at position
        // 1 gives 3, and 1 at position 3 gives (3 + 1) % 4 = 0. A value not in the list stays as
        // it is and is still emitted.
        if (position >= 0)
            m_currentValue = m_valueList.at((position + 1) % m_valueList.size());
    }
    emit parameterChanged(m_parameter, m_currentValue);
}

void CRandomizePushButton::actualizeValue()
{
    emit parameterChanged(m_parameter, m_currentValue);
}

Qov::Value CRandomizePushButton::getCEValue() const
{
    return Qov::Value(m_currentValue);
}

QByteArray CRandomizePushButton::serializeExclusive() const
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << CCESettingsPushButton::serializeExclusive() << qint32(m_currentValue);
    return bytes;
}

void CRandomizePushButton::deserializeExclusive(const QByteArray& bytes)
{
    QDataStream stream(bytes);
    QByteArray base;
    qint32 value = 0;
    // Must read in the order and with the types that serializeExclusive() writes. If the bytes end
    // early, QDataStream leaves the value 0.
    stream >> base >> value;
    CCESettingsPushButton::deserializeExclusive(base);
    m_currentValue = value;
}
