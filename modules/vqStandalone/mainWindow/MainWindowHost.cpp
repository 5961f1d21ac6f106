// The host modes: the photo host's image opened without a file, the window's
// state kept in the host's record between runs, the save that hands the
// picture back, and the catalogue host's save into its working copy.

#include "MainWindow.h"

#include "MainMenuButton.h"
#include "MainWindowImageInitializer.h"
#include "TopToolBarStates.h"
#include "hostSaveFile.h"
#include "mainWindowTexts.h"
#include "ui_QovMainWindow.h"

#include <FilmStrip/FilmWidget.h>
#include <loggerSupport/qovLog.h>
#include <photoshopRecord/PhotoshopClientDataStructure.h>
#include <processEngine/ProcessEngine.h>
#include <settingWidget/SettingsWidget.h>
#include <uiControls/WidgetAnimation.h>
#include <undo/UndoController.h>
#include <utilsDll/memory/outOfMemoryHandler.h>
#include <utilsWidgets/widgets/messageBox.h>

#include <QCoreApplication>
#include <QDataStream>
#include <QDir>

namespace {

constexpr char kRestoreReason[] = "RestoreStateForPS";

IApplication* application()
{
    return dynamic_cast<IApplication*>(QCoreApplication::instance());
}

// The window's own part of the state: view page and side tab.
QByteArray windowOwnState(int viewPage, int controlsTab)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << qint32(viewPage) << qint32(controlsTab);
    return bytes;
}

} // namespace

