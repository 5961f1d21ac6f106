#include "RecentFiles.h"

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
#include <QFileSystemWatcher>
#include <QSignalMapper>

#include <sys/stat.h>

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
        m_watcher = new QFileSystemWatcher(this);
        connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, &CRecentFiles::checkWatchedEntries);
        connect(m_watcher, &QFileSystemWatcher::fileChanged, this, &CRecentFiles::checkWatchedEntries);
        rewatch();
    }
}

CRecentFiles::~CRecentFiles()
{
    saveSettings();
}

bool CRecentFiles::stampOf(const QString& path, FileStamp& stamp)
{
    struct stat info = {};
    if (::stat(QFile::encodeName(QDir::fromNativeSeparators(path)).constData(), &info) != 0)
        return false;
    stamp.device = static_cast<quint64>(info.st_dev);
    stamp.inode = static_cast<quint64>(info.st_ino);
    stamp.modified = static_cast<qint64>(info.st_mtim.tv_sec) * 1000000000LL + info.st_mtim.tv_nsec;
    return true;
}

void CRecentFiles::rewatch()
{
    if (!m_watcher)
        return;
    const QStringList watched = m_watcher->files() + m_watcher->directories();
    if (!watched.isEmpty())
        m_watcher->removePaths(watched);
    m_stamps.clear();
    QStringList paths;
    for (const QString& entry : std::as_const(m_files)) {
        FileStamp stamp;
        if (!stampOf(entry, stamp))
            continue;
        m_stamps.insert(entry, stamp);
        const QString file = QDir::fromNativeSeparators(entry);
        const QString folder = QFileInfo(file).absolutePath();
        if (!paths.contains(folder))
            paths.append(folder);
        paths.append(file);
    }
    if (!paths.isEmpty())
        m_watcher->addPaths(paths);
}

void CRecentFiles::checkWatchedEntries()
{
    bool changed = false;
    const QStringList entries = m_files;
    for (const QString& entry : entries) {
        const auto known = m_stamps.constFind(entry);
        if (known == m_stamps.cend())
            continue;
        FileStamp now;
        const bool present = stampOf(entry, now);
        if (present && now.device == known->device && now.inode == known->inode) {
            if (now.modified != known->modified) {
                m_stamps[entry] = now;
                emit fileModified(QFileInfo(entry));
            }
            continue;
        }
        if (present) {
            // Another file under its name: it was saved as editors save (a
            // new file renamed over it), so it changed and is still there.
            // The file's own watch went with the old file: watched anew.
            m_stamps[entry] = now;
            emit fileModified(QFileInfo(entry));
            changed = true;
            continue;
        }
        // Gone from its name: the same file under another name in its
        // folder was renamed; otherwise it was deleted (or moved away).
        const QDir folder = QFileInfo(QDir::fromNativeSeparators(entry)).absoluteDir();
        QString renamedTo;
        for (const QFileInfo& candidate : folder.entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
            FileStamp stamp;
            if (stampOf(candidate.absoluteFilePath(), stamp) && stamp.device == known->device
                && stamp.inode == known->inode && indexOf(candidate.absoluteFilePath()) < 0) {
                renamedTo = candidate.absoluteFilePath();
                break;
            }
        }
        const FileStamp old = *known;
        m_stamps.remove(entry);
        if (!renamedTo.isEmpty()) {
            renameFile(entry, renamedTo);
            m_stamps.insert(QDir::toNativeSeparators(renamedTo), old);
        } else {
            removeFile(entry);
        }
        changed = true;
    }
    if (changed)
        rewatch();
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
        for (QAction* action : actions())
            m_mapper->removeMappings(action);
        QMenu::clear();
        m_widestLabelPx = 0;
        for (int i = 0; i < m_files.size(); ++i) {
            QString label = actionText(i);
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

void CRecentFiles::dropMissingEntry(int index, const QString& title, const QString& text)
{
    m_files.removeAt(index);
    updateMenu();
    ASSERT_BARE(m_messageParent);
    QOV_ztnv7::CMessageBox::warning(m_messageParent, title, text, QMessageBox::Ok, QMessageBox::NoButton, true);
}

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
    const QFileInfo info(path + QLatin1Char('/'));
    if (info.isDir() && info.isReadable())
        CRecentFiles::addFile(info.dir().absolutePath());
}

QString CRecentFolders::actionText(int index)
{
    if (index < 0 || index >= m_files.size())
        return {};
    const QString path = m_files.at(index);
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
