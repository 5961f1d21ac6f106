/*
 * Runs the strip that lists snapshots and lets the user compare with, take, update or recall one.
 * The constructor builds the form, the model and the list in that order, then connectParts routes
 * the list's signals to the widget, the model and the engine, and the engine's answers back. All
 * ways of taking a snapshot end in onTakeSnapshot with a name and an id, which adds the row and
 * pushes one undo command. m_collapsed tells whether showAt has laid the strip out since the last
 * reset, and row changes resize it only after that. An application-wide event filter hides the
 * strip on an outside press unless m_hideBlocked is set.
 */
#include "SnapshotWidget.h"

#include "SnapshotModel.h"
#include "SnapshotView.h"
#include "snapshotCollaborators.h"
#include "snapshotWidgetForm.h"

#include <keys/undoActionNames.h>
#include <loggerSupport/qovLog.h>
#include <processEngine/ProcessEngine.h>
#include <undo/CustomUndoCommands.h>
#include <undo/UndoController.h>

#include <QAction>
#include <QApplication>
#include <QIcon>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QToolButton>

namespace {

const QSize kPlaceholderSize(540, 360);
const char* const kPlaceholderImage = ":/icons/side_bars/ic-filmstrip-no-image.svg";
const char* const kTakeSnapshotIcon = ":/icons/side_bars/take-snapshot.svg";
constexpr int kPlaceholderImageSide = 96;

} // namespace

// QIcon may return a pixmap smaller than the side asked for, so the centring uses the size it
// really has. A full 96 x 96 image lands at 540 / 2 - 48 = 222 and 360 / 2 - 48 = 132.
QPixmap SnapshotWidget::placeholderPicture()
{
    QPixmap picture(kPlaceholderSize);
    // A new QPixmap has undefined content until it is filled.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.fillRect(picture.rect(), QColor(QStringLiteral("#232323")));
    const QPixmap image =
        QIcon(QString::fromLatin1(kPlaceholderImage)).pixmap(kPlaceholderImageSide, kPlaceholderImageSide);
    painter.drawPixmap(picture.width() / 2 - image.width() / 2, picture.height() / 2 - image.height() / 2, image);
    return picture;
}

SnapshotWidget::SnapshotWidget(ISnapshotSettingsDisplay* settingsDisplay, ISnapshotPresetSelection* presetSelection,
                               CProcessEngine* processEngine, QAction* takeSnapshotAction, QWidget* parent)
    : QWidget(parent)
    , m_ui(std::make_unique<CSnapshotWidgetForm>())
    , m_presetSelection(presetSelection)
    , m_processEngine(processEngine)
    , m_settingsDisplay(settingsDisplay)
    , m_takeSnapshotAction(takeSnapshotAction)
{
    m_ui->setupUi(this);
    m_ui->takeSnapshotButton->setIcon(QIcon(QString::fromLatin1(kTakeSnapshotIcon)));
    m_model = new SnapshotModel(m_ui->snapshotView, placeholderPicture());
    // Presses outside the strip are never delivered to it, so it has to watch the whole
    // application to notice them.
    qApp->installEventFilter(this);
    // setModel gives the list the selection model that onTakeSnapshot and onSnapshotRenamed work
    // on.
    m_ui->snapshotView->setModel(m_model);
    m_ui->snapshotView->setSnapshotCreator(this);
    connectParts();
}

SnapshotWidget::~SnapshotWidget()
{
    // Done before the members and child widgets go, so that no application event passes through a
    // strip being torn down.
    qApp->removeEventFilter(this);
}

