#pragma once

// CFilmsUniversalFilter: the bar above the film strip. Link buttons
// (Favorites, Filter, Sort, Search, New preset, Time Machine) and, under
// them, the criteria bubble. It owns the selected filter tags (with the
// legacy films standing for negatives and slides together), the sort order
// and the search text, keeps tags and order in the settings, and reports
// every change by its four signals; it knows nothing of the film model.

#include <FilmStrip/filmSort.h>

#include <QStringList>
#include <QWidget>

class CFilmSearchEdit;
class CFilmsUniversalFilterSelection;
class CVQ5LinkButton;
class QAction;
class QMenu;
class QVBoxLayout;

class CFilmsUniversalFilter : public QWidget
{
    Q_OBJECT
public:
    // Button markers: at rest, muted (time machine), criterion in force.
    enum Marker
    {
        MarkerAutomatic = 0,
        MarkerMuted = 1,
        MarkerActive = 2,
    };

    static constexpr char kSortKey[] = "SelectedPresetSort";
    static constexpr char kTagsKey[] = "SelectedFilterTags";

    explicit CFilmsUniversalFilter(QWidget* parent = nullptr);
    // Writes the order and the selection to the settings.
    ~CFilmsUniversalFilter() override;

    const QStringList& filterTags() const { return m_filterTags; }
    int sortOrder() const { return m_sortOrder; }
    bool isTimeMachineMode() const { return m_timeMachineMode; }
    CFilmsUniversalFilterSelection* selection() const { return m_selection; }
    CFilmSearchEdit* searchEdit() const { return m_searchEdit; }
    CVQ5LinkButton* button(const QString& objectName) const;
    // The entry of the Filter button for the tag (ignoring case); null when none.
    QAction* filterAction(const QString& tag) const;

    // Selects or deselects a tag; answers whether the selection changed.
    bool setFilterTagSelected(const QString& tag, bool select, bool syncLegacy, bool updateBubble);
    void setTimeMachineDecade(const QString& decadeName);
    void showDecade(const QString& decadeName) { setTimeMachineDecade(decadeName); }

signals:
    void searchTextChanged(const QString& s);
    void presetFilterTagsChanged(const QStringList& tags);
    void sortOrderChanged(FilmSort::Order newOrder);
    void timeMachineClicked(bool on);
    // The New preset button: start a new look from the default settings.
    void newPresetRequested();

public slots:
    void setMatchCount(unsigned nCount = 0);
    void setTotalCount(unsigned nCount = 0);
    void selectFilterTag(const QString& strTagName);
    void deselectFilterTag(const QString& strTagName);
    void pressTimeMachineButton();
    void addFilterTags(const QStringList& tags);
    void clearFilterSelection();
    void restoreFromSettings();
    void setLeftMargin(int l);

private slots:
    void onFilterMenuWasCreated(QMenu* menu);
    void onSortMenuWasCreated(QMenu* menu);
    void onSearchMenuWasCreated(QMenu* menu);
    void onSortChanged(QAction* action);
    void onFavoritesSelected(bool selected);
    void onFilterTagSelected(bool checked);
    void onSearchTextChanged(const QString& text);
    void onNewPresetClicked();
    void onTimeMachineClicked(bool checked);

private:
    CVQ5LinkButton* createFilterBarButton(const QString& text, const QString& icon, const QString& hoverIcon);
    void setupFilterMenu(CVQ5LinkButton* filterButton);
    void setupSortMenu(CVQ5LinkButton* sortButton);
    QAction* addNewFilterMenuAction(const QString& tag, const QString& text, QWidget* parent = nullptr);
    void updateTimeMachineState(bool on);
    void syncLegacyTags(int tagIndex, bool selected);
    void leaveTimeMachine();
    void updateMarkers();
    void setMarker(const char* buttonName, int marker);
    bool hasCategoryCriterion() const;
    QString timeMachineLinkName() const;

    QVBoxLayout* m_layout = nullptr;
    CFilmsUniversalFilterSelection* m_selection = nullptr;
    CFilmSearchEdit* m_searchEdit = nullptr;
    int m_sortOrder = FilmSort::FavoriteFirst;
    QStringList m_filterTags;
    QAction* m_clearAction = nullptr;
    QString m_decadeName;
    bool m_timeMachineMode = false;
};
