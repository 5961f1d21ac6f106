/*
 * Keeps the film strip's rows: the section headers first, then a row for each section an item
 * belongs to, appended in order of arrival. New ids pass through addItem, which gives them their
 * rows; controller signals and setData later change, move or remove those rows. Painting drives
 * rendering: reading the decoration role asks the engine for a thumbnail and shows the plain
 * preview until setThumbnailImage delivers the result. Rotation, geometry and reset raise a shared
 * version number, which makes late answers harmless. Cell and request sizes are worked out again
 * from the last known view size whenever one of their inputs changes.
 */
#include "FilmModel.h"

#include "filmModelBuilder.h"
#include "filmThumbnailRelay.h"
#include "filmsCollection.h"

#include <vqPresets/filmTags.h>
#include <vqPresets/presetController.h>
#include <vqPresets/presetUtils.h>

#include <keys/settingsKeys.h>
#include <utilsDll/language/languageManager.h>
#include <loggerSupport/qovLog.h>
#include <processEngine/IProcessEngine.h>
#include <utilsDll/settings/settings.h>
#include <undo/CustomUndoCommands.h>
#include <undo/UndoController.h>

#include <QCoreApplication>
#include <QSemaphore>
#include <QThreadPool>

#include <algorithm>

namespace {

// One below the largest int, so the builder is taken ahead of queued pool tasks of lower priority.
constexpr int kBuilderPriority = 2147483646;
// Added to the height for the size hint only; kItemSize reports the cell without it.
constexpr int kNameStripHeight = 22;
const QString& kBasePresetId = FilmThumbnailRelay::kBasePresetId;

struct Section
{
    // Tag index; FilmTags::key turns it into the string that is looked up in an item's tags.
    int kind;
    // Source text, translated only when the constructor adds the header row.
    const char* title;
};

// Header rows in order; titles translated in the filter bar's context.
const Section kSections[FilmModel::kSectionCount] = {
    {FilmTags::Favorite, QT_TRANSLATE_NOOP("CFilmsUniversalFilter", "Favorites")},
    {FilmTags::Negative, QT_TRANSLATE_NOOP("CFilmsUniversalFilter", "Legacy > Negative films")},
    {FilmTags::Slide, QT_TRANSLATE_NOOP("CFilmsUniversalFilter", "Legacy > Slides films")},
    {FilmTags::Designer, QT_TRANSLATE_NOOP("CFilmsUniversalFilter", "Designer presets")},
    {FilmTags::Digital, QT_TRANSLATE_NOOP("CFilmsUniversalFilter", "DIGITAL FILM")},
    {FilmTags::Cinematic, QT_TRANSLATE_NOOP("CFilmsUniversalFilter", "CINEMATIC LOOK FILM")},
    {FilmTags::TimeMachine, QT_TRANSLATE_NOOP("CFilmsUniversalFilter", "Time Machine")},
    {FilmTags::Custom, QT_TRANSLATE_NOOP("CFilmsUniversalFilter", "My presets")},
};

// Reads the stored setting anew on each call, and answers two columns when nothing is stored.
bool readTwoColumnsSetting()
{
    return QOV_ztnv7::CSettings().value(QLatin1String(MainWindowSettingsKeys::kShowPresetsInTwoColumns), true).toBool();
}

// Runs the builder on the pool and says when it is done, so that the model
// can wait for it even when the pool had not started it yet.
class CBuilderTask : public QRunnable
{
public:
    // The semaphore is shared with the model, so it lives as long as either side needs it. The
    // builder is only borrowed: the model must keep it until run() has released the permit.
    CBuilderTask(CFilmModelBuilder* builder, std::shared_ptr<QSemaphore> done)
        : m_builder(builder)
        , m_done(std::move(done))
    {
        // The pool deletes the task after run(), which is why the destructor of the model deletes
        // it only when tryTake hands it back.
        setAutoDelete(true);
    }
    void run() override
    {
        m_builder->run();
        // Must stay last: once the permit is out, the model may destroy the builder.
        m_done->release();
    }

private:
    CFilmModelBuilder* m_builder;
    std::shared_ptr<QSemaphore> m_done;
};

} // namespace

