/*
 * Decides which rows of the source model are shown and in what order. Normally headers always pass
 * and items must match both the search words and the tags; in time machine mode membership in a
 * second model replaces all of that. Sorting keeps each section together under its header, then
 * applies the chosen order, with ties falling through from name to kind to date. Each setter
 * ignores an unchanged value, stores a new one and invalidates the proxy so that filter and order
 * run again; all but the time machine switch also announce the change.
 */
#include "FilmProxyModel.h"

#include "filmRoles.h"

#include <vqPresets/filmTags.h>

#include <loggerSupport/qovLog.h>

namespace {

const QChar kTrademark(0x2122);

// The source fills this role for header rows alone, so only its validity matters here.
bool isHeader(const QModelIndex& index)
{
    return index.data(FilmRoles::kHeaderMarker).isValid();
}

} // namespace

FilmProxyModel::FilmProxyModel(QObject* parent)
    : QSortFilterProxyModel(parent)
{
}

FilmProxyModel::~FilmProxyModel() = default;

// Splits the tags so that each group can be tested by its own rule. Color, Favorite and Slide
// become the colour group with Color, the category group with Slide, and the favourite flag.
FilmProxyModel::TagsFilter FilmProxyModel::makeTagsFilter(const QStringList& tags)
{
    TagsFilter filter;
    filter.tags = tags;
    filter.favorite = FilmTags::contains(tags, FilmTags::Favorite);
    filter.categoryTags = tags;
    for (int group : {int(FilmTags::Color), int(FilmTags::BlackAndWhite)}) {
        const int at = FilmTags::indexIn(tags, group);
        if (at >= 0)
            filter.colorTags << tags.at(at);
    }
    for (int taken : {int(FilmTags::Color), int(FilmTags::BlackAndWhite), int(FilmTags::Favorite)}) {
        const int at = FilmTags::indexIn(filter.categoryTags, taken);
        if (at >= 0)
            filter.categoryTags.removeAt(at);
    }
    return filter;
}

void FilmProxyModel::setDecadeFilmsModel(QAbstractItemModel* model)
{
    if (model == m_decadeFilmsModel)
        return;
    m_decadeFilmsModel = model;
    invalidate();
    emit proxyCriteriasChanged();
}

void FilmProxyModel::setTimeMachineMode(bool on)
{
    // Refused without a decade model, because filterAcceptsRow would then reject every row. That
    // model must therefore be set first.
    if (on == m_timeMachineMode || (on && !m_decadeFilmsModel))
        return;
    m_timeMachineMode = on;
    invalidate();
}

bool FilmProxyModel::hasFilterTag(const QString& tag) const
{
    return m_tagsFilter && FilmTags::contains(m_tagsFilter->tags, tag);
}

bool FilmProxyModel::matchesSearchWords(const QString& name) const
{
    QString plain = name;
    // The sign is dropped so that a word can match across it: alpha100 finds Alpha™100.
    plain.remove(kTrademark);
    // The words may stand anywhere in the name and in any order; with no words every name matches.
    return std::all_of(m_searchWords.cbegin(), m_searchWords.cend(),
                       [&](const QString& word) { return plain.contains(word, Qt::CaseInsensitive); });
}

bool FilmProxyModel::matchesFilterTags(const QStringList& tags) const
{
    // An item without tags passes every tag filter.
    if (!m_tagsFilter || tags.isEmpty())
        return true;
    // An empty group asks for nothing; otherwise one matching tag is enough.
    const auto carriesOne = [&tags](const QStringList& wanted) {
        return wanted.isEmpty() || std::any_of(wanted.cbegin(), wanted.cend(), [&tags](const QString& tag) {
                   return FilmTags::contains(tags, tag);
               });
    };
    // Tags within a group are alternatives, but the groups must all agree: Color, Slide and
    // Negative together accept a colour film from either category.
    return carriesOne(m_tagsFilter->colorTags) && carriesOne(m_tagsFilter->categoryTags)
           && (!m_tagsFilter->favorite || FilmTags::contains(tags, FilmTags::Favorite));
}

void FilmProxyModel::setFilterTags(const QStringList& tags)
{
    // A filter never set counts as an empty list, so clearing it at the start does nothing.
    const QStringList current = m_tagsFilter ? m_tagsFilter->tags : QStringList();
    // Equal size and mutual names are enough; the order of the tags does not matter.
    const bool same = tags.size() == current.size()
                      && std::all_of(tags.cbegin(), tags.cend(),
                                     [&current](const QString& tag) { return FilmTags::contains(current, tag); });
    if (same)
        return;
    m_tagsFilter = makeTagsFilter(tags);
    invalidate();
    emit proxyCriteriasChanged();
}

void FilmProxyModel::setSearchFilter(const QString& filter)
{
    // Empty parts are skipped, so typing an extra space gives the same words and starts no new
    // filtering.
    const QStringList words = filter.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words == m_searchWords)
        return;
    m_searchWords = words;
    invalidate();
    emit proxyCriteriasChanged();
}

void FilmProxyModel::setSortOrder(FilmSort::Order o)
{
    if (o == m_sortOrder)
        return;
    m_sortOrder = o;
    invalidate();
    emit proxyCriteriasChanged();
}

