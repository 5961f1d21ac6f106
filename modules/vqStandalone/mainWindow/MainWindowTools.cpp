// The white-balance and mask-range pickers and the on-canvas tools as the
// window hosts them. The settings panel switches picking on and off (its
// white-balance picker's signal, IColorPickerHost for the mask range); while
// it is on, a left click on the preview picks (MainWindowEvents.cpp), even
// over the mask brush, and the views show the picker cursor; Escape ends it.
// The on-canvas tools (crop, straighten, the vignetting centres) live in the
// correction host: the window gives them its picture's scene and engine, a
// tool bar above the picture and its commands.

#include "CanvasToolBar.h"
#include "MainWindow.h"
#include "MaskBrushLink.h"
#include "saveRules.h"

#include "ui_QovMainWindow.h"

#include <FilmStrip/FilmWidget.h>
#include <graphicScene/graphicScene.h>
#include <keys/processingIds.h>
#include <loggerSupport/qovLog.h>
#include <luminosityMask/LuminosityWidget.h>
#include <luminosityMask/MaskCorrection.h>
#include <previewViews/SplittedPicture.h>
#include <printing/printsender/printManagerProgram.h>
#include <processEngine/ProcessEngine.h>
#include <settingWidget/SettingsWidget.h>
#include <snapshot/SnapshotButton.h>
#include <snapshot/SnapshotWidget.h>
#include <undo/UndoController.h>
#include <vqCorrection/CorrectionHost.h>
#include <vqCrop/CropCorrection.h>
#include <vqCrop/CropGraphicsRect.h>
#include <vqHorizon/HorizonCorrection.h>
#include <vqHorizon/HorizonLine.h>
#include <vqVignetting/VignettingCorrection.h>
#include <vqZoomController/ZoomController.h>

#include <QBoxLayout>
#include <QGraphicsItem>
#include <QIcon>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QToolButton>

namespace {

constexpr int kCursorSize = 32;

QCursor viewCursor(const char* name)
{
    return QCursor(QPixmap(QStringLiteral(":/icons/cursors/%1.png").arg(QLatin1String(name))));
}

// The dropper's tip is its hot spot: the lower left of the picture.
QCursor pickerCursor()
{
    const QPixmap picture = QIcon(QStringLiteral(":/icons/color-picker.svg")).pixmap(kCursorSize, kCursorSize);
    return QCursor(picture, kCursorSize * 5 / 24, kCursorSize * 20 / 24);
}

QUuid toolUuid(ICorrectionToolHost::ETool tool)
{
    switch (tool) {
    case ICorrectionToolHost::ETool::CreativeVignetting:
        return CorrectionToolIds::kArtisticVignettingCenter;
    case ICorrectionToolHost::ETool::BlurVignetting:
        return CorrectionToolIds::kBlurVignettingCenter;
    case ICorrectionToolHost::ETool::None:
        break;
    }
    return {};
}

} // namespace

void CMainWindow::onWhiteBalanceColorPickerClicked(bool checked, const CCEDualString& /*parameter*/)
{
    setPickerMode(PickerMode::WhiteBalance, checked);
}

void CMainWindow::setLuminosityPicking(bool active)
{
    setPickerMode(PickerMode::Luminosity, active);
}

void CMainWindow::setPickerMode(PickerMode kind, bool active)
{
    // Switching off a mode that is not on (the other picker's button was released) changes nothing.
    if (!active && m_pickerMode != kind)
        return;
    const PickerMode mode = active ? kind : PickerMode::None;
    if (mode == m_pickerMode)
        return;
    m_pickerMode = mode;
    updateViewsCursor();
    // The panel releases the other picker's button.
    m_settingsWidget->onMouseCorrectionChanged(static_cast<int>(mode));
}

void CMainWindow::stopPicking()
{
    if (m_pickerMode == PickerMode::None)
        return;
    // The panel releases its picker buttons, which come back here.
    m_settingsWidget->stopColorPicking();
    setPickerMode(m_pickerMode, false);
}

void CMainWindow::releaseCanvasTools()
{
    CorrectionHost& host = CorrectionHost::instance();
    disconnect(&host, nullptr, this, nullptr);
    m_maskBrush.reset();
    CUndoController::instance().removeSerializableInterface(&host);
    CPresetController& presets = CPresetController::instance();
    presets.setCorrectionParamsSource(nullptr);
    host.removeAllCorrections();
}

void CMainWindow::switchCanvasTool(const QUuid& uuid, bool on)
{
    CorrectionHost& host = CorrectionHost::instance();
    if (on && hasImage() && host.currentCorrectionUuid() != uuid)
        host.setCurrentCorrection(uuid);
    else if (!on && host.currentCorrectionUuid() == uuid)
        host.onApplyed();
    updateCanvasToolActions();
}

