/*
 * Opens a popup when the mouse enters the button and closes it when the mouse leaves the area
 * around both. Entering leads to showWidget, which places the popup in the anchor's coordinates;
 * from then on the application-wide event filter tests mouse moves against keepOpenArea. The popup
 * and the anchor are held weakly, so either may be destroyed first.
 */
#include "PopupWidgetToolButton.h"

#include <loggerSupport/qovLog.h>

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>

#include <cmath>

CPopupWidgetToolButton::CPopupWidgetToolButton(QWidget* popup, int placement, QWidget* anchor)
    : CVQ5ToolButton(anchor)
    , m_popup(popup)
    , m_placement(placement)
    , m_anchor(anchor)
{
    setContentMode(ContentIcon);
    updateContent();
    setMouseTracking(true);
    // Moves over the popup or other widgets are not delivered to the button, so the whole
    // application is watched.
    qApp->installEventFilter(this);
}

CPopupWidgetToolButton::~CPopupWidgetToolButton() = default;

void CPopupWidgetToolButton::showWidget()
{
    ASSERT_X_RETURN(m_popup, "Bug!!! popup button without popup");
    if (isHidden() || !m_popupEnabled || !m_anchor) {
        return;
    }
    // An anchor 1000 wide and a popup 260 wide give x 741, or 742 with bit 0 set.
    const int x = m_anchor->width() - m_popup->width() + 1 + ((m_placement & 1) ? 1 : 0);
    m_popup->move(x, height() + kBridgeRows);
    m_popup->show();
    m_popup->raise();
}

void CPopupWidgetToolButton::setPopupEnabled(bool enable)
{
    m_popupEnabled = enable;
    if (!m_popup) {
        return;
    }
    if (!enable && m_popup->isVisible()) {
        m_popup->hide();
    }
    // The button may have appeared under the cursor: open as an entry would.
    if (enable && m_popup->isHidden() && m_armed && QRect(mapToGlobal(QPoint(0, 0)), size()).contains(QCursor::pos())) {
        showWidget();
    }
}

QRegion CPopupWidgetToolButton::keepOpenArea() const
{
    if (!m_popup) {
        return {};
    }
    const QRect button(mapToGlobal(QPoint(0, 0)), size());
    const QRect popup(m_popup->mapToGlobal(QPoint(0, 0)), m_popup->size());
    const QRect bridge(button.left(), button.bottom() + 1, m_popup->width(), kBridgeRows);
    return QRegion(popup) + button + bridge;
}

void CPopupWidgetToolButton::enterEvent(QEnterEvent* event)
{
    CVQ5ToolButton::enterEvent(event);
    if (m_armed && m_popup && m_popup->isHidden()) {
        showWidget();
    }
    // One entry opens the popup once; leaveEvent arms the button again.
    m_armed = false;
}

void CPopupWidgetToolButton::leaveEvent(QEvent* event)
{
    CVQ5ToolButton::leaveEvent(event);
    m_armed = true;
}

void CPopupWidgetToolButton::hideEvent(QHideEvent* event)
{
    CVQ5ToolButton::hideEvent(event);
    if (m_popup) {
        // The popup belongs to the anchor, so hiding the button would not hide it.
        m_popup->hide();
    }
}

bool CPopupWidgetToolButton::eventFilter(QObject* watched, QEvent* event)
{
    if (!m_popup) {
        return false;
    }
    if (event->type() == QEvent::MouseMove && m_popup->isVisible()) {
        const QPointF global = static_cast<QMouseEvent*>(event)->globalPosition();
        const QPoint point(int(std::round(global.x())), int(std::round(global.y())));
        if (!keepOpenArea().contains(point)) {
            m_popup->hide();
        }
    } else if (event->type() == QEvent::Leave && watched == m_anchor) {
        m_popup->hide();
    }
    // Events are only observed; returning true would take them from their receivers.
    return false;
}
