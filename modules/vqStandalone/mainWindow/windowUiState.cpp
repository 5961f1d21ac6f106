/*
 * Turns the current tab index into bytes for an undo step and back into a tab switch.
 */
#include "windowUiState.h"

#include "mainWindowGeometry.h"

#include <undo/UndoController.h>

#include <QTabWidget>

CWindowUiState::CWindowUiState(QTabWidget* tabs)
    : m_tabs(tabs)
{
}

QByteArray CWindowUiState::serialize() const
{
    return MainWindowGeometry::serializeUiState(m_tabs ? m_tabs->currentIndex() : -1);
}

void CWindowUiState::deserialize(const QByteArray& bytes, bool /*flag*/, const QString& /*text*/)
{
    const std::optional<int> tab = MainWindowGeometry::controlTabFromUiState(bytes);
    // Stored indexes outside 0..count-1 are ignored, as is the tab already showing.
    if (!m_tabs || !tab || *tab < 0 || *tab >= m_tabs->count() || *tab == m_tabs->currentIndex())
        return;
    const CUndoSuspension noStep;
    m_tabs->setCurrentIndex(*tab);
}
