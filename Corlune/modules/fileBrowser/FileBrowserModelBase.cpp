/*
 * Holds the rows of a file list and answers the view's roles from a thumbnail list that exists
 * only while a folder is shown. Files come in as pending lines and become rows in updateData;
 * files still being written are looked at again by a timer. Loaded thumbnails are gathered by path
 * and announced together. Raw, TIFF and JPEG rows with one base name form groups, rebuilt when
 * first needed after a change, so whatever alters rows, paths or formats must mark them stale
 * before the views ask again.
 */
#include "FileBrowserModelBase.h"

#include "CompanionFiles.h"
#include "FileBrowserThumbnailList.h"
#include "diskCache/ImageDiskCache.h"
#include "tasks/DirectoryScanTask.h"

#include <keys/settingsKeys.h>
#include <loggerSupport/burstLog.h>
#include <loggerSupport/qovLog.h>
#include <storageLocation/storageLocation.h>
#include <utilsDll/settings/settings.h>

#include <Qov/FileFormat.h>

#include <QCoreApplication>
#include <QFile>
#include <QList>
#include <QSet>
#include <QTimer>

#include <algorithm>
#include <utility>

using namespace FileBrowser;

namespace {

// How long a new file may go on arriving (being copied) before it is given
// up: looks kAddRetryMs apart.
constexpr int kAddAttempts = 1200;
// 1200 looks, 50 ms apart, make one minute.
constexpr int kAddRetryMs = 50;

// Whether a file that is no image yet may still become one: it is still
// being written. sizeBefore is its size at the last look, none at the first.
// A folder, or a file of another kind (a sidecar, a text) that has content,
// is given up at once; a file whose size stopped changing, too. Only a file
// with an image's name waits while it is empty or cannot be opened.
bool mayStillArrive(const QFileInfo& file, std::optional<qint64> sizeBefore)
{
    if (!file.exists() || !file.isFile() || file.isSymLink())
        return false;
    const bool imageName = Qov::GetFileFormatFromPath(file.absoluteFilePath().toStdString()) != Qov::kFileFormatUnknown;
    const bool waitsForContent = imageName
                                 && (file.size() == 0 || !QFile(file.absoluteFilePath()).open(QIODevice::ReadOnly));
    // With no earlier size to compare, an image's name is enough: a 4 KB photo.jpg is awaited, a 4
    // KB notes.txt is not, an empty notes.txt is.
    if (!sizeBefore)
        return imageName || file.size() == 0;
    // A file that grew from 4 KB to 9 KB is kept; one found at 9 KB twice, with content and open
    // to reading, is given up.
    return waitsForContent || file.size() != *sizeBefore;
}

// Files with equal keys belong together: "/p/IMG_1.CR2" and "/p/img_1.jpg" both give "/p/img_1".
// Only the last suffix is cut and only the name is lowered, not the folder.
QString groupKey(const QString& filePath)
{
    const QFileInfo info(filePath);
    return info.absolutePath() + QLatin1Char('/') + info.completeBaseName().toLower();
}

} // namespace

// What the rows of one group key hold. TIFFs are kept as paths, not as a count, because whether
// one stands for a raw file is asked of each file in isHiddenCompanion.
struct CFileBrowserModelBase::CompanionGroup
{
    int jpegRows = 0;
    int rawRows = 0;
    QStringList tiffPaths;
};

