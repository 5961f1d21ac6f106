/*
 * Builds the film strip panel and joins its parts: filter bar, decades list, tile view and a chain
 * of models. Presets flow from m_filmModel through m_cameraProxy, m_filmProxy and m_categoryProxy
 * into m_view, while tags, search text and sort order flow from the bar into m_filmProxy. Requests
 * from the view come back as signals, and applying a preset becomes one undo step on the way out.
 * The selection lives in two places, the view's selection model and the view's hidden id, and the
 * two have to be kept consistent. Construction order matters: form, models, connections, then the
 * stored filter.
 */
#include "FilmWidget.h"

#include "FilmModel.h"
#include "FilmProxyModel.h"
#include "FilmView.h"
#include "FilmsUniversalFilter.h"
#include "filmRoles.h"
#include "filmThumbnailRelay.h"

#include <dataModels/CameraMatchingProxyModel.h>
#include <dataModels/CategoryProxyModel.h>
#include <timeMachine/decadesListView.h>
#include <timeMachine/decadesListWidget.h>
#include <timeMachine/timeMachineModel.h>
#include <vqPresets/filmItem.h>
#include <vqPresets/presetConverter.h>

#include <loggerSupport/qovLog.h>
#include <undo/CustomUndoCommands.h>
#include <undo/UndoController.h>
#include <utilsWidgets/uiHelpers/uiHelpers.h>

#include <QHBoxLayout>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

constexpr int kFilterLeftMargin = 15;
const QString kApplyPresetText = QStringLiteral("Apply preset");

CUndoController& undoController()
{
    return Singleton<CUndoController>::instance();
}

// The bubble counts presets: the section titles are rows of the models too,
// and would make an empty filter read "8 of ...".
unsigned presetRowCount(const QAbstractItemModel& model)
{
    unsigned presets = 0;
    for (int row = 0; row < model.rowCount(); ++row) {
        // A row with a valid kHeaderMarker value is a title: with 8 titles and 40 presets the
        // result is 40, not 48.
        if (!model.index(row, 0).data(FilmRoles::kHeaderMarker).isValid())
            ++presets;
    }
    return presets;
}

} // namespace

// The steps depend on each other. The models are children of the view that buildForm creates,
// loadPresets runs after the migration, and the stored filter comes last because
// restoreFromSettings announces it through signals, which reach the proxy only once connectParts
// has run.
FilmWidget::FilmWidget(QWidget* parent)
    : QWidget(parent)
{
    buildForm();
    // The earlier generation's presets and favourites, taken over once.
    PresetConverter::migratePreviousVersionPresets();
    buildModels();
    connectParts();
    m_filter->setLeftMargin(kFilterLeftMargin);
    m_filter->restoreFromSettings();
}

FilmWidget::~FilmWidget() = default;

FilmModel* FilmWidget::filmModel() const
{
    return m_filmModel;
}

FilmProxyModel* FilmWidget::filmProxy() const
{
    return m_filmProxy;
}

void FilmWidget::buildForm()
{
    setObjectName(QStringLiteral("FilmWidget"));
    resize(381, 412);
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Expanding);
    auto* outer = new QVBoxLayout(this);
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* container = new QWidget(this);
    container->setObjectName(QStringLiteral("filmWidgetContainer"));
    container->setMinimumSize(0, 100);
    outer->addWidget(container);
    auto* column = new QVBoxLayout(container);
    column->setSpacing(0);
    column->setContentsMargins(1, 1, 0, 1);
    m_filter = new CFilmsUniversalFilter(container);
    m_filter->setObjectName(QStringLiteral("wUniversalFilter"));
    m_filter->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::MinimumExpanding);
    m_filter->setMinimumSize(0, 10);
    column->addWidget(m_filter);
    column->addSpacerItem(new QSpacerItem(20, 10, QSizePolicy::Minimum, QSizePolicy::Fixed));
    auto* row = new QHBoxLayout();
    // The time machine's decades list, shown while the time machine is on.
    m_decades = new DecadesListWidget(container);
    m_decades->setObjectName(QStringLiteral("decadesListWidget"));
    m_decades->setMinimumSize(0, 0);
    m_decades->setMaximumSize(160, QWIDGETSIZE_MAX);
    m_decades->hide();
    row->addWidget(m_decades);
    m_view = new FilmView(container);
    m_view->setObjectName(QStringLiteral("lvFilmView"));
    m_view->setFrameShape(QFrame::NoFrame);
    // A permanent scroll bar keeps the viewport width constant, so the wrapping of the tiles does
    // not shift merely because a filter makes the list shorter or longer than the view.
    m_view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_view->setFlow(QListView::LeftToRight);
    m_view->setWrapping(true);
    m_view->setResizeMode(QListView::Adjust);
    row->addWidget(m_view);
    column->addLayout(row, 1);
}

