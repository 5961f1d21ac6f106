// The preview loop: the engine's low-resolution before and after pictures
// go to the two scenes, the first one of a photo fits the view, every zoom
// or scroll asks for the sharp region of what is shown 100 ms later, and a
// quarter turn shows the turned picture at once and becomes one undo step.

#include "MainWindow.h"
#include "MaskBrushLink.h"

#include "MainWindowImageInitializer.h"
#include "mainWindowTexts.h"
#include "ui_QovMainWindow.h"

#include <FilmStrip/FilmWidget.h>
#include <correctionEngine/CEutils.h>
#include <correctionEngine/ImageOrientation.h>
#include <graphicScene/graphicScene.h>
#include <keys/correctionEngineKeys.h>
#include <keys/processingIds.h>
#include <loggerSupport/qovLog.h>
#include <processEngine/ProcessEngine.h>
#include <snapshot/SnapshotWidget.h>
#include <undo/CustomUndoCommands.h>
#include <undo/UndoController.h>
#include <utilsWidgets/widgets/messageBox.h>
#include <previewViews/SplittedPicture.h>
#include <pushButtons/sideBySideRotateWidget.h>
#include <utilsWidgets/widgets/progressPainter.h>
#include <vqCorrection/CorrectionHost.h>
#include <vqZoomController/ZoomController.h>

#include <QGridLayout>
#include <QScrollBar>

#include <array>

void CMainWindow::onRotateViews()
{
    const auto next = m_ui->rotateViewsWidget->orientation() == Qt::Horizontal ? Qt::Vertical : Qt::Horizontal;
    layOutDoubledViews(next);
    // The views have their new sizes now: a fitted picture is fitted into
    // them again (a portrait stacked shows whole); a zoom of one's own stays.
    m_ui->gridLayout->activate();
    onPreviewAreaSizeChanged();
    m_ui->stackedWidget->update();
}

void CMainWindow::layOutDoubledViews(Qt::Orientation orientation)
{
    Ui::QovClass& ui = *m_ui;
    QGridLayout* grid = ui.gridLayout;
    QWidget* before = ui.graphicsViewDoubledBefore;
    QWidget* after = ui.graphicsViewDoubledAfter;
    CSideBySidePictureRotateWidget* button = ui.rotateViewsWidget;
    button->hide();
    for (QWidget* widget : {before, after, static_cast<QWidget*>(button)})
        grid->removeWidget(widget);
    // The views share the room equally; the button keeps its own size.
    const bool sideBySide = orientation == Qt::Horizontal;
    for (int i = 0; i < 3; ++i) {
        grid->setColumnStretch(i, 0);
        grid->setRowStretch(i, 0);
    }
    grid->addWidget(before, 0, 0);
    grid->addWidget(button, sideBySide ? 0 : 1, sideBySide ? 1 : 0);
    grid->addWidget(after, sideBySide ? 0 : 2, sideBySide ? 2 : 0);
    grid->setColumnStretch(0, 1);
    grid->setRowStretch(0, 1);
    grid->setColumnStretch(sideBySide ? 2 : 0, 1);
    grid->setRowStretch(sideBySide ? 0 : 2, 1);
    // The views' own orientation codes: 1 side by side, 2 one above the other.
    const int code = sideBySide ? 1 : 2;
    ui.graphicsViewDoubledBefore->setOrientation(code);
    ui.graphicsViewDoubledAfter->setOrientation(code);
    button->setOrientation(orientation);
    button->show();
}

void CMainWindow::onStartImageProcessing()
{
    // A render that takes a while shows the busy indicator over the preview;
    // a quick one never flashes it.
    if (isFileBrowserShown())
        return;
    m_progressPainter->moveToCenter(0);
    m_progressPainter->onStartProgress(true);
}