class CFileBrowserModelBase::pimpl
{
public:
    DiskCachePtr cache;
    std::unique_ptr<CFileBrowserThumbnailList> list;
    int loaderThreads = 0;
    // Kept here as well as in the list, so that the list of the next folder starts with it.
    QSize shownSize;
    mutable QHash<QString, CompanionGroup> groups;
    // The groups are mutable because const readers such as data() rebuild them on demand.
    mutable bool groupsDirty = true;
    // Files that appeared but cannot be read as images yet, by path.
    struct SAwaited
    {
        // Size at the last look; a difference at the next one means the file is still growing.
        qint64 size = 0;
        int looksLeft = 0;
    };
    QHash<QString, SAwaited> awaited;
    QTimer awaitTimer;
    // Pinned pictures by path, and those being named by the grid.
    QHash<QString, QPixmap> persistent;
    // Holds a value only between beginPersistentPixmaps and commitPersistentPixmaps; outside of
    // that, pin requests are not taken.
    std::optional<QHash<QString, QPixmap>> pendingPersistent;
    // Thumbnails landed since the last announcement, by path.
    QSet<QString> delivered;
    QTimer announceTimer;
    // A folder written to over and over changes hundreds of times a minute:
    // one line a burst of changes, not one a change.
    QOV_ztnv7::CBurstLog addedLog{'D', QStringLiteral("CFileBrowserModelBase::addFileInfo: file added")};
    QOV_ztnv7::CBurstLog removedLog{'D', QStringLiteral("CFileBrowserModelBase::removeFileInfo: file removed")};
    QOV_ztnv7::CBurstLog modifiedLog{'D', QStringLiteral("CFileBrowserModelBase::refreshImageContent: file modified")};
};

CFileBrowserModelBase::CFileBrowserModelBase(QObject* parent, int loaderThreads)
    : QAbstractListModel(parent)
    , m_d(std::make_unique<pimpl>())
{
    m_d->cache = diskCacheFromSettings();
    m_d->loaderThreads = loaderThreads;
    // Single shot: started by the first thumbnail after an announcement. The timer for awaited
    // files repeats instead, until none is left.
    m_d->announceTimer.setSingleShot(true);
    m_d->announceTimer.setInterval(kAnnounceDelayMs);
    connect(&m_d->announceTimer, &QTimer::timeout, this, &CFileBrowserModelBase::announceDeliveries);
    m_d->awaitTimer.setInterval(kAddRetryMs);
    connect(&m_d->awaitTimer, &QTimer::timeout, this, &CFileBrowserModelBase::lookAtAwaitedFiles);
    if (QCoreApplication* application = QCoreApplication::instance())
        connect(application, &QCoreApplication::aboutToQuit, this, &CFileBrowserModelBase::onAppQuit);
}

// The scan is stopped first, as it may still use the list. The list is then destroyed at once,
// while the application object still stands, not left to a later event.
void CFileBrowserModelBase::onAppQuit()
{
    if (!m_d->list)
        return;
    stopBeforeQuit();
    beginResetModel();
    resetList(std::nullopt, true);
    endResetModel();
}

CFileBrowserModelBase::~CFileBrowserModelBase()
{
    // The list shares the disk cache, so it goes before the cache's files are removed.
    m_d->list.reset();
    QOV_ztnv7::CSettings settings;
    if (settings.value(CommonSettingsKeys::kClearDiskCache, CommonSettingsKeys::kClearDiskCacheDefault).toBool()) {
        // The wish to clear holds for one time; left set, the cache would be emptied again at the
        // next end.
        settings.setValue(CommonSettingsKeys::kClearDiskCache, false);
        if (m_d->cache)
            m_d->cache->removeFiles();
    }
}

// The folder set by the user wins over the default location. If that cannot be had, the path stays
// empty and is passed on so; users of the cache test its pointer before use.
CFileBrowserModelBase::DiskCachePtr CFileBrowserModelBase::diskCacheFromSettings()
{
    QOV_ztnv7::CSettings settings;
    QString folder = settings.value(FileBrowserSettingsKeys::kCacheLocation).toString();
    if (folder.isEmpty()) {
        try {
            folder = QOV_ztnv7::CStorageLocation::diskCacheLocation();
        } catch (const std::exception& error) {
            LOG_W("No disk cache: " << error.what());
        }
    }
    int slotCount = settings
                        .value(FileBrowserSettingsKeys::kDiskCacheMaxItemsCount,
                               FileBrowserSettingsKeys::kDiskCacheMaxItemsCountDefault)
                        .toInt();
    // Anything below 3 becomes 2, also 0, negative numbers and a setting that is no number, which
    // toInt() reads as 0.
    if (slotCount < 3)
        slotCount = 2;
    return DiskCache::CImageDiskCache::shared(folder, slotCount);
}

