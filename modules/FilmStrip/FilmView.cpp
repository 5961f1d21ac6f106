#include "FilmView.h"

#include "FilmDelegate.h"
#include "FilmProxyModel.h"
#include "filmRoles.h"

#include <keys/settingsKeys.h>
#include <loggerSupport/qovLog.h>
#include <undo/CustomUndoCommands.h>
#include <undo/UndoController.h>
#include <uiControls/AnimationManager.h>
#include <utilsDll/settings/settings.h>
#include <utilsWidgets/widgets/guiUtils.h>

#include <QAbstractProxyModel>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDataStream>
#include <QHoverEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPointingDevice>
#include <QPropertyAnimation>
#include <QScrollBar>
#include <QToolTip>

namespace {

constexpr int kNameStripHeight = 20;
constexpr int kPagesDelayMs = 2000;
constexpr int kThumbnailsPauseMs = 500;
constexpr int kFadeHoldMs = 125;
constexpr int kFadeMs = 500;

// Blank while there is nothing to scroll, but always there.
class PresetViewVerticalScrollBar : public QScrollBar
{
public:
    using QScrollBar::QScrollBar;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        if (maximum() != minimum())
            QScrollBar::paintEvent(event);
    }
};

// The empty strip's picture at its own size: an icon made from an SVG file
// knows no size of its own, and would be painted 0 pixels large.
QIcon pictureIcon(const QString& path)
{
    const QPixmap picture(path);
    return picture.isNull() ? QIcon() : QIcon(picture);
}

bool readBool(const char* key, bool defaultValue)
{
    return QOV_ztnv7::CSettings().value(QLatin1String(key), defaultValue).toBool();
}

// The film proxy somewhere below the view's model.
const FilmProxyModel* filmProxyBelow(const QAbstractItemModel* model)
{
    while (model) {
        if (const auto* proxy = qobject_cast<const FilmProxyModel*>(model))
            return proxy;
        const auto* layer = qobject_cast<const QAbstractProxyModel*>(model);
        model = layer ? layer->sourceModel() : nullptr;
    }
    return nullptr;
}

} // namespace

FilmView::FilmView(QWidget* parent)
    : QListView(parent)
{
    setVerticalScrollBar(new PresetViewVerticalScrollBar(this));
    viewport()->setAttribute(Qt::WA_Hover);
    m_delegate = new FilmDelegate(this);
    connect(m_delegate, &FilmDelegate::textChanged, this, &FilmView::textChanged);
    connect(m_delegate, &FilmDelegate::informationChecked, this, &FilmView::emitPresetInfoChecked);
    connect(&m_restoreSelectionTimer, &QTimer::timeout, this, &FilmView::attemptToRestoreHiddenSelection);
    connect(&m_pagesTimer, &QTimer::timeout, this, &FilmView::upToDatePagesForModel);
    connect(&m_fadeTimer, &QTimer::timeout, this, &FilmView::applyDelayedFadeEffect);
    connect(&m_clickTimer, &QTimer::timeout, this, &FilmView::onMouseClickDelayCall);
    connect(&m_thumbnailsTimer, &QTimer::timeout, this, &FilmView::onResolveThumbnails);
    setItemDelegate(m_delegate);
    setMouseTracking(true);
    applyTwoColumnsSetting();
    setViewportMargins(8, 0, 8, 0);
    setSpacing(7);
}

FilmView::~FilmView() = default;

void FilmView::setModel(QAbstractItemModel* model)
{
    ASSERT_X_RETURN(model, "Bug!!!");
    QAbstractItemView::setModel(model);
    connect(model, &QAbstractItemModel::layoutChanged, this, &FilmView::onModelChangedChanged);
    connect(model, &QAbstractItemModel::modelReset, this, &FilmView::onModelChangedChanged);
    connect(model, &QAbstractItemModel::rowsInserted, this, &FilmView::onModelChangedChanged);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &FilmView::onModelChangedChanged);
}

QString FilmView::idOf(const QModelIndex& index) const
{
    return index.data(FilmRoles::kId).toString();
}

