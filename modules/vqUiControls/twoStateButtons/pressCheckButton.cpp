/*
 * Wraps a checkable tool button as a parameter control with the value "true" or "false". A click
 * runs actualizeValue() and then reports a manual change; setValue() skips that report, because
 * QToolButton does not emit clicked when its state is set by setChecked().
 */
#include "pressCheckButton.h"

#include <keys/textHelpers.h>

#include <QHBoxLayout>
#include <QToolButton>

CPressCheckButton::CPressCheckButton(QWidget* parent)
    : CFriendlyButton(parent)
{
    m_button = new QToolButton(this);
    m_button->setCheckable(true);
    m_button->setFixedSize(28, 28);
    m_button->setIconSize(QSize(16, 16));
    auto* row = new QHBoxLayout(this);
    row->setSpacing(0);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_button);
    connect(m_button, &QToolButton::clicked, this, &CPressCheckButton::onButtonClicked);
}

void CPressCheckButton::init(const QString& toolTip, const QString& defaultValue)
{
    m_defaultValue = defaultValue;
    m_button->setToolTip(toolTip);
    setValue(defaultValue, false);
}

void CPressCheckButton::setObjectNames(const QString& name)
{
    setObjectName(name);
    m_button->setObjectName(name + QStringLiteral("_button"));
}

void CPressCheckButton::setValue(const QString& value, bool emitSignals)
{
    bool isBool = false;
    const bool checked = stringToBool(value, &isBool);
    // Text that is not a boolean leaves the button as it is.
    if (isBool)
        m_button->setChecked(checked);
    if (emitSignals) {
        actualizeValue();
        return;
    }
    // Set only when it differs, so two buttons that are each other's friend do not call back and
    // forth: this one already holds the value.
    if (m_friend && stringToBool(m_friend->getValue()) != checked)
        m_friend->setValue(value, false);
}

QString CPressCheckButton::getValue() const
{
    return m_button->isChecked() ? QStringLiteral("true") : QStringLiteral("false");
}

Qov::Value CPressCheckButton::getCEValue() const
{
    return Qov::Value(m_button->isChecked());
}

void CPressCheckButton::onButtonClicked()
{
    actualizeValue();
    emit valueChangedManually(m_parameter);
}