const CFileBrowserModelBase::DiskCachePtr& CFileBrowserModelBase::diskCache() const
{
    return m_d->cache;
}

CFileBrowserThumbnailList* CFileBrowserModelBase::list() const
{
    return m_d->list.get();
}

bool CFileBrowserModelBase::hasSession() const
{
    return m_d->list != nullptr;
}

int CFileBrowserModelBase::loaderThreads() const
{
    return m_d->loaderThreads;
}

void CFileBrowserModelBase::enableProcessing(bool enable)
{
    if (m_d->list)
        m_d->list->enableProcessing(enable);
}

void CFileBrowserModelBase::setShownSize(const QSize& size)
{
    m_d->shownSize = size;
    if (m_d->list)
        m_d->list->setShownSize(size);
}

// To be called between beginResetModel and endResetModel, as all rows go. Without a folder no list
// is made, and hasSession turns false.
void CFileBrowserModelBase::resetList(const std::optional<QString>& folder, bool now)
{
    if (m_d->list) {
        // The handlers below use m_d->list, which will be another list by the time the old one
        // reports.
        disconnect(m_d->list.get(), nullptr, this, nullptr);
        // Its loaders may still report; they go with it.
        if (now)
            m_d->list.reset();
        else
            m_d->list.release()->deleteLater();
    }
    // All of this is kept by path and belongs to the former folder; the timers stop with it.
    m_d->delivered.clear();
    m_d->announceTimer.stop();
    m_d->awaited.clear();
    m_d->awaitTimer.stop();
    m_d->persistent.clear();
    m_d->pendingPersistent.reset();
    invalidateGroups();
    if (!folder)
        return;
    m_d->list = std::make_unique<CFileBrowserThumbnailList>(*folder, m_d->cache, m_d->loaderThreads);
    m_d->list->setShownSize(m_d->shownSize);
    // Paths are gathered, not rows, since rows can shift before the timer fires.
    connect(m_d->list.get(), &CFileBrowserThumbnailList::pixmapLoaded, this, [this](const QString& filePath) {
        // Told once a frame, for all the thumbnails landed meanwhile.
        m_d->delivered.insert(filePath);
        // A running timer is not started again: a steady stream of thumbnails would put the
        // announcement off for as long as it lasts.
        if (!m_d->announceTimer.isActive())
            m_d->announceTimer.start();
    });
    connect(m_d->list.get(), &CFileBrowserThumbnailList::exifImageLoaded, this, [this](const QString& filePath) {
        // The row is looked up at the moment of the report; -1 means the file has left the list
        // meanwhile.
        if (const int row = m_d->list->lineIndex(filePath); row >= 0)
            emit exifImageLoaded(row);
    });
    connect(m_d->list.get(), &CFileBrowserThumbnailList::hiResImageLoaded, this, [this](const QString& filePath) {
        if (const int row = m_d->list->lineIndex(filePath); row >= 0)
            emit hiResImageLoaded(row);
    });
    connect(m_d->list.get(), &CFileBrowserThumbnailList::hiResQueriesIsAllowed, this,
            &CFileBrowserModelBase::hiResQueriesIsAllowed);
    connect(m_d->list.get(), &CFileBrowserThumbnailList::shootDatesRead, this, [this] {
        if (rowCount() > 0)
            emit dataChanged(index(0), index(rowCount() - 1), {ShootDateRole});
    });
}

