// The mouse, wheel, keyboard and drops of the preview. Over the picture the
// left button pans (or picks while the white-balance picker is on, unless
// the space bar is held), the wheel zooms around the cursor, a double click
// goes between the fitted picture and the last zoom of one's own, and the
// middle button held shows the before picture. Dropped files open one image
// or import presets; folders and several images wait for the file browser.

#include "MainWindow.h"

#include "droppedFiles.h"
#include "mainWindowTexts.h"
#include "ui_QovMainWindow.h"
#include "viewMath.h"

#include <graphicScene/graphicScene.h>
#include <graphicView/DescriptionGraphicsView.h>
#include <graphicView/StyledGraphicsView.h>
#include <loggerSupport/qovLog.h>
#include <previewViews/SplittedPicture.h>
#include <processEngine/ProcessEngine.h>
#include <utilsWidgets/widgets/messageBox.h>
#include <vqPresets/presetController.h>
#include <vqPresets/presetUtils.h>
#include <vqZoomController/ZoomController.h>

#include <Qov/Target.h>

#include <QApplication>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>

namespace {

// The view whose scene geometry stands for what `viewport` shows: the split
// view's panes lie over its two views, which share zoom and scroll.
QGraphicsView* viewBehind(const Ui::QovClass& ui, const QWidget* viewport)
{
    for (QGraphicsView* view : std::initializer_list<QGraphicsView*>{
             ui.graphicsViewSingle, ui.graphicsViewDoubledBefore, ui.graphicsViewDoubledAfter}) {
        if (view->viewport() == viewport)
            return view;
    }
    if (viewport == ui.splittedPicture->beforePane() || viewport == ui.splittedPicture->afterPane())
        return ui.splittedPicture->afterView();
    return nullptr;
}

// The view of the current mode that the zoom and scroll arithmetic uses.
QGraphicsView* currentReferenceView(const Ui::QovClass& ui)
{
    switch (ui.stackedWidget->currentIndex()) {
    case CMainWindow::PageSplit:
        return ui.splittedPicture->afterView();
    case CMainWindow::PageDoubled:
        return ui.graphicsViewDoubledAfter;
    default:
        return ui.graphicsViewSingle;
    }
}

// The picture's size on screen in `view` at its current scale.
QSizeF scaledPictureSize(const QGraphicsView* view)
{
    if (!view->scene())
        return {};
    return view->scene()->sceneRect().size() * view->transform().m11();
}

QPoint positionIn(const QWidget* target, const QWidget* source, const QPointF& pos)
{
    return target->mapFromGlobal(source->mapToGlobal(pos.toPoint()));
}

bool isTextInput(const QObject* object)
{
    return object->inherits("QLineEdit") || object->inherits("QPlainTextEdit") || object->inherits("QTextEdit");
}

} // namespace

QList<QWidget*> CMainWindow::previewViewports() const
{
    const Ui::QovClass& ui = *m_ui;
    return {ui.graphicsViewSingle->viewport(), ui.graphicsViewDoubledBefore->viewport(),
            ui.graphicsViewDoubledAfter->viewport(), ui.splittedPicture->beforePane(), ui.splittedPicture->afterPane()};
}

std::optional<QPointF> CMainWindow::imagePointAt(const QWidget* viewport, const QPoint& pos) const
{
    if (!m_engine || !hasImage())
        return std::nullopt;
    const QGraphicsView* view = viewBehind(*m_ui, viewport);
    ASSERT_X_RETURN_VALUE(view, "Not a preview viewport", std::nullopt);
    // The scenes hold the full-size output picture; the engine reads colours
    // from its input picture, before turning and cropping.
    const QPointF scenePos = view->mapToScene(positionIn(view->viewport(), viewport, pos));
    const QList<QPointF> projected = m_engine->projectPointCoordinates({scenePos}, Qov::kOutputImage, Qov::kInputImage,
                                                                       0);
    ASSERT_X_RETURN_VALUE(!projected.isEmpty(), "Projection failed", std::nullopt);
    return projected.first();
}