QString CMainWindow::hostSaveText(LaunchMode mode)
{
    QString text;
    if (mode == LaunchMode::Photoshop)
        text = tr("Save & return to Photoshop");
    else if (mode == LaunchMode::Lightroom)
        text = tr("Save & return to Lightroom");
    // A menu shows "&" only when doubled; single ones would be mnemonics.
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

QString CMainWindow::hostExitText(LaunchMode mode)
{
    if (mode == LaunchMode::Photoshop)
        return tr("Return to Photoshop");
    if (mode == LaunchMode::Lightroom)
        return tr("Return to Lightroom");
    return QString();
}

void CMainWindow::setupHostMenuTexts()
{
    const LaunchMode mode = launchMode();
    if (mode != LaunchMode::Photoshop && mode != LaunchMode::Lightroom)
        return;
    m_ui->actionSave->setText(hostSaveText(mode));
    m_ui->actionExit->setText(hostExitText(mode));
}

bool CMainWindow::openPhotoshopImage(const QovImageProxyPtr& image, Qov::FileFormat format)
{
    if (!isHostMode() || !image || !m_engine)
        return false;
    // The photo host's picture may leave its own out-of-memory line too.
    QOV_ztnv7::enableOutOfMemoryLogging();
    m_imageInitializer = std::make_unique<CMainWindowImageInitializer>();
    closeImage(nullptr);
    if (!m_engine->openPhotoshopImage(image, format)) {
        m_imageInitializer.reset();
        return false;
    }
    if (!m_firstImageOpened) {
        m_firstImageOpened = true;
        m_filmWidget->fillFilmModel();
    }
    m_hostImageOpened = true;
    if (m_settingsWidget)
        m_settingsWidget->updateAutoSettingsPaletteAfterImageOpen();
    switchToFilesBrowser(false, QString());
    updateTitle();
    updateImageActions();
    return true;
}

void CMainWindow::initializePS()
{
    ASSERT_X_RETURN(m_toolBarWidget && m_mainMenu && m_toolBarStates, "The tool bar is not built");
    // The editor's bar with the main menu button first: the photo host's
    // window has no file browser page and so never shows its bar.
    m_mainMenu->showForFileBrowser(false, m_toolBarWidget);
    const bool open = m_toolBarStates->toolBarAnimation()->isShown()
                      || m_toolBarStates->popupToolBarAnimation()->isShown();
    m_toolBarWidget->setVisible(open);
    // Save hands the picture back, so it waits for a change; every step of
    // the undo stack may add or take back the last one.
    connect(&CUndoController::instance(), &CUndoController::lastActionChanged, this,
            &CMainWindow::updatePhotoshopSaveAction, Qt::UniqueConnection);
    updatePhotoshopSaveAction();
}

void CMainWindow::updatePhotoshopSaveAction()
{
    if (launchMode() != LaunchMode::Photoshop)
        return;
    SaveRules::SaveActionsInput input;
    input.mode = LaunchMode::Photoshop;
    input.correctionToolActive = isCorrectionToolActive();
    input.pictureLoaded = hasImage();
    input.pictureChanged = hasImage() && CUndoController::instance().isPictureChanged();
    SaveRules::applySaveActionsState(SaveRules::saveActionsState(input), m_ui->actionSave, nullptr, nullptr);
}

QList<QByteArray> CMainWindow::photoshopWindowState() const
{
    return {windowOwnState(currentView(), m_ui->controlsTab->currentIndex()),
            m_engine ? m_engine->serialize() : QByteArray(),
            // Ids are written and read as UTF-8, so any id survives the trip.
            m_filmWidget ? m_filmWidget->getSelectedPresetId().toUtf8() : QByteArray(),
            m_settingsWidget ? m_settingsWidget->serialize() : QByteArray()};
}

void CMainWindow::saveWindowStateForPhotoshop()
{
    if (IApplication* app = application())
        app->storeWindowStateForPhotoshop(photoshopWindowState());
}

bool CMainWindow::restoreWindowStateForPhotoshop()
{
    IApplication* app = application();
    ASSERT_X_RETURN_VALUE(app, "Bug!!!", false);
    const QList<QByteArray> state = app->windowStateForPhotoshop();
    if (state.size() < 4) {
        LOG_D("No complete window state to restore: " << state.size() << " entries");
        return false;
    }
    const CUndoSuspension noSteps;
    QDataStream own(state.at(0));
    qint32 viewPage = 0;
    qint32 controlsTab = 0;
    own >> viewPage >> controlsTab;
    if (own.status() == QDataStream::Ok) {
        if (viewPage >= PageSingle && viewPage <= PageDoubled)
            m_ui->stackedWidget->setCurrentIndex(viewPage);
        if (controlsTab >= 0 && controlsTab < m_ui->controlsTab->count())
            m_ui->controlsTab->setCurrentIndex(controlsTab);
    }
    ASSERT_X_RETURN_VALUE(m_engine, "Bug!!!", false);
    m_engine->deserialize(state.at(1), false, QString::fromLatin1(kRestoreReason));
    ASSERT_X_RETURN_VALUE(m_filmWidget && m_settingsWidget, "Bug!!!", false);
    m_filmWidget->selectPreset(QString::fromUtf8(state.at(2)), false);
    m_settingsWidget->deserialize(state.at(3), false, QString::fromLatin1(kRestoreReason));
    return true;
}

bool CMainWindow::handBackToPhotoshop(bool closeAfterwards)
{
    IApplication* app = application();
    ASSERT_X_RETURN_VALUE(app, "Bug", false);
    if (!CUndoController::instance().isPictureChanged()) {
        // Nothing changed: the host keeps its picture.
        app->setImageModified(false);
    } else if (app->photoshopData()->isServerProcessRunning()) {
        m_hiResRegionTimer.stop();
        saveWindowStateForPhotoshop();
        app->renderImageForPS();
        app->setImageModified(true);
        CUndoController::instance().setPictureChangesAreCommited();
    } else {
        LOG_W("The photo host is gone; its picture cannot go back");
        const QMessageBox::StandardButton answer = QOV_ztnv7::CMessageBox::question(
            this, MainWindowTexts::productTitle(),
            tr("Photoshop has been crashed. Would you like to save image to the file?"),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        if (answer == QMessageBox::Yes && !saveAs())
            return false;
        app->setImageModified(false);
        CUndoController::instance().setPictureChangesAreCommited();
    }
    if (closeAfterwards) {
        LOG_D("Closing main window");
        m_closeAccepted = true;
        close();
    }
    return true;
}

bool CMainWindow::saveForCatalogueHost(const QString& target)
{
    const Qov::FileFormat format = Qov::GetFileFormatFromPath(target.toStdString());
    if (!SaveRules::isSaveableFormat(format)) {
        // A camera raw (or any other file) is the host's own: never rewritten.
        LOG_W("Not saved: " << target << " is neither JPEG nor TIFF");
        showWarning(tr("The image could not be saved: %1 is neither a JPEG nor a TIFF file.")
                        .arg(QDir::toNativeSeparators(target)));
        return false;
    }
    // A working copy another program changed is not written over; the user has been told.
    if (const std::optional<bool> asked = askAboutReplacedFile(target, false, true))
        return *asked;
    if (!saveTo(target, true)) {
        // The host would find its file unchanged: say so and let the user go on.
        showWarning(tr("The image could not be saved to %1.").arg(QDir::toNativeSeparators(target)));
        return false;
    }
    if (IApplication* app = application())
        app->setImageModified(true);
    return true;
}
