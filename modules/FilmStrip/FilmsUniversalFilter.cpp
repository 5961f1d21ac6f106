/*
 * Runs the filter bar of the strip: buttons and menus for favourites, tags, sorting, search, new
 * presets and the time machine, plus the links that show what is active. m_filterTags is the one
 * list of chosen tags; setFilterTagSelected changes it tag by tag and brings buttons, menu ticks
 * and links into line before announcing it. syncLegacyTags ties the film, negative and slide tags
 * together. While the time machine is on, links are hidden and markers muted, but tags and search
 * text are kept, so updateTimeMachineState can bring them back. restoreFromSettings reads the
 * stored state, the destructor writes it.
 */
#include "FilmsUniversalFilter.h"

#include "FilmsUniversalFilterSelection.h"

#include <vqPresets/filmTags.h>

#include <balloonMenu/balloonMenu.h>
#include <linkButtons/vq5LinkButton.h>
#include <loggerSupport/qovLog.h>
#include <utilsDll/settings/settings.h>

#include <QActionGroup>
#include <QFrame>
#include <QHBoxLayout>
#include <QMenu>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <QWidgetAction>

namespace {

const char kValueProperty[] = "actionValueProperty";
const char kFavoritesButton[] = "favoritesButton";
const char kFilterButton[] = "filterButton";
const char kSortButton[] = "sortButton";
const char kSearchButton[] = "searchButton";
const char kTimeMachineButton[] = "timeMachineButton";
const QString kIcons = QStringLiteral(":/icons/side_bars/presetsFilter/");

// Makes a tickable entry whose two icon states draw the checkbox. The tag goes into
// kValueProperty, which findMenuAction and onFilterTagSelected read back. The parent owns the
// action as well as listing it, which lets removeAllActions delete it later. An empty tag or text,
// or no parent, gives null.
QAction* addFilterMenuAction(const QString& tag, const QString& text, QWidget* parent)
{
    ASSERT_X_RETURN_VALUE(!tag.isEmpty() && !text.isEmpty() && parent, "A filter entry without a tag or a text",
                          nullptr);
    auto* action = new QAction(FilmTags::escapeAmpersands(text), parent);
    QIcon box;
    box.addFile(kIcons + QStringLiteral("non-ticked-checkbox.svg"), QSize(), QIcon::Normal, QIcon::Off);
    box.addFile(kIcons + QStringLiteral("ticked-checkbox.svg"), QSize(), QIcon::Normal, QIcon::On);
    action->setIcon(box);
    action->setCheckable(true);
    action->setObjectName(tag);
    action->setProperty(kValueProperty, tag);
    parent->addAction(action);
    return action;
}

// Compares both sides as text without regard to case, so one lookup serves string tags and numeric
// sort orders alike. Separators and the Clear entry carry no such property and never match.
QAction* findMenuAction(const QWidget* widget, const QVariant& value)
{
    if (!widget)
        return nullptr;
    const QString wanted = value.toString();
    for (QAction* action : widget->actions()) {
        const QVariant property = action->property(kValueProperty);
        if (property.isValid() && property.toString().compare(wanted, Qt::CaseInsensitive) == 0)
            return action;
    }
    return nullptr;
}

void removeAllActions(QWidget* widget)
{
    // actions() returns a copy, so taking entries out does not disturb the loop. Only actions the
    // widget owns are deleted: m_clearAction belongs to the filter bar and survives a rebuild of
    // the menu.
    for (QAction* action : widget->actions()) {
        widget->removeAction(action);
        if (action->parent() == widget)
            delete action;
    }
}

} // namespace

