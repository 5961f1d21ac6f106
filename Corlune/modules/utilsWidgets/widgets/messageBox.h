#pragma once

#include <utilsWidgets/utilsWidgetsExport.h>

#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QPair>

#include <functional>

namespace QOV_ztnv7 {

// Sets the dynamic property "highlighted" on the widget and re-polishes it so
// that style-sheet rules on the property apply; false for a null widget.
UTILSWIDGETS_EXPORT bool highlightWidget(QWidget* widget);

// The program's modal questions and notices. Every box has the same look (a
// dark band behind the buttons, a 48 x 48 icon) and only one runs at a time:
// a box asked for while another is open waits until that one closes. The
// static operations return after the box has closed. GUI thread only.
//
// The one scripting instance ("messageBoxes") queues predefined answers for
// scripted runs: while a box kind has queued answers, the box takes the
// oldest one instead of asking.
class UTILSWIDGETS_EXPORT CMessageBox : public QObject
{
    Q_OBJECT
public:
    ~CMessageBox() override;

    static QMessageBox::StandardButton critical(QWidget* parent, const QString& title, const QString& text,
                                                QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                                QMessageBox::StandardButton defaultButton = QMessageBox::NoButton,
                                                bool showIcon = true);
    static QMessageBox::StandardButton information(QWidget* parent, const QString& title, const QString& text,
                                                   QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                                   QMessageBox::StandardButton defaultButton = QMessageBox::NoButton,
                                                   bool showIcon = true);
    static QMessageBox::StandardButton
    question(QWidget* parent, const QString& title, const QString& text,
             QMessageBox::StandardButtons buttons = QMessageBox::Yes | QMessageBox::No,
             QMessageBox::StandardButton defaultButton = QMessageBox::NoButton, bool showIcon = true);
    static QMessageBox::StandardButton warning(QWidget* parent, const QString& title, const QString& text,
                                               QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                               QMessageBox::StandardButton defaultButton = QMessageBox::NoButton,
                                               bool showIcon = true);

    // True when "Rotate" was chosen.
    static bool rotateQuestion(QWidget* parent, const QString& title, const QString& text);
    // Yes or No; `defaultButton` must be Yes or No.
    static QMessageBox::StandardButton yesNoMessage(QWidget* parent, const QString& title, const QString& text,
                                                    QMessageBox::StandardButton defaultButton = QMessageBox::Yes);
    // Yes or No, and the check box state when the box closed.
    static QPair<QMessageBox::StandardButton, bool>
    yesNoMessageWithCheckBox(QWidget* parent, const QString& title, const QString& text, const QString& checkBoxText,
                             bool checked, QMessageBox::StandardButton defaultButton = QMessageBox::Yes);
    // Save, Discard or Cancel. Commands given while the box is open are
    // dropped; a lock held by running work stays in force after it closes.
    static QMessageBox::StandardButton
    saveDiscardCancelMessage(QWidget* parent, const QString& title, const QString& text,
                             QMessageBox::StandardButton defaultButton = QMessageBox::Save);
    // Save ("Save As...", the default) or Cancel (Escape, close): a save that
    // cannot go where it was meant to may go under another name.
    static QMessageBox::StandardButton saveAsCancelMessage(QWidget* parent, const QString& title, const QString& text);
    // Discard ("Quit without saving") or Cancel ("Don't quit", Escape, close).
    // `closeWhenSettled`, when given, receives a function that closes the
    // question with the answer Ignore (what it asked about has ended); it
    // connects that function to whatever ends the reason for asking and
    // returns the connections, which are undone when the question goes.
    using SettledHook = std::function<QList<QMetaObject::Connection>(const std::function<void()>& closeQuestion)>;
    static QMessageBox::StandardButton backgroundProcessingCancelMessage(QWidget* parent, const QString& title,
                                                                         const QString& text,
                                                                         const SettledHook& closeWhenSettled = {});

    // Creates the scripting instance (replacing an earlier one).
    static void initializeScripting();
    // The scripting instance, or null before initializeScripting().
    static CMessageBox* scriptingInstance();
    static QString scriptableObjectName();

    Q_INVOKABLE void setRotateQuestion(bool predefinedValue);
    Q_INVOKABLE void setYesNoMessage(bool predefinedButtonPressed);
    Q_INVOKABLE void setYesNoMessageWithCheckBox(bool predefinedButtonPressed, bool predefinedCheckBox);
    // 0 Save, 1 Discard, 2 Cancel; other values are refused.
    Q_INVOKABLE void setSaveDiscardCancelMessage(int predefinedValue);

    // Answers still queued, oldest first.
    QList<QPair<QMessageBox::StandardButton, bool>> checkBoxAnswers() const;
    QList<QMessageBox::StandardButton> saveDiscardCancelAnswers() const;
    QList<QMessageBox::StandardButton> yesNoAnswers() const;
    QList<bool> rotateAnswers() const;

private:
    explicit CMessageBox(QObject* parent = nullptr);

    static QMessageBox::StandardButton messageHelper(QWidget* parent, const QString& title, const QString& text,
                                                     QMessageBox::StandardButtons buttons,
                                                     QMessageBox::StandardButton defaultButton, QMessageBox::Icon icon);

    QList<QPair<QMessageBox::StandardButton, bool>> m_checkBoxAnswers;
    QList<QMessageBox::StandardButton> m_saveDiscardCancelAnswers;
    QList<QMessageBox::StandardButton> m_yesNoAnswers;
    QList<bool> m_rotateAnswers;
};

} // namespace QOV_ztnv7
