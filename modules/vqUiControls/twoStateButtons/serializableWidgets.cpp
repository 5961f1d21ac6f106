/*
 * Two widgets that each turn one boolean into a byte array and back, through the same pair of
 * QDataStream helpers.
 */
#include "serializableWidgets.h"

#include <QDataStream>
#include <QIODevice>

namespace {

QByteArray flagBytes(bool flag)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << flag;
    return bytes;
}

bool readFlag(const QByteArray& bytes)
{
    QDataStream stream(bytes);
    bool flag = false;
    // Empty bytes leave nothing to read and yield false: the container is then hidden, the button
    // unchecked.
    stream >> flag;
    return flag;
}

} // namespace

CSerializableWidget::CSerializableWidget(QWidget* parent)
    : QWidget(parent)
{
}

void CSerializableWidget::setVisible(bool visible)
{
    QWidget::setVisible(visible);
    // The request is kept apart because isVisible() is also false while a parent is hidden.
    m_requestedVisible = visible;
}

QByteArray CSerializableWidget::serializeExclusive() const
{
    return flagBytes(m_requestedVisible);
}

void CSerializableWidget::deserializeExclusive(const QByteArray& bytes)
{
    setVisible(readFlag(bytes));
}

SerializableCheckToolButton::SerializableCheckToolButton(QWidget* parent)
    : QToolButton(parent)
{
}

QByteArray SerializableCheckToolButton::serializeExclusive() const
{
    return flagBytes(isChecked());
}

void SerializableCheckToolButton::deserializeExclusive(const QByteArray& bytes)
{
    setChecked(readFlag(bytes));
}
