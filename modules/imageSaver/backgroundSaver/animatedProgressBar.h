#pragma once

// The saving strip's progress bar: the filled part is painted with diagonal
// stripes in two rust tones that move one pixel every 30 ms while the bar is
// shown and animated. A finished run leaves the full bar striped but still.

#include <QBrush>
#include <QList>
#include <QProgressBar>
#include <QTimer>

class AnimatedProgressBar final : public QProgressBar
{
    Q_OBJECT
public:
    explicit AnimatedProgressBar(QWidget* parent = nullptr);

    void startAnimation();
    void stopAnimation();
    bool isAnimated() const { return m_animated; }
    int frameIndex() const { return m_frameIndex; }
    int frameCount() const { return static_cast<int>(m_frames.size()); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void nextFrame();

    static constexpr int kStripeWidth = 4;
    static constexpr int kFrameIntervalMs = 30;
    int m_frameIndex = 0;
    bool m_animated = true;
    QList<QBrush> m_frames;
    QTimer m_frameTimer;
};
