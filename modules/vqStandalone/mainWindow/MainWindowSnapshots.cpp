// The snapshot strip in the window: opened under the compare control by its
// button, where snapshots are taken (T), renamed, updated, deleted and
// recalled with their undo steps, and where the reference that the before
// picture shows is chosen. The views name the reference.

#include "MainWindow.h"

#include "TopToolBarStates.h"
#include "snapshotPanels.h"
#include "ui_QovMainWindow.h"

#include <loggerSupport/qovLog.h>
#include <processEngine/ProcessEngine.h>
#include <snapshot/SnapshotButton.h>
#include <snapshot/SnapshotWidget.h>
#include <undo/UndoController.h>

#include <QAction>
#include <QCursor>

namespace {

// The strip hangs from the tool bar, its left end under the compare control.
constexpr int kStripTop = 48;
constexpr int kStripLeftInset = 50;
constexpr int kStripRightMargin = 10;

// The strip hangs from the bar: a collapsed bar pops up for it.
void showToolBarForStrip(CTopToolBarStates* states)
{
    if (states && states->situation() == CTopToolBarStates::Situation::Collapsed)
        states->showPopupToolbar(true);
}

} // namespace

void CMainWindow::showToolBarForSnapshotStrip()
{
    showToolBarForStrip(m_toolBarStates);
}

void CMainWindow::onShowSnapshot()
{
    ASSERT_X_RETURN(m_snapshotButton && m_snapshotWidget, "Bug!!");
    showToolBarForStrip(m_toolBarStates);
    const int buttonWidth = m_snapshotButton->width();
    const int x = m_snapshotButton->mapTo(this, QPoint(0, 0)).x() + buttonWidth - 1 - kStripLeftInset;
    m_snapshotButton->setSnapshotButtonIcons(QStringLiteral(":/icons/toolBar/compare-2- selected.svg"),
                                             QStringLiteral(":/icons/toolBar/compare-2-selected-hover.svg"),
                                             QStringLiteral(":/icons/toolBar/compare-2-selected-hover.svg"));
    m_snapshotWidget->showAt(QPoint(x, kStripTop), width() - x - buttonWidth / 3 - kStripRightMargin);
    m_snapshotWidget->raise();
}

void CMainWindow::onTakeSnapshot()
{
    if (isFileBrowserShown() || !hasImage() || !m_snapshotWidget)
        return;
    onShowSnapshot();
    m_snapshotWidget->onCreateSnapshot();
}

void CMainWindow::onTakeSnapshot(const QString& name)
{
    if (m_snapshotWidget && hasImage())
        m_snapshotWidget->onTakeSnapshot(name);
}

void CMainWindow::onTakeSnapshot(const QString& name, const QUuid& id)
{
    if (m_snapshotWidget && hasImage())
        m_snapshotWidget->onTakeSnapshot(name, id);
}

void CMainWindow::onSnapshotHidden()
{
    ASSERT_X_RETURN(m_snapshotButton, "The window has no compare control");
    m_snapshotButton->setSnapshotButtonIcons(QStringLiteral(":/icons/toolBar/compare-2-default.svg"),
                                             QStringLiteral(":/icons/toolBar/compare-2-hover.svg"),
                                             QStringLiteral(":/icons/toolBar/compare-2-selected-hover.svg"));
    // A pop-up tool bar that stayed only for the strip closes once the cursor is elsewhere.
    updatePopupToolBarZone(QCursor::pos());
}

void CMainWindow::onTakeSnapshotTriggered(const QUuid& snapshotId, const QString& name)
{
    // The engine keeps the current parameters under a new id, or renders
    // the before picture with a chosen snapshot's.
    if (m_engine && hasImage())
        m_engine->createSnaphot(snapshotId);
    emit currentSnapshotChanged(name);
}

bool CMainWindow::isSnapshotPanelVisible() const
{
    return m_snapshotWidget && m_snapshotWidget->isVisible();
}
