#pragma once

#include <vqCorrection/CorrectionFlags.h>

#include <QWidget>

class CIconViewer;
class QPushButton;

// The bar above the picture while an on-canvas tool is current: the tool's
// picture and its pane on the left, then reset, preview, cancel and apply as
// the tool asks.
class CCanvasToolBar : public QWidget
{
    Q_OBJECT

public:
    explicit CCanvasToolBar(QWidget* parent = nullptr);

    // The widget whose layout receives the current tool's pane.
    QWidget* paneContainer() const { return m_paneContainer; }
    void showButtonsFor(CorrectionFlags flags);
    // The current tool's picture; none (hidden) for an empty path.
    void showToolIcon(const QString& iconPath);

signals:
    void applyClicked();
    void cancelClicked();
    void resetClicked();
    void previewClicked();

private:
    CIconViewer* m_toolIcon = nullptr;
    QWidget* m_paneContainer = nullptr;
    QPushButton* m_reset = nullptr;
    QPushButton* m_preview = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_apply = nullptr;
};
