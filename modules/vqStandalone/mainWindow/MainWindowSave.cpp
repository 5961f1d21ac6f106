// Saving: Save writes the opened photo's target, Save As asks for one; both
// hand the photo with its current settings to the document engine, which
// writes JPEG or TIFF. Closing asks about unsaved changes first.

#include "MainWindow.h"

#include "mainWindowTexts.h"
#include "ui_QovMainWindow.h"

#include <keys/settingsKeys.h>
#include <loggerSupport/qovLog.h>
#include <processEngine/ProcessEngine.h>
#include <undo/UndoController.h>
#include <utilsDll/settings/settings.h>
#include <utilsDll/widgets/messageBox.h>

#include <QCloseEvent>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>

namespace {

int jpegQualityFromSettings()
{
    QOV_ztnv7::CSettings settings;
    const bool useDefault =
        settings.value(QLatin1String(ApplicationSettingsKeys::kUseDefaultJpegQuality), true).toBool();
    const int quality = settings.value(QLatin1String(ApplicationSettingsKeys::kUserJpegQuality), 75).toInt();
    return useDefault ? 75 : std::clamp(quality, 1, 100);
}

} // namespace

void CMainWindow::onSaveAs()
{
    saveAs();
}

void CMainWindow::onSave()
{
    save();
}

bool CMainWindow::save()
{
    if (!hasImage() || m_holdCommands)
        return false;
    if (!m_options.saveImagePath.isEmpty())
        return saveTo(m_options.saveImagePath);
    return saveTo(m_openedPath);
}

bool CMainWindow::saveAs()
{
    if (!hasImage() || m_holdCommands)
        return false;
    const QString folder = m_lastSaveDir.isEmpty() ? QFileInfo(m_openedPath).absolutePath() : m_lastSaveDir;
    const QString proposal = QDir(folder).filePath(QFileInfo(m_openedPath).completeBaseName() + QStringLiteral(".jpg"));
    const QString chosen = m_dialogs->saveFileName(this, tr("Save As"), proposal,
                                                   QStringLiteral("JPEG (*.jpg *.jpeg);;TIFF (*.tif *.tiff)"));
    if (chosen.isEmpty())
        return false;
    QString target = chosen;
    Qov::FileFormat format = Qov::GetFileFormatFromPath(target.toStdString());
    if (format != Qov::kFileFormatJPEG && format != Qov::kFileFormatTIFF) {
        target += QStringLiteral(".jpg");
        format = Qov::kFileFormatJPEG;
    }
    m_lastSaveDir = QFileInfo(target).absolutePath();
    return saveWithFormat(target, format, true);
}

bool CMainWindow::saveTo(const QString& path, bool synchronous)
{
    const Qov::FileFormat format = Qov::GetFileFormatFromPath(path.toStdString());
    if (format != Qov::kFileFormatJPEG && format != Qov::kFileFormatTIFF) {
        LOG_W("Not saved: " << path << " is neither JPEG nor TIFF");
        showWarning(tr("This file type cannot be saved. Please choose JPEG or TIFF."));
        return false;
    }
    return saveWithFormat(path, format, synchronous);
}

bool CMainWindow::saveWithFormat(const QString& path, Qov::FileFormat format, bool synchronous)
{
    if (!hasImage() || !m_engine)
        return false;
    const int quality = jpegQualityFromSettings();
    if (!synchronous) {
        m_saveQueue.append({path, format, quality});
        startNextQueuedSave();
        return true;
    }
    waitForQueuedSaves();
    m_activeSave = path;
    m_holdCommands = true;
    const bool saved = m_engine->saveOpenedFileSync(path, quality, false, false, format, false);
    m_holdCommands = false;
    if (saved)
        CUndoController::instance().setPictureChangesAreCommited();
    return saved;
}

void CMainWindow::startNextQueuedSave()
{
    if (!m_activeSave.isEmpty() || m_saveQueue.isEmpty())
        return;
    const SQueuedSave next = m_saveQueue.takeFirst();
    m_activeSave = next.path;
    m_engine->saveOpenedFile(next.path, next.jpegQuality, false, false, next.format);
}

void CMainWindow::waitForQueuedSaves()
{
    if (m_activeSave.isEmpty() && m_saveQueue.isEmpty())
        return;
    QEventLoop loop;
    const QMetaObject::Connection reported = connect(this, &CMainWindow::imageSaved, &loop, [this, &loop] {
        if (m_activeSave.isEmpty() && m_saveQueue.isEmpty())
            loop.quit();
    });
    m_holdCommands = true;
    loop.exec();
    m_holdCommands = false;
    disconnect(reported);
}

void CMainWindow::onFileSaveCompleted(bool success, Qov::FileFormat /*format*/)
{
    const QString path = m_activeSave;
    m_activeSave.clear();
    if (!success)
        LOG_E("The save of " << path << " failed");
    else if (m_saveQueue.isEmpty())
        CUndoController::instance().setPictureChangesAreCommited();
    startNextQueuedSave();
    emit imageSaved(path, success);
}

void CMainWindow::closeEvent(QCloseEvent* event)
{
    if (m_holdCommands) {
        event->ignore();
        return;
    }
    if (hasImage() && CUndoController::instance().isPictureChanged()) {
        const bool canClose = m_options.saveWithoutDialog ? writeCopyBeforeClosing() : askToSaveChanges();
        if (!canClose) {
            event->ignore();
            return;
        }
    }
    event->accept();
}

bool CMainWindow::writeCopyBeforeClosing()
{
    // The copy is written before the window goes, so it cannot be lost.
    const QFileInfo opened(m_openedPath);
    QString copy = opened.absolutePath() + QLatin1Char('/') + opened.completeBaseName() + QStringLiteral("_QovPE");
    if (!opened.suffix().isEmpty())
        copy += QLatin1Char('.') + opened.suffix();
    return saveTo(copy, true);
}