void CFileBrowserModelBase::announceDeliveries()
{
    // Taken out before anything is emitted, so thumbnails landing from now on count for the next
    // announcement.
    const QSet<QString> delivered = std::exchange(m_d->delivered, {});
    if (!m_d->list)
        return;
    QList<int> rows;
    rows.reserve(delivered.size());
    for (const QString& path : delivered)
        if (const int row = m_d->list->lineIndex(path); row >= 0)
            rows.append(row);
    // Runs of adjacent rows can only be found in sorted order: 2, 3, 4 and 7 give two changes, 2
    // to 4 and 7 alone.
    std::sort(rows.begin(), rows.end());
    // Only the picture's roles: what the rows are sorted and filtered by stays.
    static const QList<int> kPictureRoles = {Qt::DecorationRole, Qt::ToolTipRole, ThumbnailStateRole, LoadErrorRole,
                                             ImageSizeRole};
    // One change per run of adjacent rows.
    for (qsizetype start = 0; start < rows.size();) {
        qsizetype end = start;
        while (end + 1 < rows.size() && rows[end + 1] == rows[end] + 1)
            ++end;
        emit dataChanged(index(rows[start]), index(rows[end]), kPictureRoles);
        start = end + 1;
    }
    for (const int row : rows) {
        // A pinned row pins its new picture.
        const QString& path = m_d->list->line(row)->filePath();
        if (auto pinned = m_d->persistent.find(path); pinned != m_d->persistent.end()) {
            // Without a new picture the old pinned one stays.
            const QPixmap current = m_d->list->pixmap(row);
            if (!current.isNull())
                *pinned = current;
        }
        emit decorationRoleChanged(index(row));
    }
}

void CFileBrowserModelBase::updateData()
{
    if (!m_d->list)
        return;
    // Read before the pending lines go in: the new rows follow the old ones, so this is the first
    // new row.
    const int first = rowCount();
    // The list calls back with the place and number of the new rows, so that beginInsertRows has
    // the right range: from 10 with a count of 3, rows 10 to 12. A return of 0 must mean it did
    // not call back, as endInsertRows is then left out.
    const int added = m_d->list->commitPendingLines(
        [this](int firstNew, int count) { beginInsertRows(QModelIndex(), firstNew, firstNew + count - 1); });
    if (added == 0)
        return;
    // Before endInsertRows, because views read the new rows from within it and would get groups
    // without them.
    invalidateGroups();
    endInsertRows();
    announcePartnersOf(first, added);
}

// Works in two passes: the new rows give the keys of complete pairs, then the older rows with
// those keys are announced. If IMG_1.jpg is row 4 and IMG_1.cr2 arrives as row 10, row 4 is
// announced, as it now has to hide.
void CFileBrowserModelBase::announcePartnersOf(int first, int count)
{
    // Rows shown before whose raw or JPEG partner is among the new rows now
    // pair (a JPEG hides behind its raw file).
    QSet<QString> touched;
    for (int row = first; row < first + count; ++row) {
        const QString& path = m_d->list->line(row)->filePath();
        const CompanionGroup& group = groupOf(path);
        // Only groups that pair: rows of a folder of JPEGs alone are not
        // walked again for every batch.
        if (group.jpegRows > 0 && (group.rawRows > 0 || !group.tiffPaths.isEmpty()))
            touched.insert(groupKey(path));
    }
    if (touched.isEmpty())
        return;
    for (int row = 0; row < first; ++row) {
        const QString& path = m_d->list->line(row)->filePath();
        if (!touched.contains(groupKey(path)))
            continue;
        const CompanionGroup& group = groupOf(path);
        if (group.jpegRows > 0 && (group.rawRows > 0 || !group.tiffPaths.isEmpty())) {
            const QModelIndex changed = index(row);
            emit dataChanged(changed, changed, {FileFormatRole, FormatLabelRole, HiddenCompanionRole});
        }
    }
}

int CFileBrowserModelBase::rowCount(const QModelIndex& parent) const
{
    // A flat list: a valid parent has no children, and without a folder there are no rows.
    return parent.isValid() || !m_d->list ? 0 : m_d->list->lineCount();
}

