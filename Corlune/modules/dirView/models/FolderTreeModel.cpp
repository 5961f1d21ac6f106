/*
 * Serves the folder tree to Qt views and keeps it in step with the disk. Folders are listed on
 * demand: requestScan() marks a node, watches it and starts a scanner on the thread pool, whose
 * batches come back queued through applyBatch() to addFolder(). Watcher and volume events end in
 * the same few functions that insert, rename or remove nodes and announce the rows. One folder on
 * disk can have several nodes, below nested volumes or behind links, so the handlers work on the
 * whole list from nodesAt(). Indexes carry raw node pointers and are good only while the node is
 * in the tree.
 */
#include "FolderTreeModel.h"

#include "VolumeObserver.h"
#include "mountTable.h"

#include <fileBrowser/systemFolders.h>
#include <fileBrowser/FileWatcher/FileWatcher.h>
#include <fileBrowser/FileWatcher/watchedPaths.h>
#include <loggerSupport/qovLog.h>

#include <QDir>
#include <QStorageInfo>
#include <QThreadPool>

#include <functional>

namespace {

using FileWatcherPaths::isSameOrBelow;

// Case-insensitive, then exact, so the order does not depend on the order of arrival.
bool sortsBefore(const QString& a, const QString& b)
{
    // "Photos" and "photos" compare equal here, so the exact comparison decides and puts "Photos"
    // first.
    const int folded = QString::compare(a, b, Qt::CaseInsensitive);
    return folded != 0 ? folded < 0 : QString::compare(a, b, Qt::CaseSensitive) < 0;
}

SFolderNode::EKind volumeKind(const QString& mountPoint)
{
    if (mountPoint == QLatin1String("/"))
        return SFolderNode::EKind::SystemVolume;
    // Asked before the mount point is looked at, so a network share mounted below /media/ counts
    // as a network volume and isWatchable() limits its watches.
    if (MountTable::isNetworkFileSystem(QString::fromLatin1(QStorageInfo(mountPoint).fileSystemType())))
        return SFolderNode::EKind::NetworkVolume;
    if (mountPoint.startsWith(QLatin1String("/media/")) || mountPoint.startsWith(QLatin1String("/run/media/")))
        return SFolderNode::EKind::RemovableVolume;
    return SFolderNode::EKind::SystemVolume;
}

QString volumeDisplayName(const QString& mountPoint)
{
    if (mountPoint == QLatin1String("/"))
        return CFolderTreeModel::tr("File System");
    // A folder that is no mount point (yet) would show the label of the disk holding it.
    const QStorageInfo storage(mountPoint);
    const QString label = storage.rootPath() == mountPoint ? storage.name() : QString();
    // Without a label the last part of the mount point is shown: "/media/usb" gives "usb".
    return label.isEmpty() ? QFileInfo(mountPoint).fileName() : label;
}

// Drops a trailing separator, so "/media/usb/" and "/media/usb" name the same volume when
// addVolume() and onVolumeUnmounted() look it up.
QString cleanFolderPath(const QString& path)
{
    return path.isEmpty() ? QString() : QDir::cleanPath(path);
}

} // namespace

CFolderTreeModel::CFolderTreeModel(QObject* parent)
    : CFolderTreeModel(SSources{}, parent)
{
    // The observer and the watcher are made only after the delegated constructor has run, so their
    // signals are connected here.
    m_volumeObserver = new CVolumeObserver(this);
    connect(m_volumeObserver, &CVolumeObserver::volumeConnected, this, &CFolderTreeModel::onVolumeMounted);
    connect(m_volumeObserver, &CVolumeObserver::volumeDisconnected, this, &CFolderTreeModel::onVolumeUnmounted);
    m_watcher = CFileWatcher::create(this);
    connectWatcher();
    QStringList volumes = m_volumeObserver->volumes();
    // The system root is listed even when the observer does not report it, so every absolute path
    // has a volume to lie on.
    if (!volumes.contains(QStringLiteral("/")))
        volumes.prepend(QStringLiteral("/"));
    for (const QString& volume : std::as_const(volumes))
        requestScan(addVolume(volume));
}