void CMainWindow::hideCanvasToolBeforeOpen()
{
    CorrectionHost& host = CorrectionHost::instance();
    host.hideCorrectionTools(host.currentCorrectionUuid(), true);
}

void CMainWindow::rebuildCanvasToolItems()
{
    CorrectionHost::instance().resetAllBeforeOpen();
    updateCanvasToolActions();
}

bool CMainWindow::cancelCanvasTool()
{
    CorrectionHost& host = CorrectionHost::instance();
    if (host.currentCorrectionUuid().isNull())
        return false;
    host.onCanceled();
    return true;
}

bool CMainWindow::canvasToolTakesPress(QWidget* viewport, const QMouseEvent* event) const
{
    const CorrectionHost& host = CorrectionHost::instance();
    const QUuid current = host.currentCorrectionUuid();
    if (current.isNull() || m_spacePanActive)
        return false;
    IAbstractCorrection* tool = host.getCorrection(current);
    const QGraphicsItem* group = tool ? tool->itemsGroup() : nullptr;
    const auto* view = qobject_cast<const QGraphicsView*>(viewport->parentWidget());
    if (!group || !view)
        return false;
    const QList<QGraphicsItem*> items = view->items(event->position().toPoint());
    return std::any_of(items.cbegin(), items.cend(), [group](const QGraphicsItem* item) {
        return item->topLevelItem() == group && (item->acceptedMouseButtons() & Qt::LeftButton);
    });
}

void CMainWindow::onCurrentToolChanged(const QUuid& uuid, CorrectionFlags flags)
{
    if (m_canvasToolBar) {
        m_canvasToolBar->showButtonsFor(flags);
        const IAbstractCorrection* tool = uuid.isNull() ? nullptr : CorrectionHost::instance().getCorrection(uuid);
        m_canvasToolBar->showToolIcon(tool ? tool->iconPath() : QString());
    }
    if (!uuid.isNull()) {
        // A tool works on the single view: the split view gives way.
        if (currentView() == PageSplit) {
            m_ui->stackedWidget->setCurrentIndex(PageSingle);
            CZoomController::instance().setCurrentViewGroup(PageSingle);
        }
        if (m_snapshotWidget && m_snapshotWidget->isVisible()) {
            m_snapshotWidget->hide();
            onSnapshotHidden();
        }
        // The tool's bar (Reset, Cancel, Apply) and frame are not to be covered.
        stepBackPresetInfo();
    }
    // The view-switch button names the next mode, which an open tool changes.
    updateSwitchViewButton(hasImage());
    updateCanvasToolActions();
    updateViewsCursor();
}

void CMainWindow::updateCanvasToolActions()
{
    const QUuid current = CorrectionHost::instance().currentCorrectionUuid();
    Ui::QovClass& ui = *m_ui;
    const QList<QPair<QAction*, QUuid>> actions = {{ui.actionCrop, CorrectionToolIds::kCrop},
                                                   {ui.actionHorizon, CorrectionToolIds::kHorizon}};
    for (const auto& [action, uuid] : actions) {
        // The buttons follow the action's changed() signal: only the check
        // state is set quietly.
        action->setEnabled(hasImage());
        const QSignalBlocker blocker(action);
        action->setChecked(current == uuid);
    }
    m_settingsWidget->enableVignettingTool(hasImage());
    m_settingsWidget->enableVignettingBlurTool(hasImage());
    // A centre button stays checked only while its own tool is open, however
    // the tool was closed (the canvas tool bar's Apply, another tool).
    m_settingsWidget->checkVignettingSettingsPanel(current == toolUuid(ETool::CreativeVignetting));
    m_settingsWidget->checkVignettingBlurSettingsPanel(current == toolUuid(ETool::BlurVignetting));

    // While a tool is open the picture neither turns nor changes its reference.
    const bool toolOpen = !current.isNull();
    QAction* rotate = ui.actionRotateRight;
    rotate->setEnabled(hasImage() && !toolOpen);
    rotate->setToolTip(toolOpen ? tr("You cannot rotate an image in this mode")
                                : QStringLiteral("%1 (%2)").arg(tr("Rotate Right"),
                                                                rotate->shortcut().toString(QKeySequence::NativeText)));
    // Nor is it saved under a new name or printed while the tool holds it;
    // the photo hosts have no print command then.
    if (isHostMode()) {
        ui.actionPrint->setVisible(!toolOpen && isPrintManagerInstalled());
    } else {
        ui.actionPrint->setEnabled(hasImage() && !toolOpen);
        updateStandaloneSaveAction(toolOpen);
    }
    if (m_snapshotButton) {
        const QString tip = toolOpen ? tr("You cannot change a reference image in this mode")
                                     : tr("Change reference image");
        for (QAction* action : {m_snapshotButton->takeSnapshotAction(), m_snapshotButton->changeReferenceAction()})
            action->setToolTip(tip);
        if (toolOpen)
            setSnapshotCommandsEnabled(false);
        else if (!m_showingBefore)
            setSnapshotCommandsEnabled(hasImage());
    }
}