// Walks the whole decade model for each row tested. The caller must have checked that the model is
// set.
bool FilmProxyModel::isInDecade(const QString& id) const
{
    const int rows = m_decadeFilmsModel->rowCount();
    for (int row = 0; row < rows; ++row) {
        if (m_decadeFilmsModel->index(row, 0).data(FilmRoles::kId).toString().compare(id, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

bool FilmProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    const QModelIndex row = sourceModel()->index(sourceRow, 0, sourceParent);
    const bool header = isHeader(row);
    // Headers are hidden in this mode, and search words and tags are ignored.
    if (m_timeMachineMode)
        return !header && m_decadeFilmsModel && isInDecade(row.data(FilmRoles::kId).toString());
    // Headers stay even when the filter leaves their section without items.
    if (header || (m_searchWords.isEmpty() && !m_tagsFilter))
        return true;
    return matchesSearchWords(row.data(Qt::DisplayRole).toString())
           && matchesFilterTags(row.data(FilmRoles::kTags).toStringList());
}

bool FilmProxyModel::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    // Without headers there are no sections to keep together, so the rows form one list with
    // favourites first.
    if (m_timeMachineMode)
        return lessThanFavoriteFirst(left, right);
    const int leftSection = left.data(FilmRoles::kHeaderRow).toInt();
    const int rightSection = right.data(FilmRoles::kHeaderRow).toInt();
    if (leftSection != rightSection)
        return leftSection < rightSection;
    const bool leftHeader = isHeader(left);
    // Within a section the header goes before its items, whatever the sort order.
    if (leftHeader != isHeader(right))
        return leftHeader;
    switch (m_sortOrder) {
    case FilmSort::FavoriteFirst:
        return lessThanFavoriteFirst(left, right);
    case FilmSort::Alphabetical:
        return lessThanAlphabetical(left, right);
    case FilmSort::ByType:
        return lessThanByType(left, right);
    }
    ASSERT_X(false, "An unknown sort order");
    return QSortFilterProxyModel::lessThan(left, right);
}

bool FilmProxyModel::lessThanFavoriteFirst(const QModelIndex& left, const QModelIndex& right) const
{
    const bool leftFavorite = left.data(FilmRoles::kFavorite).toBool();
    if (leftFavorite != right.data(FilmRoles::kFavorite).toBool())
        return leftFavorite;
    return lessThanAlphabetical(left, right);
}

bool FilmProxyModel::lessThanAlphabetical(const QModelIndex& left, const QModelIndex& right) const
{
    const QString leftName = left.data(Qt::DisplayRole).toString();
    const QString rightName = right.data(Qt::DisplayRole).toString();
    if (leftName.isEmpty() || rightName.isEmpty())
        return QSortFilterProxyModel::lessThan(left, right);
    // Names that differ only in case count as equal and are decided by kind and date.
    const int order = leftName.compare(rightName, Qt::CaseInsensitive);
    if (order != 0)
        return order < 0;
    return lessThanEqualPresets(left, right);
}

bool FilmProxyModel::lessThanByType(const QModelIndex& left, const QModelIndex& right) const
{
    const QStringList leftTags = left.data(FilmRoles::kTags).toStringList();
    const QStringList rightTags = right.data(FilmRoles::kTags).toStringList();
    if (leftTags != rightTags) {
        // A row that carries the tag goes after one that lacks it, and Custom is tested first. The
        // result is other items, then Film, then Designer, with Custom last.
        for (int type : {int(FilmTags::Custom), int(FilmTags::Designer), int(FilmTags::Film)}) {
            const bool leftHas = leftTags.contains(FilmTags::key(type));
            if (leftHas != rightTags.contains(FilmTags::key(type)))
                return !leftHas;
        }
    }
    return lessThanAlphabetical(left, right);
}

bool FilmProxyModel::lessThanEqualPresets(const QModelIndex& left, const QModelIndex& right) const
{
    const int leftKind = left.data(FilmRoles::kKind).toInt();
    const int rightKind = right.data(FilmRoles::kKind).toInt();
    ASSERT_X_RETURN_VALUE(leftKind != 0 && rightKind != 0, "Bug!!!", false);
    // Within kinds 2 and 3 the date decides. Equal rows of another kind are less in neither
    // direction, as a sort requires.
    if (leftKind == rightKind && (leftKind == 2 || leftKind == 3))
        return lessThanDate(left, right);
    return leftKind < rightKind;
}

bool FilmProxyModel::lessThanDate(const QModelIndex& left, const QModelIndex& right) const
{
    const QVariant leftAttributes = left.data(FilmRoles::kAttributes);
    const QVariant rightAttributes = right.data(FilmRoles::kAttributes);
    bool leftOk = false;
    bool rightOk = false;
    // Compared as decimal numbers, not as text: 900 comes before 1000. A missing or malformed date
    // clears the flag.
    const qint64 leftDate =
        leftAttributes.value<QHash<QString, QString>>().value(QStringLiteral("date")).toLongLong(&leftOk, 10);
    const qint64 rightDate =
        rightAttributes.value<QHash<QString, QString>>().value(QStringLiteral("date")).toLongLong(&rightOk, 10);
    if (leftOk && rightOk)
        return leftDate < rightDate;
    ASSERT_X(false, "Bug!!!");
    return QSortFilterProxyModel::lessThan(left, right);
}

// The list is flat, so no row has a parent and the source need not be asked.
QModelIndex FilmProxyModel::parent(const QModelIndex&) const
{
    return QModelIndex();
}

QVariant FilmProxyModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const QVariant value = QSortFilterProxyModel::data(index, role);
    // Item rows give an invalid value for this role and are passed on unchanged.
    if (role != FilmRoles::kNextHeader || !value.isValid())
        return value;
    const QModelIndex next = value.toModelIndex();
    // The source answers with an index of its own, which is of no use to a view on this proxy
    // until it is mapped. The last header's invalid index stays invalid.
    return QVariant::fromValue(next.isValid() ? mapFromSource(next) : QModelIndex());
}
