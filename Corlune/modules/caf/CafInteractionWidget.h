#pragma once

#include <QWidget>

// The bar above the preview in which the calibration-module flow shows its
// prompts (confirmation, lens question, download progress): all that flow
// knows of it. Implemented by the views (NotificationContainerWidget).
class CafInteractionWidget : public QWidget
{
public:
    using QWidget::QWidget;

    // Shows `widget` in the bar, which owns it from then on; `type`: -1 the
    // confirmation, 1 the lens question, 2 the download progress.
    virtual void setWidget(QWidget* widget, int type) = 0;
    // Deletes the shown widget and hides the bar.
    virtual void closeWidget() = 0;
    virtual QWidget* widget() const = 0;
    // The type given with the shown widget; -1 when none is shown.
    virtual int widgetType() const = 0;
};
