#pragma once

#include <QFileInfo>
#include <QHash>
#include <QMenu>
#include <QPointer>
#include <QStringList>

class CFileWatcher;
class QAction;
class QSignalMapper;

// The menu of recently opened images: at most ten existing paths, most
// recent first, kept in the settings under its key, shown as numbered labels
// ("1.  name.jpg") elided before the extension. Choosing an entry whose file
// is gone removes it and says so.
class CRecentFiles : public QMenu
{
    Q_OBJECT
public:
    static constexpr int kMaxEntries = 10;
    static constexpr int kMaxLabelWidthPx = 400;
    static constexpr int kWidthMarginPx = 85;

    // With `watchFolders` the folders of the entries are watched (through the
    // program's file watcher, which the browser shares): an entry whose file
    // is renamed outside the program follows the new name, one whose file is
    // deleted is removed, and a change of a listed file (rewritten, or
    // replaced by a file saved under its name) is reported by fileModified.
    CRecentFiles(QWidget* messageParent, QWidget* parent, const QString& settingsKey, bool watchFolders);
    ~CRecentFiles() override;

    // The parent menu's action that opens this menu; the entries are built
    // once it is set.
    void setMenuAction(QAction* action);

    virtual void addFile(const QString& path);
    void renameFile(const QString& oldPath, const QString& newPath);
    void removeFile(const QString& path);
    void clear();
    int indexOf(const QString& path) const;
    QStringList files() const { return m_files; }

    void updateMenu();
    void saveSettings() const;
    virtual QString actionText(int index);

signals:
    void fileModified(const QFileInfo& info);
    void openFile(const QString& path);
    void filesUpdated();

public slots:
    virtual void onAction(int index);

protected:
    // Moves entry `index` to the top, stored as `path`.
    void moveToTop(int index, const QString& path);
    // Removes the entry, rebuilds and shows the not-found warning.
    void dropMissingEntry(int index, const QString& title, const QString& text);
    void raiseWidestLabel(const QString& label);

    QPointer<QWidget> m_messageParent;
    QStringList m_files;
    bool m_watchFolders = false;

private:
    // Watches the folders of the current entries, and only those.
    void rewatch();
    // The entry of a file the watcher names (by the folder's canonical
    // path); -1 when none.
    int entryIndex(const QFileInfo& reported) const;
    void onWatchedFileChanged(const QFileInfo& file);
    void onWatchedFileRenamed(const QFileInfo& oldFile, const QFileInfo& newFile);
    void onWatchedFolderRenamed(const QFileInfo& oldFolder, const QFileInfo& newFolder);
    // The folder went, or its changes were lost: entries gone from disk go.
    void dropVanishedEntries();

    QPointer<QAction> m_menuAction;
    CFileWatcher* m_watcher = nullptr;
    // Each entry's folder as the watcher names it (canonical), noted while
    // the folder is there: a folder renamed or removed is known by it.
    QHash<QString, QString> m_entryFolders;
    QSignalMapper* m_mapper = nullptr;
    int m_widestLabelPx = 0;
    QString m_settingsKey;
};

// The same menu for browsed folders ("recent-folders"); labels are the
// folder names elided in the middle.
class CRecentFolders : public CRecentFiles
{
    Q_OBJECT
public:
    CRecentFolders(QWidget* messageParent, QWidget* parent);

    void addFile(const QString& path) override;
    QString actionText(int index) override;

public slots:
    void onAction(int index) override;
};
