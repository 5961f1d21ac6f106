#pragma once

#include <caf/CafInteractionWidget.h>

#include <QColor>
#include <QPointer>

class QHBoxLayout;

// The dark bar above the preview that holds one prompt widget at a time.
class NotificationContainerWidget : public CafInteractionWidget
{
    Q_OBJECT
public:
    // The bar is this much higher than its widget.
    static constexpr int kExtraHeight = 16;

    explicit NotificationContainerWidget(QWidget* parent = nullptr);
    ~NotificationContainerWidget() override;

    void setWidget(QWidget* widget, int type) override;
    void closeWidget() override;
    QWidget* widget() const override { return m_widget; }
    int widgetType() const override { return m_widgetType; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void removeWidget();

    QPointer<QWidget> m_widget;
    int m_widgetType = -1;
    QPointer<QHBoxLayout> m_layout;
    QColor m_backgroundColor{3, 3, 3, 255};
};
