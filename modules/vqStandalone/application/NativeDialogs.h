#pragma once

// The program's file dialogs: open, save and folder choice over Qt's dialogs
// and the library's folder picker, with the image-file filters of
// imageFileFilters.h. One object per process, built on first use.

#include <utilsDll/tasks/singleton.h>

#include <QFileDialog>
#include <QObject>
#include <QStringList>
#include <QVariantList>

class CNativeDialogs final : public QObject, public Singleton<CNativeDialogs>
{
    Q_OBJECT
    friend class Singleton<CNativeDialogs>;

public:
    QString getOpenFileName(QWidget* parent, const QString& caption, const QString& folder, const QString& filter,
                            QFileDialog::Options options = {});
    QStringList getOpenFileNames(QWidget* parent, const QString& caption, const QString& folder, const QString& filter,
                                 QFileDialog::Options options = {});
    QString getExistingDirectory(QWidget* parent, const QString& caption, const QString& folder,
                                 QFileDialog::Options options = {});
    // Corrects a proposed name that still carries a raw extension (see
    // correctedSaveFileName) before showing the dialog.
    QString getSaveFileName(QWidget* parent, const QString& caption, const QString& proposedName, const QString& filter,
                            QString* selectedFilter = nullptr, QFileDialog::Options options = {});
    // The folder picker showing the loadable images beside the folders, under
    // the caller's title, with a "Select Folder" button.
    QString getExistingImageDirectory(QWidget* parent, const QString& title, const QString& folder);
    // The loadable extensions joined by ";".
    static QString loadableExtensionList();

public slots:
    void setOpenFileName(const QString& fileName) { m_openFileName = fileName; }
    void setOpenFileNames(const QVariantList& fileNames);
    void setSaveFileName(const QString& fileName) { m_saveFileName = fileName; }
    void setExistingDirectory(const QString& folder) { m_existingDirectory = folder; }

private:
    CNativeDialogs() = default;
    ~CNativeDialogs() override = default;

    QString m_openFileName;
    QString m_saveFileName;
    QString m_existingDirectory;
    QStringList m_openFileNames;
};
