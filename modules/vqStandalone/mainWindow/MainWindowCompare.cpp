// Comparing the after picture with the before one: the view cycle (single,
// side by side, split) and the compare command held on its button or Ctrl+D.

#include "MainWindow.h"

#include "ui_QovMainWindow.h"

#include <graphicScene/graphicScene.h>
#include <linkButtons/buttonStateIcons.h>
#include <linkButtons/vq5ToolButton.h>
#include <loggerSupport/qovLog.h>
#include <processEngine/ProcessEngine.h>
#include <snapshot/SnapshotButton.h>
#include <vqZoomController/ZoomController.h>

#include <QKeyEvent>
#include <QScrollBar>

namespace {

// What the view-switch button offers from a mode: the text names the next mode.
struct SwitchViewLook
{
    const char* toolTip;
    const char* icon;
};

SwitchViewLook switchViewLook(int mode, bool toolOpen)
{
    switch (mode) {
    case CMainWindow::PageDoubled:
        // With a tool open the split view is not offered: back to single.
        if (toolOpen)
            return {QT_TRANSLATE_NOOP("CMainWindow", "Show Single"), "preview-single"};
        return {QT_TRANSLATE_NOOP("CMainWindow", "Show Splitted"), "preview-split"};
    case CMainWindow::PageSplit:
        return {QT_TRANSLATE_NOOP("CMainWindow", "Show Single"), "preview-single"};
    default:
        return {QT_TRANSLATE_NOOP("CMainWindow", "Show Doubled"), "preview-side"};
    }
}

QPoint scrollPosition(const QGraphicsView* view)
{
    return {view->horizontalScrollBar()->value(), view->verticalScrollBar()->value()};
}

void scrollTo(QGraphicsView* view, const QPoint& position)
{
    view->horizontalScrollBar()->setValue(position.x());
    view->verticalScrollBar()->setValue(position.y());
}

QString toolBarIcon(const char* name, const char* state)
{
    return QStringLiteral(":/icons/toolBar/%1-%2.svg").arg(QLatin1String(name), QLatin1String(state));
}

} // namespace

int CMainWindow::currentView() const
{
    return m_ui->stackedWidget->currentIndex();
}

void CMainWindow::showDoubleView()
{
    ASSERT_X(false, "you cannot be here");
}

int CMainWindow::nextViewMode(int mode, bool toolOpen)
{
    switch (mode) {
    case PageSingle:
        return PageDoubled;
    case PageDoubled:
        return toolOpen ? PageSingle : PageSplit;
    default:
        return PageSingle;
    }
}

void CMainWindow::onActionChangeView()
{
    // An open tool never shows in the split view (it gave way when the tool opened).
    ASSERT_X(!(isCorrectionToolActive() && currentView() == PageSplit), "A tool is open over the split view");
    const int next = nextViewMode(currentView(), isCorrectionToolActive());
    m_ui->stackedWidget->setCurrentIndex(next);
    CZoomController::instance().setCurrentViewGroup(next);
    updateSwitchViewButton(true);
    scheduleHiResRegion();
}

void CMainWindow::updateSwitchViewButton(bool enabled)
{
    QAction* action = m_ui->actionChangeView;
    if (!m_switchViewButton && m_toolBarWidget) {
        const auto buttons = m_toolBarWidget->findChildren<CVQ5ToolButton*>();
        for (CVQ5ToolButton* button : buttons) {
            if (button->defaultAction() == action) {
                m_switchViewButton = button;
                break;
            }
        }
    }
    action->setEnabled(enabled);
    const SwitchViewLook look = switchViewLook(currentView(), isCorrectionToolActive());
    action->setToolTip(
        QStringLiteral("%1 (%2)").arg(tr(look.toolTip), action->shortcut().toString(QKeySequence::PortableText)));
    ASSERT_X_RETURN(m_switchViewButton, "The tool bar has no view-switch button");
    setButtonStateIcons(m_switchViewButton, toolBarIcon(look.icon, "default"), toolBarIcon(look.icon, "hover"), {},
                        toolBarIcon(look.icon, "onpressed"));
}

void CMainWindow::pressCompareButton(bool press)
{
    ASSERT_X_RETURN(m_snapshotButton, "The window has no compare button");
    m_snapshotButton->setCompareButtonDown(press);
}

bool CMainWindow::isCompareButtonPressed() const
{
    ASSERT_X_RETURN_VALUE(m_snapshotButton, "The window has no compare button", false);
    return m_snapshotButton->isCompareButtonDown();
}

