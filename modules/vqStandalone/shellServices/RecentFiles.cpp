/*
 * Keeps a menu of recently used paths, newest first, and stores the list under a settings key.
 * Once loaded, the list is changed and then handed to updateMenu, which rebuilds the actions,
 * adjusts the watched folders, saves and emits filesUpdated. A click travels from the action
 * through the signal mapper to onAction as an index into the list. Watcher reports come the other
 * way: entryIndex turns a reported path into an entry, which is then renamed, removed or announced
 * as modified. The folder variant replaces how entries are added, labelled and opened, and runs
 * without a watcher.
 */
#include "RecentFiles.h"

#include <fileBrowser/FileWatcher/FileWatcher.h>
#include <keys/interfaceConstants.h>
#include <keys/settingsKeys.h>
#include <loggerSupport/qovLog.h>
#include <utilsDll/platform/fileManagement.h>
#include <utilsDll/settings/settings.h>
#include <utilsWidgets/widgets/messageBox.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSignalMapper>

#include <algorithm>

// Stored paths that no longer exist are left out while loading. The menu itself stays empty here,
// as updateMenu builds actions only after setMenuAction has supplied an action.
CRecentFiles::CRecentFiles(QWidget* messageParent, QWidget* parent, const QString& settingsKey, bool watchFolders)
    : QMenu(parent)
    , m_messageParent(messageParent)
    , m_watchFolders(watchFolders)
    , m_mapper(new QSignalMapper(this))
    , m_settingsKey(settingsKey)
{
    const QStringList stored = QOV_ztnv7::CSettings().value(m_settingsKey).toStringList();
    for (const QString& path : stored) {
        if (QFileInfo::exists(path))
            m_files.append(path);
    }
    connect(m_mapper, &QSignalMapper::mappedInt, this, &CRecentFiles::onAction);
    if (m_watchFolders) {
        m_watcher = CFileWatcher::create(this);
        connect(m_watcher, &CFileWatcher::fileDirModified, this, &CRecentFiles::onWatchedFileChanged);
        // Removed and made again at once (some programs save so): changed.
        connect(m_watcher, &CFileWatcher::fileDirAdded, this, &CRecentFiles::onWatchedFileChanged);
        connect(m_watcher, &CFileWatcher::fileDirRemoved, this, [this](const QFileInfo& file) {
            if (const int index = entryIndex(file); index >= 0)
                removeFile(m_files.at(index));
        });
        connect(m_watcher, &CFileWatcher::fileDirRenamed, this, &CRecentFiles::onWatchedFileRenamed);
        connect(m_watcher, &CFileWatcher::watchingDirRenamed, this, &CRecentFiles::onWatchedFolderRenamed);
        connect(m_watcher, &CFileWatcher::watchingDirRemoved, this, &CRecentFiles::dropVanishedEntries);
        connect(m_watcher, &CFileWatcher::watchingDirModified, this, &CRecentFiles::dropVanishedEntries);
        rewatch();
    }
}

CRecentFiles::~CRecentFiles()
{
    saveSettings();
    if (m_watcher)
        m_watcher->clear();
}

// Compares folders as sets, so one with several entries is watched once and let go only with its
// last entry. With /a/1, /a/2 and /b/3 listed, dropping /b/3 removes /b and leaves /a untouched.
void CRecentFiles::rewatch()
{
    if (!m_watcher)
        return;
    QHash<QString, QString> folders;
    for (const QString& entry : std::as_const(m_files)) {
        // The canonical path resolves links and is empty for a folder that doesn't exist, which is
        // then not watched.
        const QString folder =
            QFileInfo(QFileInfo(QDir::fromNativeSeparators(entry)).absolutePath()).canonicalFilePath();
        if (!folder.isEmpty())
            folders.insert(entry, folder);
    }
    const QList<QString> before = m_entryFolders.values();
    const QList<QString> after = folders.values();
    const QSet<QString> watched(before.begin(), before.end());
    const QSet<QString> wanted(after.begin(), after.end());
    for (const QString& folder : watched - wanted)
        m_watcher->removeDir(folder);
    for (const QString& folder : wanted - watched)
        m_watcher->addDir(folder);
    m_entryFolders = folders;
}

// Example: /link leads to /data and the list holds /link/x.raf. A report for /data/x.raf fails the
// direct comparison but matches by the remembered folder /data and the file name. The result is -1
// when nothing matches.
int CRecentFiles::entryIndex(const QFileInfo& reported) const
{
    const int direct = indexOf(reported.absoluteFilePath());
    if (direct >= 0)
        return direct;
    // An entry reached through a link names its folder otherwise.
    for (int i = 0; i < m_files.size(); ++i) {
        const QString& entry = m_files.at(i);
        if (m_entryFolders.value(entry) == reported.absolutePath()
            && QFileInfo(QDir::fromNativeSeparators(entry)).fileName() == reported.fileName())
            return i;
    }
    return -1;
}