CFolderTreeModel::CFolderTreeModel(const SSources& sources, QObject* parent)
    : QAbstractItemModel(parent)
    , m_volumeObserver(sources.observer)
    , m_watcher(sources.watcher)
    , m_spStopScans(std::make_shared<std::atomic_bool>(false))
{
    // The root is no folder on disk. Its children are the volumes, so it counts as listed and open
    // from the start, and requestScan() turns it down.
    m_root.kind = SFolderNode::EKind::Root;
    m_root.scanned = true;
    m_root.opened = true;
    if (m_volumeObserver) {
        connect(m_volumeObserver, &CVolumeObserver::volumeConnected, this, &CFolderTreeModel::onVolumeMounted);
        connect(m_volumeObserver, &CVolumeObserver::volumeDisconnected, this, &CFolderTreeModel::onVolumeUnmounted);
    }
    connectWatcher();
    for (const QString& volume : sources.volumes)
        requestScan(addVolume(volume));
}

// Scanners share ownership of the flag, so one that is still running can read it after the model
// is gone.
CFolderTreeModel::~CFolderTreeModel()
{
    // Scans still queued or running end at their next entry.
    m_spStopScans->store(true);
}

void CFolderTreeModel::connectWatcher()
{
    if (!m_watcher)
        return;
    connect(m_watcher, &CFileWatcher::fileDirAdded, this, &CFolderTreeModel::onEntryAdded);
    connect(m_watcher, &CFileWatcher::fileDirRemoved, this, &CFolderTreeModel::onEntryRemoved);
    // Handled as a removal and an addition: the new row starts closed, unlike the renaming of a
    // watched folder, which onFolderRenamed() can do in place.
    connect(m_watcher, &CFileWatcher::fileDirRenamed, this, [this](const QFileInfo& oldInfo, const QFileInfo& newInfo) {
        onEntryRemoved(oldInfo);
        onEntryAdded(newInfo);
    });
    connect(m_watcher, &CFileWatcher::watchingDirCreated, this, &CFolderTreeModel::onEntryAdded);
    connect(m_watcher, &CFileWatcher::watchingDirRemoved, this, &CFolderTreeModel::onFolderRemoved);
    connect(m_watcher, &CFileWatcher::watchingDirRenamed, this, &CFolderTreeModel::onFolderRenamed);
    connect(m_watcher, &CFileWatcher::watchingDirModified, this, &CFolderTreeModel::onFolderToReload);
}

// --- paths ---------------------------------------------------------------

QList<SFolderNode*> CFolderTreeModel::nodesAt(const QString& path) const
{
    const QString clean = cleanFolderPath(path);
    // Nodes reached directly come first; nodeAt() relies on this order when two volumes tie.
    QList<SFolderNode*> found = nodesBelowVolumesAt(clean);
    for (auto it = m_linkTargets.cbegin(); it != m_linkTargets.cend(); ++it) {
        if (!isSameOrBelow(clean, it.key()))
            continue;
        // Puts the link's path in place of its target. With a link /home/a/trip to /data/trip, the
        // path /data/trip/day1 is also looked up as /home/a/trip/day1.
        for (SFolderNode* node : nodesBelowVolumesAt(it.value() + clean.mid(it.key().size()))) {
            if (!found.contains(node))
                found << node;
        }
    }
    return found;
}

// The reverse of the mapping in nodesAt(): turns a path as the tree shows it into the path behind
// the link. With a link /home/a/trip to /data/trip, /home/a/trip/day1 gives /data/trip/day1; a
// path behind no link comes back unchanged.
QString CFolderTreeModel::watchedPathOf(const QString& path) const
{
    // The deepest link the path lies behind decides.
    QString link;
    QString target;
    for (auto it = m_linkTargets.cbegin(); it != m_linkTargets.cend(); ++it) {
        // All matching links are beginnings of the same path, so the longest one is the deepest.
        if (isSameOrBelow(path, it.value()) && it.value().size() > link.size()) {
            link = it.value();
            target = it.key();
        }
    }
    return link.isEmpty() ? path : target + path.mid(link.size());
}

