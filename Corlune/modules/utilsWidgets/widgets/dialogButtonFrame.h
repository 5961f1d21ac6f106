#pragma once

#include <utilsWidgets/utilsWidgetsExport.h>

#include <QList>
#include <QString>

class QBoxLayout;
class QPushButton;
class QWidget;

namespace QOV_ztnv7 {

struct SDialogButton
{
    QString objectName;
    QString text;
};

// The row of buttons at the foot of the program's own dialogs (the frame
// "frameButtonBox", 50 px high): the buttons at its right, in the given
// order, 22 px apart and from the edge, each at least 90 x 30 and never the
// default button. Added to `layout`; the buttons come back in that order.
UTILSWIDGETS_EXPORT QList<QPushButton*> addDialogButtonFrame(QBoxLayout* layout, QWidget* parent,
                                                             const QList<SDialogButton>& buttons);

} // namespace QOV_ztnv7