// Builds the chain from the source outwards and hands it to the view only when complete. Each
// model is a child of m_view, so it goes when the view goes and its QPointer member then turns
// null, which is what the null checks elsewhere in the class test.
void FilmWidget::buildModels()
{
    m_filmModel = new FilmModel(m_view);
    m_filmModel->loadPresets();
    m_cameraProxy = new CameraMatchingProxyModel({Qt::DisplayRole, Qt::EditRole, Qt::ToolTipRole}, m_view);
    m_cameraProxy->setSourceModel(m_filmModel);
    m_filmProxy = new FilmProxyModel(m_view);
    m_filmProxy->setSourceModel(m_cameraProxy);
    m_filmProxy->invalidate();
    m_filmProxy->sort(0, Qt::AscendingOrder);
    m_categoryProxy = new CategoryProxyModel(m_view);
    m_categoryProxy->setSourceModel(m_filmProxy);
    m_view->setModel(m_categoryProxy);
}

void FilmWidget::connectParts()
{
    FilmModel* model = m_filmModel;
    connect(m_view, &FilmView::enableThumbnailProcessing, model, &FilmModel::enableThumbnailProcessing);
    connect(m_view, &FilmView::pagesContentChanged, model, &FilmModel::upToDatePages);
    connect(model, &QAbstractItemModel::layoutChanged, m_view, &FilmView::delayUpToDatePagesForModel);
    connect(model, &FilmModel::requesForceUpdateModelsPages, m_view, &FilmView::upToDatePagesForModel);
    connect(model, &FilmModel::newTagsAdded, m_filter, &CFilmsUniversalFilter::addFilterTags);
    connect(m_view, &FilmView::sizeChanged, model, &FilmModel::onViewSizeChanged);
    // Queued, so the scroll happens after the model has finished its change. The signal carries a
    // persistent index, which still points to the same preset when the slot finally runs.
    connect(model, &FilmModel::customPresetRenamed, this, &FilmWidget::scrollToPreset, Qt::QueuedConnection);
    connect(model, &FilmModel::favoriteStateChanged, this, &FilmWidget::scrollToPreset, Qt::QueuedConnection);
    connect(model, &FilmModel::customPresetAppend, this, &FilmWidget::onCustomPresetAppend);
    connect(model, &FilmModel::customPresetUpdated, this, &FilmWidget::onCustomPresetUpdated);
    connect(model, &FilmModel::fillOfAllPresetsFinished, this, &FilmWidget::fillOfAllPresetsFinished);
    connect(this, &FilmWidget::cameraMatchingPresetChanged, m_cameraProxy.data(),
            &CameraMatchingProxyModel::setCameraMatchingPreset);
    connect(m_filmProxy, &FilmProxyModel::proxyCriteriasChanged, m_view, &FilmView::delayUpToDatePagesForModel);
    connect(m_filmProxy, &FilmProxyModel::proxyCriteriasChanged, m_view, &FilmView::filterCriteriaChanged);
    connect(m_filter, &CFilmsUniversalFilter::presetFilterTagsChanged, this, &FilmWidget::onPresetFilterTagsChanged);
    connect(m_filter, &CFilmsUniversalFilter::searchTextChanged, m_filmProxy.data(), &FilmProxyModel::setSearchFilter);
    connect(m_filter, &CFilmsUniversalFilter::sortOrderChanged, m_filmProxy.data(), &FilmProxyModel::setSortOrder);
    connect(m_filmProxy, &FilmProxyModel::proxyCriteriasChanged, m_view, &FilmView::applyFadeEffect);
    connect(m_view, &FilmView::deleteCustomPresetRequired, this, &FilmWidget::deleteCustomPresetRequired);
    connect(m_view, &FilmView::applyPreset, this, &FilmWidget::onApplyPreset);
    connect(m_view, &FilmView::switchToSettings, this, &FilmWidget::switchToSettings);
    connect(m_view, &FilmView::exportPreset, this, &FilmWidget::exportPreset);
    connect(m_view, &FilmView::updatePreset, this, &FilmWidget::updatePreset);
    // Rows can appear, vanish or be laid out again in both models, so the same five signals are
    // wired twice: the source model drives the total, the filtered proxy the match count.
    for (QAbstractItemModel* counted :
         {static_cast<QAbstractItemModel*>(m_filmProxy.data()), static_cast<QAbstractItemModel*>(model)}) {
        const auto update = counted == model ? &FilmWidget::updateFilterTotalCount
                                             : &FilmWidget::updateFilterMatchCount;
        connect(counted, &QAbstractItemModel::columnsInserted, this, update);
        connect(counted, &QAbstractItemModel::columnsRemoved, this, update);
        connect(counted, &QAbstractItemModel::rowsInserted, this, update);
        connect(counted, &QAbstractItemModel::rowsRemoved, this, update);
        connect(counted, &QAbstractItemModel::layoutChanged, this, update);
    }
    connect(m_filter, &CFilmsUniversalFilter::timeMachineClicked, this, &FilmWidget::onTimeMachineClicked);
    connect(m_decades->decadesList(), &DecadesListView::currentDecadeChanged, this, &FilmWidget::onDecadeChange);
    // The presets were loaded before these connections existed, so no signal has reported the
    // first counts; they are read once by hand.
    updateFilterTotalCount();
    updateFilterMatchCount();
}

