/*
 * Turns the settings button's plain clicked and toggled signals into ones that also carry the
 * parameter key. The state passes through the requested visibility on its way out, so a button
 * asked to be hidden reports false even while checked.
 */
#include "ceSettingsPushButton.h"

CCESettingsPushButton::CCESettingsPushButton(QWidget* parent)
    : CCEUIControl<QOV_ztnv7::CSettingsPushButton>(parent)
{
    setButtonCheckable(true);
    // The base class's signal is named explicitly, since this class declares a clicked signal of
    // its own with a second argument.
    connect(this, &QOV_ztnv7::CSettingsPushButton::clicked, this, &CCESettingsPushButton::onClicked);
    connect(this, &QOV_ztnv7::CSettingsPushButton::toggled, this, &CCESettingsPushButton::onToggled);
}

void CCESettingsPushButton::onClicked(bool checked)
{
    emit clicked(isRequestedVisible() && checked, m_parameter);
}

void CCESettingsPushButton::onToggled(bool checked)
{
    emit toggled(isRequestedVisible() && checked, m_parameter);
}

void CCESettingsPushButton::actualizeValue()
{
    if (!isButtonCheckable())
        return;
    onClicked(isRequestedVisible() && isButtonChecked());
}

Qov::Value CCESettingsPushButton::getCEValue() const
{
    return Qov::Value(isRequestedVisible() && isButtonChecked());
}

void CCESettingsPushButton::serializeAdditionalData(QMap<QString, QVariant>& map) const
{
    QOV_ztnv7::CSettingsPushButton::serializeAdditionalData(map);
    map.insert(serializePropIsVisible(), isRequestedVisible());
}