// State common to all thumbnails. Each FilmItem holds only its own marks: whether a render was
// asked for and whether it has arrived.
struct FilmModel::ThumbnailState
{
    QPixmap preview;
    // Stays negative until the view reports a size; until then recomputeSizes changes nothing.
    QSize viewSize{-1, -1};
    QSize requestSize{-1, -1};
    QSize itemSize{-1, -1};
    int orientation = 1;
    // Factors applied to the preview's width and height when its shape is judged; the default
    // stands for the whole picture.
    QRectF geometry{0, 0, 1, 1};
    double ratio = 0;
    bool enabled = true;
    bool twoColumns = true;
    bool timeMachine = false;
    // The ids of the last reported pages, kept so that upToDatePages can tell which ones have
    // left.
    QStringList currentPage;
    QStringList topPage;
    QStringList bottomPage;
    quint64 version = 0;
};

const QList<int>& FilmModel::sectionKinds()
{
    // Built once, on first use, because data() searches it for every row that is sorted. A kind's
    // position in the list is also the row of its header.
    static const QList<int> kinds = [] {
        QList<int> list;
        for (const Section& section : kSections)
            list << section.kind;
        return list;
    }();
    return kinds;
}

FilmModel::FilmModel(QObject* parent)
    : QAbstractListModel(parent)
    , m_collection(std::make_unique<CFilmsCollection>())
    , m_thumbs(std::make_unique<ThumbnailState>())
{
    m_thumbs->twoColumns = readTwoColumnsSetting();
    // The item size is still negative here, so this call also chooses the first cell size.
    resetPreview();

    CPresetController& presets = CPresetController::instance();
    connect(&presets, &CPresetController::customPresetAppend, this, &FilmModel::onCustomPresetAdded);
    connect(&presets, &CPresetController::customPresetMarkFavorite, this, &FilmModel::onCustomPresetMarkFavorite);
    connect(&presets, &CPresetController::customPresetRenamed, this, &FilmModel::onCustomPresetRenamed);
    connect(&presets, &CPresetController::customPresetUpdated, this, &FilmModel::onCustomPresetUpdated);
    connect(&presets, &CPresetController::presetPackAdded, this, &FilmModel::onPresetPackAdded);

    // The headers go in before any item can arrive and are never removed, so a section's position
    // in kSections stays valid as its row number.
    beginInsertRows(QModelIndex(), 0, kSectionCount - 1);
    for (const Section& section : kSections)
        m_collection->addHeader(section.kind, QCoreApplication::translate("CFilmsUniversalFilter", section.title));
    endInsertRows();
}

FilmModel::~FilmModel()
{
    // From here on addItem returns at once, so an item delivered during the teardown starts no
    // insertion.
    m_beingDestroyed = true;
    // The worker reads the collection's id set: it must be gone first.
    if (m_builder) {
        m_builder->stop();
        // Three cases. With the permit there, the builder has finished. With the task still
        // queued, tryTake withdraws it, and it must be deleted here because the pool no longer
        // owns it. Otherwise it is running, and acquire blocks until run() releases the permit.
        if (!m_builderDone->tryAcquire()) {
            if (QThreadPool::globalInstance()->tryTake(m_builderTask))
                delete m_builderTask; // never started
            else
                m_builderDone->acquire();
        }
        m_builder.reset();
    }
}

int FilmModel::rowCount(const QModelIndex& parent) const
{
    // A flat list: rows have no children.
    return parent.isValid() ? 0 : m_collection->rowCount();
}

int FilmModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 1;
}

Qt::ItemFlags FilmModel::flags(const QModelIndex& index) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return Qt::NoItemFlags;
    const FilmItem* item = m_collection->itemAt(index.row());
    // A header row has no item and gets the plain flags. Only custom presets are editable,
    // matching the test in setData.
    if (item && item->type == FilmItem::Custom)
        return Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}

QVariant FilmModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const int row = index.row();
    const ItemData* rowData = m_collection->rowData(row);
    // Answered before the split below because headers and items both lie in a section. A row in
    // the slide section gives 2, the row of that header.
    if (role == FilmRoles::kHeaderRow)
        return int(sectionKinds().indexOf(rowData->kind));
    if (role == FilmRoles::kSectionKind)
        return rowData->kind;
    return rowData->isItem ? itemData(row, role) : headerData(row, role);
}

