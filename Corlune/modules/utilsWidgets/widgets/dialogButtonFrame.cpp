/*
 * Builds a framed row of push buttons and appends it to the given layout; no signals are connected
 * here, so that is left to the caller, who gets the buttons back.
 */
#include "dialogButtonFrame.h"

#include <QBoxLayout>
#include <QFrame>
#include <QPushButton>

namespace QOV_ztnv7 {

QList<QPushButton*> addDialogButtonFrame(QBoxLayout* layout, QWidget* parent, const QList<SDialogButton>& buttons)
{
    auto* frame = new QFrame(parent);
    frame->setObjectName(QStringLiteral("frameButtonBox"));
    frame->setFixedHeight(50);
    auto* row = new QHBoxLayout(frame);
    row->setContentsMargins(0, 0, 22, 0);
    row->setSpacing(22);
    // Being first in the row, the stretch takes the spare width and pushes the buttons right.
    row->addStretch();
    QList<QPushButton*> made;
    for (const SDialogButton& button : buttons) {
        auto* pushButton = new QPushButton(button.text, frame);
        pushButton->setObjectName(button.objectName);
        pushButton->setMinimumSize(90, 30);
        pushButton->setAutoDefault(false);
        row->addWidget(pushButton);
        made << pushButton;
    }
    layout->addWidget(frame);
    return made;
}

} // namespace QOV_ztnv7