QModelIndex FilmView::indexById(const QString& id) const
{
    ASSERT_X_RETURN_VALUE(model(), "Bug!!!", QModelIndex());
    if (id.isEmpty())
        return QModelIndex();
    for (int row = 0; row < model()->rowCount(); ++row) {
        const QModelIndex at = model()->index(row, 0);
        if (idOf(at) == id)
            return at;
    }
    return QModelIndex();
}

QModelIndex FilmView::sortedIndex(const QString& id) const
{
    const QModelIndexList hits =
        model() ? model()->match(model()->index(0, 0), FilmRoles::kId, id, 1, Qt::MatchFixedString) : QModelIndexList();
    ASSERT_X_RETURN_VALUE(hits.size() == 1 && visualRect(hits.first()).isValid(), "Bug!!!", QModelIndex());
    return hits.first();
}

void FilmView::selectIndex(const QModelIndex& index, QAbstractItemView::ScrollHint hint)
{
    if (!index.isValid())
        return;
    m_bApplyingPreset = true;
    selectionModel()->select(index, QItemSelectionModel::ClearAndSelect);
    if (isVisible())
        scrollTo(index, hint);
    else
        m_bScrollOnShow = true;
    const QString id = idOf(index);
    emit applyPreset(id);
    m_bApplyingPreset = false;
    if (readBool(ApplicationSettingsKeys::kShowPresetInfo, true))
        emit requestShowPresetInfoIfHidden(id);
    viewport()->update();
}

void FilmView::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    QListView::selectionChanged(selected, deselected);
    const QModelIndexList indexes = selected.indexes();
    if (!indexes.isEmpty()) {
        m_hiddenSelectedId = idOf(indexes.first());
        emit selectionChanged(m_hiddenSelectedId);
        emitDescriptionNavigation();
    } else if (m_hiddenSelectedId.isEmpty()) {
        emit selectionChanged(QString());
    }
}

void FilmView::emitDescriptionNavigation(const QModelIndex& index)
{
    emit requestEnableSelectPresetInfo(previousIndexWithDescripton(index).isValid(),
                                       nextIndexWithDescription(index).isValid());
}

// --- Mouse ---

bool FilmView::isOnNameStrip(const QPoint& pos) const
{
    const QModelIndex under = indexAt(pos);
    if (!under.isValid())
        return false;
    QRect strip = visualRect(under);
    strip.setTop(strip.bottom() - kNameStripHeight);
    return strip.contains(pos);
}

void FilmView::mousePressEvent(QMouseEvent* event)
{
    if (m_delegate && m_delegate->processMousePressEvent(this, event)) {
        updateHoveredIndex();
        return;
    }
    // A press selects nothing by itself: the click waits for a double click.
    const QPoint pos = event->position().toPoint();
    if (!event->buttons().testFlag(Qt::LeftButton) || isOnNameStrip(pos))
        return;
    const QModelIndex under = indexAt(pos);
    if (!under.isValid() || under.data(FilmRoles::kHeaderMarker).isValid())
        return;
    const QString pressed = idOf(under);
    // A click waits for the double-click interval only because a press on
    // the same film may still make it a double click. A press on another
    // film settles that: the waiting click takes effect now. Otherwise quick
    // tries would each restart the wait, none would ever show, and the one
    // that shows at last would be a single undo step for them all; this way
    // every film clicked is applied, shown and its own step.
    if (m_clickTimer.isActive() && !m_clickedPresetId.isEmpty() && m_clickedPresetId != pressed) {
        m_clickTimer.stop();
        onMouseClickDelayCall();
    }
    m_clickedPresetId = pressed;
    m_clickTimer.start(QApplication::doubleClickInterval());
}

void FilmView::onMouseClickDelayCall()
{
    const QModelIndex index = indexById(m_clickedPresetId);
    if (!index.isValid())
        return;
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    if (selected.isEmpty() || selected.first() != index) {
        selectIndex(index, EnsureVisible);
        update();
        m_clickedPresetId.clear();
        return;
    }
    m_hiddenSelectedId.clear();
    emit resetSettings();
}

