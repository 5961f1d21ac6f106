#pragma once

#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QWidget>

class CIntAnimation;
class IFoldWidgetOwner;

// The pull tab of a folded side panel. While the mouse rests on a thin hot
// zone (a splitter handle), a dark strip 60 pixels wide with an icon slides
// out of it over the window; moving away folds it back; a click fades it out
// and emits triggered(). The strip paints a picture of the window under it
// and a prepared strip image, so unfolding only moves a boundary.
// GUI thread only.
class CAnimatedFoldWidget : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kStripWidth = 60;
    static constexpr int kShowDelayMs = 10;

    // `window` is the Qt parent the strip lies over; `owner` answers for it
    // (by default the window itself, when it implements IFoldWidgetOwner).
    explicit CAnimatedFoldWidget(QWidget* window, IFoldWidgetOwner* owner = nullptr);
    ~CAnimatedFoldWidget() override;

    void setHotZoneWidget(QWidget* widget, const QString& iconPath);
    QWidget* hotZoneWidget() const { return m_hotZoneWidget; }
    void setHotZoneTracking(bool enabled);
    bool hotZoneTracking() const { return m_hotZoneTracking; }
    void updateEventFilter();
    bool isMouseInHotZone(const QPoint& globalPos) const;

    void scheduleShowAnimation();
    void stopShowTimer();
    bool isShowPending() const { return m_showTimer.isActive(); }
    // Folds the strip back from where it is.
    void revertShowAnimation();
    void updateFoldGeometry(int top, int height);
    void createPaintImagesForWidget(const QPoint& topLeft, const QSize& size);
    QPixmap createFoldImage(const QSize& size) const;
    QPixmap grabBackground(const QPoint& topLeft, const QSize& size);

    int foldExtent() const { return m_foldExtent; }
    double contentOpacity() const { return m_opacity; }
    bool isUnfolding() const { return m_unfolding; }
    CIntAnimation* showAnimation() const { return m_showAnimation; }
    CIntAnimation* opacityAnimation() const { return m_opacityAnimation; }

signals:
    void triggered();

public slots:
    void onShowAnimationValueChanged(const QVariant& value);
    void onOpacityAnimationValueChanged(const QVariant& value);
    void startShowAnimation();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool isShowAnimationRunning() const;
    void foldBack();

    QPointer<QWidget> m_window;
    IFoldWidgetOwner* m_owner = nullptr;
    QPointer<QWidget> m_hotZoneWidget;
    int m_foldExtent = 0;
    double m_opacity = 1.0;
    QPixmap m_background;
    QPixmap m_foldImage;
    QPixmap m_icon;
    CIntAnimation* m_showAnimation = nullptr;
    bool m_unfolding = false;
    CIntAnimation* m_opacityAnimation = nullptr;
    bool m_hotZoneTracking = true;
    bool m_filterEvents = true;
    QTimer m_showTimer;
};
