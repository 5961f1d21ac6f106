#pragma once

// Formatters and small widget adjustments shared by both programs. GUI
// thread.

#include <utilsWidgets/utilsWidgetsExport.h>

#include <QString>
#include <QWindow>

class QAbstractScrollArea;
class QAction;
class QDialog;
class QSize;
class QWidget;

namespace QOV_ztnv7 {

// "W x H unit" in the unit chosen under "imageSizeUnits": 0 pixels, 1 inches
// (2 decimals), 2 centimetres (1 decimal), 3 millimetres; physical units use
// the primary screen's density (72 dpi without a screen).
UTILSWIDGETS_EXPORT QString sizeToString(const QSize& size);

// "<n>B" up to 1024 bytes, "<n.n>KB" up to 1 MiB, "<n.n>MB" above.
UTILSWIDGETS_EXPORT QString fileSizeToString(const qint64& bytes);

// "<Documents>/Qov Tintora 7/recall/recall.bin"; creates the folder.
UTILSWIDGETS_EXPORT QString recallFilePath();

// Appends " (<shortcut>)" to the action's tool tip.
UTILSWIDGETS_EXPORT void appendShortcutToActionToolTip(QAction& action);

// Window managers on Linux offer no per-window close item to grey out; the
// close request itself is refused by the window where that matters. Kept
// for the interface; does nothing.
UTILSWIDGETS_EXPORT void enableWindowCloseButton(WId window, bool enable);

// Makes the widget re-evaluate its hover look by sending it Leave (and
// Enter when the cursor is over it).
UTILSWIDGETS_EXPORT void flickHoverEvent(QWidget* widget);
// Moves the cursor one pixel and back.
UTILSWIDGETS_EXPORT void flickAppCursor();

// Scrolls the area so that the child, grown by the margins, is visible.
UTILSWIDGETS_EXPORT void ensureWidgetVisible(QAbstractScrollArea* area, const QWidget* child, int horizontalMargin,
                                             int verticalMargin);

// Plain text made safe to show as rich text: every line HTML-escaped, lines
// joined with "<br>". For licence and other text files shown in rich-text
// views, so that their content never becomes markup or links.
UTILSWIDGETS_EXPORT QString plainTextToHtml(const QString& text);
// The same for a UTF-8 text file; empty when it cannot be read.
UTILSWIDGETS_EXPORT QString textFileToHtml(const QString& path);

// Centres the dialog on the available area of its parent's screen (its
// own when it has no parent).
UTILSWIDGETS_EXPORT void centerDialogOnDesktop(QDialog* dialog);

} // namespace QOV_ztnv7