bool FilmWidget::fillFilmModel()
{
    if (!m_filmModel || !m_filmModel->fill())
        return false;
    updateFilterMatchCount();
    updateFilterTotalCount();
    return true;
}

void FilmWidget::settingChanged()
{
    // A change the view makes itself while applying a preset keeps it selected.
    if (!m_view->isApplyingPreset())
        clearSelection();
}

// Empties both halves of the selection. The hidden id must go too, since getSelectedPresetId falls
// back on it and would go on reporting the old preset. The current index is cleared separately
// because clearing the selection alone leaves it in place.
void FilmWidget::clearSelection()
{
    ASSERT_X_RETURN(m_view, "FilmView is a nullptr");
    m_view->setHiddenSelectedId(QString());
    m_view->selectionModel()->clearSelection();
    m_view->selectionModel()->clearCurrentIndex();
}

// The selection is read and cleared before the row is removed. An empty result means that neither
// a tile nor a hidden id is set; clearing then still drops a leftover current index.
void FilmWidget::onDeletePreset(const QString& id, const QString& /*name*/)
{
    const QString selected = getSelectedPresetId();
    if (selected.isEmpty() || selected == id)
        clearSelection();
    if (m_filmModel)
        m_filmModel->onRemoveItem(id);
}

void FilmWidget::forceCloseEditor()
{
    ASSERT_X_RETURN(m_view, "FilmView is a nullptr");
    m_view->commitAndCloseEditor();
}

void FilmWidget::resetRotation()
{
    setRotation(1);
}

void FilmWidget::ensureVisibleOfSelectedPreset()
{
    ASSERT_X_RETURN(m_view && m_view->selectionModel(), "Bug!!!");
    const QModelIndexList selected = m_view->selectionModel()->selectedIndexes();
    if (!selected.isEmpty())
        m_view->scrollTo(selected.first(), QAbstractItemView::EnsureVisible);
}

void FilmWidget::onCustomPresetAboutToBeDeleted(const QString& id)
{
    ASSERT_X_RETURN(!id.isEmpty(), "Bug!!!");
    if (id == getSelectedPresetId())
        clearSelection();
}

// A selected tile wins; the hidden id counts only when no tile is selected. If a filter hides the
// selected preset "A" and the view holds "A" as its hidden id, the result is still "A".
QString FilmWidget::getSelectedPresetId() const
{
    const QModelIndexList selected = m_view->selectionModel()->selectedIndexes();
    return selected.isEmpty() ? m_view->hiddenSelectedId() : selected.first().data(FilmRoles::kId).toString();
}

void FilmWidget::setThumbnailImage(const QString& id, const QPixmap& image, qulonglong nVersion)
{
    if (m_filmModel)
        FilmThumbnailRelay::relay(*m_filmModel, id, image, nVersion);
}

void FilmWidget::clearThumbnails()
{
    if (m_filmModel)
        m_filmModel->clearThumbnails();
}

