#pragma once

// What the tests of the composed window and of the settings panel share
// beside the program session: the window's and the panel's headers, file
// dialogs that answer from a list, the window's actions by name, the
// figures of a picture and the user's drag of a slider.

#include "programSession.h"

#include <FilmStrip/FilmView.h>
#include <FilmStrip/FilmWidget.h>
#include <FilmStrip/filmRoles.h>
#include <mainWindow/MainWindow.h>
#include <mainWindow/mainWindowDialogs.h>
#include <keys/settingsKeys.h>
#include <processEngine/ProcessEngine.h>
#include <settingWidget/SettingsWidget.h>
#include <ui_SettingsWidget.h>
#include <storageLocation/storageLocation.h>
#include <uiControls/GroupBox.h>
#include <uiControls/Slider.h>
#include <undo/UndoController.h>
#include <utilsDll/settings/settings.h>
#include <vqPresets/presetController.h>
#include <vqPresets/presetUtils.h>
#include <vqStandalone/application/mainWindowParts.h>

#include <QAction>
#include <QDir>
#include <QSignalSpy>
#include <QTest>

#include <deque>

namespace QovTest {

// What the scripted file dialogs answer (queued; an empty answer is a
// cancel) and what they were asked.
struct SDialogAnswers
{
    QStringList openFolders;
    QStringList openFilters;
    QStringList saveProposals;
    QStringList saveFilters;
    // Where the folder dialog started, and what it answers.
    QStringList folderStarts;
    std::deque<QString> openAnswers;
    std::deque<QString> saveAnswers;
    std::deque<QString> folderAnswers;
};

class CScriptedDialogs final : public IMainWindowDialogs
{
public:
    explicit CScriptedDialogs(std::shared_ptr<SDialogAnswers> answers)
        : m_answers(std::move(answers))
    {
    }
    QString openFileName(QWidget*, const QString&, const QString& folder, const QString& filter) override
    {
        m_answers->openFolders << folder;
        m_answers->openFilters << filter;
        return next(m_answers->openAnswers);
    }
    QString saveFileName(QWidget*, const QString&, const QString& proposedPath, const QString& filter) override
    {
        m_answers->saveProposals << proposedPath;
        m_answers->saveFilters << filter;
        return next(m_answers->saveAnswers);
    }
    QString existingFolder(QWidget*, const QString&, const QString& folder) override
    {
        m_answers->folderStarts << folder;
        return next(m_answers->folderAnswers);
    }

private:
    static QString next(std::deque<QString>& answers)
    {
        if (answers.empty())
            return QString();
        QString answer = answers.front();
        answers.pop_front();
        return answer;
    }
    std::shared_ptr<SDialogAnswers> m_answers;
};

template <typename Change>
QImage CProgramSession::afterOf(Change change)
{
    QSignalSpy shown(window.get(), &CMainWindow::afterPictureShown);
    change();
    if (shown.isEmpty() && !shown.wait(kWaitMs))
        return QImage();
    settle();
    return window->afterPixmap().toImage();
}

// Unfolds every palette of the panel: a folded palette's controls take no clicks.
inline void unfoldPalettes(const CSettingsWidget& panel)
{
    for (GroupBox* palette : panel.findChildren<GroupBox*>())
        palette->setChecked(true);
}

// Every command the user can reach in the window: its form's actions, the
// actions added to it for their keys, the main menu (its open submenus
// filled as they are when shown) and the preview's context menu; visible
// ones only, no separators or submenu entries.
QList<QAction*> windowCommands(CMainWindow& window);

// The window's action of that object name (the form's names).
inline QAction* windowAction(const CMainWindow& window, const char* name)
{
    auto* action = window.findChild<QAction*>(QLatin1String(name));
    if (!action)
        qWarning("No action %s", name);
    return action;
}

// Mean of (r + g + b) / 3 over the picture, and the largest channel spread
// of any pixel (0 for a grey picture).
struct SPictureFigures
{
    double meanLevel = 0;
    int largestChannelSpread = 0;
};

SPictureFigures pictureFigures(const QImage& picture);

// The user drags a slider's handle by `pixels` (negative: to the left) in
// mouse steps of 3 pixels.
void dragSlider(Slider* slider, int pixels);

} // namespace QovTest