// Announces the path as the list names it, not as the watcher reported it.
void CRecentFiles::onWatchedFileChanged(const QFileInfo& file)
{
    if (const int index = entryIndex(file); index >= 0)
        emit fileModified(QFileInfo(m_files.at(index)));
}

void CRecentFiles::onWatchedFileRenamed(const QFileInfo& oldFile, const QFileInfo& newFile)
{
    const int from = entryIndex(oldFile);
    const int to = entryIndex(newFile);
    if (to >= 0) {
        // Written under another name and renamed over a listed file, as
        // editors save: that entry changed; a listed file that went over it
        // is gone from its own name.
        const QString changed = m_files.at(to);
        // The path was copied above because a removal shifts the indexes. When both names lead to
        // one entry, removing it would drop the very file that changed.
        if (from >= 0 && from != to)
            removeFile(m_files.at(from));
        emit fileModified(QFileInfo(changed));
        return;
    }
    if (from < 0)
        return;
    // Within its folder the entry keeps the folder as it names it.
    const QFileInfo entry(QDir::fromNativeSeparators(m_files.at(from)));
    // With /link leading to /data, a rename from /data/x.raf to /data/y.raf turns /link/x.raf into
    // /link/y.raf. A move to another folder takes the reported path.
    const QString renamed = newFile.absolutePath() == oldFile.absolutePath()
                                ? QDir(entry.absolutePath()).filePath(newFile.fileName())
                                : newFile.absoluteFilePath();
    renameFile(m_files.at(from), renamed);
}

// Finds the entries by the folders remembered at the last rewatch, so these must stay as they are
// until the loop ends; updateMenu then works them out afresh. Entries keep their places in the
// list.
void CRecentFiles::onWatchedFolderRenamed(const QFileInfo& oldFolder, const QFileInfo& newFolder)
{
    bool moved = false;
    for (QString& entry : m_files) {
        if (m_entryFolders.value(entry) != oldFolder.absoluteFilePath())
            continue;
        const QString name = QFileInfo(QDir::fromNativeSeparators(entry)).fileName();
        entry = QDir::toNativeSeparators(QDir(newFolder.absoluteFilePath()).filePath(name));
        moved = true;
    }
    if (moved)
        updateMenu();
}

// Checks the whole list, whichever folder was reported. If nothing vanished, the menu isn't
// rebuilt and nothing is saved.
void CRecentFiles::dropVanishedEntries()
{
    const qsizetype before = m_files.size();
    m_files.erase(std::remove_if(m_files.begin(), m_files.end(),
                                 [](const QString& entry) { return !QFileInfo::exists(entry); }),
                  m_files.end());
    if (m_files.size() != before)
        updateMenu();
}

void CRecentFiles::setMenuAction(QAction* action)
{
    m_menuAction = action;
    updateMenu();
}

int CRecentFiles::indexOf(const QString& path) const
{
    if (path.isEmpty())
        return -1;
    for (int i = 0; i < m_files.size(); ++i) {
        if (QOV_ztnv7::isEqualFileOrDirNames(m_files.at(i), path, QOV_ztnv7::FileManagement::FullPath))
            return i;
    }
    return -1;
}

// The path must not be a reference into the list, since removeAt would invalidate it before
// prepend reads it. Callers pass a copy of their own.
void CRecentFiles::moveToTop(int index, const QString& path)
{
    m_files.removeAt(index);
    m_files.prepend(path);
}

void CRecentFiles::addFile(const QString& path)
{
    const QString nativePath = QDir::toNativeSeparators(path);
    if (!QFileInfo::exists(nativePath))
        return;
    const int index = indexOf(nativePath);
    if (index < 0) {
        // A loop, because the constructor doesn't shorten a stored list that is over the limit.
        while (m_files.size() >= kMaxEntries)
            m_files.removeLast();
        m_files.prepend(nativePath);
    } else {
        moveToTop(index, nativePath);
    }
    updateMenu();
}

void CRecentFiles::renameFile(const QString& oldPath, const QString& newPath)
{
    const QString from = QDir::toNativeSeparators(oldPath);
    const QString to = QDir::toNativeSeparators(newPath);
    if (QOV_ztnv7::isEqualFileOrDirNames(from, to, QOV_ztnv7::FileManagement::FullPath))
        return;
    const int index = indexOf(from);
    if (index < 0)
        return;
    m_files[index] = to;
    updateMenu();
}

// Callers may pass a reference into the list, so the path must not be read after removeAt.
void CRecentFiles::removeFile(const QString& path)
{
    const int index = indexOf(path);
    if (index < 0)
        return;
    m_files.removeAt(index);
    updateMenu();
}

void CRecentFiles::clear()
{
    if (m_files.isEmpty())
        return;
    m_files.clear();
    updateMenu();
}