// Walks down by name from each volume that holds the path, and leaves out a volume where a part is
// not listed. With volumes "/" and "/media/usb", the path /media/usb/a is looked for as media,
// usb, a below the first and as a below the second, so up to two nodes are found.
QList<SFolderNode*> CFolderTreeModel::nodesBelowVolumesAt(const QString& clean) const
{
    QList<SFolderNode*> found;
    for (const auto& volume : m_root.children) {
        if (!isSameOrBelow(clean, volume->name))
            continue;
        SFolderNode* node = volume.get();
        const QStringList parts = clean.mid(volume->name.size()).split('/', Qt::SkipEmptyParts);
        for (const QString& part : parts) {
            node = node->child(part);
            if (!node)
                break;
        }
        if (node)
            found << node;
    }
    return found;
}

// Picks the node on the volume with the longest mount point: for /media/usb/a the one below
// "/media/usb" (10 characters) wins over the one below "/" (1). On a tie the first found stays.
SFolderNode* CFolderTreeModel::nodeAt(const QString& path) const
{
    SFolderNode* deepest = nullptr;
    int deepestVolume = -1;
    for (SFolderNode* node : nodesAt(path)) {
        const int volumeLength = static_cast<int>(node->volume()->name.size());
        if (volumeLength > deepestVolume) {
            deepest = node;
            deepestVolume = volumeLength;
        }
    }
    return deepest;
}

// Only looks: a folder not listed yet gives an invalid index, where createTree() would add it.
QModelIndex CFolderTreeModel::findIndex(const QString& folderPath) const
{
    return indexOf(nodeAt(folderPath));
}

// Makes sure there is a node for each part of the path without waiting for any scan, so the index
// can be used at once. The folders above the target are marked open; the target itself is only
// scanned.
QModelIndex CFolderTreeModel::createTree(const QString& folderPath)
{
    const QFileInfo info(folderPath);
    // The path as the user reached it: a folder behind a link shows where the
    // link is, not where the link leads.
    const QString path = folderPath.isEmpty() ? QString() : QDir::cleanPath(info.absoluteFilePath());
    if (path.isEmpty() || !info.isDir()) {
        LOG_W("Cannot show a folder that does not exist: " << folderPath);
        return {};
    }
    SFolderNode* volume = nullptr;
    for (const auto& candidate : m_root.children) {
        // The deepest volume takes the path: /media/usb/a goes below "/media/usb", not below "/".
        if (isSameOrBelow(path, candidate->name) && (!volume || candidate->name.size() > volume->name.size()))
            volume = candidate.get();
    }
    if (!volume)
        volume = addVolume(QStorageInfo(path).rootPath());
    ASSERT_X_RETURN_VALUE(volume, "No volume for " + path, QModelIndex());
    SFolderNode* node = volume;
    for (const QString& part : path.mid(volume->name.size()).split('/', Qt::SkipEmptyParts)) {
        // The scan runs on another thread and its batches arrive later, so the next part is
        // usually added by hand below. applyBatch() then skips the name it finds in place.
        requestScan(node);
        node->opened = true;
        SFolderNode* child = node->child(part);
        // Added whatever the scan will list, so a hidden folder the user browses gets its row too.
        node = child ? child : addFolder(node, part);
    }
    requestScan(node);
    return indexOf(node);
}

// --- building ------------------------------------------------------------

int CFolderTreeModel::sortedRow(const SFolderNode* parent, const QString& name, const SFolderNode* leftOut) const
{
    // The row is the number of siblings that sort before the name. A node being renamed is left
    // out, or its old name would shift the result by one.
    int row = 0;
    for (const auto& sibling : parent->children) {
        if (sibling.get() != leftOut && sortsBefore(sibling->name, name))
            ++row;
    }
    return row;
}

