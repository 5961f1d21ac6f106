/*
 * Sets up a QFileDialog in directory mode from the optional arguments, runs it modally and turns
 * the selection into a clean path. Every way out without an existing folder gives an empty string.
 */
#include "folderSelectDialog.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>
#include <QRegularExpression>

namespace QOV_ztnv7 {

QString CWindowsFolderSelectDialog::getExistingDirectory(const QWidget* parent, const QString& okButtonLabel,
                                                         const QString& filterName, const QString& filterPattern,
                                                         const QString& title, const QString& startFolder)
{
    // The chooser belongs to the parent window but never changes it.
    QPointer<QFileDialog> dialog = new QFileDialog(const_cast<QWidget*>(parent));
    // The selection is read after the dialog has closed, so closing must not delete it; the delete
    // further down does that.
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    if (!okButtonLabel.isEmpty())
        dialog->setLabelText(QFileDialog::Accept, okButtonLabel);
    if (!title.isEmpty())
        dialog->setWindowTitle(title);
    // The shell's form ("*.jpg;*.tif") and the dialog's ("*.jpg *.tif") are
    // both taken; the dialog matches only space-separated patterns.
    const QString patterns =
        filterPattern.split(QRegularExpression(QStringLiteral("[;\\s]+")), Qt::SkipEmptyParts).join(QLatin1Char(' '));
    // "Images" with "*.jpg;*.tif" becomes "Images (*.jpg *.tif)"; without a name the patterns
    // stand alone.
    if (!patterns.isEmpty())
        dialog->setNameFilter(filterName.isEmpty() ? patterns : QStringLiteral("%1 (%2)").arg(filterName, patterns));
    if (!startFolder.isEmpty() && QFileInfo(startFolder).isDir())
        dialog->setDirectory(startFolder);

    QString result;
    // exec() runs a nested event loop in which the parent may be destroyed along with this child.
    // The QPointer is then null, so it is tested again before use, and deleting null does nothing.
    if (dialog->exec() == QDialog::Accepted && dialog) {
        const QStringList chosen = dialog->selectedFiles();
        if (!chosen.isEmpty() && QFileInfo(chosen.first()).isDir())
            result = QDir::cleanPath(chosen.first());
    }
    delete dialog.data();
    return result;
}

} // namespace QOV_ztnv7
