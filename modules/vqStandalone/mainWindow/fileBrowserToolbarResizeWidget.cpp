/*
 * Toggles the spacer's fixed width between zero and the panel's room, starting at zero until
 * changeSize() is called with true.
 */
#include "fileBrowserToolbarResizeWidget.h"

CFileBrowserToolbarResizeWidget::CFileBrowserToolbarResizeWidget(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("fileBrowserToolbarResizeWidget"));
    setFixedWidth(0); // until the panel shows
}

void CFileBrowserToolbarResizeWidget::changeSize(bool panelVisible)
{
    setFixedWidth(panelVisible ? m_width : 0);
}