// Returns the known node for a mount point already listed, so a volume reported twice has one row.
// Null when the mount point is not absolute; requestScan() accepts that.
SFolderNode* CFolderTreeModel::addVolume(const QString& mountPoint)
{
    const QString name = cleanFolderPath(mountPoint);
    ASSERT_X_RETURN_VALUE(name.startsWith('/'), "A volume needs an absolute mount point: " + mountPoint, nullptr);
    if (SFolderNode* known = m_root.child(name))
        return known;
    auto node = std::make_shared<SFolderNode>();
    // Lets requestScan() get from the plain pointer back to the shared one, which the scanner
    // needs for its weak reference.
    node->self = node;
    node->kind = volumeKind(name);
    node->name = name;
    node->displayName = volumeDisplayName(name);
    node->parent = &m_root;
    // Volumes are sorted by mount point, not by the name shown, so "/" stays first.
    const int row = sortedRow(&m_root, name);
    beginInsertRows({}, row, row);
    m_root.children.insert(m_root.children.begin() + row, node);
    endInsertRows();
    return node.get();
}

// Does not look for duplicates: callers first check that parent->child(name) is null.
SFolderNode* CFolderTreeModel::addFolder(SFolderNode* parent, const QString& name)
{
    auto node = std::make_shared<SFolderNode>();
    node->self = node;
    node->name = name;
    node->displayName = name;
    node->parent = parent;
    const int row = sortedRow(parent, name);
    beginInsertRows(indexOf(parent), row, row);
    parent->children.insert(parent->children.begin() + row, node);
    endInsertRows();
    // Below an open folder the new row is visible, and only a scan can tell whether it needs an
    // expander.
    if (parent->opened)
        requestScan(node.get());
    return node.get();
}

// Takes out the node with everything below it; null is accepted, as child() may find nothing.
// Callers must not use the pointer afterwards, since the tree usually held the last reference.
void CFolderTreeModel::removeNode(SFolderNode* node)
{
    if (!node || !node->parent)
        return;
    // Collected while the node still hangs in the tree, because path() climbs the parent links.
    // Only scanned nodes were ever handed to watch().
    QStringList watched;
    const std::function<void(const SFolderNode*)> collect = [&](const SFolderNode* n) {
        if (n->scanned)
            watched << n->path();
        for (const auto& child : n->children)
            collect(child.get());
    };
    collect(node);
    SFolderNode* parent = node->parent;
    const int row = node->row();
    ASSERT_X_RETURN(row >= 0, "A node is missing from its parent: " + node->name);
    beginRemoveRows(indexOf(parent), row, row);
    // Scanners hold the node weakly: from here on they stop and their batches are dropped.
    parent->children.erase(parent->children.begin() + row);
    endRemoveRows();
    // Only after the node is gone: unwatchSubtree() asks nodesAt() whether a folder is still shown
    // somewhere.
    unwatchSubtree(watched);
    if (parent->children.empty() && parent != &m_root)
        refreshExpander(parent);
}

// Keeps the node itself, so its children, its flags and what the view has open below it survive
// the new name.
void CFolderTreeModel::renameNode(SFolderNode* node, const QString& newName)
{
    SFolderNode* parent = node->parent;
    const int row = node->row();
    ASSERT_X_RETURN(parent && row >= 0, "A node is missing from its parent: " + node->name);
    if (parent->child(newName)) {
        removeNode(node); // the new name is listed already
        return;
    }
    const int newRow = sortedRow(parent, newName, node); // among the others
    const QModelIndex parentIndex = indexOf(parent);
    if (newRow != row) {
        // Qt counts the destination before the move, while newRow is counted without the node.
        // Renaming "a" to "bb" among a, b, c gives row 0 and newRow 1, so 2 is passed: before "c".
        // Moving up, both counts agree.
        beginMoveRows(parentIndex, row, row, parentIndex, newRow > row ? newRow + 1 : newRow);
        std::shared_ptr<SFolderNode> moved = parent->children[static_cast<size_t>(row)];
        parent->children.erase(parent->children.begin() + row);
        // The node has been erased by now, so newRow fits as it is.
        parent->children.insert(parent->children.begin() + newRow, moved);
        node->name = newName;
        node->displayName = newName;
        endMoveRows();
    } else {
        node->name = newName;
        node->displayName = newName;
    }
    // Taken after the move, when the node has its final row.
    const QModelIndex index = indexOf(node);
    emit dataChanged(index, index);
}