void FilmView::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    if (m_delegate && (m_delegate->isOverFavoriteIcon(this, pos) || m_delegate->isOverInformationIcon(this, pos)))
        return;
    if (isOnNameStrip(pos)) {
        edit(indexAt(pos));
        return;
    }
    event->accept();
    m_clickTimer.stop();
    const QModelIndex index = indexById(m_clickedPresetId);
    if (!index.isValid())
        return;
    const QString id = m_clickedPresetId;
    CUndoController& undo = Singleton<CUndoController>::instance();
    undo.suspendRecording();
    selectIndex(index, EnsureVisible);
    emit switchToSettings();
    undo.resumeRecording();
    undo.pushUndoCommand(
        new CCEModificationCustomUndoCommand(QStringLiteral("Apply preset and switch to settings"), int(qHash(id, 0))));
    m_clickedPresetId.clear();
}

void FilmView::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_delegate)
        m_delegate->processMouseReleaseEvent(this, event);
    QListView::mouseReleaseEvent(event);
}

void FilmView::mouseMoveEvent(QMouseEvent* event)
{
    viewport()->update();
    if (m_delegate && !m_delegate->processMouseMoveEvent(this, event))
        event->accept();
}

void FilmView::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    ASSERT_X_RETURN(m_delegate, "Bug!!!");
    m_delegate->processLeaveEvent(this, QModelIndex());
}

bool FilmView::isPointerOverViewport(const QPoint& global) const
{
    // A tile cut by the strip's edge reaches under the widgets beside the
    // strip: only the pointer over the strip itself hovers it.
    if (!viewport()->rect().contains(viewport()->mapFromGlobal(global)))
        return false;
    QWidget* atPointer = QApplication::widgetAt(global);
    return atPointer && (atPointer == viewport() || viewport()->isAncestorOf(atPointer));
}

void FilmView::updateHoveredIndex()
{
    const QPoint global = QCursor::pos();
    const QPointF local = viewport()->mapFromGlobal(global);
    const bool over = isPointerOverViewport(global);
    QHoverEvent hover(over ? QEvent::HoverEnter : QEvent::HoverLeave, local, global, local, Qt::NoModifier,
                      QPointingDevice::primaryPointingDevice());
    QCoreApplication::sendEvent(viewport(), &hover);
    if (!over && m_delegate)
        m_delegate->processLeaveEvent(this, QModelIndex());
    refreshToolTip(global, over);
    update();
}

bool FilmView::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        const QModelIndex under = indexAt(static_cast<QHelpEvent*>(event)->pos());
        m_toolTipIndex = under;
        m_toolTipRect = visualRect(under);
    }
    return QListView::viewportEvent(event);
}

void FilmView::refreshToolTip(const QPoint& global, bool overViewport)
{
    if (!m_toolTipIndex.isValid() || !QToolTip::isVisible())
        return;
    const QPoint local = viewport()->mapFromGlobal(global);
    const QModelIndex under = overViewport ? indexAt(local) : QModelIndex();
    if (under == m_toolTipIndex && visualRect(under) == m_toolTipRect)
        return;
    if (!overViewport) {
        m_toolTipIndex = QPersistentModelIndex();
        QToolTip::hideText();
        return;
    }
    // As the application asks when the pointer rests: the delegate shows the
    // tip of what is under it now, or hides it where nothing is.
    QHelpEvent rest(QEvent::ToolTip, local, global);
    QCoreApplication::sendEvent(viewport(), &rest);
}

// --- Keys and the context menu ---

void FilmView::keyPressEvent(QKeyEvent* event)
{
    const QModelIndexList selected = selectionModel() ? selectionModel()->selectedIndexes() : QModelIndexList();
    if (selected.isEmpty() || !selected.first().isValid())
        return;
    const QModelIndex current = selected.first();
    switch (event->key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete: {
        const auto menus = current.data(FilmRoles::kMenus).value<FilmItemContextMenu::Menus>();
        const QString id = idOf(current);
        if (menus.testFlag(FilmItemContextMenu::Delete) && !id.isEmpty())
            emit deleteCustomPresetRequired(id, current.data(FilmRoles::kFavorite).toBool());
        break;
    }
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_Right:
    case Qt::Key_Down:
        selectFilm(event);
        break;
    default:
        break;
    }
}

