/*
 * Gives a combo box's line edit its prompt look and ends editing when a press lands elsewhere.
 */
#include "comboTypingMode.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>

void showComboPrompt(QLineEdit* edit, const QString& prompt)
{
    edit->setFocus();
    edit->setText(prompt);
    edit->setCursorPosition(0);
    QPalette transparentBase = edit->palette();
    transparentBase.setBrush(QPalette::Base, QBrush(Qt::transparent, Qt::SolidPattern));
    edit->setPalette(transparentBase);
}

void endTypingOnClickElsewhere(QComboBox* combo, QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::MouseButtonPress || !combo || !watched->isWidgetType())
        return;
    QAbstractItemView* popup = combo->view();
    const bool popupElsewhere = popup && popup->isVisible() && !popup->underMouse();
    QLineEdit* edit = combo->lineEdit();
    // A combo box discards its line edit when it stops being editable, so pointers to that edit
    // must not be used afterwards.
    if (popupElsewhere || (edit && watched != edit))
        combo->setEditable(false);
}