Qt::ItemFlags CFileBrowserModelBase::flags(const QModelIndex& index) const
{
    // Editable for every row; whether a new name can be taken is decided in rename.
    return QAbstractListModel::flags(index) | Qt::ItemIsEditable;
}

QString CFileBrowserModelBase::formatLabel(int code)
{
    if (code == UnknownFormat)
        return QString();
    QString name;
    // A paired raw file is called plain RAW when JPEGs are shown separately, by falling through to
    // the last branch.
    if (code == RawPlusJpegFormat && !isJpegSeparated())
        name = QStringLiteral("RAW+JPG");
    else if (code == JpegFormat)
        name = QStringLiteral("JPG");
    else if (code == TiffFormat)
        name = QStringLiteral("TIFF");
    else
        name = QStringLiteral("RAW");
    return QStringLiteral(" - ") + name;
}

void CFileBrowserModelBase::invalidateGroups()
{
    // Only marks the groups. Rebuilding walks all rows, so several changes in a row cost one walk,
    // at the next groupOf.
    m_d->groupsDirty = true;
}

// The reference points into the hash and holds until the next rebuild: do not keep it across a
// change of rows.
const CFileBrowserModelBase::CompanionGroup& CFileBrowserModelBase::groupOf(const QString& filePath) const
{
    if (m_d->groupsDirty) {
        m_d->groups.clear();
        for (int row = 0; row < rowCount(); ++row) {
            const CFileBrowserThumbnailData* record = m_d->list->line(row);
            CompanionGroup& group = m_d->groups[groupKey(record->filePath())];
            if (record->format() == JpegFormat)
                ++group.jpegRows;
            else if (record->format() == TiffFormat)
                group.tiffPaths.append(record->filePath());
            else if (isRawFormat(record->format()))
                ++group.rawRows;
        }
        m_d->groupsDirty = false;
    }
    // An empty group to refer to for a path that has no row.
    static const CompanionGroup none;
    auto it = m_d->groups.constFind(groupKey(filePath));
    return it == m_d->groups.constEnd() ? none : it.value();
}

// Needs a list and a row in range. Only a raw row can turn into a pair; the group is asked before
// the disk, which is looked at only where the subclass wants it.
int CFileBrowserModelBase::rowFormat(int row) const
{
    const CFileBrowserThumbnailData* record = m_d->list->line(row);
    const int format = record->format();
    if (!isRawFormat(format))
        return format;
    if (groupOf(record->filePath()).jpegRows > 0)
        return RawPlusJpegFormat;
    const QFileInfo info(record->filePath());
    if (looksForCompanionsOnDisk() && hasJpegCompanion(info.absolutePath(), info.completeBaseName()))
        return RawPlusJpegFormat;
    return format;
}

// Goes from cheap to costly: counted raw rows, then the TIFFs, each of which must prove to be a
// readable raw file, then the disk. IMG_1.jpg beside an ordinary IMG_1.tif therefore stays
// visible.
bool CFileBrowserModelBase::isHiddenCompanion(int row) const
{
    const CFileBrowserThumbnailData* record = m_d->list->line(row);
    if (record->format() != JpegFormat)
        return false;
    const CompanionGroup& group = groupOf(record->filePath());
    if (group.rawRows > 0)
        return true;
    for (const QString& tiff : group.tiffPaths)
        if (isReadableRaw(QFileInfo(tiff)))
            return true;
    const QFileInfo info(record->filePath());
    return looksForCompanionsOnDisk() && hasRawCompanion(info.absolutePath(), info.completeBaseName());
}

// Returns an invalid date while the real one is unknown and asks for the dates to be read;
// shootDatesRead then announces ShootDateRole, and the caller asks again.
QDateTime CFileBrowserModelBase::shootDate(int row) const
{
    const CFileBrowserThumbnailData* record = m_d->list->line(row);
    if (record->shootDate())
        return *record->shootDate();
    // Read on the pool; the rows change when the dates are in.
    m_d->list->readShootDates();
    return QDateTime();
}