QVariant FilmModel::headerData(int row, int role) const
{
    ItemData* rowData = m_collection->rowData(row);
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
    case Qt::ToolTipRole:
    case FilmRoles::kHeaderName:
        return rowData->title;
    // Only header rows answer this role; itemData falls through to an invalid value, and that is
    // how callers tell the two apart. The pointer leads to the collection's own row data.
    case FilmRoles::kHeaderMarker:
        return QVariant::fromValue(rowData);
    case FilmRoles::kNextHeader:
        // The last header yields an invalid index inside a valid variant, so the role still tells
        // a header without a successor from an item row.
        return QVariant::fromValue(row + 1 < kSectionCount ? index(row + 1, 0) : QModelIndex());
    default:
        return {};
    }
}

QVariant FilmModel::itemData(int row, int role) const
{
    const FilmItem* item = m_collection->itemAt(row);
    ASSERT_X_RETURN_VALUE(item, "Bug!!!", QVariant());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
    case Qt::ToolTipRole:
        return item->name;
    // Reading this role can have an effect: it may send a render request for the item.
    case Qt::DecorationRole:
        return decoration(row);
    case Qt::SizeHintRole:
        // A cell of 140 x 104 gives a hint of 140 x 126.
        return m_thumbs->itemSize + QSize(0, kNameStripHeight);
    case FilmRoles::kKind:
        return item->type;
    case FilmRoles::kId:
        return item->id;
    // Types other than the three tested here get an empty menu.
    case FilmRoles::kMenus: {
        using namespace FilmItemContextMenu;
        Menus menus;
        if (item->type == FilmItem::BuiltIn || item->type == FilmItem::Designer)
            menus = Apply;
        else if (item->type == FilmItem::Custom)
            menus = Menus(Apply | Update | Rename | Delete | Export);
        return QVariant::fromValue(menus);
    }
    case FilmRoles::kItemSize:
        return m_thumbs->itemSize;
    case FilmRoles::kOrientation:
        return m_thumbs->orientation;
    case FilmRoles::kGeometry:
        return m_thumbs->geometry;
    case FilmRoles::kNoThumbnail:
        return !item->thumbnailReady;
    case FilmRoles::kTags:
        return item->tags;
    case FilmRoles::kFavorite:
        // Asked by id, so that all rows of one item give the same answer, whichever section they
        // stand in.
        return m_collection->isFavoriteId(item->id);
    case FilmRoles::kAttributes:
        return QVariant::fromValue(item->attributes);
    case FilmRoles::kRatio:
        return m_thumbs->ratio;
    default:
        return {};
    }
}

bool FilmModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.row() >= rowCount())
        return false;
    if (role == FilmRoles::kFavorite)
        return setFavoriteData(index, value);
    if (role != Qt::EditRole)
        return false;

    // An unchanged name stops here, before the controller is called, so closing an editor without
    // a change leaves no undo step.
    const QString oldName = index.data(Qt::DisplayRole).toString();
    const QString newName = value.toString();
    const FilmItem* item = m_collection->itemAt(index.row());
    if (oldName == newName || !item || item->type != FilmItem::Custom)
        return false; // only the user's own presets have a file to rename
    const QString id = index.data(FilmRoles::kId).toString();
    // The controller is also given the current name; a row that shows none has it looked up by id.
    const QString nameInFile = oldName.isEmpty() ? CPresetUtils::customPresetNameById(id) : oldName;
    // The controller announces the rename, which reaches
    // onCustomPresetRenamed at once.
    if (!CPresetController::instance().renamePreset(id, newName, nameInFile))
        return false;
    emit customPresetRenamed(QPersistentModelIndex(index));
    return true;
}

void FilmModel::loadPresets()
{
    ASSERT_X_RETURN(!m_presetsLoaded, "Presets should load only once!!!");
    // Each builder here is a temporary that works in the calling thread and is gone at the end of
    // its statement, unlike the one fill() keeps for the pool.
    CFilmModelBuilder(this).readCatalogue();
    CFilmModelBuilder(this).readPresetPacks();
    m_presetsLoaded = true;
}

bool FilmModel::fill()
{
    // A second start would replace m_builder while the worker may still be running the first one.
    if (m_fillStarted)
        return false;
    m_builder = std::make_unique<CFilmModelBuilder>(this);
    // Connected before the task starts, so that even a very quick run cannot finish unheard.
    connect(m_builder.get(), &CQRunnableItem::finished, this, &FilmModel::fillOfAllPresetsFinished);
    // Starts without a permit; the only one comes from CBuilderTask::run.
    m_builderDone = std::make_shared<QSemaphore>();
    m_builderTask = new CBuilderTask(m_builder.get(), m_builderDone);
    QThreadPool::globalInstance()->start(m_builderTask, kBuilderPriority);
    m_fillStarted = true;
    return true;
}

