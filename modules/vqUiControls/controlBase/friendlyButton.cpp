/*
 * Lets one control follow another of the same key and saves a control's value with its visibility.
 * A follower listens to its friend's parameterChanged and applies the value silently, so two
 * mutual friends do not echo each other.
 */
#include "friendlyButton.h"

#include <QDataStream>
#include <QIODevice>

CFriendlyButton::CFriendlyButton(QWidget* parent)
    : CCEUIControl<QWidget>(parent)
{
}

void CFriendlyButton::reset()
{
    setValue(m_defaultValue, true);
}

void CFriendlyButton::setFriendlyButton(CFriendlyButton* friendButton)
{
    // Without this a replaced friend would go on driving this control.
    if (m_friend)
        disconnect(m_friend, &CFriendlyButton::parameterChanged, this, &CFriendlyButton::onFriendlyButtonValueChanged);
    m_friend = friendButton;
    if (m_friend)
        connect(m_friend, &CFriendlyButton::parameterChanged, this, &CFriendlyButton::onFriendlyButtonValueChanged);
}

void CFriendlyButton::actualizeValue()
{
    emit parameterChanged(m_parameter, getValue());
}

void CFriendlyButton::onFriendlyButtonValueChanged(CCEDualString parameter, QString val)
{
    ASSERT_BARE(parameter == m_parameter);
    if (getValue() != val)
        setValue(val, false);
}

QByteArray CFriendlyButton::serializeExclusive() const
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << getValue() << isRequestedVisible();
    return bytes;
}

void CFriendlyButton::deserializeExclusive(const QByteArray& bytes)
{
    QDataStream stream(bytes);
    QString value;
    bool visible = true;
    // Fields are read in the order serializeExclusive wrote them, and the value is restored
    // without signals.
    stream >> value;
    setValue(value, false);
    stream >> visible;
    setVisible(visible);
}
