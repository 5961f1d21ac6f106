#include "folderSelectDialog.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>

namespace QOV_ztnv7 {

QString CWindowsFolderSelectDialog::getExistingDirectory(const QWidget* parent, const QString& okButtonLabel,
                                                         const QString& filterName, const QString& filterPattern,
                                                         const QString& title, const QString& startFolder)
{
    // The chooser belongs to the parent window but never changes it.
    QPointer<QFileDialog> dialog = new QFileDialog(const_cast<QWidget*>(parent));
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    if (!okButtonLabel.isEmpty())
        dialog->setLabelText(QFileDialog::Accept, okButtonLabel);
    if (!title.isEmpty())
        dialog->setWindowTitle(title);
    if (!filterPattern.isEmpty())
        dialog->setNameFilter(filterName.isEmpty() ? filterPattern
                                                   : QStringLiteral("%1 (%2)").arg(filterName, filterPattern));
    if (!startFolder.isEmpty() && QFileInfo(startFolder).isDir())
        dialog->setDirectory(startFolder);

    QString result;
    if (dialog->exec() == QDialog::Accepted && dialog) {
        const QStringList chosen = dialog->selectedFiles();
        if (!chosen.isEmpty() && QFileInfo(chosen.first()).isDir())
            result = QDir::cleanPath(chosen.first());
    }
    delete dialog.data();
    return result;
}

} // namespace QOV_ztnv7
