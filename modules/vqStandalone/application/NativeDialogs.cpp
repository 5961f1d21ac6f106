/*
 * Puts the open, save and folder questions to Qt's static dialogs, which block until the user
 * answers and give an empty result on cancel. Two calls prepare their arguments first: saving runs
 * the proposed name through correctedSaveFileName, and the image-folder choice builds its patterns
 * from the same extension list that loadableExtensionList() joins.
 */
#include "NativeDialogs.h"

#include "imageFileFilters.h"

#include <loggerSupport/qovLog.h>
#include <utilsWidgets/widgets/folderSelectDialog.h>

#include <QDir>

QString CNativeDialogs::getOpenFileName(QWidget* parent, const QString& caption, const QString& folder,
                                        const QString& filter, QFileDialog::Options options)
{
    return QFileDialog::getOpenFileName(parent, caption, folder, filter, nullptr, options);
}

QStringList CNativeDialogs::getOpenFileNames(QWidget* parent, const QString& caption, const QString& folder,
                                             const QString& filter, QFileDialog::Options options)
{
    return QFileDialog::getOpenFileNames(parent, caption, folder, filter, nullptr, options);
}

QString CNativeDialogs::getExistingDirectory(QWidget* parent, const QString& caption, const QString& folder,
                                             QFileDialog::Options options)
{
    return QFileDialog::getExistingDirectory(parent, caption, folder, options);
}

QString CNativeDialogs::getSaveFileName(QWidget* parent, const QString& caption, const QString& proposedName,
                                        const QString& filter, QString* selectedFilter, QFileDialog::Options options)
{
    // Qt takes this as the starting directory; when it ends in a file name, that name is
    // preselected in the dialog.
    const QString name = correctedSaveFileName(proposedName, filter);
    const QString chosen = QFileDialog::getSaveFileName(parent, caption, name, filter, selectedFilter, options);
    if (selectedFilter && selectedFilter->isEmpty())
        ASSERT_X(false, "");
    return chosen;
}

QString CNativeDialogs::getExistingImageDirectory(QWidget* parent, const QString& title, const QString& folder)
{
    // The caller's title is the fifth argument here, after the patterns, not the second as in the
    // Qt dialogs above.
    return QOV_ztnv7::CWindowsFolderSelectDialog::getExistingDirectory(
        parent, tr("Select Folder"), tr("Image Files"), extensionPatterns(loadableImageExtensions()), title,
        QDir::toNativeSeparators(folder));
}

QString CNativeDialogs::loadableExtensionList()
{
    // No separator follows the last extension; an empty list gives an empty string.
    return loadableImageExtensions().join(QLatin1Char(';'));
}

void CNativeDialogs::setOpenFileNames(const QVariantList& fileNames)
{
    // Each call replaces the earlier list. A value that has no text form stays in it as an empty
    // string.
    m_openFileNames.clear();
    for (const QVariant& name : fileNames)
        m_openFileNames.append(name.toString());
}
