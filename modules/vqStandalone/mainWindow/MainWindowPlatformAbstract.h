#pragma once

// The lowest layer of the editor window: a QMainWindow that builds the form
// (Ui::QovClass) and the recent-files and recent-folders menus, and knows how
// the program was launched. Everything the window does lives in CMainWindow.

#include <interfaces/IApplication.h>

#include <QMainWindow>

#include <memory>

class CRecentFiles;
class CRecentFolders;

namespace Ui {
class QovClass;
}

class MainWindowPlatformAbstract : public QMainWindow
{
    Q_OBJECT
public:
    explicit MainWindowPlatformAbstract(QWidget* parent = nullptr);
    ~MainWindowPlatformAbstract() override;

    Ui::QovClass* ui() const { return m_ui.get(); }
    // The application's launch mode; stand-alone without an application object.
    static LaunchMode launchMode();
    // Launched by a host program (Photoshop or Lightroom).
    static bool isHostMode();

protected:
    std::unique_ptr<Ui::QovClass> m_ui;
    CRecentFiles* m_recentFiles = nullptr;
    CRecentFolders* m_recentFolders = nullptr;
};