void FilmView::selectFilm(QKeyEvent* event)
{
    const QModelIndexList selected = selectionModel() ? selectionModel()->selectedIndexes() : QModelIndexList();
    if (!model() || selected.size() != 1) {
        ASSERT_X(false, "Bug!!!");
        return;
    }
    const int n = model()->rowCount();
    if (n == 1)
        return;
    const int r = selected.first().row();
    const int step = m_bTwoColumns ? 2 : 1;
    // Section titles are no presets: the keys pass over them in the
    // direction they move, as a click on a title selects nothing.
    int target = -1;
    switch (event->key()) {
    case Qt::Key_Home:
        target = tileFrom(0, 1);
        break;
    case Qt::Key_End:
        target = tileFrom(n - 1, -1);
        break;
    case Qt::Key_Left:
        target = tileFrom(r - 1 < 0 ? n - 1 : r - 1, -1);
        break;
    case Qt::Key_Up:
        target = tileFrom(r - step < 0 ? n - 1 : r - step, -1);
        break;
    case Qt::Key_Right:
        target = tileFrom(r + 1 < n ? r + 1 : 0, 1);
        break;
    case Qt::Key_Down:
        target = tileFrom(r + step < n ? r + step : 0, 1);
        break;
    default:
        return;
    }
    // The preset shown already is not applied again.
    if (target < 0 || target >= n || target == r)
        return;
    const QModelIndex index = model()->index(target, 0);
    selectIndex(index, EnsureVisible);
    scrollTo(index, EnsureVisible);
}

int FilmView::tileFrom(int row, int direction) const
{
    const int n = model()->rowCount();
    for (int tried = 0; tried < n; ++tried, row = (row + direction + n) % n) {
        if (!model()->index(row, 0).data(FilmRoles::kHeaderMarker).isValid())
            return row;
    }
    return -1;
}

void FilmView::contextMenuEvent(QContextMenuEvent* event)
{
    using namespace FilmItemContextMenu;
    const QModelIndex index = indexAt(event->pos());
    if (!index.isValid() || !visualRect(index).isValid())
        return;
    const auto menus = index.data(FilmRoles::kMenus).value<Menus>();
    ASSERT_X_RETURN(menus != Menus(), "Bug!!!");
    const QString id = idOf(index);
    ASSERT_X_RETURN(!id.isEmpty(), "Bug!!!");
    const bool favorite = index.data(FilmRoles::kFavorite).toBool();

    QMenu menu(this);
    QAction* apply = menu.addAction(tr("Apply"));
    QAction* update = menu.addAction(tr("Update with current settings"));
    update->setEnabled(menus.testFlag(Update));
    menu.addSeparator();
    QAction* favourites = menu.addAction(favorite ? tr("Remove from favorites") : tr("Add to favorites"));
    QAction* rename = menu.addAction(tr("Rename"));
    rename->setEnabled(menus.testFlag(Rename));
    QAction* remove = menu.addAction(tr("Delete"));
    remove->setEnabled(menus.testFlag(Delete));
    menu.addSeparator();
    QAction* exportAction = menu.addAction(tr("Export"));
    exportAction->setEnabled(menus.testFlag(Export));

    QAction* chosen = menu.exec(event->globalPos());
    if (!chosen)
        return;
    // The model may have changed while the menu was open: find the id again.
    const QModelIndex target = sortedIndex(id);
    if (!target.isValid())
        return;
    if (chosen == apply)
        selectIndex(target, EnsureVisible);
    else if (chosen == update)
        emit updatePreset(id);
    else if (chosen == favourites)
        FilmDelegate::toggleFavoriteStateForItem(model(), target);
    else if (chosen == rename)
        edit(target);
    else if (chosen == remove)
        emit deleteCustomPresetRequired(id, favorite);
    else if (chosen == exportAction)
        emit exportPreset(id);
}