QVariant CFileBrowserModelBase::data(const QModelIndex& index, int role) const
{
    const int row = index.row();
    // The row is checked too, as an index can outlive the rows it was made for.
    if (!m_d->list || !index.isValid() || row >= rowCount())
        return QVariant();
    const CFileBrowserThumbnailData* record = m_d->list->line(row);
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return record->completeBaseName();
    case Qt::DecorationRole:
        // Not a mere look: a picture that is not at hand starts to load, so reading this role for
        // rows out of view costs loads.
        return decoration(row);
    case Qt::ToolTipRole:
        return m_d->list->thumbnailState(row) == Failed ? tr("Invalid file format") : record->fileName();
    case Qt::TextAlignmentRole:
        return int(Qt::AlignCenter);
    case FilePathRole:
        return record->filePath();
    case FileNameRole:
        return record->fileName();
    case FileFormatRole:
        return rowFormat(row);
    case LoadErrorRole:
        return record->errorText();
    case FormatLabelRole:
        return formatLabel(rowFormat(row));
    case ThumbnailStateRole:
        return m_d->list->thumbnailState(row);
    case ImageSizeRole:
        return record->imageSize();
    case ShootDateRole:
        return shootDate(row);
    case ModificationDateRole:
        return record->lastModified();
    case HiddenCompanionRole:
        return isHiddenCompanion(row);
    default:
        return QVariant();
    }
}

// Besides the name, two roles serve as commands, and their value is not used. Pinning counts only
// between begin and commit; outside of that it reaches the base class, which refuses it.
bool CFileBrowserModelBase::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!m_d->list || !index.isValid() || index.row() >= rowCount())
        return false;
    if (role == Qt::EditRole)
        return rename(index.row(), value.toString());
    if (role == RefreshPixmapRole) {
        refreshRow(index.row());
        return true;
    }
    if (role == PersistPixmapRole && m_d->pendingPersistent) {
        const QString& path = m_d->list->line(index.row())->filePath();
        QPixmap picture = m_d->list->pixmap(index.row());
        // A row pinned before may have lost its loaded picture since; the old pinned one is
        // carried over into the new set.
        if (picture.isNull())
            picture = m_d->persistent.value(path);
        if (!picture.isNull())
            m_d->pendingPersistent->insert(path, picture);
        return true;
    }
    return QAbstractListModel::setData(index, value, role);
}

QPixmap CFileBrowserModelBase::decoration(int row) const
{
    const QPixmap current = m_d->list->queryPixmap(row);
    if (!current.isNull() || m_d->persistent.isEmpty())
        return current;
    // Evicted (or the caches emptied): the pinned picture shows while the
    // load the query started runs.
    return m_d->persistent.value(m_d->list->line(row)->filePath(), current);
}

void CFileBrowserModelBase::beginPersistentPixmaps()
{
    // Calling it again before the commit drops what was gathered so far.
    if (m_d->list)
        m_d->pendingPersistent.emplace();
}

void CFileBrowserModelBase::commitPersistentPixmaps()
{
    if (!m_d->pendingPersistent)
        return;
    // Replaces the whole set: with A and B pinned, naming B and C leaves B and C, and A is let go.
    m_d->persistent = std::move(*m_d->pendingPersistent);
    m_d->pendingPersistent.reset();
}

void CFileBrowserModelBase::clearImagesCache()
{
    if (m_d->list)
        m_d->list->clearImagesCache();
}

void CFileBrowserModelBase::refreshRow(int row)
{
    m_d->list->refreshPixmap(row);
    const QModelIndex changed = index(row);
    // No roles are given, which tells views that anything in the row may have changed, the format
    // included.
    emit dataChanged(changed, changed);
}