// Scans the model the view shows, so a preset that the filter leaves out gives an invalid index;
// callers use that to tell hidden presets from visible ones. Ids are compared exactly and the
// first match wins.
QModelIndex FilmWidget::viewIndexOf(const QString& id) const
{
    const QAbstractItemModel* shown = m_view->model();
    for (int row = 0; shown && row < shown->rowCount(); ++row) {
        const QModelIndex at = shown->index(row, 0);
        if (at.data(FilmRoles::kId).toString() == id)
            return at;
    }
    return QModelIndex();
}

// False means that the preset is not in the shown model; the selection and the hidden id then stay
// as they were.
bool FilmWidget::selectPreset(const QString& id, bool scrollToTop)
{
    const QModelIndex index = viewIndexOf(id);
    if (!index.isValid())
        return false;
    m_view->selectIndex(index, scrollToTop ? QAbstractItemView::PositionAtTop : QAbstractItemView::EnsureVisible);
    return true;
}

void FilmWidget::onApplyPreset(const QString& id)
{
    // The listeners' own changes while applying make no undo steps: the
    // whole application is the one step below.
    undoController().suspendRecording();
    emit applyPreset(id);
    undoController().resumeRecording();
    const QString text = kApplyPresetText + id;
    // The base preset goes through createUndoCommand, other presets through a custom command that
    // carries a number made from the id. The explicit seed 0 gives equal ids equal numbers.
    if (id == FilmThumbnailRelay::kBasePresetId)
        undoController().createUndoCommand(text);
    else
        undoController().pushUndoCommand(new CCEModificationCustomUndoCommand(text, int(qHash(id, 0))));
}

// Walks the index outwards through the chain in the order buildModels set up, since each proxy
// maps only indexes of its direct source. A filtered-out preset ends up invalid and nothing
// scrolls; an index whose row has since been removed ends the slot at once.
void FilmWidget::scrollToPreset(const QPersistentModelIndex& srcNdx)
{
    if (!m_filmProxy || !srcNdx.isValid())
        return;
    const QModelIndex shown =
        m_categoryProxy->mapFromSource(m_filmProxy->mapFromSource(m_cameraProxy->mapFromSource(srcNdx)));
    if (shown.isValid())
        m_view->scrollTo(shown, QAbstractItemView::EnsureVisible);
    QOV_ztnv7::flickHoverEvent(m_view->viewport());
}

// Imported presets leave the selection alone. A new preset that the view shows is selected; one
// that the filter hides is remembered by id instead. There clearSelection has to come first,
// because it also empties the hidden id that is set right after it.
void FilmWidget::onCustomPresetAppend(const QString& id, bool imported)
{
    if (imported)
        return;
    const QModelIndex index = viewIndexOf(id);
    if (index.isValid()) {
        // selectIndex also applies the row, so undo recording is off around it.
        undoController().suspendRecording();
        m_view->selectIndex(index, QAbstractItemView::EnsureVisible);
        undoController().resumeRecording();
        return;
    }
    clearSelection();
    m_view->setHiddenSelectedId(id);
    m_view->emitHiddenSelection();
}

void FilmWidget::onCustomPresetUpdated(const QString& id)
{
    const QModelIndex index = viewIndexOf(id);
    if (index.isValid())
        m_view->scrollTo(index, QAbstractItemView::EnsureVisible);
}

void FilmWidget::updateFilterMatchCount()
{
    if (m_filmProxy)
        m_filter->setMatchCount(presetRowCount(*m_filmProxy));
}

void FilmWidget::updateFilterTotalCount()
{
    if (m_filmModel)
        m_filter->setTotalCount(presetRowCount(*m_filmModel));
}

void FilmWidget::onPresetFilterTagsChanged(const QStringList& tags)
{
    if (m_filmProxy)
        m_filmProxy->setFilterTags(tags);
}

