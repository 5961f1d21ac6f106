/*
 * Holds the decades in a list and serves them by row, with films and events as two standard item
 * models inside each decade. Filling goes through appendDecade(), which builds both sub-models
 * before the decade joins the list. Views then read a decade by role and follow the sub-model
 * pointers to its films or events. Event rows carry only file paths until a picture role is asked
 * for.
 */
#include "timeMachineModel.h"

#include "timeMachineReader.h"

#include <QPixmap>

#include <optional>

namespace {

// An event row: the pictures are decoded from their files on first request
// and kept from then on.
class CEventItem final : public QStandardItem
{
public:
    CEventItem(const QString& imagePath, const QString& thumbnailPath)
        : m_imagePath(imagePath)
        , m_thumbnailPath(thumbnailPath)
    {
    }

    // The two picture roles are answered from the files and never reach the base class, so a value
    // stored under them with setData() would not be seen here.
    QVariant data(int role) const override
    {
        if (role == TimeMachineRoles::kEventImage)
            return picture(m_image, m_imagePath);
        if (role == TimeMachineRoles::kEventThumbnail)
            return picture(m_thumbnail, m_thumbnailPath);
        return QStandardItem::data(role);
    }

    QStandardItem* clone() const override { return new CEventItem(*this); }

private:
    // An unset cache means "not tried yet", which differs from a null pixmap. An empty path or an
    // unreadable file therefore leaves a null pixmap in the cache and isn't tried again.
    static QVariant picture(std::optional<QPixmap>& cache, const QString& path)
    {
        if (!cache)
            cache = path.isEmpty() ? QPixmap() : QPixmap(path);
        return QVariant::fromValue(*cache);
    }

    QString m_imagePath;
    QString m_thumbnailPath;
    // Mutable because data() is const yet fills them on first use.
    mutable std::optional<QPixmap> m_image;
    mutable std::optional<QPixmap> m_thumbnail;
};

} // namespace

// The sub-models have no QObject parent; the shared pointers own them, and the last copy of the
// decade deletes them.
DecadeInfo::DecadeInfo()
    : films(new QStandardItemModel)
    , events(new QStandardItemModel)
{
}

void DecadeInfo::addFilm(const QString& filmId)
{
    auto* item = new QStandardItem;
    item->setData(filmId, TimeMachineRoles::kFilmId);
    films->appendRow(item);
}

void DecadeInfo::addEvent(const HistoricalEvent& event)
{
    auto* item = new CEventItem(event.imagePath, event.thumbnailPath);
    item->setData(event.title, TimeMachineRoles::kEventTitle);
    item->setData(event.description, TimeMachineRoles::kEventDescription);
    item->setData(event.copyright, TimeMachineRoles::kEventCopyright);
    item->setData(event.films, TimeMachineRoles::kEventFilms);
    events->appendRow(item);
}

CTimeMachineModel::CTimeMachineModel() = default;

CTimeMachineModel::~CTimeMachineModel() = default;

void CTimeMachineModel::fill()
{
    TimeMachineUtils::fillTimeMachineDataModel(this);
}

int CTimeMachineModel::rowCount(const QModelIndex&) const
{
    return int(m_decades.size());
}

QVariant CTimeMachineModel::data(const QModelIndex& index, int role) const
{
    const DecadeInfo* decade = decadeAt(index);
    if (!decade)
        return QVariant();
    switch (role) {
    case TimeMachineRoles::kDecadeName:
        return decade->name;
    case TimeMachineRoles::kDecadeFilmCount:
        return decade->films->rowCount();
    case TimeMachineRoles::kDecadeFilmsModel:
        // A plain pointer that stays owned by the decade: receivers must not delete it or keep it
        // beyond this model.
        return QVariant::fromValue(decade->films.data());
    case TimeMachineRoles::kDecadeEventsModel:
        return QVariant::fromValue(decade->events.data());
    default:
        return QVariant();
    }
}

void CTimeMachineModel::appendDecade(const QString& name, const QStringList& films,
                                     const QList<HistoricalEvent>& events)
{
    DecadeInfo decade;
    decade.name = name;
    for (const QString& film : films)
        decade.addFilm(film);
    for (const HistoricalEvent& event : events)
        decade.addEvent(event);
    // The list stores a copy that shares the sub-models filled above, so no rows are copied.
    m_decades.append(decade);
}

const DecadeInfo* CTimeMachineModel::decadeAt(const QModelIndex& index) const
{
    // An index of another model, such as a films sub-model, is refused even when its row number
    // would fit.
    if (!index.isValid() || index.model() != this || index.row() >= m_decades.size())
        return nullptr;
    return &m_decades.at(index.row());
}

// Searching for "ab" with "xy" in row 0 and "AB 2" in row 1 returns row 1.
QModelIndex CTimeMachineModel::indexOfFilm(const QString& filmId) const
{
    for (int row = 0; row < m_decades.size(); ++row) {
        const QStandardItemModel& films = *m_decades.at(row).films;
        // An empty films model has no index (0, 0) for match() to start from.
        if (films.rowCount() == 0)
            continue;
        const QModelIndexList hits = films.match(films.index(0, 0), TimeMachineRoles::kFilmId, filmId, 1,
                                                 Qt::MatchStartsWith | Qt::MatchWrap);
        if (!hits.isEmpty())
            return index(row, 0);
    }
    return QModelIndex();
}
