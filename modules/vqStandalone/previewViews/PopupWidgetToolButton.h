#pragma once

#include <linkButtons/vq5ToolButton.h>

#include <QPointer>

// A toolbar button that shows a widget (the navigator or histogram panel) as
// soon as the mouse enters it, and hides it once the mouse leaves the button,
// the popup and the 7-row bridge between them. The popup is a child of the
// anchor, placed at its right edge below the button's row.
class CPopupWidgetToolButton : public CVQ5ToolButton
{
    Q_OBJECT
public:
    // Rows between the button's bottom and the popup's top the mouse may cross.
    static constexpr int kBridgeRows = 7;

    // `placement` bit 0 moves the popup one pixel further right.
    CPopupWidgetToolButton(QWidget* popup, int placement, QWidget* anchor);
    ~CPopupWidgetToolButton() override;

    void setPopupEnabled(bool enable);
    void showWidget();
    // The global area the mouse may move in while the popup shows.
    QRegion keepOpenArea() const;

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> m_popup;
    int m_placement = 0;
    QPointer<QWidget> m_anchor;
    bool m_popupEnabled = true;
    bool m_armed = true;
};
