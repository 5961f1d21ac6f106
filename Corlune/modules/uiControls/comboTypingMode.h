#pragma once

// What the combo boxes with a typing mode (aspect ratio, append) share.

class QComboBox;
class QEvent;
class QLineEdit;
class QObject;
class QString;

// Focus, the prompt text with the cursor at its start, a transparent base.
void showComboPrompt(QLineEdit* edit, const QString& prompt);
// On a mouse press outside the open popup or outside the combo's line edit,
// ends the combo's typing mode. Never consumes the event.
void endTypingOnClickElsewhere(QComboBox* combo, QObject* watched, QEvent* event);