// --- scanning ------------------------------------------------------------

void CFolderTreeModel::expandIndex(const QModelIndex& index)
{
    // An invalid index stands for the invisible root.
    SFolderNode* node = index.isValid() ? nodeOf(index) : &m_root;
    ASSERT_X_RETURN(node, "An index without a node");
    requestScan(node);
    // Children listed already are scanned by the loop below; those that arrive later are scanned
    // by addFolder(), which reads this flag.
    node->opened = true;
    for (const auto& child : node->children)
        requestScan(child.get());
}

bool CFolderTreeModel::isScanning(const QModelIndex& index) const
{
    const SFolderNode* node = nodeOf(index);
    return node && node->scanning;
}

// Starts at most one scan for a node: it does nothing once the node is scanned or being scanned.
// Only onFolderToReload() clears the mark again.
void CFolderTreeModel::requestScan(SFolderNode* node)
{
    if (!node || node->kind == SFolderNode::EKind::Root || node->scanned || node->scanning)
        return;
    node->scanned = true;
    node->scanning = true;
    // Watched before the scan starts, so a folder made meanwhile is not lost between the two. If
    // both report it, the second finds the name present and skips it.
    watch(node);
    auto* scanner = new CFolderScanner(node->self.lock(), m_spStopScans);
    // The scanner emits from its pool thread, so both slots run queued on the model's thread, the
    // batches before the end.
    connect(scanner, &CFolderScanner::batchFound, this, &CFolderTreeModel::applyBatch);
    connect(scanner, &CFolderScanner::finished, this, &CFolderTreeModel::onScanFinished);
    QThreadPool::globalInstance()->start(scanner);
}

void CFolderTreeModel::applyBatch(const SFolderBatch& batch)
{
    // The shared pointer also keeps the node alive for the whole loop.
    const std::shared_ptr<SFolderNode> node = batch.node.lock();
    if (!node)
        return; // the folder left the tree while it was scanned
    for (const QFileInfo& info : batch.folders) {
        const QString name = info.fileName();
        // The name may be here already, from createTree(), from the watcher or from an earlier
        // scan.
        if (!node->child(name))
            addFolder(node.get(), name);
    }
}

void CFolderTreeModel::onScanFinished(const std::weak_ptr<SFolderNode>& weakNode, bool foundAny)
{
    const std::shared_ptr<SFolderNode> node = weakNode.lock();
    if (!node)
        return;
    node->scanning = false;
    // Without a new row nothing has told the view to drop the expander it drew while the scan ran.
    // The second test covers rows that came and went meanwhile.
    if (!foundAny || node->children.empty())
        refreshExpander(node.get());
}

void CFolderTreeModel::refreshExpander(SFolderNode* node)
{
    // A view asks hasChildren() again only when the layout changes.
    const QPersistentModelIndex index(indexOf(node));
    // No row moves; the signals name this one parent only to make views ask about it again.
    emit layoutAboutToBeChanged({index});
    emit layoutChanged({index});
}

// --- watching ------------------------------------------------------------

bool CFolderTreeModel::isWatchable(const SFolderNode* node) const
{
    if (FileBrowser::isSystemFolder(node->path()))
        return false;
    const SFolderNode* volume = node->volume();
    // On a network volume only the mount point itself is watched, not the folders below it.
    return volume && (node->isVolume() || volume->kind != SFolderNode::EKind::NetworkVolume);
}

void CFolderTreeModel::watch(const SFolderNode* node)
{
    if (!m_watcher || !isWatchable(node))
        return;
    const QString path = node->path();
    const QFileInfo info(path);
    if (info.isSymLink()) {
        // The target is remembered with the link's path in the tree, so that nodesAt() can turn a
        // path behind the target back into nodes. A rescan comes here again, hence the test for a
        // known pair.
        const QString target = info.canonicalFilePath();
        if (!target.isEmpty() && !m_linkTargets.contains(target, path))
            m_linkTargets.insert(target, path);
    }
    m_watcher->addDir(path);
}

