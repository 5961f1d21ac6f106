#include "mainWindowDialogs.h"

#include <QFileDialog>

QString CQtMainWindowDialogs::openFileName(QWidget* parent, const QString& caption, const QString& folder,
                                           const QString& filter)
{
    return QFileDialog::getOpenFileName(parent, caption, folder, filter);
}

QString CQtMainWindowDialogs::saveFileName(QWidget* parent, const QString& caption, const QString& proposedPath,
                                           const QString& filter)
{
    return QFileDialog::getSaveFileName(parent, caption, proposedPath, filter);
}

QString CQtMainWindowDialogs::existingFolder(QWidget* parent, const QString& caption, const QString& folder)
{
    return QFileDialog::getExistingDirectory(parent, caption, folder);
}