CFilmsUniversalFilter::CFilmsUniversalFilter(QWidget* parent)
    : QWidget(parent)
{
    m_layout = new QVBoxLayout(this);
    m_layout->setSpacing(0);
    // Created before the buttons, because the favourites button and setupFilterMenu register their
    // link names with it.
    m_selection = new CFilmsUniversalFilterSelection(this);
    m_selection->setObjectName(QStringLiteral("tagsSelector"));
    connect(m_selection, &CFilmsUniversalFilterSelection::tagClicked, this, &CFilmsUniversalFilter::deselectFilterTag);
    m_layout->setContentsMargins(0, 10, 0, 0);

    auto* row = new QHBoxLayout();
    row->setSpacing(8);
    row->setContentsMargins(0, 0, 0, 0);

    CVQ5LinkButton* favorites = createFilterBarButton(tr("Favorites"),
                                                      QStringLiteral(":/icons/stars/favorite-filter.svg"),
                                                      QStringLiteral(":/icons/stars/favorite-orange.svg"));
    favorites->setObjectName(QLatin1String(kFavoritesButton));
    connect(favorites, &QAbstractButton::clicked, this, &CFilmsUniversalFilter::onFavoritesSelected);
    m_selection->setTagCustomName(FilmTags::key(FilmTags::Favorite), favorites->text());
    row->addWidget(favorites);

    CVQ5LinkButton* filter = createFilterBarButton(tr("Filter"), kIcons + QStringLiteral("filter-icon.svg"),
                                                   kIcons + QStringLiteral("filter-icon-hover.svg"));
    filter->setObjectName(QLatin1String(kFilterButton));
    filter->setAllowBalloonMenuMode(true);
    filter->clearMenuCheckedDefault();
    connect(filter, &CVQ5LinkButton::menuWasCreated, this, &CFilmsUniversalFilter::onFilterMenuWasCreated);
    row->addWidget(filter);

    CVQ5LinkButton* sort = createFilterBarButton(tr("Sort"), QStringLiteral(":/icons/side_bars/sort-icon.svg"),
                                                 QStringLiteral(":/icons/side_bars/sort-icon-hover.svg"));
    sort->setObjectName(QLatin1String(kSortButton));
    sort->setAllowBalloonMenuMode(true);
    connect(sort, &CVQ5LinkButton::menuWasCreated, this, &CFilmsUniversalFilter::onSortMenuWasCreated);
    row->addWidget(sort);

    CVQ5LinkButton* search = createFilterBarButton(tr("Search"), kIcons + QStringLiteral("search-icon.svg"),
                                                   kIcons + QStringLiteral("search-icon-hover.svg"));
    search->setObjectName(QLatin1String(kSearchButton));
    search->setAllowBalloonMenuMode(true);
    search->setAttribute(Qt::WA_InputMethodEnabled);
    connect(search, &CVQ5LinkButton::menuWasCreated, this, &CFilmsUniversalFilter::onSearchMenuWasCreated);
    m_searchEdit = new CFilmSearchEdit(this);
    m_searchEdit->setObjectName(QStringLiteral("leSearch"));
    m_searchEdit->setFixedWidth(142);
    search->setInputMethodTarget(m_searchEdit);
    auto* searchAction = new QWidgetAction(search);
    searchAction->setDefaultWidget(m_searchEdit);
    search->addAction(searchAction);
    // Two receivers hear the same change: the first updates the link and the marker, the second
    // passes the text on to listeners. Removing the search link clears the field and so takes this
    // path too.
    connect(m_searchEdit, &QLineEdit::textChanged, this, &CFilmsUniversalFilter::onSearchTextChanged);
    connect(m_searchEdit, &QLineEdit::textChanged, this, &CFilmsUniversalFilter::searchTextChanged);
    connect(m_selection, &CFilmsUniversalFilterSelection::removeSearchText, m_searchEdit, &QLineEdit::clear);
    row->addWidget(search);

    CVQ5LinkButton* newPreset = createFilterBarButton(tr("New preset"), kIcons + QStringLiteral("new-preset-icon.svg"),
                                                      kIcons + QStringLiteral("new-preset-icon-hover.svg"));
    newPreset->setCheckable(false);
    connect(newPreset, &QAbstractButton::clicked, this, &CFilmsUniversalFilter::onNewPresetClicked);
    row->addWidget(newPreset);

    CVQ5LinkButton* timeMachine = createFilterBarButton(tr("Time Machine"),
                                                        kIcons + QStringLiteral("time-machine-icon.svg"),
                                                        kIcons + QStringLiteral("time-machine-icon-hover.svg"));
    timeMachine->setObjectName(QLatin1String(kTimeMachineButton));
    connect(timeMachine, &QAbstractButton::clicked, this, &CFilmsUniversalFilter::onTimeMachineClicked);
    row->addWidget(timeMachine);
    row->addStretch();

    setupFilterMenu(filter);
    setupSortMenu(sort);

    m_layout->addLayout(row);
    m_layout->addSpacing(10);
    m_layout->addWidget(m_selection);
    auto* line = new QFrame(this);
    line->setObjectName(QStringLiteral("separatorFor1stLine"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setFixedHeight(1);
    m_layout->addWidget(line);
}

// Sort order and tags are written when the bar goes, under the two keys that restoreFromSettings
// reads. Tags are saved in list order, the favourite tag included.
CFilmsUniversalFilter::~CFilmsUniversalFilter()
{
    QOV_ztnv7::CSettings settings;
    settings.setValue(QLatin1String(kSortKey), m_sortOrder);
    settings.setValue(QLatin1String(kTagsKey), m_filterTags);
}

// Finds a button by object name among the direct children, so a button that is looked up must keep
// its name and have this widget as its parent. Gives null when there is none.
CVQ5LinkButton* CFilmsUniversalFilter::button(const QString& objectName) const
{
    return findChild<CVQ5LinkButton*>(objectName, Qt::FindDirectChildrenOnly);
}

QAction* CFilmsUniversalFilter::filterAction(const QString& tag) const
{
    return findMenuAction(button(QLatin1String(kFilterButton)), tag);
}

CVQ5LinkButton* CFilmsUniversalFilter::createFilterBarButton(const QString& text, const QString& icon,
                                                             const QString& hoverIcon)
{
    auto* link = new CVQ5LinkButton(this);
    link->setText(text);
    link->setIconFiles(icon, hoverIcon, QString(), QString(), hoverIcon, hoverIcon);
    link->setSpacing(3);
    link->setIconSize(QSize(15, 15));
    link->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    link->setCheckable(true);
    link->setFixedHeight(17);
    return link;
}

// Puts the choices in an exclusive group and stores the order number on each. No entry is ticked
// yet: onSortMenuWasCreated ticks the current one once the menu exists.
void CFilmsUniversalFilter::setupSortMenu(CVQ5LinkButton* sortButton)
{
    removeAllActions(sortButton);
    auto* group = new QActionGroup(sortButton);
    group->setExclusive(true);
    const std::pair<QString, int> entries[] = {
        {tr("Favorite first"), FilmSort::FavoriteFirst},
        {tr("Alphabetical"), FilmSort::Alphabetical},
        {tr("By type"), FilmSort::ByType},
    };
    for (const auto& [text, value] : entries) {
        if (text.isEmpty())
            continue;
        QAction* action = group->addAction(text);
        action->setCheckable(true);
        action->setProperty(kValueProperty, value);
    }
    sortButton->addActions(group->actions());
    connect(group, &QActionGroup::triggered, this, &CFilmsUniversalFilter::onSortChanged);
}

// The label decides the entry: a null label makes a separator, an empty one takes the translated
// name from FilmTags, any other is translated here. The text becomes both the menu entry and the
// name of the tag's link.
void CFilmsUniversalFilter::setupFilterMenu(CVQ5LinkButton* filterButton)
{
    removeAllActions(filterButton);
    const std::pair<const char*, int> entries[] = {
        {"", FilmTags::Color},
        {"", FilmTags::BlackAndWhite},
        {nullptr, -1},
        {QT_TR_NOOP("Legacy films"), FilmTags::Film},
        {QT_TR_NOOP("Negative films"), FilmTags::Negative},
        {QT_TR_NOOP("Slides films"), FilmTags::Slide},
        {QT_TR_NOOP("Designer presets"), FilmTags::Designer},
        {QT_TR_NOOP("DIGITAL FILM"), FilmTags::Digital},
        {QT_TR_NOOP("CINEMATIC LOOK FILM"), FilmTags::Cinematic},
        {QT_TR_NOOP("Time Machine"), FilmTags::TimeMachine},
        {QT_TR_NOOP("My presets"), FilmTags::Custom},
    };
    for (const auto& [label, tag] : entries) {
        if (!label) {
            auto* separator = new QAction(filterButton);
            separator->setSeparator(true);
            filterButton->addAction(separator);
            continue;
        }
        const QString translated = *label ? tr(label) : QString();
        const QString& key = FilmTags::key(tag);
        const QString text = translated.isEmpty() ? FilmTags::translatedName(tag).second : translated;
        QAction* action = addFilterMenuAction(key, text, filterButton);
        if (!action)
            continue;
        m_selection->setTagCustomName(key, text);
        // triggered fires for a user's click but not for setChecked, so ticks set by
        // setFilterTagSelected do not come back as new selections.
        connect(action, &QAction::triggered, this, &CFilmsUniversalFilter::onFilterTagSelected);
    }
    // Has to follow the loop, which gave this tag its longer menu text; the link reads "Legacy"
    // while the menu reads "Legacy films".
    m_selection->setTagCustomName(FilmTags::key(FilmTags::Film), tr("Legacy"));
    if (!m_clearAction) {
        m_clearAction = new QAction(tr("Clear"), this);
        m_clearAction->setIcon(QIcon(kIcons + QStringLiteral("clear-checkbox-icon.svg")));
        connect(m_clearAction, &QAction::triggered, this, &CFilmsUniversalFilter::clearFilterSelection);
    }
    filterButton->addAction(m_clearAction);
}

QAction* CFilmsUniversalFilter::addNewFilterMenuAction(const QString& tag, const QString& text, QWidget* parent)
{
    if (tag.isEmpty())
        return nullptr;
    QWidget* owner = parent ? parent : button(QLatin1String(kFilterButton));
    ASSERT_X_RETURN_VALUE(owner, "No filter button", nullptr);
    QAction* action = addFilterMenuAction(tag, text, owner);
    ASSERT_X_RETURN_VALUE(action, "No filter entry", nullptr);
    // The new action was appended after Clear; it is taken out and put in front of it so that
    // Clear stays last.
    if (m_clearAction && owner->actions().contains(m_clearAction)) {
        owner->removeAction(action);
        owner->insertAction(m_clearAction, action);
    }
    m_selection->setTagCustomName(tag, text);
    connect(action, &QAction::triggered, this, &CFilmsUniversalFilter::onFilterTagSelected);
    return action;
}

// Tells whether anything besides the favourite tag is chosen. Tags are added only when not yet
// listed, so two entries must include a category: favourite alone gives false, colour alone or
// favourite plus colour gives true.
bool CFilmsUniversalFilter::hasCategoryCriterion() const
{
    return m_filterTags.size() >= 2 || (m_filterTags.size() == 1 && !FilmTags::isFavorite(m_filterTags.first()));
}

void CFilmsUniversalFilter::setMarker(const char* buttonName, int marker)
{
    if (CVQ5LinkButton* link = button(QLatin1String(buttonName)))
        link->setDisplayState(marker);
}

void CFilmsUniversalFilter::updateMarkers()
{
    // In time machine mode the markers are muted and have to stay so.
    if (m_timeMachineMode)
        return;
    setMarker(kSortButton, m_sortOrder == FilmSort::FavoriteFirst ? MarkerAutomatic : MarkerActive);
    setMarker(kFilterButton, hasCategoryCriterion() ? MarkerActive : MarkerAutomatic);
    setMarker(kSearchButton, m_searchEdit->text().isEmpty() ? MarkerAutomatic : MarkerActive);
}

QString CFilmsUniversalFilter::timeMachineLinkName() const
{
    return FilmTags::translatedName(FilmTags::TimeMachine).second + QStringLiteral(": ") + m_decadeName;
}

// Changes one tag and what shows it: the list is edited, then the menu entry or the favourites
// button is ticked, the link updated, the legacy tags tied in and the list announced. A tag
// already in the wanted state leaves the list alone and unannounced. updateBubble controls this
// tag's link, syncLegacy the legacy step. The time machine part at the end runs whether or not the
// list changed. Returns true when the list changed and a control was found to mark.
bool CFilmsUniversalFilter::setFilterTagSelected(const QString& tag, bool select, bool syncLegacy, bool updateBubble)
{
    bool changed = false;
    const int vocabularyIndex = FilmTags::indexOf(tag);
    if (!tag.isEmpty() && vocabularyIndex < FilmTags::Count) {
        const int at = FilmTags::indexIn(m_filterTags, tag);
        if (select && at < 0) {
            m_filterTags.append(tag);
            changed = true;
        } else if (!select && at >= 0) {
            m_filterTags.removeAt(at);
            changed = true;
        }
    }
    if (changed) {
        bool marked = true;
        if (!FilmTags::isFavorite(tag)) {
            QAction* action = filterAction(tag);
            if (!action)
                action = addNewFilterMenuAction(tag, FilmTags::displayName(tag));
            if (action) {
                action->setChecked(select);
                updateMarkers();
            }
            marked = action != nullptr;
        } else if (CVQ5LinkButton* favorites = button(QLatin1String(kFavoritesButton))) {
            favorites->setChecked(select);
        } else {
            marked = false;
        }
        if (marked) {
            if (updateBubble && !m_timeMachineMode)
                m_selection->setTagLinkVisible(tag, select);
            if (syncLegacy && !FilmTags::isFavorite(tag)) {
                // The nested calls would each announce a half-finished list; blocking this
                // object's signals leaves the single emit below, which carries the final one.
                const QSignalBlocker blocker(this);
                syncLegacyTags(vocabularyIndex, select);
            }
            emit presetFilterTagsChanged(m_filterTags);
        }
        changed = marked;
    }

    // The time machine follows its own tag, whatever happened above.
    if (tag.startsWith(FilmTags::translatedName(FilmTags::TimeMachine).second)) {
        // The prefix test also accepts a link such as "Time Machine: 1960s", so clicking that link
        // switches the mode off. setChecked emits no clicked signal, which is why state and signal
        // are handled by hand; the comparison keeps a button that already matches from signalling
        // again.
        CVQ5LinkButton* timeMachine = button(QLatin1String(kTimeMachineButton));
        if (timeMachine && select != timeMachine->isChecked()) {
            timeMachine->setChecked(select);
            updateTimeMachineState(select);
            emit timeMachineClicked(select);
        }
    }
    return changed;
}

// Treats film as negative plus slide. Choosing film chooses both. Choosing negative when slide is
// already in makes [slide, negative, film], shown as the one film link. Dropping negative from
// those three drops film too and leaves [slide], whose own link returns. The nested calls pass
// syncLegacy as false, since otherwise they would call back into this method.
void CFilmsUniversalFilter::syncLegacyTags(int tagIndex, bool selected)
{
    const QString& negative = FilmTags::key(FilmTags::Negative);
    const QString& slide = FilmTags::key(FilmTags::Slide);
    const QString& film = FilmTags::key(FilmTags::Film);
    if (tagIndex == FilmTags::Film) {
        setFilterTagSelected(negative, selected, false, false);
        setFilterTagSelected(slide, selected, false, false);
        if (selected) {
            m_selection->removeTagLink(negative);
            m_selection->removeTagLink(slide);
        }
        return;
    }
    if (tagIndex != FilmTags::Negative && tagIndex != FilmTags::Slide)
        return;
    const QString& other = tagIndex == FilmTags::Negative ? slide : negative;
    const bool otherSelected = FilmTags::contains(m_filterTags, other);
    if (!selected) {
        setFilterTagSelected(film, false, false, true);
        if (!m_timeMachineMode)
            m_selection->setTagLinkVisible(other, otherSelected);
    } else if (otherSelected) {
        m_selection->removeTagLink(negative);
        m_selection->removeTagLink(slide);
        setFilterTagSelected(film, true, false, true);
    }
}

// Switching on changes only what is shown: m_filterTags and the search field keep their contents,
// and switching off rebuilds links, search text, markers and the favourites button from them.
// m_timeMachineMode is set first because updateMarkers does nothing while it is true.
void CFilmsUniversalFilter::updateTimeMachineState(bool on)
{
    m_timeMachineMode = on;
    CVQ5LinkButton* favorites = button(QLatin1String(kFavoritesButton));
    if (on) {
        for (const QString& tag : std::as_const(m_filterTags))
            m_selection->removeTagLink(tag);
        m_selection->setSearchText(QString());
        for (const char* name : {kSortButton, kFilterButton, kSearchButton})
            setMarker(name, MarkerMuted);
        if (favorites) {
            favorites->setChecked(false);
            favorites->setDisplayState(MarkerMuted);
        }
        // Without a decade yet, the link waits for setTimeMachineDecade.
        if (!m_decadeName.isEmpty())
            m_selection->addTagLink(timeMachineLinkName());
        return;
    }
    for (const QString& tag : std::as_const(m_filterTags))
        m_selection->addTagLink(tag);
    // A legacy pair shows as its one "Legacy" link.
    if (FilmTags::contains(m_filterTags, FilmTags::Film)) {
        m_selection->removeTagLink(FilmTags::key(FilmTags::Negative));
        m_selection->removeTagLink(FilmTags::key(FilmTags::Slide));
    }
    m_selection->setSearchText(m_searchEdit->text());
    updateMarkers();
    if (favorites) {
        favorites->setChecked(m_filterTags.contains(FilmTags::key(FilmTags::Favorite)));
        favorites->setDisplayState(MarkerAutomatic);
    }
    m_selection->removeTagLink(timeMachineLinkName());
}

void CFilmsUniversalFilter::setTimeMachineDecade(const QString& decadeName)
{
    // The link is found by its full name, so the old one must be removed before m_decadeName
    // changes: "Time Machine: 1960s" goes, then "Time Machine: 1970s" is added. An empty name adds
    // nothing.
    const bool shown = m_selection->removeTagLink(timeMachineLinkName());
    m_decadeName = decadeName;
    if ((shown || m_timeMachineMode) && !m_decadeName.isEmpty())
        m_selection->addTagLink(timeMachineLinkName());
}

// Passes the translated name to reach the time machine part of setFilterTagSelected. If the button
// is already off that part does nothing, so callers need not check first.
void CFilmsUniversalFilter::leaveTimeMachine()
{
    setFilterTagSelected(FilmTags::translatedName(FilmTags::TimeMachine).second, false, true, true);
}

void CFilmsUniversalFilter::onTimeMachineClicked(bool checked)
{
    updateTimeMachineState(checked);
    emit timeMachineClicked(checked);
}

// Leaving comes first: it sets the button from m_filterTags, and the clicked state is then applied
// over that. If favourites was chosen before the time machine muted it, the click finds the tag
// still listed and it simply stays on.
void CFilmsUniversalFilter::onFavoritesSelected(bool selected)
{
    leaveTimeMachine();
    setFilterTagSelected(FilmTags::key(FilmTags::Favorite), selected, true, true);
}

void CFilmsUniversalFilter::onFilterTagSelected(bool checked)
{
    if (const QObject* action = sender())
        setFilterTagSelected(action->property(kValueProperty).toString(), checked, true, true);
}

void CFilmsUniversalFilter::onSortChanged(QAction* action)
{
    if (!action)
        return;
    const int order = action->property(kValueProperty).toInt();
    // Clicking the entry already in force triggers too; it is ignored, so listeners are not told
    // of a change that is none.
    if (order == m_sortOrder)
        return;
    m_sortOrder = order;
    setMarker(kSortButton, order == FilmSort::FavoriteFirst ? MarkerAutomatic : MarkerActive);
    emit sortOrderChanged(FilmSort::Order(order));
}

void CFilmsUniversalFilter::onSearchTextChanged(const QString& text)
{
    // In time machine mode the link row leaves the text out; updateTimeMachineState takes it from
    // the field on the way back.
    if (!m_timeMachineMode)
        m_selection->setSearchText(text);
    setMarker(kSearchButton, text.isEmpty() ? MarkerAutomatic : MarkerActive);
}

void CFilmsUniversalFilter::onNewPresetClicked()
{
    leaveTimeMachine();
    emit newPresetRequested();
}

// Opening this menu, like the sort and search ones, ends time machine mode first. The indent sets
// negative and slide off as parts of the legacy entry above them.
void CFilmsUniversalFilter::onFilterMenuWasCreated(QMenu* menu)
{
    leaveTimeMachine();
    auto* balloon = qobject_cast<CBalloonMenu*>(menu);
    if (!balloon)
        return;
    for (int tag : {int(FilmTags::Negative), int(FilmTags::Slide)}) {
        if (QAction* action = filterAction(FilmTags::key(tag)))
            balloon->setActionIndent(action);
    }
    // The menu stays open while entries are ticked and unticked.
    balloon->setHideMenuIfActionTriggered(false);
}

void CFilmsUniversalFilter::onSortMenuWasCreated(QMenu* menu)
{
    leaveTimeMachine();
    if (!menu)
        return;
    // Ticked here because setupSortMenu leaves the entries unticked; the exclusive group unticks
    // the former choice.
    if (QAction* current = findMenuAction(menu, m_sortOrder)) {
        current->setChecked(true);
        menu->setDefaultAction(current);
    }
}

void CFilmsUniversalFilter::onSearchMenuWasCreated(QMenu* menu)
{
    leaveTimeMachine();
    if (!menu)
        return;
    ASSERT_X(menu->actions().size() == 1, "The search menu holds the search field only");
    if (!menu->actions().isEmpty())
        menu->setActiveAction(menu->actions().first());
}

void CFilmsUniversalFilter::setMatchCount(unsigned nCount)
{
    m_selection->setMatchCount(nCount);
}

void CFilmsUniversalFilter::setTotalCount(unsigned nCount)
{
    m_selection->setTotalCount(nCount);
}

void CFilmsUniversalFilter::selectFilterTag(const QString& strTagName)
{
    setFilterTagSelected(strTagName, true, true, true);
}

void CFilmsUniversalFilter::deselectFilterTag(const QString& strTagName)
{
    setFilterTagSelected(strTagName, false, true, true);
}

// click() toggles the button and emits clicked, so this takes the same path as a press by the
// user.
void CFilmsUniversalFilter::pressTimeMachineButton()
{
    if (CVQ5LinkButton* timeMachine = button(QLatin1String(kTimeMachineButton)))
        timeMachine->click();
}

void CFilmsUniversalFilter::addFilterTags(const QStringList& /*tags*/)
{
    // The filter menu offers a fixed set of tags; new ones change nothing.
}

// Clears the tags that have a menu entry; the favourite tag has none and stays. The list is edited
// directly instead of through setFilterTagSelected, so listeners hear one change however many tags
// go, and none if no tag was set.
void CFilmsUniversalFilter::clearFilterSelection()
{
    CVQ5LinkButton* filter = button(QLatin1String(kFilterButton));
    if (!filter)
        return;
    bool removed = false;
    for (QAction* action : filter->actions()) {
        if (!action->isCheckable())
            continue;
        action->setChecked(false);
        const int at = FilmTags::indexIn(m_filterTags, action->property(kValueProperty).toString());
        if (at >= 0) {
            m_selection->removeTagLink(m_filterTags.at(at));
            m_filterTags.removeAt(at);
            removed = true;
        }
    }
    if (!removed)
        return;
    emit presetFilterTagsChanged(m_filterTags);
    setMarker(kFilterButton, MarkerAutomatic);
}

// Sort order and tags go out as signals even when nothing was stored, so listeners start from a
// known state; they must be connected before this call.
void CFilmsUniversalFilter::restoreFromSettings()
{
    QOV_ztnv7::CSettings settings;
    // A damaged stored order would make every comparison of the proxy fail.
    m_sortOrder = FilmSort::validOrder(settings.value(QLatin1String(kSortKey), int(FilmSort::FavoriteFirst)).toInt());
    setMarker(kSortButton, m_sortOrder == FilmSort::FavoriteFirst ? MarkerAutomatic : MarkerActive);
    emit sortOrderChanged(FilmSort::Order(m_sortOrder));

    const QStringList stored = settings.value(QLatin1String(kTagsKey)).toStringList();
    m_filterTags.clear();
    {
        // One signal after the loop replaces one per tag. A stored [negative, slide, film] comes
        // back intact: selecting slide pulls in film, and the stored film then finds itself
        // already listed.
        const QSignalBlocker blocker(this);
        for (const QString& tag : stored)
            setFilterTagSelected(tag, true, true, true);
    }
    setMarker(kFilterButton, hasCategoryCriterion() ? MarkerActive : MarkerAutomatic);
    emit presetFilterTagsChanged(m_filterTags);
}

void CFilmsUniversalFilter::setLeftMargin(int l)
{
    ASSERT_X_RETURN(m_layout, "No layout");
    QMargins margins = m_layout->contentsMargins();
    // Negative values count as 0; the other three margins stay as they are.
    margins.setLeft(std::max(l, 0));
    m_layout->setContentsMargins(margins);
}
