/*
 * Builds the file browser page: a folder tree beside a stack of two thumbnail grids, the folder's
 * and the recent images', above a bar with the path, the recent images button, sorting and
 * thumbnail size. User actions travel from the child widgets' signals to the hooks set by
 * attach(); each hook is tested before its call, so unset ones are passed over. The window drives
 * the page through enter(), leave() and the notification methods. showRecentImages() switches the
 * grids, showFolder() keeps grid, path bar and tree on one folder, and column count and sort order
 * go to both grids together.
 */
#include "FileBrowserPage.h"

#include <dirView/FolderTreeView.h>

#include "BrowserFolderListing.h"

#include <fileBrowser/FileBrowserProxyModel.h>
#include <fileBrowser/FolderPathWidget.h>
#include <fileBrowser/views/FileBrowserView.h>
#include <fileBrowser/views/RecentFilesView.h>

#include <keys/settingsKeys.h>
#include <loggerSupport/qovLog.h>
#include <uiControls/FileBrowserButton.h>
#include <utilsDll/settings/settings.h>

#include <linkButtons/vq5LinkButton.h>
#include <uiControls/Slider.h>

#include <QActionGroup>
#include <QHBoxLayout>
#include <QMenu>
#include <QSlider>
#include <QSplitter>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Thumbnail columns the slider offers; the slider's right end is the largest thumbnails.
constexpr int kFewestColumns = 2;
constexpr int kMostColumns = 10;
// The stored thumbnail size v (2..10) shows 12 - v columns.
constexpr int kSizeAndColumns = 12;
// The subtraction turns the range round: 12 - 10 = 2 is the smallest size and 12 - 2 = 10 the
// largest.
constexpr int kSmallestSize = kSizeAndColumns - kMostColumns;
constexpr int kLargestSize = kSizeAndColumns - kFewestColumns;
constexpr int kSizeSliderMaxWidth = 219;
// The room between the sort button and the slider.
constexpr int kSortButtonRoom = 50;

// The columns the user left the grids with last time (4 at first).
int storedColumns()
{
    const int size = QOV_ztnv7::CSettings()
                         .value(QLatin1String(MainWindowSettingsKeys::kFileBrowserThumbnailSize),
                                MainWindowSettingsKeys::kFileBrowserThumbnailSizeDefault)
                         .toInt();
    // A stored value that is not a number reads as 0, which would mean 12 columns; the clamp makes
    // that 10.
    return std::clamp(kSizeAndColumns - size, kFewestColumns, kMostColumns);
}

} // namespace