bool FilmModel::isEntered(const QString& id) const
{
    return m_collection->isEntered(id);
}

QModelIndex FilmModel::indexOfId(const QString& id, int kind) const
{
    const int row = m_collection->indexOf(id, kind);
    return row < 0 ? QModelIndex() : index(row, 0);
}

// Appends one row for each section the item belongs to. With only the headers present, a favourite
// tagged for both the slide and the custom section gets rows 8, 9 and 10, for headers 0, 2 and 7.
// An empty item or an id already entered changes nothing.
void FilmModel::addItem(const FilmItem& given, bool bUpdateIfCustom)
{
    // The id is tested once, before the loop, because the first row added below already enters it.
    if (m_beingDestroyed || given.isEmpty() || m_collection->isEntered(given.id))
        return;
    // A user's or a pack's look whose tags name no section of the strip (a
    // file written elsewhere may have none) stands in the section of its
    // kind: every look that an import counts has its tile.
    FilmItem item = given;
    const bool inASection = std::any_of(std::cbegin(kSections), std::cend(kSections), [&item](const Section& section) {
        return item.tags.contains(FilmTags::key(section.kind));
    });
    if (!inASection && item.type == FilmItem::Custom)
        item.tags.append(FilmTags::key(FilmTags::Custom));
    else if (!inASection && item.type == FilmItem::Designer)
        item.tags.append(FilmTags::key(FilmTags::Designer));
    // The rows share one FilmItem, so the update is requested with the first of them only.
    bool first = true;
    for (int header = 0; header < kSectionCount; ++header) {
        const int kind = kSections[header].kind;
        // The favourites section accepts the collection's mark as well as the tag; the other
        // sections go by tag alone.
        const bool belongs = kind == FilmTags::Favorite
                                 ? m_collection->isFavoriteId(item.id) || item.tags.contains(FilmTags::key(kind))
                                 : item.tags.contains(FilmTags::key(kind));
        if (!belongs)
            continue;
        // New rows go to the end whatever their section; the proxy's lessThan places them under
        // their header.
        const int row = rowCount();
        beginInsertRows(QModelIndex(), row, row);
        m_collection->addItem(item, kind, bUpdateIfCustom && first);
        endInsertRows();
        first = false;
        notifyHeader(header);
        // The tags are read back from the collection, so the signal carries what is actually held
        // for the id.
        emit newTagsAdded(m_collection->item(item.id)->tags);
    }
}

// Has views and proxies read a header again after its section gained or lost a row; the header's
// own data need not have changed.
void FilmModel::notifyHeader(int headerRow)
{
    const QModelIndex header = index(headerRow, 0);
    emit dataChanged(header, header);
}

// Takes away a single row and hides the base class function of the same name. The caller must
// notify the section's header, and onRemoveItem also has to drop the id itself with removeId.
void FilmModel::removeRow(int row)
{
    beginRemoveRows(QModelIndex(), row, row);
    m_collection->removeItemAt(row);
    endRemoveRows();
}

void FilmModel::onCustomPresetAdded(const FilmItem& item, bool imported)
{
    addItem(item, true);
    // Sent even when addItem skipped the item because its id was already entered.
    emit customPresetAppend(item.id, imported);
}

void FilmModel::onRemoveItem(const QString& id)
{
    // The loop counts on ascending rows and shifts each by the removals before it: rows 9, 12 and
    // 20 are removed as 9, 11 and 18.
    const QList<int> rows = m_collection->rowsOf(id);
    int removed = 0;
    for (int row : rows) {
        const int current = row - removed;
        // Read before the removal, since afterwards this row number belongs to another row. Header
        // rows lie above all items and do not shift.
        const int header = data(index(current, 0), FilmRoles::kHeaderRow).toInt();
        removeRow(current);
        ++removed;
        notifyHeader(header);
    }
    cancelRenders({id});
    m_collection->removeId(id);
}

