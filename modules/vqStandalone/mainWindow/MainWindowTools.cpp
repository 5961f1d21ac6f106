// The white-balance picker and the on-canvas tools as the window hosts them.
// The settings panel switches picking on and off (IColorPickerHost); while
// it is on, a left click on the preview picks (MainWindowEvents.cpp) and the
// views show the picker cursor. The on-canvas tools (crop, straighten, the
// vignetting centres) are not part of this window yet: their commands are
// disabled and say so, and no tool ever becomes current.

#include "MainWindow.h"

#include "ui_QovMainWindow.h"

#include <loggerSupport/qovLog.h>
#include <previewViews/SplittedPicture.h>
#include <settingWidget/SettingsWidget.h>

#include <QIcon>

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

} // namespace

void CMainWindow::initTools()
{
    m_settingsWidget->setColorPickerHost(this);
    m_settingsWidget->setCorrectionToolHost(this);
    connect(this, &CMainWindow::colorPicked, m_settingsWidget, &CSettingsWidget::onWhiteBalanceColorPicked);

    Ui::QovClass& ui = *m_ui;
    for (QAction* action : {ui.actionCrop, ui.actionHorizon}) {
        const QString name = action->toolTip().isEmpty() ? action->text() : action->toolTip();
        action->setEnabled(false);
        action->setToolTip(tr("%1 (not available in this version)").arg(name));
    }
    m_settingsWidget->enableVignettingTool(false);
    m_settingsWidget->enableVignettingBlurTool(false);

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
    const PickerMode mode = active ? PickerMode::WhiteBalance : PickerMode::None;
    if (mode == m_pickerMode)
        return;
    m_pickerMode = mode;
    updateViewsCursor();
    m_settingsWidget->onMouseCorrectionChanged(static_cast<int>(mode));
}

void CMainWindow::stopPicking()
{
    if (m_pickerMode == PickerMode::None)
        return;
    // The panel releases its picker button, which comes back here.
    m_settingsWidget->stopColorPicking();
    setWhiteBalancePicking(false);
}

void CMainWindow::startTool(ETool tool)
{
    LOG_W("The on-canvas tool " << static_cast<int>(tool) << " is not available in this window");
}

void CMainWindow::applyCurrentTool()
{
    // No tool is ever current: there is nothing to apply.
}

ICorrectionToolHost::ETool CMainWindow::currentTool() const
{
    return ETool::None;
}

void CMainWindow::updateViewsCursor()
{
    static const QCursor hand = viewCursor("hand");
    static const QCursor dragging = viewCursor("draging");
    static const QCursor picker = pickerCursor();
    const bool panning = m_spacePanActive || m_pickerMode == PickerMode::None;
    const QCursor& cursor = !panning ? picker : (m_panPressPos ? dragging : hand);
    Ui::QovClass& ui = *m_ui;
    // The views' own scene items never take the mouse: no on-canvas tool.
    for (QGraphicsView* view : std::initializer_list<QGraphicsView*>{
             ui.graphicsViewSingle, ui.graphicsViewDoubledBefore, ui.graphicsViewDoubledAfter})
        view->setInteractive(false);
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