void CFolderTreeModel::unwatchSubtree(const QStringList& paths)
{
    if (!m_watcher)
        return;
    // Taken before the links below go: a link removed from the disk has no target to read.
    QStringList watched;
    for (const QString& path : paths)
        watched << watchedPathOf(path);
    // With its entry gone, a removed link no longer makes nodesAt() find nodes below it.
    for (const QString& path : paths) {
        for (auto it = m_linkTargets.begin(); it != m_linkTargets.end();)
            it = it.value() == path ? m_linkTargets.erase(it) : std::next(it);
    }
    for (const QString& path : std::as_const(watched)) {
        // Another node may still show the same folder, directly or behind another link; its watch
        // has to stay.
        if (nodesAt(path).isEmpty())
            m_watcher->removeDir(path);
    }
}

void CFolderTreeModel::onEntryAdded(const QFileInfo& info)
{
    // Files and hidden folders are passed over, as in a scan.
    if (!info.isDir() || info.isHidden())
        return;
    for (SFolderNode* parent : nodesAt(info.absolutePath())) {
        // A parent not scanned yet will find the entry when its turn comes; adding it now would
        // show an incomplete list.
        if (!parent->scanned || parent->child(info.fileName()))
            continue;
        // Built on the parent's own path in the tree, since whether a link leads back up depends
        // on the way that led there.
        const QFileInfo entry(FileWatcherPaths::childPath(parent->path(), info.fileName()));
        if (!CFolderScanner::leadsBackUp(entry, parent->path()))
            addFolder(parent, info.fileName());
    }
}

void CFolderTreeModel::onEntryRemoved(const QFileInfo& info)
{
    if (QFileInfo::exists(info.absoluteFilePath()))
        return; // made again meanwhile
    // Files come here too; they have no node, and removeNode() ignores the null.
    for (SFolderNode* parent : nodesAt(info.absolutePath()))
        removeNode(parent->child(info.fileName()));
}

void CFolderTreeModel::onFolderRemoved(const QFileInfo& info)
{
    if (QFileInfo::exists(info.absoluteFilePath()))
        return;
    for (SFolderNode* node : nodesAt(info.absoluteFilePath())) {
        if (!node->isVolume()) // volumes go with their mount
            removeNode(node);
    }
}

void CFolderTreeModel::onFolderRenamed(const QFileInfo& oldInfo, const QFileInfo& newInfo)
{
    const QString newPath = newInfo.absoluteFilePath();
    for (SFolderNode* node : nodesAt(oldInfo.absoluteFilePath())) {
        if (node->isVolume())
            continue;
        // From /a/x to /a/y the row is renamed in place; from /a/x to /b/x it is removed and,
        // where /b is listed, added anew below.
        if (oldInfo.absolutePath() == newInfo.absolutePath()) {
            renameNode(node, newInfo.fileName()); // keeps what is open below it
        } else {
            removeNode(node);
        }
    }
    // Does nothing where the renaming above already put the new name in place.
    onEntryAdded(newInfo);
    if (m_watcher && nodesAt(newPath).isEmpty())
        m_watcher->removeDir(newPath); // moved to a folder the tree does not list
}

void CFolderTreeModel::onFolderToReload(const QFileInfo& info)
{
    for (SFolderNode* node : nodesAt(info.absoluteFilePath())) {
        // Gathered first, because removeNode() erases from the very list the loop walks.
        std::vector<SFolderNode*> gone;
        for (const auto& child : node->children) {
            if (!QFileInfo(child->path()).isDir())
                gone.push_back(child.get());
        }
        for (SFolderNode* child : gone)
            removeNode(child);
        if (!node->scanning) {
            // Clearing the mark lets requestScan() run again. The new scan only adds missing
            // names, so children that stayed keep their state.
            node->scanned = false;
            requestScan(node);
        }
    }
}

// --- volumes -------------------------------------------------------------

void CFolderTreeModel::onVolumeMounted(const QString& mountPoint)
{
    // Harmless for a volume already listed: addVolume() returns its node and requestScan() finds
    // it scanned.
    requestScan(addVolume(mountPoint));
}

