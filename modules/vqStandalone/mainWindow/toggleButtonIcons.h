#pragma once

// The icons of the tool bar's two docked-panel toggles (histogram and
// navigator): checked while the docked widget shows, when its hover pop-up
// is switched off.

#include <QIcon>
#include <QString>

class QAction;
class QWidget;

// ":/icons/toolBar/<base>-default.svg" and "-hover.svg", or "-selected.svg"
// and "-selected-hover.svg" when checked; the hover picture serves the
// Active and Selected modes.
QIcon toggleButtonIcon(const QString& base, bool checked);

// Gives `action` the icon and enables the pop-up of the button named
// `popupButtonName` under `window` exactly when not checked.
void applyToggleButtonIcon(QAction* action, const QString& base, bool checked, QWidget* window,
                           const QString& popupButtonName);