// Works in three passes: rows of sections the reloaded tags no longer name are removed, rows for
// newly named sections are appended, and the rows that then exist are announced. A preset whose
// tags change from slide to digital loses its row under header 2 and gains one under header 4.
void FilmModel::onCustomPresetUpdated(const QString& id)
{
    const QList<int> rows = m_collection->updatePreset(id);
    if (rows.isEmpty()) {
        ASSERT_X(false, "You can not be here");
        return;
    }
    // The file's tags may ask for other sections now.
    const FilmItem reloaded = *m_collection->item(id);
    // Goes from the last row to the first, so that a removal does not shift the rows still to be
    // visited.
    for (int i = int(rows.size()) - 1; i >= 0; --i) {
        const int kind = m_collection->rowData(rows.at(i))->kind;
        // The row in the favourites stays whatever the tags say, since it can rest on the mark
        // alone.
        if (kind != FilmTags::Favorite && !reloaded.tags.contains(FilmTags::key(kind))) {
            removeRow(rows.at(i));
            notifyHeader(int(sectionKinds().indexOf(kind)));
        }
    }
    // Starts after header 0, because this slot never adds a row to the favourites.
    for (int header = 1; header < kSectionCount; ++header) {
        const int kind = kSections[header].kind;
        if (!reloaded.tags.contains(FilmTags::key(kind)) || m_collection->indexOf(id, kind) >= 0)
            continue;
        const int row = rowCount();
        beginInsertRows(QModelIndex(), row, row);
        m_collection->addItem(reloaded, kind, false);
        endInsertRows();
        notifyHeader(header);
    }
    // The rows are looked up again: the passes above have made the earlier list stale.
    for (int row : m_collection->rowsOf(id)) {
        const QModelIndex changed = index(row, 0);
        emit dataChanged(changed, changed);
    }
    emit customPresetUpdated(id);
}

void FilmModel::onPresetPackAdded(const PresetPack& packItems)
{
    // The name is chosen for the interface language in use now and stored in the item.
    const QString language = QOV_ztnv7::CLanguageManager::getInstance().currentLanguageAbbrv();
    for (const PresetPack::RawItem& raw : packItems.items()) {
        const QString id = raw.id().toString();
        if (m_collection->isEntered(id))
            continue;
        FilmItem item(FilmItem::Designer, raw.name(language), id, raw.tags, QString());
        // The proxy's lessThanDate reads this key to order presets that have the same name and
        // kind.
        item.attributes.insert(QStringLiteral("date"), raw.attributes.value(QStringLiteral("date")));
        addItem(item, false);
    }
}

bool FilmModel::setFavoriteData(const QModelIndex& index, const QVariant& value)
{
    const bool mark = value.toBool();
    if (!index.isValid() || index.row() >= rowCount())
        return false;
    const FilmItem* item = m_collection->itemAt(index.row());
    if (!item)
        return false; // a header row
    const QString id = item->id;
    // The mark belongs to the id and not to the row that was clicked, so it is set through the
    // id's first row.
    const bool changed = m_collection->markFavorite(m_collection->indexOf(id), mark);
    // Sent before rows come or go, while the given index still points at the right row.
    emit dataChanged(index, index);
    if (!changed)
        return false;
    if (mark) {
        const int row = rowCount();
        beginInsertRows(QModelIndex(), row, row);
        m_collection->addItem(*item, FilmTags::Favorite, false);
        endInsertRows();
    } else {
        // The click may have come from another section, so the row to remove is searched for in
        // the favourites.
        const int row = m_collection->indexOf(id, FilmTags::Favorite);
        if (row >= 0)
            removeRow(row);
        else
            ASSERT_X(false, "No row in the favourites");
    }
    notifyHeader(0);
    if (mark)
        emit newTagsAdded({FilmTags::key(FilmTags::Favorite)});
    return true;
}

void FilmModel::clearAllFavorite()
{
    if (!m_collection->hasFavorites())
        return;
    // The row count is read on each pass because it shrinks. With favourites at rows 8 and 9,
    // removing row 8 moves the second one up to 8, where the next pass finds it.
    for (int row = CFilmsCollection::kFirstItemRow; row < rowCount();) {
        const QModelIndex at = index(row, 0);
        if (!at.data(FilmRoles::kHeaderMarker).isValid() && at.data(FilmRoles::kHeaderRow).toInt() == 0)
            setFavoriteData(at, false); // removes the row: the walk stays
        else
            ++row;
    }
}

void FilmModel::onCustomPresetMarkFavorite(const QString& id, bool bMark)
{
    // Through setFavoriteData, so that the favourites section follows.
    const QModelIndex first = indexOfId(id);
    if (first.isValid())
        setFavoriteData(first, bMark);
}