void CMainWindow::onStopImageProcessing()
{
    m_progressPainter->onStopProgress(true);
    // A render that ends with changes made them the user's own: closing a
    // host's run asks about them from now on.
    if (hasImage() && CUndoController::instance().isPictureChanged())
        m_pictureEditedInThisRun = true;
    // The engine's parameters are settled now (an undone crop among them).
    if (hasImage())
        updateStripPreviewGeometry();
}

void CMainWindow::onLowResImagesRendered(const QPixmap& before, const QSize& beforeSize, const QPixmap& after,
                                         const QSize& afterSize)
{
    if (before.isNull() && after.isNull())
        return;
    if (!before.isNull()) {
        m_beforePixmap = before;
        m_beforeScene->onLowResImageRendered(before, beforeSize);
        if (!m_stripPreviewSet) {
            // The strip's tiles show the photo as opened until their own renders come.
            m_stripPreviewSet = true;
            m_filmWidget->resetRotation();
            m_filmWidget->setPreviewImage(before);
            // The fixed snapshots start from the photo as opened ("No
            // correction" is the reference); the engine renders both, so
            // "Auto-corrected" shows its own look.
            if (m_snapshotWidget && m_snapshotWidget->resetWithInitialImage(before) && m_engine) {
                m_engine->createImageForSnapshot(CorrectionToolIds::kNoCorrectionSnapshot);
                m_engine->createImageForSnapshot(CorrectionToolIds::kAutoCorrectionSnapshot);
            }
            // The panel and strip take the photo's start; the undo history
            // starts from it.
            if (const std::unique_ptr<CMainWindowImageInitializer> initializer = std::move(m_imageInitializer)) {
                initializer->applyOnOpen(m_settingsWidget, m_filmWidget);
                if (initializer->appliesNothing())
                    m_openedFileShowsState = CUndoController::instance().pictureChangeState();
            }
            // The photo host's picture comes back as the user left it the
            // last time: the state its record keeps, over the fresh start.
            if (launchMode() == LaunchMode::Photoshop && !m_photoshopStateRestored) {
                m_photoshopStateRestored = true;
                restoreWindowStateForPhotoshop();
            }
        }
    }
    if (!after.isNull()) {
        m_afterPixmap = after;
        m_afterScene->onLowResImageRendered(after, afterSize);
        if (!m_initialFitDone)
            applyFirstAfterImage();
        showAfterPictureInNavigators();
        updateHistograms();
        updateStripPreviewGeometry();
        scheduleHiResRegion();
        emit afterPictureShown();
    }
}

void CMainWindow::applyFirstAfterImage()
{
    m_initialFitDone = true;
    CZoomController& zoom = CZoomController::instance();
    zoom.setFitToZoomLimited();
    // Views whose zoom did not change get the scale now.
    onZoomChanged(zoom.currentZoom());
    const QPointF middle = m_afterScene->sceneRect().center();
    m_ui->graphicsViewSingle->centerOn(middle);
    m_ui->graphicsViewDoubledBefore->centerOn(middle);
    m_ui->splittedPicture->scrollToRatio(0.5, 0.5);
    // The photo host's preset list waits for the picture it applies to.
    if (launchMode() == LaunchMode::Photoshop)
        m_filmWidget->setEnabled(true);
    // The benchmark of the start reads this line.
    LOG_I("First preview shown: " << m_openedPath);
    emit firstPreviewShown();
}

void CMainWindow::onThumbnailCreated(const QString& id, const QPixmap& image, quint64 version)
{
    // The base preset's render is only the strip's plain preview: it never
    // resets the snapshots.
    m_filmWidget->setThumbnailImage(id, image, version);
}

void CMainWindow::onHiResRegionRendered(bool before, const QPixmap& image, const QRectF& rect,
                                        const QSize& originalSize)
{
    if (image.isNull()) {
        // A failed render: the last picture stays; only the engine's
        // out-of-memory signal tells the user.
        LOG_W("An empty " << (before ? "before" : "after") << " region arrived; the last picture stays");
        return;
    }
    (before ? m_beforeScene : m_afterScene)->onHiResRegionRendered(image, rect, originalSize);
}