// The user types only the base name and the suffix is kept: "Trip" for IMG_1.CR2 gives Trip.CR2.
// An empty or unchanged name is refused silently, other refusals are told by renameRefused. The
// rows are updated here at once, without waiting for word of the change on disk.
bool CFileBrowserModelBase::rename(int row, const QString& newBaseName)
{
    const QString trimmed = newBaseName.trimmed();
    if (trimmed.isEmpty())
        return false;
    const QFileInfo old(m_d->list->line(row)->filePath());
    const QString newName = (trimmed + QLatin1Char('.') + old.suffix()).trimmed();
    const QString newPath = QDir::cleanPath(old.absolutePath() + QLatin1Char('/') + newName);
    if (newPath == old.absoluteFilePath())
        return false;
    if (QFileInfo::exists(newPath)) {
        emit renameRefused(tr("A file with the same name already exists in this folder"));
        return false;
    }
    // Collected before the rename, since they are found through the old name.
    const QStringList companions = jpegCompanions(old.absoluteFilePath(), true);
    // A slash would move the file to another folder; it is tested first, so that QFile::rename is
    // not tried then.
    if (trimmed.contains(QLatin1Char('/')) || !QFile::rename(old.absoluteFilePath(), newPath)) {
        emit renameRefused(tr("This file cannot currently be modified"));
        return false;
    }
    updateFileInfo(old, QFileInfo(newPath));
    for (const QString& companion : companions) {
        const QString moved = companionPathFor(newPath, companion, true);
        // A companion that cannot be moved keeps its name and its row, and the rename still counts
        // as done.
        if (!moved.isEmpty() && QFile::rename(companion, moved))
            updateFileInfo(QFileInfo(companion), QFileInfo(moved));
    }
    return true;
}

// True only when the file was taken at once. False can mean refused or awaited; an awaited file
// comes in later through lookAtAwaitedFiles.
bool CFileBrowserModelBase::addFileInfo(const QFileInfo& fileInfo)
{
    m_d->addedLog.add(fileInfo.absoluteFilePath());
    if (!m_d->list || !acceptsFolderOf(fileInfo))
        return false;
    if (addReadableFile(fileInfo))
        return true;
    // Perhaps still being written: looked at again by a timer, so that no
    // nested event loop runs here.
    const QFileInfo fresh(fileInfo.absoluteFilePath());
    if (mayStillArrive(fresh, std::nullopt) && m_d->list->lineIndex(fresh.absoluteFilePath()) < 0) {
        // A repeated report of the same file replaces its entry and gives it the full number of
        // looks again.
        m_d->awaited.insert(fresh.absoluteFilePath(), {fresh.size(), kAddAttempts});
        if (!m_d->awaitTimer.isActive())
            m_d->awaitTimer.start();
    }
    return false;
}

int CFileBrowserModelBase::awaitedFileCount() const
{
    return int(m_d->awaited.size());
}

void CFileBrowserModelBase::lookAtAwaitedFiles()
{
    for (auto it = m_d->awaited.begin(); it != m_d->awaited.end();) {
        const QFileInfo fresh(it.key());
        // The order matters: the file is tried before its looks are checked, so the last look can
        // still add it. An entry goes when its file was added, left the folder, used up its looks
        // or stopped changing.
        const bool keep = m_d->list && acceptsFolderOf(fresh) && !addReadableFile(fresh) && it->looksLeft > 1
                          && mayStillArrive(fresh, it->size);
        if (!keep) {
            it = m_d->awaited.erase(it);
            continue;
        }
        it->size = fresh.size();
        --it->looksLeft;
        ++it;
    }
    if (m_d->awaited.isEmpty())
        m_d->awaitTimer.stop();
}

// Needs a list. The file information is made anew, as the caller's may hold values from before the
// file was written.
bool CFileBrowserModelBase::addReadableFile(const QFileInfo& fileInfo)
{
    const QFileInfo fresh(fileInfo.absoluteFilePath());
    const int format = CDirectoryScanTask::classifyFile(fresh);
    if (format == -1 || !m_d->list->addLine(fresh, format, true))
        return false;
    // During a scan the line stays pending and comes in with the scan's next batch.
    if (!isScanRunning())
        updateData();
    return true;
}

