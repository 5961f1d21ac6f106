/*
 * Builds the icon set of a two-state tool bar button from its base name and applies it together
 * with the button's pop-up state.
 */
#include "toggleButtonIcons.h"

#include <linkButtons/buttonStateIcons.h>
#include <previewViews/PopupWidgetToolButton.h>

#include <QAction>
#include <QWidget>

QIcon toggleButtonIcon(const QString& base, bool checked)
{
    const QString prefix = QStringLiteral(":/icons/toolBar/") + base
                           + (checked ? QStringLiteral("-selected") : QString());
    // The checked prefix already ends in "-selected", so only the unchecked picture needs
    // "-default": base "a" gives "a-default.svg" or "a-selected.svg".
    const QString normal = prefix + (checked ? QStringLiteral(".svg") : QStringLiteral("-default.svg"));
    const QString hover = prefix + QStringLiteral("-hover.svg");
    return buttonStateIcon({normal, hover, normal, hover, normal, hover, normal, hover});
}

void applyToggleButtonIcon(QAction* action, const QString& base, bool checked, QWidget* window,
                           const QString& popupButtonName)
{
    if (action)
        action->setIcon(toggleButtonIcon(base, checked));
    if (auto* button = window ? window->findChild<CPopupWidgetToolButton*>(popupButtonName) : nullptr)
        button->setPopupEnabled(!checked);
}