// Qt calls the receivers of a signal in the order they were connected, so the order of the lines
// matters where one signal has several.
void SnapshotWidget::connectParts()
{
    SnapshotView* list = m_ui->snapshotView;
    SnapshotModel* model = m_model;
    connect(m_ui->takeSnapshotButton, &QToolButton::clicked, this, [this] { onCreateSnapshot(); });
    // Picking a snapshot forwards the choice first and then hides the strip. widgetHidden has to
    // be emitted here because hide() alone does not announce it.
    connect(list, &SnapshotView::snapshotSelected, this, &SnapshotWidget::snapshotSelected);
    connect(list, &SnapshotView::snapshotSelected, this, &SnapshotWidget::widgetHidden);
    connect(list, &SnapshotView::snapshotSelected, this, &QWidget::hide);
    connect(model, &SnapshotModel::rowsRemoved, this, &SnapshotWidget::updateWidgetSize);
    connect(model, &SnapshotModel::rowsInserted, this, &SnapshotWidget::moveScrolBarToMaximum);
    connect(model, &SnapshotModel::snapshotRenamed, this, &SnapshotWidget::onSnapshotRenamed);
    connect(list, &SnapshotView::updateSnapshot, this, &SnapshotWidget::onUpdateSnapshotRequest);
    connect(list, &SnapshotView::recallSnapshot, this, &QWidget::hide);
    connect(list, &SnapshotView::recallSnapshot, this, &SnapshotWidget::widgetHidden);
    // A press in the context menu falls outside the strip's rectangle and would hide the strip, so
    // hiding is blocked while the menu is open.
    connect(list, &SnapshotView::contextMenuWillBeShown, this,
            &SnapshotWidget::disallowHideWidgetWhenOutsideMousePress);
    connect(list, &SnapshotView::contextMenuWasShown, this, &SnapshotWidget::allowHideWidgetWhenOutsideMousePress);
    // Without an engine the strip still lists, selects and renames, but nothing renders thumbnails
    // or answers a recall.
    if (!m_processEngine)
        return;
    CProcessEngine* engine = m_processEngine;
    // Thumbnails make a round trip: the model asks, the engine renders, and the result goes to the
    // model and then to the list.
    connect(model, &SnapshotModel::updateShapshotImage, engine, &CProcessEngine::createImageForSnapshot);
    connect(engine, &CProcessEngine::imageForSnapshotCreated, model, &SnapshotModel::onSnapshotCreated);
    connect(engine, &CProcessEngine::imageForSnapshotCreated, list, &SnapshotView::onSnapshotCreated);
    connect(engine, &CProcessEngine::rotationCompleted, this, &SnapshotWidget::onRotateCompleted);
    connect(list, &SnapshotView::deleteSnapshot, engine, &CProcessEngine::deleteSnapshot);
    // Recall takes two steps. The list asks the engine, and only its answer, snapshotWasRecalled,
    // brings the parameters to onRecallSnapshotRequest. The strip is already hidden by then, as
    // those connections were made earlier.
    connect(list, &SnapshotView::recallSnapshot, engine, &CProcessEngine::recallSnapshot);
    connect(engine, &CProcessEngine::snapshotWasRecalled, this, &SnapshotWidget::onRecallSnapshotRequest);
}

SnapshotModel* SnapshotWidget::model() const
{
    return m_model;
}

SnapshotView* SnapshotWidget::view() const
{
    return m_ui->snapshotView;
}

QToolButton* SnapshotWidget::takeSnapshotButton() const
{
    return m_ui->takeSnapshotButton;
}

// This is a flag and not a counter, so a single allow call ends any number of disallow calls.
void SnapshotWidget::disallowHideWidgetWhenOutsideMousePress()
{
    m_hideBlocked = true;
}

void SnapshotWidget::allowHideWidgetWhenOutsideMousePress()
{
    m_hideBlocked = false;
}

// The bare word counts as number one, hence the start at 2. With "Snapshot" and "Snapshot 3"
// taken, the loop tries "Snapshot 2", finds it free and returns it. The model must exist, which
// onTakeSnapshot checks first.
QString SnapshotWidget::freeDefaultName() const
{
    const QString base = tr("Snapshot");
    QString name = base;
    // The first free one, so a gap left by a deleted snapshot is filled.
    for (int k = 2; m_model->indexByName(name).isValid(); ++k)
        name = base + QStringLiteral(" %1").arg(k);
    return name;
}

void SnapshotWidget::takeSnapshot(const QString& name, const QUuid& snapshotId)
{
    onTakeSnapshot(name, snapshotId);
}

void SnapshotWidget::onTakeSnapshot()
{
    onTakeSnapshot(QString(), QUuid());
}

void SnapshotWidget::onTakeSnapshot(const QString& name)
{
    onTakeSnapshot(name, QUuid());
}