// The order of steps matters. The selection is read before anything changes, the decade's films
// reach the proxy before its time machine mode is switched on, and the hidden id is read only
// after the mode switches, so that it is the view's latest one. When switching off, that id is
// selected again if the filter shows it.
void FilmWidget::onTimeMachineClicked(bool on)
{
    ASSERT_X_RETURN(m_view, "FilmView is a nullptr");
    const QString selected = getSelectedPresetId();
    m_decades->setVisible(on);
    m_view->setTimeMachineMode(on);
    DecadesListView* decades = m_decades->decadesList();
    if (on) {
        // The decade of the selected film (the first decade when none holds it).
        QModelIndex decade = decades->decadesModel()->indexOfFilm(selected);
        if (!decade.isValid())
            decade = decades->decadesModel()->index(0, 0);
        decades->scrollTo(decade);
        decades->setCurrentIndex(decade);
        // Called directly because setting an index that is already current signals no change, and
        // the proxy would then miss the decade's films.
        onDecadeChange(decade);
        emit decades->decadeSelected(decade);
    }
    m_filmProxy->setTimeMachineMode(on);
    m_filmModel->setTimeMachineMode(on);
    const QString remembered = m_view->hiddenSelectedId();
    resetHiddenSelectedId(remembered);
    if (!on) {
        selectPreset(remembered, false);
        emit requestHideHistoryInfo();
    }
    m_view->emitViewportSizeChanged();
}

void FilmWidget::onDecadeChange(const QModelIndex& decade)
{
    if (!decade.isValid())
        return;
    m_filter->showDecade(decade.data(TimeMachineRoles::kDecadeName).toString());
    // A decade without such a model yields a null pointer here, which is passed on as it is.
    auto* films = decade.data(TimeMachineRoles::kDecadeFilmsModel).value<QStandardItemModel*>();
    m_filmProxy->setDecadeFilmsModel(films);
}

// Gives the name_en attribute, or the displayed name when that is empty. Presets of the custom
// kind come back as "Custom", without their own names. "None" covers both no selection and a
// selected preset that m_filmProxy currently filters out.
QString FilmWidget::selectedPresetNameEn() const
{
    ASSERT_X_RETURN_VALUE(m_filmProxy, "Bug!!!", QString());
    const QString id = getSelectedPresetId();
    const QString none = QStringLiteral("None");
    if (id.isEmpty())
        return none;
    for (int row = 0; row < m_filmProxy->rowCount(); ++row) {
        const QModelIndex at = m_filmProxy->index(row, 0);
        if (at.data(FilmRoles::kId).toString() != id)
            continue;
        if (at.data(FilmRoles::kKind).toInt() == FilmItem::Custom)
            return QStringLiteral("Custom");
        const QString english =
            at.data(FilmRoles::kAttributes).value<QHash<QString, QString>>().value(QStringLiteral("name_en"));
        return english.isEmpty() ? at.data(Qt::DisplayRole).toString() : english;
    }
    return none;
}

void FilmWidget::resetHiddenSelectedId(const QString& id)
{
    ASSERT_X_RETURN(m_view, "FilmView is a nullptr");
    m_view->setHiddenSelectedId(id);
    m_view->emitHiddenSelection();
}

QString FilmWidget::defaultName() const
{
    ASSERT_X_RETURN_VALUE(m_filmModel, "Bug!!!", QString());
    return m_filmModel->defaultName();
}

// Returns a reference and so has no null result to fall back on: the model must exist when this is
// called.
const FilmModel& FilmWidget::getFilmModelConstRef() const
{
    ASSERT_X(m_filmModel, "FilmModel is a nullptr");
    return *m_filmModel;
}

void FilmWidget::onImageClosed()
{
    m_orientation = 1;
    m_filmModel->resetPreview();
    m_view->setHiddenSelectedId(QString());
}

// The value is kept here and passed to the model; 1 is the starting value that resetRotation and
// onImageClosed go back to.
void FilmWidget::setRotation(int orientation)
{
    m_orientation = orientation;
    m_filmModel->setRotation(orientation);
}

void FilmWidget::setPreviewImage(const QPixmap& image)
{
    m_filmModel->setPreviewPixmap(image);
}

void FilmWidget::setPreviewGeometry(const QRectF& rect, double ratio)
{
    m_filmModel->setPreviewGeometry(rect, ratio);
}

QRectF FilmWidget::previewRect() const
{
    return m_filmModel->previewGeometry();
}

double FilmWidget::previewRatio() const
{
    return m_filmModel->previewRatio();
}

void FilmWidget::applyTwoColumnsSetting()
{
    m_view->applyTwoColumnsSetting();
    m_filmModel->applyTwoColumnsSetting();
}

void FilmWidget::reloadAllItems()
{
    m_filmModel->reloadAllItems();
    update();
}
