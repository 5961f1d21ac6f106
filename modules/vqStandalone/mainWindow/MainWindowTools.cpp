// The white-balance and mask-range pickers and the on-canvas tools as the
// window hosts them. The settings panel switches picking on and off
// (IColorPickerHost); while it is on, a left click on the preview picks
// (MainWindowEvents.cpp), even over the mask brush, and the views show the
// picker cursor; Escape ends it. The on-canvas tools (crop, straighten, the
// vignetting centres) live in the correction host: the window gives them its
// picture's scene and engine, a tool bar above the picture and its commands.

#include "CanvasToolBar.h"
#include "MainWindow.h"
#include "MaskBrushLink.h"

#include "ui_QovMainWindow.h"

#include <FilmStrip/FilmWidget.h>
#include <graphicScene/graphicScene.h>
#include <keys/processingIds.h>
#include <loggerSupport/qovLog.h>
#include <luminosityMask/LuminosityWidget.h>
#include <luminosityMask/MaskCorrection.h>
#include <previewViews/SplittedPicture.h>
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
constexpr int kZoomCursorMs = 300;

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

void CMainWindow::initTools()
{
    m_settingsWidget->setColorPickerHost(this);
    m_settingsWidget->setCorrectionToolHost(this);
    connect(this, &CMainWindow::colorPicked, m_settingsWidget, &CSettingsWidget::onWhiteBalanceColorPicked);
    connect(this, &CMainWindow::luminosityPicked, m_settingsWidget, &CSettingsWidget::onLuminosityPicked);

    initCanvasTools();

    // Files dropped on the picture reach the window's event filter.
    const QList<QWidget*> viewports = previewViewports();
    for (QWidget* viewport : viewports)
        viewport->setAcceptDrops(true);

    m_zoomCursorTimer.setSingleShot(true);
    m_zoomCursorTimer.setInterval(kZoomCursorMs);
    connect(&m_zoomCursorTimer, &QTimer::timeout, this, &CMainWindow::onDoubleClickCursorTimeout);
    updateViewsCursor();
}

