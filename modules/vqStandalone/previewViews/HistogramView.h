#pragma once

#include <processEngine/tasks/HistogramData.h>

#include <QBrush>
#include <QMap>
#include <QPolygon>
#include <QWidget>

// The histogram of the rendered image over a dark grid: a filled curve per
// colour channel (overlaps mix towards white) or one for lightness. A curve
// is rebuilt only when the data it is made from, the peak or the height
// changed; painting stretches the cached curves to the width.
class HistogramView : public QWidget
{
    Q_OBJECT
public:
    // Base curve points: the closing point left, 260 bins, the closing point right.
    static constexpr int kBasePoints = 262;
    // Channel choice of the panel: every colour channel.
    static constexpr int kAllChannels = 1;

    explicit HistogramView(QWidget* parent = nullptr);
    ~HistogramView() override;

    // Null data or a zero peak clears the curves; `force` rebuilds every curve.
    void setHistogramData(CHistogramDataPtr data, bool force);
    // Empties the curves; the data kept and the channel choice stay.
    void clearHistogram();
    // kAllChannels shows red, green and blue; a channel id shows only it.
    void setActiveChannel(int channel);
    bool isChannelVisible(int channel) const;

    // The curve in bin positions for the current height; empty without data.
    QPolygon basePolygon(int channel) const;
    // The curve to draw at the current width (stretched above 262 pixels).
    QPolygon highResolutionPolygon(int channel);
    // How many times the channel's curve was built: rebuilds are the cost this view avoids.
    int rebuildCount(int channel) const;

    // The lightness of a bin from its colour counts.
    static double lightness(double red, double green, double blue);
    // The base curve of `channel` of `data` for `height`.
    static QPolygon buildBasePolygon(const CHistogramData& data, int channel, int height);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    struct Channel
    {
        QBrush brush;
        QPolygon base;
        size_t signature = 0;
        bool visible = false;
        int stretchedWidth = 0;
        QPolygon stretched;
        int rebuilds = 0;
    };
    size_t signatureOf(const CHistogramData& data, int channel) const;
    void makeLightnessBrush();
    void paintGrid(QPainter& painter) const;

    CHistogramDataPtr m_data;
    QMap<int, Channel> m_channels;
    int m_lastPeak = 0;
};