bool CFileBrowserModelBase::removeFileInfo(const QFileInfo& fileInfo)
{
    m_d->removedLog.add(fileInfo.absoluteFilePath());
    if (!m_d->list || !acceptsFolderOf(fileInfo))
        return false;
    // A pending line was never a row, so it goes without any signal to the views, and the result
    // is false: no row was removed.
    if (m_d->list->removePendingLine(fileInfo.absoluteFilePath()))
        return false;
    const int row = m_d->list->lineIndex(fileInfo.absoluteFilePath());
    if (row < 0)
        return false;
    beginRemoveRows(QModelIndex(), row, row);
    m_d->list->removeLine(row);
    if (m_d->cache)
        m_d->cache->remove(DiskCache::CImageDiskCache::keyFor(QFileInfo(fileInfo.absoluteFilePath())));
    // Before endRemoveRows, for the same reason as in updateData: views read the remaining rows
    // from within it.
    invalidateGroups();
    endRemoveRows();
    return true;
}

void CFileBrowserModelBase::refreshImageContent(const QFileInfo& fileInfo)
{
    if (!m_d->list || !acceptsFolderOf(fileInfo))
        return;
    const QFileInfo fresh(fileInfo.absoluteFilePath());
    const int row = m_d->list->lineIndex(fresh.filePath());
    if (row < 0)
        return;
    CFileBrowserThumbnailData* record = m_d->list->line(row);
    // An unchanged modification time means nothing to reload, so repeated reports of one change
    // cost little.
    if (record->filePath() == fresh.filePath() && record->lastModified() == fresh.lastModified())
        return;
    m_d->modifiedLog.add(fresh.filePath());
    // The format is read again as well, since the new content may be of another kind; that can
    // make or break a pair, hence the stale groups below.
    record->update(fresh, CFileBrowserThumbnailData::UpdateTime | CFileBrowserThumbnailData::UpdateFormat);
    record->forgetShootDate();
    invalidateGroups();
    refreshRow(row);
}

void CFileBrowserModelBase::updateFileInfo(const QFileInfo& oldFileInfo, const QFileInfo& fileInfo)
{
    LOG_D("file renamed from " << oldFileInfo.absoluteFilePath() << " to " << fileInfo.absoluteFilePath());
    if (!m_d->list || oldFileInfo.absoluteFilePath() == fileInfo.absoluteFilePath())
        return;
    // The old name was not listed, as when a program writes under a temporary name and renames at
    // the end: the file is simply new.
    if (m_d->list->lineIndex(oldFileInfo.absoluteFilePath()) < 0) {
        addFileInfo(fileInfo);
        return;
    }
    // Moved over another listed file, which it replaced: that one's row goes,
    // so that the folder's one file of the name is one row.
    if (m_d->list->lineIndex(fileInfo.absoluteFilePath()) >= 0)
        removeFileInfo(fileInfo);
    // Looked up after the removal, which can shift it: with the replaced file at row 2, row 5
    // becomes row 4.
    const int row = m_d->list->lineIndex(oldFileInfo.absoluteFilePath());
    const QFileInfo fresh(fileInfo.absoluteFilePath());
    const std::string path = fresh.absoluteFilePath().toStdString();
    // The content decides the format where it can be read, otherwise the name has to do.
    const int format = fresh.isReadable() ? Qov::GetFileFormat(path) : Qov::GetFileFormatFromPath(path);
    const int state = m_d->list->thumbnailState(row);
    m_d->list->renameLine(row, fresh, format);
    invalidateGroups();
    // A rename leaves the picture as it was, so a loaded one is kept and only the row is
    // announced. Without a usable picture or a known format, the row is loaded again, as the new
    // name may make the difference.
    if (format != UnknownFormat && state != Failed && state != Empty) {
        const QModelIndex changed = index(row);
        emit dataChanged(changed, changed);
    } else {
        refreshRow(row);
    }
}
