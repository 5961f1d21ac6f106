// The window on its screen: the first show puts it where it was left (the
// stored screen, size and maximized state) and gives the settings panel its
// stored width; a close stores the placement again; a move to a screen of
// another pixel density renders the previews and the strip's thumbnails
// again for it.

#include "MainWindow.h"

#include "FilesNavigator.h"
#include "IFolderListing.h"
#include "MainWindowPanelManager.h"
#include "mainWindowGeometry.h"
#include "ui_QovMainWindow.h"

#include <FilmStrip/FilmWidget.h>
#include <keys/settingsKeys.h>
#include <loggerSupport/qovLog.h>
#include <processEngine/ProcessEngine.h>
#include <storageLocation/writableFolders.h>
#include <utilsDll/settings/settings.h>
#include <vqZoomController/ZoomController.h>

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWindow>

namespace {

// The screen the window was left on, while it still exists; else the one it is on.
QScreen* storedScreen(const QWidget* window)
{
    const int number = QOV_ztnv7::CSettings()
                           .value(QLatin1String(CommonSettingsKeys::kMainWindowScreenNumber),
                                  CommonSettingsKeys::kMainWindowScreenNumberDefault)
                           .toInt();
    const QList<QScreen*> screens = QGuiApplication::screens();
    if (number >= 0 && number < screens.size())
        return screens.at(number);
    return window->screen();
}

} // namespace

void CMainWindow::followScreenChanges()
{
    QWindow* handle = windowHandle();
    ASSERT_X_RETURN(handle, "Cannot get window handle for handling main window's screenChanged signal");
    LOG_D("Main window is shown on display "
          << (handle->screen() ? handle->screen()->name() : QStringLiteral("nullptr")));
    connect(handle, &QWindow::screenChanged, this, &CMainWindow::onScreenChanged, Qt::UniqueConnection);
}

void CMainWindow::restorePlacement()
{
    QOV_ztnv7::CSettings settings;
    const QScreen* screen = storedScreen(this);
    const QRect available = screen ? screen->availableGeometry() : QRect();
    const bool maximized = settings
                               .value(QLatin1String(MainWindowSettingsKeys::kMainWindowIsMaximized),
                                      MainWindowSettingsKeys::kMainWindowIsMaximizedDefault)
                               .toBool();
    if (maximized && available.isValid()) {
        // Without a window manager the state alone does not resize the window.
        setGeometry(available);
        setWindowState(windowState() | Qt::WindowMaximized);
        return;
    }
    const QRect stored = settings.value(QLatin1String(MainWindowSettingsKeys::kMainWindowRect), QRect()).toRect();
    // A window left in normal state keeps its own size when the stored one
    // is gone or no longer fits the screen, rather than filling the screen.
    if (!stored.isValid() || !available.isValid() || stored.width() > available.width()
        || stored.height() > available.height())
        return;
    MainWindowGeometry::restoreWindowGeometry(this, screen);
}

void CMainWindow::storePlacement()
{
    if (isFullScreen())
        return;
    MainWindowGeometry::saveWindowGeometry(this);
    const int number = static_cast<int>(QGuiApplication::screens().indexOf(screen()));
    QOV_ztnv7::CSettings().setValue(QLatin1String(CommonSettingsKeys::kMainWindowScreenNumber), std::max(0, number));
}

void CMainWindow::onFirstShow()
{
    restorePlacement();
    initSettingsPaneWidth();
    restoreLayoutState();
    // The panel's largest width is a third of the window from now on.
    m_largestPaneWidth = MainWindowGeometry::settingsPaneMaxWidth(width());
    m_ui->settingsContainer->setMaximumWidth(m_largestPaneWidth);
    m_panelManager->syncWithSplitter();
    m_devicePixelRatio = devicePixelRatioF();
    if (!isMaximized() && !isMinimized())
        MainWindowGeometry::centerWindowVertically(this);
    // After the window has painted: the box stands over it.
    QTimer::singleShot(0, this, &CMainWindow::warnAboutUnwritableFolders);
}

void CMainWindow::warnAboutUnwritableFolders()
{
    const QStringList folders = QOV_ztnv7::unwritableProgramFolders();
    if (folders.isEmpty())
        return;
    LOG_E("The program cannot write in " << folders.join(QStringLiteral(", ")));
    showWarning(tr("Qov Tintora 7 cannot write in these folders of its own:\n%1\n\nWhat you change in its settings, "
                   "presets and favourites will be lost when you close it. Make the folders writable, then start it "
                   "again.")
                    .arg(folders.join(QLatin1Char('\n'))));
}

void CMainWindow::onScreenChanged(QScreen* screen)
{
    ASSERT_X_RETURN(m_engine, "Uninitialized m_pProcessEngine");
    LOG_D("Main window is moved to another display: " << (screen ? screen->name() : QStringLiteral("nullptr")));
    if (screen)
        applyDevicePixelRatio(screen->devicePixelRatio());
}

bool CMainWindow::applyDevicePixelRatio(double ratio)
{
    if (qFuzzyCompare(ratio, m_devicePixelRatio))
        return false;
    m_devicePixelRatio = ratio;
    // The strip's and the browser's thumbnails and the previews were rendered
    // for the old density.
    m_filmWidget->clearThumbnails();
    if (m_filesNavigator)
        m_filesNavigator->refreshThumbnails();
    if (!m_engine || !m_engine->isPictureLoaded())
        return true;
    m_engine->reprocessBeforeImage(false);
    m_engine->reprocessAfterImage(false);
    CZoomController& zoom = CZoomController::instance();
    if (zoom.isFitToView())
        zoom.setZoom(zoom.currentFitToViewZoom());
    scheduleHiResRegion();
    return true;
}