void SnapshotWidget::onTakeSnapshot(const QString& name, const QUuid& id)
{
    if (!m_presetSelection || !m_model)
        return;
    const QString snapshotName = name.isEmpty() ? freeDefaultName() : name;
    const QUuid snapshotId = id.isNull() ? QUuid::createUuid() : id;

    // The main window has the engine keep the current parameters first, so
    // the thumbnail request below finds them.
    emit snapshotSelected(snapshotId, snapshotName);
    // The preset selected now is stored with the snapshot, and onRecallSnapshotRequest selects it
    // again later.
    const QModelIndex added = m_model->add(snapshotName, m_presetSelection->selectedPresetId(), snapshotId);

    CUndoController& undo = Singleton<CUndoController>::instance();
    // The selection change below is part of taking the snapshot and must not become an undo step
    // of its own. Recording is on again before the command is pushed.
    undo.suspendRecording();
    {
        // Shown as the current snapshot without forwarding it again.
        const QSignalBlocker quiet(m_ui->snapshotView);
        m_ui->snapshotView->selectionModel()->select(added, QItemSelectionModel::ClearAndSelect);
    }
    m_ui->snapshotView->viewport()->update();
    undo.resumeRecording();

    undo.pushUndoCommand(
        new CAddSnapshotCommand(QString::fromLatin1(UndoActionNames::kAddSnapshot) + QLatin1Char(' ') + snapshotName,
                                snapshotId, snapshotName, m_ui->snapshotView, this));
}

void SnapshotWidget::onCreateSnapshot()
{
    // The button is not bound to the action, so the action's enabled state is checked here. The
    // QPointer is null once the action is deleted.
    if (!m_takeSnapshotAction || !m_takeSnapshotAction->isEnabled())
        return;
    onTakeSnapshot(QString(), QUuid());
    SnapshotView* list = m_ui->snapshotView;
    // onTakeSnapshot selects with ClearAndSelect, so the one selected row is the new snapshot.
    // That is how it is found for editing.
    const QModelIndexList selected = list->selectionModel()->selectedIndexes();
    ASSERT_X_RETURN(selected.size() == 1, "Bug!!!");
    list->setCurrentIndex(selected.first());
    list->edit(selected.first());
}

void SnapshotWidget::onUpdateSnapshotRequest(const QUuid& snapshotId, bool isSelected)
{
    ASSERT_X_RETURN(m_presetSelection && m_processEngine && m_model && m_model->indexById(snapshotId).isValid(),
                    "SnapshotWidget::onUpdateSnapshotRequest: no film strip, engine, model or snapshot");
    // Read before m_model->update replaces it, because the undo command needs both the old and the
    // new preset.
    const QString oldPresetId = m_model->presetIdBySnapshotId(snapshotId);
    m_processEngine->updateSnapshot(snapshotId, isSelected);
    m_model->update(snapshotId, m_presetSelection->selectedPresetId());
    const QString name = m_model->indexById(snapshotId).data(Qt::DisplayRole).toString();
    // The step renders the snapshot again itself on undo and redo.
    Singleton<CUndoController>::instance().pushUndoCommand(new CUpdateSnapshotCommand(
        QString::fromLatin1(UndoActionNames::kUpdateSnapshot) + QLatin1Char(' ') + name, snapshotId, isSelected,
        oldPresetId, m_presetSelection->selectedPresetId(), m_model, m_processEngine));
}

// Runs when the engine has recalled a snapshot. Without a preset selection it returns before the
// settings panel is touched, while a missing settings panel only skips that part.
void SnapshotWidget::onRecallSnapshotRequest(const QUuid& snapshotId, const Qov::Dictionary& dictionary)
{
    if (!m_presetSelection || !m_model)
        return;
    if (m_settingsDisplay)
        m_settingsDisplay->showParametersSilently(dictionary);
    const QString presetId = m_model->presetIdBySnapshotId(snapshotId);
    // An empty id means the snapshot has no preset, so a preset still selected from before must be
    // cleared.
    if (presetId.isEmpty())
        m_presetSelection->clearPresetSelection();
    else
        m_presetSelection->selectPreset(presetId);
}

// The selected row is compared with the new name to tell whether it is the renamed one; renaming
// another row emits nothing. The signal comes from the widget and not from the list, so the strip
// stays open.
void SnapshotWidget::onSnapshotRenamed(const QUuid& snapshotId, const QString& newName, const QString& /*oldName*/)
{
    QItemSelectionModel* selection = m_ui->snapshotView->selectionModel();
    if (!selection || !m_model)
        return;
    const QModelIndexList selected = selection->selectedIndexes();
    ASSERT_X_RETURN(selected.size() == 1 && !newName.isEmpty(),
                    "SnapshotWidget::onSnapshotRenamed: not one selected snapshot or no name");
    // The current snapshot's new name goes to the window title.
    if (selected.first().data(Qt::DisplayRole).toString().compare(newName, Qt::CaseInsensitive) == 0)
        emit snapshotSelected(snapshotId, newName);
}

void SnapshotWidget::onRotateCompleted(bool bOk)
{
    // After a failed rotation the thumbnails keep their orientation.
    if (bOk && m_processEngine && m_model)
        m_model->setCurrentRotation(m_processEngine->getCurrentImageRotation());
}