void FilmModel::onCustomPresetRenamed(const QString& id, const QString& newPresetName)
{
    QString oldName;
    m_collection->rename(id, newPresetName, &oldName);
    const QList<int> rows = m_collection->rowsOf(id);
    ASSERT_X_RETURN(!rows.isEmpty(), "No items found");
    for (int row : rows) {
        const QModelIndex changed = index(row, 0);
        emit dataChanged(changed, changed);
    }
    // Both names go into one arg call, so a name that itself contains %1 or %2 is not filled in
    // again. The command receives this model as its renamer, whose renameFilmItem goes through
    // setData.
    Singleton<CUndoController>::instance().pushUndoCommand(new CRenamePresetCommand(
        QStringLiteral("Rename Preset %1 to %2").arg(oldName, newPresetName), id, oldName, newPresetName, this));
}

void FilmModel::renameFilmItem(const QString& presetId, const QString& newName)
{
    const QModelIndex row = indexOfId(presetId);
    if (row.isValid())
        setData(row, newName, Qt::EditRole);
}

QString FilmModel::defaultName() const
{
    const QString base = tr("New preset");
    // The names new presets bear in every interface language, and this one.
    QStringList localized{base};
    // An id, not English words: its translation is the list.
    const char* localizedSource = QT_TR_NOOP("New preset localized list");
    // Without a translation, tr returns the source text itself, and only the base name is then
    // checked.
    const QString translatedList = tr(localizedSource);
    if (translatedList != QLatin1String(localizedSource))
        localized += translatedList.split(QLatin1Char(','));
    // The first try has no number and the next is 2: if "New preset" is shown, the result is "New
    // preset 2", unless that is taken too.
    for (int i = 1; i < std::numeric_limits<int>::max(); ++i) {
        const QString suffix = i == 1 ? QString() : QStringLiteral(" %1").arg(i);
        // A number is taken when a row shows it with the name of any listed language. The search
        // covers the whole column, headers included, and compares complete names with case.
        const bool taken = std::any_of(localized.cbegin(), localized.cend(), [&](const QString& name) {
            return !match(index(0, 0), Qt::DisplayRole, name + suffix, 1, Qt::MatchFixedString | Qt::MatchCaseSensitive)
                        .isEmpty();
        });
        if (!taken)
            return base + suffix;
    }
    ASSERT_X(false, "Max int limit is exceeded!!!");
    return base;
}

QVariant FilmModel::presetName(const QString& id) const
{
    const QModelIndex row = indexOfId(id);
    return row.isValid() ? row.data(Qt::DisplayRole) : QVariant();
}

void FilmModel::reloadAllItems()
{
    m_collection->reloadCustomPresets();
    // With headers alone there is no item row, and the range would end before it starts.
    if (rowCount() > CFilmsCollection::kFirstItemRow)
        emit dataChanged(index(CFilmsCollection::kFirstItemRow, 0), index(rowCount() - 1, 0));
}

// --- Thumbnails, geometry and paging ---

IProcessEngine* FilmModel::engine()
{
    return CPresetController::instance().processEngine();
}

// Does nothing for an empty list or while the controller has no engine.
void FilmModel::cancelRenders(const QStringList& ids) const
{
    if (IProcessEngine* processEngine = engine(); processEngine && !ids.isEmpty())
        processEngine->cancelPresetThumbnails(ids);
}

// Works for item rows only, as the item is used unchecked. The thumbnail comes first; failing
// that, a render is requested and the unprocessed preview stands in for it.
QVariant FilmModel::decoration(int row) const
{
    if (m_thumbs->preview.isNull())
        return {};
    FilmItem* item = m_collection->itemAt(row);
    if (const QPixmap thumbnail = m_collection->thumbnail(item->id); !thumbnail.isNull())
        return thumbnail;
    if (m_thumbs->enabled && !item->imageQueried) {
        IProcessEngine* processEngine = engine();
        // Stores the engine's answer, so a request that was refused, or made without an engine, is
        // repeated the next time the row is read.
        item->imageQueried =
            processEngine && processEngine->processPresetThumbnail(item->id, m_thumbs->requestSize, m_thumbs->version);
    }
    return m_thumbs->preview;
}

void FilmModel::setPreviewPixmap(const QPixmap& pixmap)
{
    m_thumbs->preview = pixmap;
    recomputeSizes();
}

