/*
 * Answers the editor window's file questions with modal dialogs and keeps no state between calls:
 * files go to Qt's static dialogs, folders to the library's own picker.
 */
#include "mainWindowDialogs.h"

#include <correctionEngine/imageExtensions.h>
#include <utilsWidgets/widgets/folderSelectDialog.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>

QString CQtMainWindowDialogs::openFileName(QWidget* parent, const QString& caption, const QString& folder,
                                           const QString& filter)
{
    return QFileDialog::getOpenFileName(parent, caption, folder, filter);
}

// The proposed path carries folder and file name together, so the dialog opens in that folder with
// the name filled in.
QString CQtMainWindowDialogs::saveFileName(QWidget* parent, const QString& caption, const QString& proposedPath,
                                           const QString& filter)
{
    return QFileDialog::getSaveFileName(parent, caption, proposedPath, filter);
}

// The two fixed texts are looked up in the CNativeDialogs context, while the caption arrives
// already worded.
QString CQtMainWindowDialogs::existingFolder(QWidget* parent, const QString& caption, const QString& folder)
{
    // The image-folder picker: its Ok button says what it does, and the photos
    // a folder holds show beside its subfolders.
    return QOV_ztnv7::CWindowsFolderSelectDialog::getExistingDirectory(
        parent, QCoreApplication::translate("CNativeDialogs", "Select Folder"),
        QCoreApplication::translate("CNativeDialogs", "Image Files"), imageExtensionPatterns(allExtensionsForLoading()),
        caption, QDir::toNativeSeparators(folder));
}
