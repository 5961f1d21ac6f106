#pragma once

// FilmProxyModel: which film-strip rows show and in which order. Rows are
// grouped by section, each header first, the items of a section in the
// chosen order; rows are kept by the selected tags (within the colour
// group or the category group one tag is enough; the groups and the
// favourite mark must all hold) and by the search words, all of which must
// occur in the name. In the time machine only the current decade's films
// show, without headers, favourites first.

#include <FilmStrip/filmSort.h>

#include <QPointer>
#include <QSortFilterProxyModel>
#include <QStringList>

#include <optional>

class FilmProxyModel : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    explicit FilmProxyModel(QObject* parent = nullptr);
    ~FilmProxyModel() override;

    // The films of the current decade (their ids in role 257); not owned.
    void setDecadeFilmsModel(QAbstractItemModel* model);
    void setTimeMachineMode(bool on);
    bool isTimeMachineMode() const { return m_timeMachineMode; }
    FilmSort::Order sortOrder() const { return m_sortOrder; }

    bool hasFilterTag(const QString& tag) const;
    bool hasFilterCriterion(const QString& word) const { return hasFilterTag(word); }
    bool matchesSearchWords(const QString& name) const;
    bool matchesFilterTags(const QStringList& tags) const;

    QModelIndex parent(const QModelIndex& child) const override;
    using QSortFilterProxyModel::parent;
    QVariant data(const QModelIndex& index, int role) const override;

signals:
    void proxyCriteriasChanged();

public slots:
    void setFilterTags(const QStringList& tags);
    void setSearchFilter(const QString& filter);
    void setSortOrder(FilmSort::Order o);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
    struct TagsFilter
    {
        QStringList tags;
        bool favorite = false;
        QStringList colorTags;
        QStringList categoryTags;
    };
    static TagsFilter makeTagsFilter(const QStringList& tags);

    bool lessThanFavoriteFirst(const QModelIndex& left, const QModelIndex& right) const;
    bool lessThanAlphabetical(const QModelIndex& left, const QModelIndex& right) const;
    bool lessThanByType(const QModelIndex& left, const QModelIndex& right) const;
    bool lessThanEqualPresets(const QModelIndex& left, const QModelIndex& right) const;
    bool lessThanDate(const QModelIndex& left, const QModelIndex& right) const;
    bool isInDecade(const QString& id) const;

    QStringList m_searchWords;
    std::optional<TagsFilter> m_tagsFilter;
    FilmSort::Order m_sortOrder = FilmSort::FavoriteFirst;
    QPointer<QAbstractItemModel> m_decadeFilmsModel;
    bool m_timeMachineMode = false;
};