CFileBrowserPage::CFileBrowserPage()
{
    m_widget = new QWidget;
    m_widget->setObjectName(QStringLiteral("fileBrowserPage"));
    auto* layout = new QVBoxLayout(m_widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_splitter = new QSplitter(Qt::Horizontal, m_widget);
    m_splitter->setObjectName(QStringLiteral("fileBrowserSplitter"));
    m_splitter->setChildrenCollapsible(false);
    // The folder tree's place: empty and hidden until a tree is given.
    m_treeSlot = new QWidget(m_splitter);
    m_treeSlot->setObjectName(QStringLiteral("folderTreeSlot"));
    auto* treeLayout = new QVBoxLayout(m_treeSlot);
    treeLayout->setContentsMargins(0, 0, 0, 0);
    m_treeSlot->hide();
    m_grids = new QStackedWidget(m_splitter);
    m_folderView = new CFileBrowserView(m_grids);
    m_folderView->setObjectName(QStringLiteral("fileBrowserView"));
    m_recentView = new CRecentFilesView(m_grids);
    m_recentView->setObjectName(QStringLiteral("recentFilesView"));
    // The first widget added is the one the stack starts on, so the page opens with the folder's
    // grid.
    m_grids->addWidget(m_folderView);
    m_grids->addWidget(m_recentView);
    // The order counts: the tree's place is index 0 and the grids index 1, as the stretch factor
    // below and the sizes in setFolderTree() expect.
    m_splitter->addWidget(m_treeSlot);
    m_splitter->addWidget(m_grids);
    m_splitter->setStretchFactor(1, 1);
    // The learning panel, when the window gives it, stands left of the splitter.
    m_contentRow = new QHBoxLayout;
    m_contentRow->setContentsMargins(0, 0, 0, 0);
    m_contentRow->setSpacing(0);
    m_contentRow->addWidget(m_splitter, 1);
    layout->addLayout(m_contentRow, 1);
    // The bar is built after the grids because it reads the sort order from the folder's grid and
    // sets the columns of both. It also creates m_pathBar, which the connections further down use.
    layout->addWidget(buildBottomBar());

    // The grid is the listing's source and also its parent, so callers of folderListing() must not
    // delete it.
    m_listing = new CBrowserFolderListing(m_folderView, m_folderView);

    m_folderTree = new CFolderTreeView;
    m_folderTree->setObjectName(QStringLiteral("folderTreeView"));
    setFolderTree(m_folderTree);
    // The handlers here capture the page itself and are dropped with their context widget, so the
    // page has to live for as long as these widgets can emit.
    QObject::connect(m_folderTree, &CFolderTreeView::browseRequested, m_folderTree,
                     [this](const QString& folder) { showFolder(folder); });

    // The casts give the braced list a single element type, which could not be deduced from two
    // different view classes.
    for (CThumbnailGridView* grid :
         {static_cast<CThumbnailGridView*>(m_folderView), static_cast<CThumbnailGridView*>(m_recentView)}) {
        QObject::connect(grid, &CThumbnailGridView::fileSelected, grid, [this](const QString& path) {
            if (m_hooks.open)
                m_hooks.open(path);
        });
        QObject::connect(grid, &CThumbnailGridView::startBatchProcessing, grid, [this](const QStringList& files) {
            if (m_hooks.batch)
                m_hooks.batch(files);
        });
        QObject::connect(grid, &CThumbnailGridView::zoomFileBrowserView, grid, [this](int delta) {
            // Turning forward zooms in: larger cells, fewer columns.
            QSlider* groove = m_sizeSlider->innerSlider();
            // One step for each signal, however large delta is. QSlider bounds its value, so
            // turning on past either end changes nothing.
            groove->setValue(groove->value() + (delta > 0 ? 1 : -1));
        });
    }
    QObject::connect(m_folderView, &CFileBrowserView::imageSourceDropped, m_folderView,
                     [this](const QStringList& folders, const QStringList& images) {
                         if (m_hooks.drop)
                             m_hooks.drop(folders + images);
                     });
    QObject::connect(m_folderView, &CFileBrowserView::directoryRenamed, m_pathBar,
                     [this](const QString& newPath, const QString& oldPath) {
                         m_pathBar->setCurrentPath(newPath);
                         // The hook takes the old path first, the reverse of the signal's order.
                         if (m_hooks.folderRenamed)
                             m_hooks.folderRenamed(oldPath, newPath);
                     });
    QObject::connect(m_folderView, &CFileBrowserView::addDirectoryToRecentList, m_folderView,
                     [this](const QString& folder) {
                         if (m_hooks.folderShown)
                             m_hooks.folderShown(folder);
                     });
    // Queued: the window may show another folder, which the grid must not do
    // inside its own watcher's report.
    for (const bool withVolume : {false, true}) {
        const auto signal = withVolume ? &CFileBrowserView::deviceOfCurrentDirWasRejected
                                       : &CFileBrowserView::currentDirWasRemoved;
        QObject::connect(
            m_folderView, signal, m_folderView,
            [this, withVolume] {
                // As the connection is queued, the folder is read when the handler runs, not when
                // the signal was sent.
                if (m_hooks.folderLost)
                    m_hooks.folderLost(m_folderView->currentDirectory(), withVolume);
            },
            Qt::QueuedConnection);
    }
    QObject::connect(m_recentView, &CRecentFilesView::recentFileRemoved, m_recentView, [this](const QString& path) {
        if (m_hooks.recentFileRemoved)
            m_hooks.recentFileRemoved(path);
    });
    // On the recent images the path bar names the folder of the image chosen.
    QObject::connect(m_recentView, &CRecentFilesView::selectionUpdated, m_recentView, [this] {
        if (m_grids->currentWidget() == m_recentView)
            showPathOfShownGrid();
    });
}

CFileBrowserPage::~CFileBrowserPage()
{
    // Until the window takes it, the page owns its widget.
    if (!m_widgetTaken)
        delete m_widget.data();
}

// Passes the ownership on: after this call the destructor leaves the widget alone, and the caller
// has to give it a parent or delete it. A second call trips the assertion.
QWidget* CFileBrowserPage::takeWidget()
{
    ASSERT_X_RETURN_VALUE(!m_widgetTaken, "The page's widget is taken once", nullptr);
    m_widgetTaken = true;
    return m_widget;
}

bool CFileBrowserPage::placeLearningPanel(QWidget* panel, QWidget* barSpacer)
{
    ASSERT_X_RETURN_VALUE(panel && barSpacer, "Bug!!!", false);
    // Both go in at index 0, so the spacer shifts the bar's content just as the panel shifts the
    // splitter. Neither gets a stretch, which leaves the spare width to the splitter and the path
    // bar.
    m_contentRow->insertWidget(0, panel);
    m_barLayout->insertWidget(0, barSpacer);
    return true;
}

QWidget* CFileBrowserPage::buildBottomBar()
{
    auto* bar = new QWidget(m_widget);
    bar->setObjectName(QStringLiteral("fileBrowserBottomBar"));
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(0, 4, 15, 4);
    m_barLayout = layout;
    m_pathBar = new CFolderPathWidget(bar);
    QObject::connect(m_pathBar, &CFolderPathWidget::choiceButtonClicked, bar, [this] {
        if (m_hooks.chooseFolder)
            m_hooks.chooseFolder();
    });
    layout->addWidget(m_pathBar, 1);
    QObject::connect(m_pathBar, &CFolderPathWidget::currentPathChanged, bar, [this] {
        if (m_hooks.folderChanged)
            m_hooks.folderChanged();
    });

    // Its underlined "Clear" empties the recent list without switching the grid.
    m_recentButton = new CFileBrowserButton(bar);
    m_recentButton->setObjectName(QStringLiteral("recentImagesButton"));
    m_recentButton->setPrimaryText(tr("Recent images"));
    m_recentButton->setSecondaryText(tr("Clear"));
    // As wide as both texts in the faces the labels' style sheets give them
    // once shown (the tool button's own size knows nothing of its labels).
    m_recentButton->layout()->setSizeConstraint(QLayout::SetMinimumSize);
    QObject::connect(m_recentButton, &QToolButton::toggled, bar, [this](bool recent) { showRecentImages(recent); });
    QObject::connect(m_recentButton, &CFileBrowserButton::secondaryTextClicked, bar, [this] {
        if (m_hooks.clearRecentFiles)
            m_hooks.clearRecentFiles();
        // A shown list is emptied at once. A hidden one can wait, because showRecentImages() reads
        // the list again through the recentFiles hook.
        if (m_recentButton->isChecked())
            m_recentView->setRecentFiles({});
    });
    layout->addWidget(m_recentButton);

    m_sortButton = buildSortButton(bar);
    layout->addWidget(m_sortButton);
    layout->addSpacing(kSortButtonRoom);

    // The program's slider with its label beside it and no bubble. Its
    // value v is the thumbnail size: the grids show 12 - v columns, so the
    // right end (10) shows the fewest and largest cells.
    m_sizeSlider = new CIntegerSlider(bar, false);
    m_sizeSlider->setObjectNames(QStringLiteral("fbVignetteZoom"));
    if (QLayout* row = m_sizeSlider->layout())
        row->setSpacing(5);
    m_sizeSlider->setValueBubbleEnabled(false);
    m_sizeSlider->setLargeGroove();
    m_sizeSlider->setMaximumWidth(kSizeSliderMaxWidth);
    TSliderParams<int> params;
    params.label = tr("Thumbnail size");
    m_sizeSlider->sliderData().init(params);
    // The last argument comes to 10 - 2 + 1 = 9, one for each size from 2 to 10.
    m_sizeSlider->sliderData().setRanges(kSmallestSize, kLargestSize, kSmallestSize, kLargestSize,
                                         kLargestSize - kSmallestSize + 1);
    m_sizeSlider->setDefaultValue(kSmallestSize);
    const int columns = storedColumns();
    // Set before the handler below is connected, so restoring the stored size does not write it
    // back to the settings. The grids get their columns directly after that. With 4 columns the
    // slider stands at 12 - 4 = 8.
    m_sizeSlider->sliderData().setLogicValue(kSizeAndColumns - columns, false);
    QObject::connect(m_sizeSlider, qOverload<CCEDualString, int>(&COriginalSlider::parameterChanged), bar,
                     [this](const CCEDualString&, int size) {
                         // Keeps both the grids and the settings within 2 to 10: a size of 8 gives
                         // 4 columns, while 11 would give 1 and is dropped.
                         if (size < kSmallestSize || size > kLargestSize)
                             return;
                         const int chosen = kSizeAndColumns - size;
                         m_folderView->setColumnsCount(chosen);
                         m_recentView->setColumnsCount(chosen);
                         // Kept at once, so that the next run shows the grids the same way.
                         QOV_ztnv7::CSettings().setValue(
                             QLatin1String(MainWindowSettingsKeys::kFileBrowserThumbnailSize), size);
                     });
    m_folderView->setColumnsCount(columns);
    m_recentView->setColumnsCount(columns);
    layout->addWidget(m_sizeSlider);
    return bar;
}

int CFileBrowserPage::thumbnailColumns() const
{
    // The count is not stored apart from the slider, so it is worked out from the slider's value
    // each time: 8 reads as 4 columns.
    return kSizeAndColumns - m_sizeSlider->sliderData().getLogicValue();
}

void CFileBrowserPage::setThumbnailColumns(int columns)
{
    // A count the slider cannot show is ignored, as the slider ignores it.
    m_sizeSlider->sliderData().setLogicValue(kSizeAndColumns - columns, true);
}

CVQ5LinkButton* CFileBrowserPage::buildSortButton(QWidget* parent)
{
    // A link button whose own actions open in its balloon menu, checked
    // entries lit.
    auto* button = new CVQ5LinkButton(parent);
    button->setObjectName(QStringLiteral("fileBrowserSortButton"));
    button->setIconSize(QSize(15, 15));
    button->setText(tr("Sort by"));
    button->setIconFiles(QStringLiteral(":/icons/side_bars/sort-icon.svg"),
                         QStringLiteral(":/icons/side_bars/sort-icon-hover.svg"), QString(),
                         QStringLiteral(":/icons/side_bars/sort-icon-hover.svg"));
    button->setSpacing(8);
    button->setHorizontalMargins(16, 16);
    button->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    button->setCheckable(true);
    button->setAllowBalloonMenuMode(true);
    button->setMenuCheckedHighlight();
    // Two groups, since a QActionGroup is exclusive by default: one criterion and one direction
    // can be checked side by side without clearing each other.
    m_sortCriteria = new QActionGroup(button);
    m_sortDirections = new QActionGroup(button);
    const int order = m_folderView->proxy()->sortOrder();
    const auto add = [&](QActionGroup* group, const QString& text, int bit) {
        auto* action = new QAction(text, button);
        action->setCheckable(true);
        action->setData(bit);
        action->setChecked(order & bit);
        group->addAction(action);
        button->addAction(action);
    };
    add(m_sortCriteria, tr("Shooting date"), CFileBrowserProxyModel::ByShootDate);
    add(m_sortCriteria, tr("Modification date"), CFileBrowserProxyModel::ByModificationDate);
    add(m_sortCriteria, tr("Alphabetical order"), CFileBrowserProxyModel::ByName);
    add(m_sortCriteria, tr("File type"), CFileBrowserProxyModel::ByFileType);
    auto* separator = new QAction(button);
    separator->setSeparator(true);
    m_sortCriteria->addAction(separator);
    button->addAction(separator);
    add(m_sortDirections, tr("Ascending"), CFileBrowserProxyModel::Ascending);
    add(m_sortDirections, tr("Descending"), CFileBrowserProxyModel::Descending);
    // An order that names neither direction would leave applySortChoice() without one, and it
    // would then do nothing. The last action added, Descending, fills the gap.
    if (!m_sortDirections->checkedAction())
        m_sortDirections->actions().constLast()->setChecked(true);
    // triggered comes from a user's choice and not from setChecked(), so bringing the check marks
    // up to date does not sort the grids again.
    for (QActionGroup* group : {m_sortCriteria, m_sortDirections})
        QObject::connect(group, &QActionGroup::triggered, button, [this] { applySortChoice(); });
    QObject::connect(button, &CVQ5LinkButton::menuWasCreated, button, [this](QMenu* menu) {
        ASSERT_X_RETURN(menu, "Bug!!!");
        menu->setObjectName(QStringLiteral("FileBrowserBalloonMenu"));
        // The entries show the order the grid sorts by now.
        const int shown = m_folderView->proxy()->sortOrder();
        for (QAction* action : menu->actions()) {
            const int flag = action->data().toInt();
            // Every bit of the entry's flag has to be in the current order. The test for zero
            // keeps an entry without a flag from matching any order.
            if (action->isCheckable())
                action->setChecked(flag != 0 && (shown & flag) == flag);
        }
    });
    return button;
}

void CFileBrowserPage::applySortChoice()
{
    const QAction* criterion = m_sortCriteria->checkedAction();
    const QAction* direction = m_sortDirections->checkedAction();
    // With no criterion or no direction checked there is no complete order to build, so both grids
    // keep the one they have.
    if (!criterion || !direction)
        return;
    // The order is one number made of a criterion's flag and a direction's flag, such as ByName |
    // Descending.
    const int order = criterion->data().toInt() | direction->data().toInt();
    m_folderView->setSortOrder(order);
    m_recentView->setSortOrder(order);
}

void CFileBrowserPage::setFolderTree(QWidget* tree)
{
    ASSERT_X_RETURN(tree, "No folder tree");
    m_treeSlot->layout()->addWidget(tree);
    m_treeSlot->show();
    // A splitter 1000 wide is divided into 260 and 740. qMax() keeps the second size positive
    // while the splitter is still narrower than the tree.
    m_splitter->setSizes({260, qMax(1, m_splitter->width() - 260)});
}

void CFileBrowserPage::showRecentImages(bool recent)
{
    // Filled before the switch, so the grid does not come up with an old list;
    // recentFilesUpdated() passes over changes while the button is unchecked.
    if (recent && m_hooks.recentFiles)
        m_recentView->setRecentFiles(m_hooks.recentFiles());
    m_grids->setCurrentWidget(recent ? static_cast<QWidget*>(m_recentView) : m_folderView);
    // The folder tree belongs to the folder's grid.
    if (m_treeSlot->layout()->count() > 0)
        m_treeSlot->setVisible(!recent);
    // The grid in view is enabled and the other one disabled, so the two do not work at the same
    // time.
    m_recentView->enableProcessing(recent);
    m_folderView->enableProcessing(!recent);
    // setChecked() comes back here through the button's toggled signal. That second pass finds the
    // button already matching, which ends the recursion.
    if (m_recentButton->isChecked() != recent)
        m_recentButton->setChecked(recent);
    showPathOfShownGrid();
}

void CFileBrowserPage::showPathOfShownGrid()
{
    // The folder's grid: its folder. The recent images: the folder of the
    // first image chosen, else the path stays.
    if (m_grids->currentWidget() == m_folderView) {
        // Before the first folder is set the grid has no directory, and the path bar then keeps
        // what it shows.
        if (!m_folderView->currentDirectory().isEmpty())
            m_pathBar->setCurrentPath(m_folderView->currentDirectory());
        return;
    }
    const QStringList chosen = m_recentView->selectedFiles();
    if (!chosen.isEmpty())
        m_pathBar->setCurrentPath(QFileInfo(chosen.first()).absolutePath());
}

void CFileBrowserPage::showFolder(const QString& folder)
{
    m_folderView->setDirectory(folder);
    // Path bar and tree take the folder the grid reports, not the argument, so they agree with the
    // grid even when it did not take the folder asked for.
    m_pathBar->setCurrentPath(m_folderView->currentDirectory());
    // The tree follows without asking to browse again.
    m_folderTree->expandToFolder(m_folderView->currentDirectory());
}

void CFileBrowserPage::enter(const QString& folder)
{
    // Comes first because it also enables the folder's grid again after leave(), and hides the
    // recent images if they were showing.
    showRecentImages(false);
    showFolder(folder.isEmpty() ? CFileBrowserView::lastDirectoryPath(true) : folder);
    m_folderView->setFocus();
}

void CFileBrowserPage::leave()
{
    // Both grids are stopped, whichever is showing; enter() starts the folder's grid again.
    m_folderView->enableProcessing(false);
    m_recentView->enableProcessing(false);
}

QStringList CFileBrowserPage::selectedFiles() const
{
    // Just the shown grid is asked, so a selection left behind in the hidden one is not taken for
    // the user's choice.
    const CThumbnailGridView* shown =
        m_grids->currentWidget() == m_recentView ? static_cast<const CThumbnailGridView*>(m_recentView) : m_folderView;
    return shown->selectedFiles();
}

void CFileBrowserPage::refilter()
{
    // Proxies do not notice a change in what their filter depends on outside the model, so they
    // are told to filter and sort again. The hidden grid is included, ready for the next switch.
    m_folderView->proxy()->invalidate();
    m_recentView->proxy()->invalidate();
}

void CFileBrowserPage::recentFileModified(const QFileInfo& file)
{
    m_recentView->onFileModified(file);
}

void CFileBrowserPage::recentFilesUpdated(const QStringList& files)
{
    // A hidden list is read again when it is shown.
    if (m_recentButton->isChecked())
        m_recentView->setRecentFiles(files);
}

void CFileBrowserPage::imageWritten(const QFileInfo& file)
{
    m_folderView->setOutOfDated(file);
}

void CFileBrowserPage::setBatchProcessingAvailable(bool available)
{
    // Set on both grids, so that switching between them does not change what is offered.
    m_folderView->setBatchProcessingAvailable(available);
    m_recentView->setBatchProcessingAvailable(available);
}

void CFileBrowserPage::attach(const SFileBrowserPageHooks& hooks)
{
    // The handlers look up m_hooks when a signal arrives, so attaching after construction is
    // enough, and a later call replaces the whole set, including hooks left empty in the new one.
    m_hooks = hooks;
}

IFolderListing* CFileBrowserPage::folderListing()
{
    // This listing stays on the folder's grid even while the recent images are showing.
    return m_listing;
}