void CFolderTreeModel::onVolumeUnmounted(const QString& mountPoint)
{
    SFolderNode* volume = m_root.child(cleanFolderPath(mountPoint));
    if (!volume) {
        LOG_D("No volume to remove at " << mountPoint);
        return;
    }
    removeNode(volume);
}

// --- item model ----------------------------------------------------------

SFolderNode* CFolderTreeModel::nodeOf(const QModelIndex& index) const
{
    // The pointer was put there by index() or indexOf(). It does not follow changes of the tree,
    // so an index kept across them must be a persistent one.
    return index.isValid() ? static_cast<SFolderNode*>(index.internalPointer()) : nullptr;
}

QModelIndex CFolderTreeModel::indexOf(const SFolderNode* node) const
{
    // The root has no index of its own: Qt stands for it with the invalid one, which is also what
    // parent() thus returns for a volume.
    if (!node || node == &m_root)
        return {};
    const int row = node->row();
    return row < 0 ? QModelIndex() : createIndex(row, 0, const_cast<SFolderNode*>(node));
}

QModelIndex CFolderTreeModel::index(int row, int column, const QModelIndex& parent) const
{
    // Checks the row against rowCount(), so the access to the children below stays in range.
    if (!hasIndex(row, column, parent))
        return {};
    const SFolderNode* node = parent.isValid() ? nodeOf(parent) : &m_root;
    return createIndex(row, column, node->children[static_cast<size_t>(row)].get());
}

QModelIndex CFolderTreeModel::parent(const QModelIndex& child) const
{
    const SFolderNode* node = nodeOf(child);
    return node ? indexOf(node->parent) : QModelIndex();
}

int CFolderTreeModel::rowCount(const QModelIndex& parent) const
{
    // By Qt's convention only the first column has children.
    if (parent.column() > 0)
        return 0;
    const SFolderNode* node = parent.isValid() ? nodeOf(parent) : &m_root;
    return node ? static_cast<int>(node->children.size()) : 0;
}

int CFolderTreeModel::columnCount(const QModelIndex& /*parent*/) const
{
    return 1;
}

// A folder without subfolders answers true until its scan ends, then false; onScanFinished() makes
// the view ask again.
bool CFolderTreeModel::hasChildren(const QModelIndex& parent) const
{
    const SFolderNode* node = parent.isValid() ? nodeOf(parent) : &m_root;
    ASSERT_X_RETURN_VALUE(node, "An index without a node", false);
    // Until its subfolders are known, a folder shows an expander.
    return !node->children.empty() || (node != &m_root && (!node->scanned || node->scanning));
}

bool CFolderTreeModel::canFetchMore(const QModelIndex& parent) const
{
    const SFolderNode* node = nodeOf(parent);
    return node && !node->scanned;
}

// Returns before any row exists: the subfolders are inserted later, as applyBatch() receives them.
void CFolderTreeModel::fetchMore(const QModelIndex& parent)
{
    requestScan(nodeOf(parent));
}

QIcon CFolderTreeModel::iconOf(const SFolderNode* node) const
{
    // Made at the first call and shared by all rows afterwards.
    static const QIcon folder(QStringLiteral(":/icons/dirView/folder.svg"));
    static const QIcon system(QStringLiteral(":/icons/dirView/volume-system.svg"));
    static const QIcon removable(QStringLiteral(":/icons/dirView/volume-removable.svg"));
    static const QIcon network(QStringLiteral(":/icons/dirView/volume-network.svg"));
    switch (node->kind) {
    case SFolderNode::EKind::SystemVolume:
        return system;
    case SFolderNode::EKind::RemovableVolume:
        return removable;
    case SFolderNode::EKind::NetworkVolume:
        return network;
    case SFolderNode::EKind::Root:
    case SFolderNode::EKind::Folder:
        break;
    }
    return folder;
}

QVariant CFolderTreeModel::data(const QModelIndex& index, int role) const
{
    const SFolderNode* node = nodeOf(index);
    if (!node)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return node->displayName;
    case Qt::DecorationRole:
        return iconOf(node);
    case Qt::ToolTipRole:
    // The same path the view reads to learn which folder became current.
    case FolderPathRole:
        return node->path();
    default:
        return {};
    }
}
