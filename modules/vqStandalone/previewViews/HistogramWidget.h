#pragma once

#include <processEngine/tasks/HistogramData.h>

#include <QWidget>

class CVQ5LinkButton;
class HistogramView;
class QButtonGroup;

// The histogram panel: the histogram view above five channel buttons (all
// colours, red, green, blue, lightness). The popup copy paints a dark
// bordered background, the docked copy none; the main window keeps both on
// the same channel through channelChanged / setActiveChannel.
class CHistogramWidget : public QWidget
{
    Q_OBJECT
public:
    // What the buttons choose; the colour values are the view's channel ids.
    enum Channel
    {
        AllChannels = 1,
        RedChannel = HistogramChannelRed,
        GreenChannel = HistogramChannelGreen,
        BlueChannel = HistogramChannelBlue,
        LightnessChannel = HistogramChannelPeak,
    };
    static constexpr int kDefaultHeight = 218;

    CHistogramWidget(QWidget* parent, bool drawBackground, int height = kDefaultHeight);
    ~CHistogramWidget() override;

    // The checked button's channel; 0 when none is checked.
    int activeChannel() const;
    void setHistogramData(CHistogramDataPtr data);
    void clearHistogram();
    HistogramView* view() const { return m_view; }
    CVQ5LinkButton* channelButton(int channel) const;

signals:
    void channelChanged(int nChannel);

public slots:
    void animatedShow(bool bShow, int nMaxHeight);
    void setActiveChannel(int channel);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    HistogramView* m_view = nullptr;
    QButtonGroup* m_buttons = nullptr;
    bool m_drawBackground = false;
};