void CRecentFiles::updateMenu()
{
    if (m_menuAction) {
        const bool enabled = !m_files.isEmpty();
        setEnabled(enabled);
        m_menuAction->setEnabled(enabled);
        // The mappings go first, as QMenu::clear deletes the actions they point to.
        for (QAction* action : actions())
            m_mapper->removeMappings(action);
        // Qualified because plain clear() is this class's own, which would empty the list.
        QMenu::clear();
        m_widestLabelPx = 0;
        for (int i = 0; i < m_files.size(); ++i) {
            QString label = actionText(i);
            // A single & would mark a shortcut key and not be shown. Doubling comes after
            // actionText has measured the label, so the width is that of the visible text.
            label.replace(QLatin1Char('&'), QStringLiteral("&&"));
            QAction* action = addAction(label);
            connect(action, &QAction::triggered, m_mapper, qOverload<>(&QSignalMapper::map));
            m_mapper->setMapping(action, i);
        }
        setMinimumWidth(kWidthMarginPx + m_widestLabelPx);
    }
    rewatch();
    saveSettings();
    emit filesUpdated();
}

void CRecentFiles::saveSettings() const
{
    QOV_ztnv7::CSettings().setValue(m_settingsKey, m_files);
}

void CRecentFiles::raiseWidestLabel(const QString& label)
{
    m_widestLabelPx = qMax(m_widestLabelPx, fontMetrics().horizontalAdvance(label));
}

QString CRecentFiles::actionText(int index)
{
    if (index < 0 || index >= m_files.size())
        return {};
    const QString label = QStringLiteral("%1.  %2").arg(index + 1).arg(QFileInfo(m_files.at(index)).fileName());
    // The extension stays visible; the part before it is elided.
    const qsizetype dot = label.lastIndexOf(QLatin1Char('.'));
    const QString head = label.left(dot);
    const QString tail = label.mid(dot);
    const int available = kMaxLabelWidthPx - kWidthMarginPx - fontMetrics().horizontalAdvance(tail);
    const QString elided = fontMetrics().elidedText(head, Qt::ElideRight, available) + tail;
    raiseWidestLabel(elided);
    return elided;
}

// The entry leaves the menu and the store before the warning appears.
void CRecentFiles::dropMissingEntry(int index, const QString& title, const QString& text)
{
    m_files.removeAt(index);
    updateMenu();
    ASSERT_BARE(m_messageParent);
    QOV_ztnv7::CMessageBox::warning(m_messageParent, title, text, QMessageBox::Ok, QMessageBox::NoButton, true);
}

// The menu is rebuilt before openFile is emitted, so receivers find the opened file already on
// top.
void CRecentFiles::onAction(int index)
{
    if (index < 0 || index >= m_files.size())
        return;
    const QString path = m_files.at(index);
    if (QFileInfo(path).isFile()) {
        moveToTop(index, path);
        updateMenu();
        emit openFile(path);
        return;
    }
    dropMissingEntry(index, QString::fromLatin1(InterfaceConstants::kProductTitle),
                     tr("The selected image could not be found. Please check that the file was not moved and that "
                        "the disk is connected."));
}

CRecentFolders::CRecentFolders(QWidget* messageParent, QWidget* parent)
    : CRecentFiles(messageParent, parent, QString::fromLatin1(ApplicationSettingsKeys::kRecentFolders), false)
{
}

void CRecentFolders::addFile(const QString& path)
{
    // With the added slash, dir() gives the folder itself: "/p/a/" yields /p/a, where "/p/a" would
    // yield /p.
    const QFileInfo info(path + QLatin1Char('/'));
    if (info.isDir() && info.isReadable())
        CRecentFiles::addFile(info.dir().absolutePath());
}

QString CRecentFolders::actionText(int index)
{
    if (index < 0 || index >= m_files.size())
        return {};
    const QString path = m_files.at(index);
    // A root such as "/" has no file name, so the whole path becomes the label.
    QString name = QFileInfo(path).fileName();
    if (name.isEmpty())
        name = path;
    if (name.isEmpty())
        return {};
    const QString prefix = QString::number(index + 1) + QStringLiteral(". ");
    const int available = kMaxLabelWidthPx - kWidthMarginPx - fontMetrics().horizontalAdvance(prefix);
    const QString label = prefix + fontMetrics().elidedText(name, Qt::ElideMiddle, available);
    raiseWidestLabel(label);
    return label;
}

void CRecentFolders::onAction(int index)
{
    if (index < 0 || index >= m_files.size())
        return;
    const QString path = m_files.at(index);
    if (QFileInfo(path).isDir()) {
        moveToTop(index, path);
        updateMenu();
        emit openFile(path);
        return;
    }
    dropMissingEntry(index, QString::fromLatin1(InterfaceConstants::kProductTitle),
                     tr("The selected folder could not be found. Please check that the folder was not moved and "
                        "that the disk is connected."));
}