void FilmModel::resetPreview()
{
    m_thumbs->requestSize = QSize(-1, -1);
    m_thumbs->orientation = 1;
    m_thumbs->ratio = 0;
    m_thumbs->geometry = QRectF(0, 0, 1, 1);
    m_thumbs->preview = QPixmap();
    ++m_thumbs->version;
    // Only the first call sets this provisional size; later resets keep the cell the view is
    // already laid out with.
    if (m_thumbs->itemSize.width() < 0 || m_thumbs->itemSize.height() < 0)
        m_thumbs->itemSize = readTwoColumnsSetting() ? QSize(140, 104) : QSize(280, 208);
    // The returned ids are not cancelled here: answers still on their way carry the older version
    // and are ignored.
    m_collection->dropAllThumbnails();
}

void FilmModel::setRotation(int orientation)
{
    // Clearing costs a new render of every visible item, so an unchanged orientation must stop
    // here.
    if (orientation == m_thumbs->orientation)
        return;
    clearThumbnails();
    m_thumbs->orientation = orientation;
    recomputeSizes();
}

void FilmModel::setPreviewGeometry(const QRectF& rect, double ratio)
{
    const QRectF& stored = m_thumbs->geometry;
    // qFuzzyCompare does not work near zero, so 1 is added to both sides: 0 and 1e-13 count as
    // equal this way, but not when compared directly.
    const auto same = [](const QPointF& a, const QPointF& b) {
        return qFuzzyCompare(1 + a.x(), 1 + b.x()) && qFuzzyCompare(1 + a.y(), 1 + b.y());
    };
    if (same(rect.topLeft(), stored.topLeft()) && same(rect.bottomRight(), stored.bottomRight())
        && qFuzzyCompare(1 + ratio, 1 + m_thumbs->ratio))
        return;
    clearThumbnails();
    m_thumbs->geometry = rect;
    m_thumbs->ratio = ratio;
    recomputeSizes();
}

QRectF FilmModel::previewGeometry() const
{
    return m_thumbs->geometry;
}

double FilmModel::previewRatio() const
{
    return m_thumbs->ratio;
}

void FilmModel::applyTwoColumnsSetting()
{
    // Time machine mode has one column whatever the setting says; leaving it reads the setting
    // again.
    m_thumbs->twoColumns = !m_thumbs->timeMachine && readTwoColumnsSetting();
    recomputeSizes();
}

void FilmModel::setTimeMachineMode(bool on)
{
    m_thumbs->timeMachine = on;
    applyTwoColumnsSetting();
}

QSize FilmModel::itemSize() const
{
    return m_thumbs->itemSize;
}

QSize FilmModel::thumbnailRequestSize() const
{
    return m_thumbs->requestSize;
}

quint64 FilmModel::thumbnailVersion() const
{
    return m_thumbs->version;
}

void FilmModel::recomputeSizes()
{
    onViewSizeChanged(m_thumbs->viewSize);
}

void FilmModel::onViewSizeChanged(const QSize& size)
{
    // Stored even when it is not usable yet, because recomputeSizes repeats the calculation with
    // it.
    m_thumbs->viewSize = size;
    const int w = size.width();
    if (w <= 0)
        return; // the view has not reported a size yet
    // A width of 300 gives 286 in one column. In two columns it gives 272 / 2 - 1 = 135, while 301
    // gives 273 / 2 = 136, the half being cut off.
    int a = w - 14;
    if (m_thumbs->twoColumns)
        a = (w - 28) / 2 - (w % 2 == 0 ? 1 : 0);
    const QSize landscapeCell(a, int(a * 0.66));
    QSize item = landscapeCell;
    QSize request = m_thumbs->requestSize;
    if (!m_thumbs->preview.isNull()) {
        const QSizeF picture = m_thumbs->preview.size();
        // Compares the sides after the geometry's factors: a 300 x 200 preview of which half the
        // width is kept counts as 150 x 200, so it is not landscape.
        bool landscape = picture.width() * m_thumbs->geometry.width() >= picture.height() * m_thumbs->geometry.height();
        // Renders are at least 160 wide even in narrower cells: a cell 135 wide asks for 160 x 105
        // if landscape, else 160 x 160.
        const int m = std::max(a, 160);
        request = landscape ? QSize(m, int(m * 0.66)) : QSize(m, m);
        // Orientations 5 to 8 swap the sides. This comes after the request size, which follows the
        // unrotated picture, so a landscape photo at orientation 6 is requested at 160 x 105 but
        // gets a square cell.
        if (m_thumbs->orientation >= 5 && m_thumbs->orientation <= 8)
            landscape = !landscape;
        item = landscape ? landscapeCell : QSize(a, a);
    }
    if (item == m_thumbs->itemSize && request == m_thumbs->requestSize)
        return; // nothing to lay out again
    // Both sizes change between the two layout signals, so views do not see one new and the other
    // old.
    emit layoutAboutToBeChanged();
    m_thumbs->itemSize = item;
    m_thumbs->requestSize = request;
    emit layoutChanged();
}

