#pragma once

// The navigator's own listing until the file browser takes over: the files
// of one folder (no hidden files, no folders), names ascending ignoring
// case, listed at once when the folder is shown.

#include "IFolderListing.h"

#include <QStringList>

class CFolderFileListing final : public IFolderListing
{
    Q_OBJECT
public:
    explicit CFolderFileListing(QObject* parent = nullptr);

    QString currentFolder() const override { return m_folder; }
    QString lastFolder() const override { return m_lastFolder; }
    // Lists the folder and emits listingFinished() before returning; a
    // folder that does not exist lists nothing.
    void showFolder(const QString& folder, bool rememberAsLast) override;
    int count() const override { return static_cast<int>(m_files.size()); }
    QString filePath(int row) const override;
    QString displayName(int row) const override;

private:
    QString m_folder;
    QString m_lastFolder;
    QStringList m_files; // names only
};