void CMainWindow::onZoomChanged(double zoom)
{
    const double scale = zoom / 100.0;
    if (m_engine)
        m_engine->setZoomFactor(scale);
    setGraphicsViewScale(m_ui->graphicsViewSingle, scale);
    setGraphicsViewScale(m_ui->graphicsViewDoubledBefore, scale);
    setGraphicsViewScale(m_ui->graphicsViewDoubledAfter, scale);
    m_ui->splittedPicture->setZoom(scale);
    scheduleHiResRegion();
}

void CMainWindow::scheduleHiResRegion()
{
    if (m_afterPixmap.isNull())
        return;
    m_hiResRegionTimer.start();
    // Every zoom, scroll and view change moves the navigators' frame.
    updateNavigators();
}

void CMainWindow::onPreviewAreaSizeChanged()
{
    CZoomController& zoom = CZoomController::instance();
    if (!m_afterPixmap.isNull() && zoom.isFitToView())
        zoom.setZoom(zoom.currentFitToViewZoom());
    scheduleHiResRegion();
}

void CMainWindow::onResetAll()
{
    if (m_ui->stackedWidget->currentIndex() != PageSplit)
        return;
    const CSplittedPicture* split = m_ui->splittedPicture;
    const auto scrollState = [](const QGraphicsView* view) {
        return std::array{view->horizontalScrollBar()->value(), view->horizontalScrollBar()->maximum(),
                          view->verticalScrollBar()->value(), view->verticalScrollBar()->maximum()};
    };
    if (scrollState(split->beforeView()) == scrollState(split->afterView()))
        return;
    CZoomController& zoom = CZoomController::instance();
    if (!m_afterPixmap.isNull() && zoom.isFitToView())
        zoom.setZoom(zoom.currentFitToViewZoom());
}

void CMainWindow::doUpdateHiResRegion()
{
    if (!m_engine || !m_engine->isPictureLoaded())
        return;
    if (m_engine->isProcessingActive(ProcessingTypes(ImageProcessing))) {
        // Ask again once the engine is free.
        m_hiResRegionTimer.start();
        return;
    }
    const double scale = m_engine->zoomFactor();
    if (!(scale > 0 && scale <= 16))
        return;
    Ui::QovClass& ui = *m_ui;
    QRectF afterRegion;
    switch (ui.stackedWidget->currentIndex()) {
    case PageSingle:
        afterRegion = ui.graphicsViewSingle->getHiResRectForProcessing(scale);
        break;
    case PageSplit:
        m_engine->processHiResImage(true, ui.splittedPicture->getHiResRectForProcessing(true, scale));
        afterRegion = ui.splittedPicture->getHiResRectForProcessing(false, scale);
        break;
    default:
        m_engine->processHiResImage(true, ui.graphicsViewDoubledBefore->getHiResRectForProcessing(scale));
        afterRegion = ui.graphicsViewDoubledAfter->getHiResRectForProcessing(scale);
        break;
    }
    m_engine->processHiResImage(false, afterRegion);
    if (m_maskBrush)
        m_maskBrush->showMaskRegion(afterRegion, scale);
}

void CMainWindow::onZoomPlusManual()
{
    if (m_afterPixmap.isNull() || isFileBrowserShown())
        return;
    CZoomController::instance().onZoomPlus();
    showZoomValue();
}

void CMainWindow::onZoomMinusManual()
{
    if (m_afterPixmap.isNull() || isFileBrowserShown())
        return;
    CZoomController::instance().onZoomMinus();
    showZoomValue();
}

void CMainWindow::onFitManual()
{
    if (m_afterPixmap.isNull() || isFileBrowserShown())
        return;
    CZoomController::instance().onFit();
    showZoomValue();
}

void CMainWindow::onDefaultManual()
{
    if (m_afterPixmap.isNull() || isFileBrowserShown())
        return;
    CZoomController::instance().onDefault();
    showZoomValue();
}