// --- Saved state ---

QByteArray FilmView::serializeExclusive() const
{
    const QModelIndexList selected = selectionModel() ? selectionModel()->selectedIndexes() : QModelIndexList();
    if (selected.size() > 1) {
        ASSERT_X(false, "Bug!!!");
        return QByteArray();
    }
    QMap<QString, QVariant> state;
    const QString key = QLatin1String(kSelectedPresetKey);
    if (selected.size() == 1)
        state.insert(key, idOf(selected.first()));
    else if (!m_hiddenSelectedId.isEmpty())
        state.insert(key, m_hiddenSelectedId);
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << state;
    return bytes;
}

void FilmView::deserializeExclusive(const QByteArray& bytes)
{
    QMap<QString, QVariant> state;
    QDataStream stream(bytes);
    stream >> state;
    const QString key = QLatin1String(kSelectedPresetKey);
    if (!state.contains(key)) {
        m_hiddenSelectedId.clear();
        selectionModel()->clearSelection();
        return;
    }
    const QString id = state.value(key).toString();
    const QModelIndex index = indexById(id);
    if (index.isValid()) {
        // Restoring applies the preset but does not open its description.
        QOV_ztnv7::CSettings settings;
        const QString infoKey = QLatin1String(ApplicationSettingsKeys::kShowPresetInfo);
        const QVariant showInfo = settings.value(infoKey, true);
        settings.setValue(infoKey, false);
        selectIndex(index, EnsureVisible);
        scrollTo(index, EnsureVisible);
        settings.setValue(infoKey, showInfo);
        return;
    }
    m_hiddenSelectedId = id;
    emitHiddenSelection();
    selectionModel()->clearSelection();
}

// --- Layout, pages and thumbnails ---

void FilmView::applyTwoColumnsSetting()
{
    m_bTwoColumns = !m_bTimeMachineMode && readBool(MainWindowSettingsKeys::kShowPresetsInTwoColumns, true);
}

void FilmView::setTimeMachineMode(bool on)
{
    m_bTimeMachineMode = on;
    applyTwoColumnsSetting();
}

void FilmView::emitViewportSizeChanged()
{
    emit sizeChanged(viewport()->size());
}

void FilmView::emitHiddenSelection()
{
    if (m_hiddenSelectedId.isEmpty())
        return;
    emit selectionChanged(m_hiddenSelectedId);
    emit requestEnableSelectPresetInfo(false, false);
}

void FilmView::resizeEvent(QResizeEvent* event)
{
    QListView::resizeEvent(event);
    // The width the items are laid out in: the model's cell formula leaves
    // room for the gaps of one or two columns inside it, not for the margins
    // and the scroll bar around it. The viewport also resizes in the middle
    // of a layout pass, so the model hears of it from the event loop, when
    // its new layout cannot pull indexes away from under the view.
    if (viewport()->size() == m_reportedSize)
        return;
    m_reportedSize = viewport()->size();
    QMetaObject::invokeMethod(
        this, [this] { emit sizeChanged(m_reportedSize); }, Qt::QueuedConnection);
}

void FilmView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_bScrollOnShow) {
        m_bScrollOnShow = false;
        const QModelIndexList selected = selectionModel() ? selectionModel()->selectedIndexes() : QModelIndexList();
        if (selected.size() == 1)
            scrollTo(selected.first(), EnsureVisible);
    }
    m_pagesTimer.start(kPagesDelayMs);
}

void FilmView::scrollContentsBy(int dx, int dy)
{
    emit enableThumbnailProcessing(false);
    QListView::scrollContentsBy(dx, dy);
    m_thumbnailsTimer.start(kThumbnailsPauseMs);
    updateHoveredIndex();
}

void FilmView::updateGeometries()
{
    QListView::updateGeometries();
    // After the layout has settled, not inside it.
    QMetaObject::invokeMethod(this, &FilmView::updateHoveredIndex, Qt::QueuedConnection);
}

