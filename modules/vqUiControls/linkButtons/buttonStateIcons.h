#pragma once

#include <QIcon>
#include <QString>

#include <array>

class QAbstractButton;

// The image files of a button's icon by mode and state, in the order
// normalOff, activeOff, disabledOff, selectedOff, normalOn, activeOn,
// disabledOn, selectedOn. Empty names are filled by fallbacks.
using ButtonIconFiles = std::array<QString, 8>;

// The file for one mode and state: the given name, else the first non-empty
// fallback (Active/Off: Active/On, Normal/Off; Selected/On: Active/On,
// Normal/On, Selected/Off; ...), else normalOff. Empty when normalOff is.
QString resolveIconName(QIcon::Mode mode, QIcon::State state, const ButtonIconFiles& files);

// One QIcon with a resolved file for every mode and state; null when normalOff is empty.
QIcon buttonStateIcon(const ButtonIconFiles& files);

// Sets buttonStateIcon() on the button, then updateGeometry() and update().
void setButtonStateIcons(QAbstractButton* button, const QString& normalOff, const QString& activeOff,
                         const QString& disabledOff, const QString& selectedOff, const QString& normalOn = {},
                         const QString& activeOn = {}, const QString& disabledOn = {}, const QString& selectedOn = {});