void SnapshotWidget::setCurrentRotation(ImageOrientation orientation)
{
    if (m_model)
        m_model->setCurrentRotation(orientation);
}

bool SnapshotWidget::resetWithInitialImage(const QPixmap& picture)
{
    if (!m_model)
        return false;
    const ImageOrientation orientation = m_processEngine ? m_processEngine->getInitialImageRotation()
                                                         : ImageOrientation();
    m_model->initOriented(picture, orientation);
    // Selected only after initOriented has set up the rows.
    m_ui->snapshotView->selectSnapshot(SnapshotModel::noCorrectionId());
    return true;
}

void SnapshotWidget::resetSnapshots()
{
    if (m_model)
        m_model->init(QPixmap());
}

void SnapshotWidget::resetAndHide()
{
    // Both fields are cleared before the model is reset. Otherwise row signals from the reset
    // would reach updateWidgetSize or moveScrolBarToMaximum, and showAt would open the strip
    // again.
    m_maxWidth = 0;
    m_collapsed = true;
    hide();
    resetSnapshots();
}

void SnapshotWidget::showAt(const QPoint& pos, int maxWidth)
{
    if (maxWidth < 1)
        return;
    SnapshotView* list = m_ui->snapshotView;
    // The first showing needs a real layout pass, since the sizes measured below mean nothing
    // before it. m_collapsed is cleared only after processEvents, so row signals handled in there
    // do not re-enter showAt.
    if (m_collapsed) {
        move(pos);
        resize(kMinimumWidth, list->height() + kMinimumWidth);
        show();
        QCoreApplication::processEvents();
        m_collapsed = false;
    }
    m_maxWidth = maxWidth;
    // What the strip needs around the list: margins at the sides, margins and header in height.
    const int chromeWidth = width() - list->width();
    const int chromeHeight = height() - list->height();
    // The first row stands for all of them when the size is worked out.
    const QSize item = m_model ? m_model->index(0, 0).data(Qt::SizeHintRole).toSize() : QSize();
    const int rows = m_model ? m_model->rowCount() : 0;
    // With 4 px around the list, 7 items of 120 px and a maxWidth of 800, this is 4 + 5 * 120 =
    // 604. The 600 px left for the list are less than 7 * 120 = 840, so the scroll bar's height is
    // added below. The minimum is applied last and wins over a smaller maxWidth.
    const int w = std::max(std::min(chromeWidth + std::min(rows, kVisibleItems) * item.width(), m_maxWidth),
                           kMinimumWidth);
    int h = item.height() + chromeHeight;
    // Not every item fits: the scroll bar takes room under them.
    if (w - chromeWidth < item.width() * rows)
        h += list->horizontalScrollBar()->sizeHint().height();
    move(pos);
    setFixedSize(w, h);
    resize(w, h);
    show();
    list->scrollTo(list->currentIndex(), QAbstractItemView::EnsureVisible);
}

// A strip hidden by a pick is not collapsed, so a change of rows brings it back at its last
// position and width limit.
void SnapshotWidget::updateWidgetSize()
{
    if (m_collapsed)
        return;
    emit showMainWindowToolbar();
    showAt(pos(), m_maxWidth);
}

void SnapshotWidget::moveScrolBarToMaximum()
{
    if (m_collapsed)
        return;
    emit showMainWindowToolbar();
    showAt(pos(), m_maxWidth);
    // The bar is read after showAt, because its range depends on the new size. This also overrides
    // the scroll to the current item made there.
    QScrollBar* bar = m_ui->snapshotView->horizontalScrollBar();
    bar->setValue(bar->maximum());
}

bool SnapshotWidget::eventFilter(QObject* watched, QEvent* event)
{
    // A single press can pass the filter several times on its way through the widgets. Once the
    // strip is hidden, isVisible() stops a second widgetHidden.
    if (!m_hideBlocked && isVisible() && event->type() == QEvent::MouseButtonPress) {
        if (const auto* mouse = dynamic_cast<const QMouseEvent*>(event)) {
            // Global coordinates, because the event may belong to any widget.
            const QRect global(mapToGlobal(QPoint(0, 0)), size());
            if (!global.contains(mouse->globalPosition().toPoint())) {
                hide();
                emit widgetHidden();
            }
        }
    }
    // The press is not swallowed, so the click that hides the strip still works on what it hit.
    return QWidget::eventFilter(watched, event);
}

void SnapshotWidget::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Resizing a strip that is already visible sends no show event, so showAt announces only a
    // real appearance.
    emit widgetShown();
}