void FilmView::onResolveThumbnails()
{
    emit enableThumbnailProcessing(true);
    viewport()->update();
}

void FilmView::delayUpToDatePagesForModel()
{
    m_pagesTimer.start(kPagesDelayMs);
}

void FilmView::upToDatePagesForModel()
{
    if (!viewport() || !model())
        return;
    const QRect visible = viewport()->rect();
    const int h = visible.bottom() - visible.top() + 1;
    const QRect above = visible.translated(0, -h);
    const QRect below = visible.translated(0, h);
    QStringList current;
    QStringList top;
    QStringList bottom;
    for (int row = 0; row < model()->rowCount(); ++row) {
        const QModelIndex index = model()->index(row, 0);
        const QRect rect = visualRect(index);
        if (!rect.isValid())
            continue;
        const QString id = idOf(index);
        if (visible.intersects(rect))
            current << id;
        if (above.intersects(rect))
            top << id;
        else if (below.intersects(rect))
            bottom << id;
    }
    if (!current.isEmpty() || !top.isEmpty() || !bottom.isEmpty())
        emit pagesContentChanged(current, top, bottom);
}

// --- Painting and fading ---

void FilmView::setOpacity(float opacity)
{
    if (qFuzzyCompare(opacity, m_opacity))
        return;
    m_opacity = opacity;
    viewport()->update();
}

void FilmView::paintEvent(QPaintEvent* event)
{
    QListView::paintEvent(event);
    QPainter painter(viewport());
    if (model() && model()->rowCount() == 0)
        paintEmptyState(painter);
    if (m_opacity != 0) {
        QColor overlay(35, 35, 35);
        overlay.setAlphaF(m_opacity);
        painter.fillRect(viewport()->rect(), overlay);
    }
}

void FilmView::paintEmptyState(QPainter& painter)
{
    painter.setPen(QColor(80, 80, 80));
    QFont font(QStringLiteral("OpenSansLight"));
    font.setPointSizeF(15.0);
    painter.setFont(font);
    QString text = tr("No matching preset");
    QIcon icon = pictureIcon(QStringLiteral(":/icons/side_bars/no-matching-preset.svg"));
    const QString paragraphs = QStringLiteral("\n\n");
    if (const FilmProxyModel* proxy = filmProxyBelow(model())) {
        if (proxy->hasFilterCriterion(QStringLiteral("favorite"))) {
            icon = pictureIcon(QStringLiteral(":/icons/side_bars/no-favorite-results.svg"));
            text = tr("No favorite preset is currently defined.%1Use the star button to mark your favorite presets.")
                       .arg(paragraphs);
        } else if (proxy->hasFilterCriterion(QStringLiteral("custom"))) {
            icon = pictureIcon(QStringLiteral(":/icons/side_bars/no-custom-results.svg"));
            text = tr("No custom preset is currently defined.%1You can save settings at any time in a custom "
                      "preset in order to reuse them later.")
                       .arg(paragraphs);
        }
    }
    const int w = viewport()->width();
    const int h = viewport()->height();
    if (icon.isNull()) {
        painter.drawText(viewport()->rect(), Qt::AlignCenter | Qt::TextWordWrap, text);
        return;
    }
    const QSize s = QOV_ztnv7::sizeOfIcon(icon);
    icon.paint(&painter, QRect((w - s.width()) / 2 + 6, h / 2 - s.height() - 28, s.width(), s.height()),
               Qt::AlignCenter, QIcon::Normal, QIcon::Off);
    painter.drawText(QRect(QPoint(6, h / 2 - 6), QPoint(w - 1, 2 * (h / 2) - 1)),
                     Qt::AlignTop | Qt::AlignHCenter | Qt::TextWordWrap, text);
}

void FilmView::applyFadeEffect()
{
    if (!isVisible())
        return;
    m_fadeTimer.start(kFadeHoldMs);
    CAnimationManager::stopAnimation(this);
    setOpacity(1);
    verticalScrollBar()->hide();
    update();
}