void CMainWindow::onCompareActionActivated()
{
    QAction* createPreset = m_ui->actionCreatePreset;
    setSnapshotCommandsEnabled(false);
    createPreset->setEnabled(false);
    createPreset->setToolTip(tr("You cannot save a preset in this mode"));
    // Nothing differs from the reference: the after picture is the before one.
    if (m_engine && m_engine->areParametersEquivalent(m_engine->getBeforeParameters(), m_engine->getAfterParameters()))
        return;
    keepScrollPositions();
    showBeforeImage(true);
}

void CMainWindow::onCompareActionDeactivated()
{
    // An open correction tool keeps these commands as it set them.
    if (!isCorrectionToolActive()) {
        QAction* createPreset = m_ui->actionCreatePreset;
        setSnapshotCommandsEnabled(true);
        createPreset->setEnabled(true);
        createPreset->setToolTip(QStringLiteral("%1 (%2)").arg(
            tr("Create a preset using current settings"), createPreset->shortcut().toString(QKeySequence::NativeText)));
    }
    if (!m_showingBefore)
        return;
    showBeforeImage(false);
    restoreScrollPositions();
}

void CMainWindow::setSnapshotCommandsEnabled(bool enabled)
{
    ASSERT_X_RETURN(m_snapshotButton, "The window has no compare button");
    m_snapshotButton->takeSnapshotAction()->setEnabled(enabled);
    m_snapshotButton->changeReferenceAction()->setEnabled(enabled);
}

void CMainWindow::keepScrollPositions()
{
    Ui::QovClass& ui = *m_ui;
    m_keptSingleScroll = scrollPosition(ui.graphicsViewSingle);
    m_keptDoubledScroll = scrollPosition(ui.graphicsViewDoubledAfter);
    m_keptSplitScroll = scrollPosition(ui.splittedPicture->afterView());
}

void CMainWindow::restoreScrollPositions()
{
    Ui::QovClass& ui = *m_ui;
    scrollTo(ui.graphicsViewSingle, m_keptSingleScroll);
    scrollTo(ui.graphicsViewDoubledAfter, m_keptDoubledScroll);
    scrollTo(ui.splittedPicture->afterView(), m_keptSplitScroll);
    updateNavigators();
}

void CMainWindow::showBeforeImage(bool show)
{
    if (m_showingBefore == show)
        return;
    m_showingBefore = show;
    // The views that show the after picture take the before one meanwhile;
    // the side-by-side before view shows it anyway.
    CGraphicScene* scene = show ? m_beforeScene : m_afterScene;
    Ui::QovClass& ui = *m_ui;
    ui.graphicsViewSingle->setScene(scene);
    ui.graphicsViewDoubledAfter->setScene(scene);
    ui.splittedPicture->setAfterScene(scene);
    // A fitted single view fits the picture it shows.
    CZoomController::instance().setFitToBeforePicture(show);
    if (show) {
        // The before picture shows the region the after one showed; one of
        // another size (a crop) shows the place the before view shows.
        scrollTo(ui.graphicsViewSingle, m_keptSingleScroll);
        const QSizeF beforeSize = m_beforeScene->sceneRect().size();
        const QSizeF afterSize = m_afterScene->sceneRect().size();
        if (!qFuzzyCompare(beforeSize.width(), afterSize.width())
            || !qFuzzyCompare(beforeSize.height(), afterSize.height()))
            scrollTo(ui.graphicsViewDoubledAfter, scrollPosition(ui.graphicsViewDoubledBefore));
        else
            scrollTo(ui.graphicsViewDoubledAfter, m_keptDoubledScroll);
        ui.splittedPicture->syncScrollBars(true);
    }
    // The histograms follow the picture shown.
    updateHistograms();
    scheduleHiResRegion();
}

bool CMainWindow::isBeforeImageShown() const
{
    return m_showingBefore;
}

bool CMainWindow::keyboardShortcutShowsBeforeImage(QEvent* event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_D)
        return false;
    const bool press = event->type() == QEvent::KeyPress;
    // Releasing D ends the comparison with or without Ctrl still held; other
    // releases of D (typing) pass.
    if (press ? !key->modifiers().testFlag(Qt::ControlModifier) : !m_compareByShortcut)
        return false;
    if (!key->isAutoRepeat()) {
        m_compareByShortcut = press;
        pressCompareButton(press);
    }
    event->accept();
    return true;
}