void CMainWindow::updateStandaloneSaveAction(bool toolOpen)
{
    if (isHostMode())
        return;
    SaveRules::SaveActionsInput input;
    input.mode = launchMode();
    input.correctionToolActive = toolOpen;
    input.pictureLoaded = hasImage();
    if (m_engine && hasImage()) {
        bool pocket = false;
        bool kind2 = false;
        m_engine->getRawInfo(input.rawOpened, pocket, kind2);
    }
    SaveRules::SaveActionsState state = SaveRules::saveActionsState(input);
    // Nothing open, nothing to save.
    state.saveEnabled = state.saveEnabled && hasImage();
    // Save As too: it is the top bar's first button, which says why it is
    // off. Create preset as well, unless the pressed compare button holds it.
    const bool comparing = m_snapshotButton && m_snapshotButton->isCompareButtonDown();
    SaveRules::applySaveActionsState(state, m_ui->actionSave, m_ui->actionSaveAs,
                                     toolOpen || !comparing ? m_ui->actionCreatePreset : nullptr);
}

void CMainWindow::startTool(ETool tool)
{
    const QUuid uuid = toolUuid(tool);
    ASSERT_X_RETURN(!uuid.isNull(), "No on-canvas tool " << static_cast<int>(tool));
    switchCanvasTool(uuid, true);
}

void CMainWindow::applyCurrentTool()
{
    CorrectionHost::instance().onApplyed();
}

ICorrectionToolHost::ETool CMainWindow::currentTool() const
{
    const QUuid current = CorrectionHost::instance().currentCorrectionUuid();
    for (ETool tool : {ETool::CreativeVignetting, ETool::BlurVignetting}) {
        if (toolUuid(tool) == current)
            return tool;
    }
    return ETool::None;
}

void CMainWindow::setToolActivationListener(std::function<void(bool active)> listener)
{
    m_toolActivationListener = std::move(listener);
}

void CMainWindow::setCorrectionParams(const QHash<QString, QString>& params)
{
    QVariantHash values;
    for (auto it = params.constBegin(); it != params.constEnd(); ++it)
        values.insert(it.key(), it.value());
    CorrectionHost::instance().setCorrectionParams(values);
}

void CMainWindow::updateViewsCursor()
{
    static const QCursor hand = viewCursor("hand");
    static const QCursor dragging = viewCursor("draging");
    static const QCursor picker = pickerCursor();
    const bool panning = m_spacePanActive || m_pickerMode == PickerMode::None;
    const bool painting = !m_spacePanActive && m_pickerMode == PickerMode::None && m_maskBrush && m_maskBrush->brush();
    const QCursor brush = painting ? m_maskBrush->brushCursor() : QCursor();
    const QCursor& cursor = painting ? brush : (!panning ? picker : (m_panPressPos ? dragging : hand));
    Ui::QovClass& ui = *m_ui;
    // The scene items take the mouse only while an on-canvas tool is current.
    const bool toolCurrent = !CorrectionHost::instance().currentCorrectionUuid().isNull();
    for (QGraphicsView* view : std::initializer_list<QGraphicsView*>{
             ui.graphicsViewSingle, ui.graphicsViewDoubledBefore, ui.graphicsViewDoubledAfter})
        view->setInteractive(toolCurrent);
    const QList<QWidget*> viewports = previewViewports();
    for (QWidget* viewport : viewports) {
        // A double click's zoom cursor stays for a moment.
        if (viewport != m_zoomCursorView)
            viewport->setCursor(cursor);
    }
}

void CMainWindow::showZoomCursor(QWidget* viewport, bool zoomedIn)
{
    static const QCursor zoomIn = viewCursor("zoom-in");
    static const QCursor zoomOut = viewCursor("zoom-out");
    m_zoomCursorView = viewport;
    viewport->setCursor(zoomedIn ? zoomIn : zoomOut);
    m_zoomCursorTimer.start();
}

void CMainWindow::onDoubleClickCursorTimeout()
{
    m_zoomCursorView.clear();
    updateViewsCursor();
}