void CMainWindow::setWhiteBalancePicking(bool active)
{
    setPickerMode(PickerMode::WhiteBalance, active);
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

void CMainWindow::initCanvasTools()
{
    CorrectionHost& host = CorrectionHost::instance();
    m_canvasToolBar = new CCanvasToolBar(m_ui->previewWidget);
    auto* previewLayout = qobject_cast<QBoxLayout*>(m_ui->previewWidget->layout());
    ASSERT_X_RETURN(previewLayout, "The preview has no box layout");
    previewLayout->insertWidget(0, m_canvasToolBar);
    host.setToolBarContainer(m_canvasToolBar, m_canvasToolBar->paneContainer());
    host.setEditingArea(m_ui->previewWidget);
    connect(m_canvasToolBar, &CCanvasToolBar::applyClicked, &host, &CorrectionHost::onApplyed);
    connect(m_canvasToolBar, &CCanvasToolBar::cancelClicked, &host, &CorrectionHost::onCanceled);
    connect(m_canvasToolBar, &CCanvasToolBar::resetClicked, &host, &CorrectionHost::onReseted);
    connect(m_canvasToolBar, &CCanvasToolBar::previewClicked, &host, &CorrectionHost::onPreview);
    connect(&host, &CorrectionHost::currentCorrectionChanged, this, &CMainWindow::onCurrentToolChanged);

    auto* maskBrush = new CMaskCorrection;
    auto* horizon = new HorizonCorrection;
    connect(horizon, &HorizonCorrection::horizonChanged, m_settingsWidget,
            &CSettingsWidget::showHidePalettesDeactivationButtons);
    connect(horizon, &HorizonCorrection::horizonChanged, m_settingsWidget, &CSettingsWidget::onHorizonChanged);
    // A crop changes the scene at once (a grown frame moves the picture, a
    // shrunk one cuts it) so that nothing jumps before the re-render.
    auto* crop = new CCropCorrection;
    // The picture's size is about to change: the next size gets a fresh fit.
    const auto freshFit = [] { CZoomController::instance().setFitEnabled(false); };
    connect(crop, &CCropCorrection::cropScene, &CZoomController::instance(), freshFit);
    connect(crop, &CCropCorrection::moveImageToNewPosition, &CZoomController::instance(), freshFit);
    connect(crop, &CCropCorrection::moveImageToNewPosition, m_afterScene, &CGraphicScene::moveImageToNewPosition,
            Qt::UniqueConnection);
    connect(crop, &CCropCorrection::cropScene, m_afterScene, &CGraphicScene::cropScene, Qt::UniqueConnection);
    // A moved vignetting centre is a new look: the strip's tiles follow it.
    auto* vignetting = new VignettingCorrection;
    connect(vignetting, &VignettingCorrection::positionChanged, m_filmWidget, &FilmWidget::settingChanged,
            Qt::UniqueConnection);
    const QList<QPair<CBaseCorrection*, CorrectionFlags>> tools = {
        {crop, HasApply | HasReset},       {horizon, HasApply | HasReset | HasPreview},
        {vignetting, HasApply | HasReset}, {new VignettingBlurCorrection, HasApply | HasReset},
        {maskBrush, HasApply | HasReset},
    };
    for (const auto& [tool, flags] : tools) {
        tool->setScene(m_afterScene);
        if (m_engine)
            tool->setProcessEngine(m_engine);
        host.addCorrection(tool, flags);
    }
    initMaskBrush(maskBrush);
    host.resetAllBeforeOpen();
    CUndoController::instance().addSerializableInterface(&host);
    CPresetController::instance().setCorrectionParamsSource(&host);
    // A preset brings back the tools' places it stored (the vignetting centres).
    connect(m_settingsWidget, &CSettingsWidget::presetParamsApplied, this, [](const StringsMap& params) {
        QVariantHash values;
        for (auto it = params.constBegin(); it != params.constEnd(); ++it)
            values.insert(it.key(), it.value());
        CorrectionHost::instance().setCorrectionParams(values);
    });

    Ui::QovClass& ui = *m_ui;
    connect(ui.actionCrop, &QAction::triggered, this,
            [this](bool on) { switchCanvasTool(CorrectionToolIds::kCrop, on); });
    connect(ui.actionHorizon, &QAction::triggered, this,
            [this](bool on) { switchCanvasTool(CorrectionToolIds::kHorizon, on); });
    // Reset all takes the tools along, inside the panel's one undo step.
    disconnect(ui.actionResetImageSettings, &QAction::triggered, m_settingsWidget, &CSettingsWidget::resetAll);
    connect(ui.actionResetImageSettings, &QAction::triggered, this, [this] {
        {
            const CUndoSuspension noSteps;
            CorrectionHost::instance().onResetAll();
        }
        m_settingsWidget->resetAll();
    });
    updateCanvasToolActions();
}

void CMainWindow::initMaskBrush(CMaskCorrection* tool)
{
    m_maskBrush = std::make_unique<CMaskBrushLink>(tool, m_engine, m_settingsWidget);
    connect(&CorrectionHost::instance(), &CorrectionHost::currentCorrectionChanged, m_maskBrush.get(),
            &CMaskBrushLink::onCurrentToolChanged);
    // The mask's full-resolution region follows the tool in and out.
    connect(&CorrectionHost::instance(), &CorrectionHost::currentCorrectionChanged, this,
            &CMainWindow::scheduleHiResRegion);
    connect(m_maskBrush.get(), &CMaskBrushLink::brushChanged, this, &CMainWindow::updateViewsCursor);
    // The palette's brush button opens and closes the tool.
    connect(m_settingsWidget->luminosityWidget()->brushButton(), &QToolButton::toggled, this, [this](bool on) {
        switchCanvasTool(CorrectionToolIds::kMaskBrush, on);
        // Without a picture the tool does not open: the button follows.
        m_maskBrush->onCurrentToolChanged(CorrectionHost::instance().currentCorrectionUuid());
    });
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
    if (m_canvasToolBar)
        m_canvasToolBar->showButtonsFor(flags);
    if (!uuid.isNull()) {
        // A tool works on the single view: the split view gives way.
        if (currentView() == PageSplit) {
            m_ui->stackedWidget->setCurrentIndex(PageSingle);
            CZoomController::instance().setCurrentViewGroup(PageSingle);
            updateSwitchViewButton(hasImage());
        }
        if (m_snapshotWidget && m_snapshotWidget->isVisible()) {
            m_snapshotWidget->hide();
            onSnapshotHidden();
        }
    }
    updateCanvasToolActions();
    updateViewsCursor();
    if (m_toolActivationListener)
        m_toolActivationListener(!uuid.isNull());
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

    // While a tool is open the picture neither turns nor changes its reference.
    const bool toolOpen = !current.isNull();
    QAction* rotate = ui.actionRotateRight;
    rotate->setEnabled(hasImage() && !toolOpen);
    rotate->setToolTip(toolOpen ? tr("You cannot rotate an image in this mode")
                                : QStringLiteral("%1 (%2)").arg(tr("Rotate Right"),
                                                                rotate->shortcut().toString(QKeySequence::NativeText)));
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