bool CMainWindow::handleKeyEvent(QObject* watched, QKeyEvent* event)
{
    // A key reaches the filter on the window object and on the widget: the
    // widget's turn decides. Typing is never a command.
    if (watched->isWindowType() || isTextInput(watched) || QApplication::activeWindow() != this)
        return false;
    const bool press = event->type() == QEvent::KeyPress;
    switch (event->key()) {
    case Qt::Key_Space:
        // A press during a drag leaves the drag as it is; a release always ends the hand.
        if (event->isAutoRepeat() || (press && QApplication::mouseButtons() != Qt::NoButton))
            return true;
        m_spacePanActive = press;
        updateViewsCursor();
        event->accept();
        return true;
    case Qt::Key_Escape:
        if (!press)
            return false;
        if (m_pickerMode == PickerMode::None)
            return cancelCanvasTool();
        stopPicking();
        return true;
    default:
        return false;
    }
}

bool CMainWindow::handleViewEvent(QWidget* viewport, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        return onViewMousePress(viewport, static_cast<QMouseEvent*>(event));
    case QEvent::MouseMove:
        if (brushMouseMove(viewport, static_cast<QMouseEvent*>(event)))
            return true;
        onViewMouseMove(static_cast<QMouseEvent*>(event));
        return false;
    case QEvent::MouseButtonRelease:
        if (brushMouseRelease(viewport, static_cast<QMouseEvent*>(event)))
            return true;
        onViewMouseRelease(static_cast<QMouseEvent*>(event));
        return false;
    case QEvent::MouseButtonDblClick:
        return onViewDoubleClick(viewport, static_cast<QMouseEvent*>(event));
    case QEvent::Wheel:
        onViewWheel(viewport, static_cast<QWheelEvent*>(event));
        return true;
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* drag = static_cast<QDragMoveEvent*>(event);
        if (acceptsDrops() && !SDroppedFiles::localPaths(drag->mimeData()).isEmpty()) {
            // Copy, never move: the files stay where they are.
            drag->setDropAction(Qt::CopyAction);
            drag->accept();
        } else {
            drag->ignore();
        }
        return true;
    }
    case QEvent::DragLeave:
        event->accept();
        return true;
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        const QStringList paths = SDroppedFiles::localPaths(drop->mimeData());
        if (!acceptsDrops() || paths.isEmpty()) {
            drop->ignore();
            return true;
        }
        drop->setDropAction(Qt::CopyAction);
        drop->accept();
        // After the drag has ended: the answer may ask the user.
        QMetaObject::invokeMethod(
            this, [this, paths] { onDrop(paths); }, Qt::QueuedConnection);
        return true;
    }
    default:
        return false;
    }
}

bool CMainWindow::onViewMousePress(QWidget* viewport, QMouseEvent* event)
{
    if (event->buttons() == Qt::MiddleButton && hasImage()) {
        pressCompareButton(true);
        return true;
    }
    // A picker takes the click before the mask brush: it was chosen last.
    if (m_pickerMode == PickerMode::None && brushMousePress(viewport, event))
        return true;
    if (event->button() != Qt::LeftButton || !hasImage() || canvasToolTakesPress(viewport, event))
        return false;
    if (m_spacePanActive || m_pickerMode == PickerMode::None) {
        m_panPressPos = event->position().toPoint();
        updateViewsCursor();
        return true;
    }
    const std::optional<QPointF> point = imagePointAt(viewport, event->position().toPoint());
    if (!point)
        return true;
    if (m_pickerMode == PickerMode::Luminosity)
        emit luminosityPicked(*point);
    else
        emit colorPicked(*point);
    return true;
}

void CMainWindow::onViewMouseMove(QMouseEvent* event)
{
    if (!m_panPressPos || !(event->buttons() & Qt::LeftButton))
        return;
    const QPoint pos = event->position().toPoint();
    scrollViewsBy(pos - *m_panPressPos);
    m_panPressPos = pos;
}

void CMainWindow::onViewMouseRelease(QMouseEvent* event)
{
    if (event->button() == Qt::MiddleButton && isCompareButtonPressed())
        pressCompareButton(false);
    if (event->button() != Qt::LeftButton || !m_panPressPos)
        return;
    m_panPressPos.reset();
    scheduleHiResRegion();
    updateViewsCursor();
}

void CMainWindow::scrollViewsBy(const QPoint& delta)
{
    if (delta.isNull())
        return;
    Ui::QovClass& ui = *m_ui;
    for (QGraphicsView* view : std::initializer_list<QGraphicsView*>{
             ui.graphicsViewSingle, ui.graphicsViewDoubledBefore, ui.graphicsViewDoubledAfter}) {
        view->horizontalScrollBar()->setValue(view->horizontalScrollBar()->value() - delta.x());
        view->verticalScrollBar()->setValue(view->verticalScrollBar()->value() - delta.y());
    }
    ui.splittedPicture->scrollBy(delta.x(), delta.y());
}

