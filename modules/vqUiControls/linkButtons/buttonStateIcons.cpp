/*
 * Turns up to eight image names into one QIcon, filling gaps from related looks. A mode and state
 * are mapped to a slot, the slot's own name is tried first, then its fallbacks in order, and
 * finally normalOff. Without normalOff the result is empty, whatever else is given.
 */
#include "buttonStateIcons.h"

#include <loggerSupport/qovLog.h>

#include <QAbstractButton>
#include <QList>

namespace {

// The values index ButtonIconFiles, so their order must stay that of the array.
enum Slot
{
    NormalOff,
    ActiveOff,
    DisabledOff,
    SelectedOff,
    NormalOn,
    ActiveOn,
    DisabledOn,
    SelectedOn,
};

Slot slotOf(QIcon::Mode mode, QIcon::State state)
{
    const bool on = state == QIcon::On;
    switch (mode) {
    case QIcon::Active:
        return on ? ActiveOn : ActiveOff;
    case QIcon::Disabled:
        return on ? DisabledOn : DisabledOff;
    case QIcon::Selected:
        return on ? SelectedOn : SelectedOff;
    default:
        return on ? NormalOn : NormalOff;
    }
}

// Lists are tried in order and are not followed further. With only normalOff "a" and activeOn "b"
// given, Active/Off resolves to "b", but Selected/Off looks at activeOff and normalOff and gets
// "a".
QList<Slot> fallbacksOf(Slot slot)
{
    switch (slot) {
    case NormalOn:
    case DisabledOff:
        return {NormalOff};
    case DisabledOn:
        return {NormalOn};
    case ActiveOff:
        return {ActiveOn, NormalOff};
    case ActiveOn:
        return {ActiveOff, NormalOn};
    case SelectedOff:
        return {ActiveOff, NormalOff};
    case SelectedOn:
        return {ActiveOn, NormalOn, SelectedOff};
    default:
        return {};
    }
}

} // namespace

QString resolveIconName(QIcon::Mode mode, QIcon::State state, const ButtonIconFiles& files)
{
    if (files[NormalOff].isEmpty())
        return files[NormalOff];
    const Slot slot = slotOf(mode, state);
    if (!files[slot].isEmpty())
        return files[slot];
    for (Slot fallback : fallbacksOf(slot)) {
        if (!files[fallback].isEmpty())
            return files[fallback];
    }
    return files[NormalOff];
}

QIcon buttonStateIcon(const ButtonIconFiles& files)
{
    if (files[NormalOff].isEmpty())
        return {};
    QIcon icon;
    // All eight combinations are registered, so QIcon need not derive a look, such as a greyed
    // disabled image, by itself.
    for (QIcon::State state : {QIcon::Off, QIcon::On}) {
        for (QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled, QIcon::Active, QIcon::Selected})
            icon.addFile(resolveIconName(mode, state, files), QSize(), mode, state);
    }
    return icon;
}

void setButtonStateIcons(QAbstractButton* button, const QString& normalOff, const QString& activeOff,
                         const QString& disabledOff, const QString& selectedOff, const QString& normalOn,
                         const QString& activeOn, const QString& disabledOn, const QString& selectedOn)
{
    ASSERT_X_RETURN(button, "No button");
    button->setIcon(
        buttonStateIcon({normalOff, activeOff, disabledOff, selectedOff, normalOn, activeOn, disabledOn, selectedOn}));
    button->updateGeometry();
    button->update();
}
