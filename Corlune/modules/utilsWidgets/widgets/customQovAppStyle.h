#pragma once

#include <utilsWidgets/utilsWidgetsExport.h>

#include <QProxyStyle>

#include <memory>

namespace QOV_ztnv7 {

// The application style: a QCommonStyle with no focus rectangles, item views
// drawn as a plain table view, a grey tool-bar extension chevron, a few hints
// and metrics of its own, and a per-widget switch for the pressed-button
// label shift. GUI thread only; the application owns it.
class UTILSWIDGETS_EXPORT CustomQovAppStyle : public QProxyStyle
{
    Q_OBJECT
public:
    CustomQovAppStyle();
    ~CustomQovAppStyle() override;

    // Switches the pressed-label shift of `widget` off (true) or back on.
    // The widget is registered by object name, so it needs one.
    void disableButtonShift(const QWidget* widget, bool disable);
    // Dynamic property that also switches the shift off (any value).
    static const char* disableButtonShiftPropertyName();

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
    int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;
    QPixmap standardPixmap(StandardPixmap standardPixmap, const QStyleOption* option = nullptr,
                           const QWidget* widget = nullptr) const override;

private slots:
    void onNonShiftedButtonDestroy(QObject* object);
    void onNonShiftedButtonObjectNameChanged(const QString& name);

private:
    struct pimpl;
    std::unique_ptr<pimpl> m_d;
};

} // namespace QOV_ztnv7