void FilmModel::clearThumbnails()
{
    cancelRenders(m_collection->dropAllThumbnails());
    // Raised before the rows are announced, so that renders requested by the repaint carry the new
    // version, while one that escaped the cancelling is recognised as old.
    ++m_thumbs->version;
    if (rowCount() > CFilmsCollection::kFirstItemRow)
        emit dataChanged(index(CFilmsCollection::kFirstItemRow, 0), index(rowCount() - 1, 0), {Qt::DecorationRole});
}

void FilmModel::setThumbnailImage(const QString& id, const QPixmap& image, qulonglong nVersion)
{
    ASSERT_X_RETURN(!id.isEmpty() && id != kBasePresetId, "A thumbnail of no preset");
    if (nVersion != m_thumbs->version)
        return;
    // The preset may have been removed while its render was on the way.
    if (!m_collection->item(id))
        return;
    m_collection->setThumbnail(id, image);
    for (int row : m_collection->rowsOf(id)) {
        const QModelIndex changed = index(row, 0);
        emit dataChanged(changed, changed);
    }
}

void FilmModel::enableThumbnailProcessing(bool bEnable)
{
    // The pages are asked to update only on a real switch from off to on, not on a repeated call.
    if (bEnable != m_thumbs->enabled) {
        m_thumbs->enabled = bEnable;
        if (bEnable)
            emit requesForceUpdateModelsPages();
    }
    if (bEnable)
        return;
    // Renders asked for but not arrived are forgotten, and taken out of the
    // engine's queue too, so they are asked for again once enabled.
    QStringList pending;
    for (const QString& id : m_collection->ids()) {
        FilmItem* item = m_collection->item(id);
        // Finished thumbnails are kept; only items still waiting lose their request mark.
        if (item->imageQueried && !item->thumbnailReady) {
            m_collection->dropThumbnail(id);
            pending << id;
        }
    }
    cancelRenders(pending);
}

void FilmModel::upToDatePages(const QStringList& currentPage, const QStringList& topPage, const QStringList& bottomPage)
{
    // set_difference needs sorted input, and an id may stand on several pages, hence the sorting
    // and the removal of duplicates. With a, b, c before and b, c, d after, only a has left.
    const auto joined = [](const QStringList& a, const QStringList& b, const QStringList& c) {
        QStringList all = a + b + c;
        all.sort();
        all.removeDuplicates();
        return all;
    };
    const QStringList before = joined(m_thumbs->currentPage, m_thumbs->topPage, m_thumbs->bottomPage);
    const QStringList after = joined(currentPage, topPage, bottomPage);
    QStringList left;
    std::set_difference(before.cbegin(), before.cend(), after.cbegin(), after.cend(), std::back_inserter(left));
    cancelRenders(left);
    if (!left.isEmpty()) {
        // What left the pages is asked for again when it comes back.
        for (const QString& id : left) {
            // An id may have left because its item was removed, so the item can be null. A
            // finished thumbnail needs no new request.
            if (FilmItem* item = m_collection->item(id); item && !item->thumbnailReady)
                item->imageQueried = false;
        }
    }
    m_thumbs->currentPage = currentPage;
    m_thumbs->topPage = topPage;
    m_thumbs->bottomPage = bottomPage;
    // The order of the pages is the order of the requests, so the current page goes first.
    for (const QStringList* page : {&currentPage, &topPage, &bottomPage}) {
        for (const QString& id : *page) {
            if (id.isEmpty())
                continue;
            const int row = m_collection->indexOf(id);
            // Called for the request it sends; the returned picture is not used. One row is
            // enough, since all rows of an id share the item.
            if (row >= 0)
                decoration(row);
        }
    }
}