void FilmView::applyDelayedFadeEffect()
{
    m_fadeTimer.stop();
    if (!isVisible())
        return;
    auto* fade = new QPropertyAnimation(this, "opacity");
    fade->setStartValue(1.0f);
    fade->setEndValue(0.0f);
    fade->setDuration(kFadeMs);
    fade->setEasingCurve(QEasingCurve::Linear);
    CAnimationManager::startPropertyAnimation(this, fade);
    verticalScrollBar()->show();
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    if (!selected.isEmpty())
        scrollTo(selected.first(), EnsureVisible);
}

// --- Selection kept across filtering ---

void FilmView::filterCriteriaChanged()
{
    if (!m_hiddenSelectedId.isEmpty())
        m_restoreSelectionTimer.start(1);
}

void FilmView::attemptToRestoreHiddenSelection()
{
    m_restoreSelectionTimer.stop();
    if (m_hiddenSelectedId.isEmpty() || !model())
        return;
    const QModelIndex index = indexById(m_hiddenSelectedId);
    if (index.isValid() && visualRect(index).isValid())
        selectionModel()->select(index, QItemSelectionModel::ClearAndSelect);
}

void FilmView::closeEditor(QWidget* pEditor, QAbstractItemDelegate::EndEditHint hint)
{
    QAbstractItemView::closeEditor(pEditor, hint);
    update();
}

void FilmView::commitAndCloseEditor()
{
    ASSERT_X_RETURN(m_delegate, "Bug!!!");
    if (state() != EditingState)
        return;
    if (QWidget* editor = m_delegate->editor().data()) {
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::SubmitModelCache);
    }
}

// --- Presets with a description ---

QModelIndex FilmView::currentIndexWithDescription(const QModelIndex& index) const
{
    ASSERT_X_RETURN_VALUE(model(), "Bug!!!", QModelIndex());
    if (index.isValid())
        return index;
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    return selected.isEmpty() ? QModelIndex() : selected.first();
}

QModelIndex FilmView::nextIndexWithDescription(const QModelIndex& index) const
{
    const QModelIndex current = currentIndexWithDescription(index);
    if (!current.isValid() || !FilmDelegate::hasInformation(current))
        return QModelIndex();
    const int n = model()->rowCount();
    for (int step = 1; step < n; ++step) {
        const QModelIndex candidate = model()->index((current.row() + step) % n, 0);
        if (FilmDelegate::hasInformation(candidate))
            return candidate;
    }
    return QModelIndex();
}

QModelIndex FilmView::previousIndexWithDescripton(const QModelIndex& index) const
{
    const QModelIndex current = currentIndexWithDescription(index);
    if (!current.isValid() || !FilmDelegate::hasInformation(current))
        return QModelIndex();
    const int n = model()->rowCount();
    for (int step = 1; step < n; ++step) {
        const QModelIndex candidate = model()->index((current.row() - step + n) % n, 0);
        if (FilmDelegate::hasInformation(candidate))
            return candidate;
    }
    return QModelIndex();
}

void FilmView::onModelChangedChanged()
{
    emitDescriptionNavigation();
}

void FilmView::emitPresetInfoChecked(const QModelIndex& index)
{
    ASSERT_X_RETURN(index.isValid(), "Preset index is not valid");
    emit requestShowPresetInfo(idOf(index));
    emitDescriptionNavigation(index);
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    if (selected.isEmpty() || selected.first() != index)
        selectIndex(index, EnsureVisible);
}

void FilmView::selectPreviousPresetWithDescription()
{
    const QModelIndex previous = previousIndexWithDescripton();
    if (previous.isValid())
        selectIndex(previous, EnsureVisible);
}

void FilmView::selectNextPresetWithDescription()
{
    const QModelIndex next = nextIndexWithDescription();
    if (next.isValid())
        selectIndex(next, EnsureVisible);
}

FilmDelegate* FilmView::filmDelegate() const
{
    return m_delegate;
}
