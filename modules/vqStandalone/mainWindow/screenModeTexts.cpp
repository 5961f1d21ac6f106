/*
 * Rewords the full-screen commands for the mode passed in; nothing is remembered, so both
 * functions must be called again after each change of mode.
 */
#include "screenModeTexts.h"

#include <QAction>
#include <QCoreApplication>

void CScreenModeTexts::updateFullScreenAction(QAction* action, bool fullScreen)
{
    if (!action)
        return;
    QList<QKeySequence> keys{QKeySequence(Qt::Key_F11)};
    if (fullScreen)
        keys << QKeySequence(Qt::Key_Escape);
    const QString text = fullScreen ? QCoreApplication::translate("CMainWindow", "Show Normal")
                                    : QCoreApplication::translate("CMainWindow", "Show Full Screen");
    // Replaces the whole key list, which is what takes Escape away again on leaving full screen.
    // F11 stands first and so remains the primary shortcut.
    action->setShortcuts(keys);
    // The blanks keep the text clear of the keys shown beside it in the menu.
    action->setText(text + QStringLiteral("     "));
}

void CScreenModeTexts::updateMinimizeFullscreenActionText(QAction* action, bool fullScreen)
{
    if (!action)
        return;
    action->setText(fullScreen ? QCoreApplication::translate("CMainWindow", "Show Normal")
                               : QCoreApplication::translate("CMainWindow", "Show full screen"));
}
