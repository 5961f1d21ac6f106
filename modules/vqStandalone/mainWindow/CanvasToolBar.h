#pragma once

#include <vqCorrection/CorrectionFlags.h>

#include <QWidget>

class QPushButton;

// The bar above the picture while an on-canvas tool is current: the tool's
// pane on the left, then reset, preview, cancel and apply as the tool asks.
class CCanvasToolBar : public QWidget
{
    Q_OBJECT

public:
    explicit CCanvasToolBar(QWidget* parent = nullptr);

    // The widget whose layout receives the current tool's pane.
    QWidget* paneContainer() const { return m_paneContainer; }
    void showButtonsFor(CorrectionFlags flags);

signals:
    void applyClicked();
    void cancelClicked();
    void resetClicked();
    void previewClicked();

private:
    QWidget* m_paneContainer = nullptr;
    QPushButton* m_reset = nullptr;
    QPushButton* m_preview = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_apply = nullptr;
};