void CMainWindow::showZoomValue()
{
    // The value the user reads is in screen pixels: 100 % shows every pixel.
    const int percent = int(devicePixelRatioF() * CZoomController::instance().currentZoom());
    m_zoomPainter->showZoom(QString::number(percent), zoomOverlayTop());
}

int CMainWindow::zoomOverlayTop() const
{
    const int toolBar = m_toolBarWidget && m_toolBarWidget->isVisible() ? m_toolBarWidget->height() : 0;
    return std::max(12, toolBar);
}

void CMainWindow::onRotateRight()
{
    if (!hasImage() || m_holdCommands)
        return;
    m_rotationInProgress = true;
    if (!m_engine->rotateImageFromCurrentState(RotateClockwise))
        m_rotationInProgress = false;
    stepBackPresetInfo();
}

void CMainWindow::updateStripPreviewGeometry()
{
    if (!m_engine)
        return;
    // The strip's tiles show the picture as cropped and levelled; while a
    // tool edits one of the two, the tiles keep its last applied value.
    const QUuid tool = CorrectionHost::instance().currentCorrectionUuid();
    // While the crop tool works the tiles keep its base (the last applied
    // crop); otherwise they follow the picture's current crop, undone or not.
    const QRectF crop = CeUtils::qovCropToQRectF(m_engine->getCropRect(true, tool == CorrectionToolIds::kCrop));
    const Qov::Dictionary after = m_engine->getAfterParameters();
    const Qov::Value& horizon = after.GetValueForKey(CorrectionEngineKeys::kKeystoningHorizon.stdString());
    const double angle = horizon.IsValid() ? horizon.AsDouble() : 0.0;
    if (tool == CorrectionToolIds::kCrop)
        m_filmWidget->setPreviewGeometry(crop, m_filmWidget->previewRatio());
    else if (tool == CorrectionToolIds::kHorizon)
        m_filmWidget->setPreviewGeometry(m_filmWidget->previewRect(), angle);
    else
        m_filmWidget->setPreviewGeometry(crop, angle);
}

void CMainWindow::onRotationChanged(ImageOrientation orientation)
{
    m_filmWidget->setRotation(orientation.value());
    updateStripPreviewGeometry();
    if (m_snapshotWidget && m_snapshotWidget->isVisible())
        onShowSnapshot();
    CorrectionHost::instance().setRotation(orientation.value());
    if (m_rotationInProgress) {
        // Only the user's quarter turn is a step; undo, redo and opening
        // turn the picture without one.
        m_rotationInProgress = false;
        CUndoController::instance().pushUndoCommand(
            new CCECustomUndoCommand(tr("Rotate"), CorrectionEngineKeys::kOutputOrientation,
                                     Qov::Value(static_cast<int32_t>(orientation.angle()))));
        showQuarterTurnAtOnce();
    }
}

void CMainWindow::showQuarterTurnAtOnce()
{
    // The user sees the turn before the engine's render of it: the pictures
    // shown turn a quarter to the right, and the sharp regions of the
    // picture as it was go.
    const QTransform quarter = QTransform().rotate(90);
    const QList<QPair<QPixmap*, CGraphicScene*>> sides = {{&m_beforePixmap, m_beforeScene},
                                                          {&m_afterPixmap, m_afterScene}};
    for (const auto& [pixmap, scene] : sides) {
        scene->removeHiResItem();
        if (pixmap->isNull())
            continue;
        *pixmap = pixmap->transformed(quarter);
        scene->onLowResImageRendered(*pixmap, QSize(-1, -1));
    }
    if (!m_afterPixmap.isNull()) {
        showAfterPictureInNavigators();
        updateNavigators();
    }
}

void CMainWindow::showOutOfMemoryMessage()
{
    QOV_ztnv7::CMessageBox::critical(nullptr, tr("Error"), tr("Out of memory. Program will be closed."));
}

void CMainWindow::onProcessingError(int errorCode)
{
    m_rotationInProgress = false;
    LOG_W("The engine reported processing error " << errorCode << "; the last picture stays");
}