void CMainWindow::scrollViewsToRatio(const QPointF& ratio)
{
    Ui::QovClass& ui = *m_ui;
    for (QGraphicsView* view : std::initializer_list<QGraphicsView*>{
             ui.graphicsViewSingle, ui.graphicsViewDoubledBefore, ui.graphicsViewDoubledAfter}) {
        QScrollBar* h = view->horizontalScrollBar();
        QScrollBar* v = view->verticalScrollBar();
        h->setValue(h->minimum() + qRound((h->maximum() - h->minimum()) * ratio.x()));
        v->setValue(v->minimum() + qRound((v->maximum() - v->minimum()) * ratio.y()));
    }
    ui.splittedPicture->scrollToRatio(ratio.x(), ratio.y());
}

bool CMainWindow::onViewDoubleClick(QWidget* viewport, QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || m_afterPixmap.isNull())
        return false;
    CZoomController& zoom = CZoomController::instance();
    const QGraphicsView* view = currentReferenceView(*m_ui);
    const QSizeF oldPicture = scaledPictureSize(view);
    const QPointF oldCentre(horizontalScrollRatio(view), verticalScrollRatio(view));
    const double was = zoom.currentZoom();
    if (isFuzzyEqual(was, zoom.currentFitToViewZoom())) {
        // From the fitted picture to one's own zoom, the clicked point in the middle.
        zoom.onPrev();
        const QPoint pos = positionIn(view->viewport(), viewport, event->position());
        scrollViewsToRatio(
            ViewMath::pointToRange(pos, oldPicture, view->viewport()->size(), oldCentre, scaledPictureSize(view)));
    } else {
        zoom.onFit();
    }
    showZoomCursor(viewport, zoom.currentZoom() > was);
    event->accept();
    return true;
}

void CMainWindow::onViewWheel(QWidget* viewport, QWheelEvent* event)
{
    event->accept();
    if (m_afterPixmap.isNull())
        return;
    const QGraphicsView* view = currentReferenceView(*m_ui);
    const QSizeF oldPicture = scaledPictureSize(view);
    const QPointF oldCentre(horizontalScrollRatio(view), verticalScrollRatio(view));
    if (!CZoomController::instance().onScrollEvent(event->angleDelta().y()))
        return;
    // The picture point under the cursor stays under it.
    const QPoint mouse = positionIn(view->viewport(), viewport, event->position());
    scrollViewsToRatio(
        ViewMath::wheelZoomProportion(mouse, oldPicture, view->viewport()->size(), oldCentre, scaledPictureSize(view)));
    showZoomValue();
}

bool CMainWindow::acceptsDrops() const
{
    // The host decides what the window shows; a busy engine takes nothing new.
    return !isHostMode() && !m_holdCommands
           && !(m_engine && m_engine->isProcessingActive(ProcessingTypes(ImageProcessing)));
}

void CMainWindow::onDrop(const QStringList& paths)
{
    const SDroppedFiles dropped = SDroppedFiles::sort(paths);
    if (dropped.isEmpty()) {
        showWarning(paths.size() == 1 ? MainWindowTexts::notLoadableFileText(paths.first())
                                      : MainWindowTexts::unsupportedFileText());
        return;
    }
    if (!dropped.folders.isEmpty() && hasFileBrowserPage()) {
        onClose(dropped.folders.first());
        return;
    }
    if (dropped.folders.isEmpty() && dropped.images.size() > 1 && hasBatchProcessing()) {
        // The batch names each file it refuses, with its reason.
        startBatchProcessing(dropped.images + dropped.refused);
        return;
    }
    if (!dropped.folders.isEmpty() || dropped.images.size() > 1) {
        // The file browser or batch processing is not part of this window yet.
        QOV_ztnv7::CMessageBox::information(
            this, MainWindowTexts::productTitle(),
            tr("Browsing folders and processing several images at once are not available in this version. "
               "Drop a single image to open it."));
        return;
    }
    if (dropped.images.size() == 1) {
        onOpen(dropped.images.first());
        return;
    }
    CPresetController::instance().doImportPresets(dropped.presets);
    setExportAllPresetsEnabled(CPresetUtils::hasCustomPresets());
}
