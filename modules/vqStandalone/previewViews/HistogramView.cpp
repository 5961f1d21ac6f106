/*
 * Turns histogram data into curves and paints them over a grid. setHistogramData builds a base
 * curve per channel, in bin positions and for the current height, and skips those whose signature
 * and peak are unchanged. paintEvent asks highResolutionPolygon for each visible curve; that
 * method stretches the base to the width and keeps the result until the base is rebuilt or the
 * width changes. A resize forces a rebuild because the height is part of the base curves.
 */
#include "HistogramView.h"

#include <loggerSupport/qovLog.h>

#include <QHashFunctions>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>

#include <cmath>

namespace {
const QColor kGridBackground(QStringLiteral("#1B1B1B"));
const QColor kGridLine(QStringLiteral("#262626"));
} // namespace

HistogramView::HistogramView(QWidget* parent)
    : QWidget(parent)
{
    // The entries made here are the channels that the later loops walk over. Asking for the state
    // of an id without an entry gives a default channel, hidden and empty.
    m_channels[HistogramChannelRed].brush = QBrush(QColor(224, 62, 58));
    m_channels[HistogramChannelGreen].brush = QBrush(QColor(78, 220, 68));
    m_channels[HistogramChannelBlue].brush = QBrush(QColor(64, 73, 224));
    m_channels[HistogramChannelPeak];
    makeLightnessBrush();
}

HistogramView::~HistogramView() = default;

void HistogramView::makeLightnessBrush()
{
    // The gradient is laid out in widget coordinates, so resizeEvent makes it again for the new
    // height.
    QLinearGradient gradient(0, 0, 0, height());
    gradient.setColorAt(0, QColor(189, 189, 189));
    gradient.setColorAt(1, QColor(255, 255, 255));
    m_channels[HistogramChannelPeak].brush = QBrush(gradient);
}

double HistogramView::lightness(double red, double green, double blue)
{
    // The weights add up to 1: counts of 100, 200 and 50 give 30 + 118 + 5.5 + 0.5 = 154.
    return 0.3 * red + 0.59 * green + 0.11 * blue + 0.5;
}

size_t HistogramView::signatureOf(const CHistogramData& data, int channel) const
{
    if (channel != HistogramChannelPeak) {
        // The peak is not mixed in here; setHistogramData compares it separately.
        return size_t(quint16(data.signature(channel)));
    }
    // Lightness is made of all three colour channels: it follows any of them,
    // not only the peak, or a new picture with the same peak keeps an old curve.
    return qHashMulti(0, data.peak(), data.signature(HistogramChannelRed), data.signature(HistogramChannelGreen),
                      data.signature(HistogramChannelBlue));
}

QPolygon HistogramView::buildBasePolygon(const CHistogramData& data, int channel, int height)
{
    // A zero peak would be a division by zero in the scaling below.
    if (channel == kAllChannels || data.peak() == 0) {
        return {};
    }
    QPolygon polygon;
    polygon.reserve(kBasePoints);
    // Both closing points lie below the widget's last row, which keeps the bottom edge of the
    // filled shape out of sight.
    polygon << QPoint(-1, height + 1);
    const auto& red = data.channel(HistogramChannelRed);
    const auto& green = data.channel(HistogramChannelGreen);
    const auto& blue = data.channel(HistogramChannelBlue);
    for (int i = 0; i < kBasePoints - 2; ++i) {
        double value = 0;
        if (channel == HistogramChannelPeak) {
            value = lightness(CHistogramData::valueAt(i, red), CHistogramData::valueAt(i, green),
                              CHistogramData::valueAt(i, blue));
        } else {
            value = CHistogramData::valueAt(i, data.channel(channel));
        }
        // Rows count downwards, so the peak lands on row 0 and an empty colour bin on row height.
        // With a height of 100 and a peak of 200, a count of 50 gives row 75.
        polygon << QPoint(i, int(std::round(height - value * height / data.peak())));
    }
    polygon << QPoint(kBasePoints - 2, height + 1);
    return polygon;
}

void HistogramView::setHistogramData(CHistogramDataPtr data, bool force)
{
    if (!data || data->peak() == 0) {
        clearHistogram();
        m_data.reset();
        update();
        return;
    }
    // Every curve is scaled by the peak, so a new peak makes all of them out of date, even those
    // with an unchanged signature.
    const bool peakChanged = data->peak() != m_lastPeak;
    if (force || peakChanged) {
        m_lastPeak = data->peak();
    }
    for (auto it = m_channels.begin(); it != m_channels.end(); ++it) {
        const size_t signature = signatureOf(*data, it.key());
        Channel& channel = it.value();
        // The test for an empty base brings a curve back after clearHistogram, which leaves
        // m_lastPeak as it was.
        if (!force && !peakChanged && signature == channel.signature && !channel.base.isEmpty()) {
            continue;
        }
        channel.signature = signature;
        channel.base = buildBasePolygon(*data, it.key(), height());
        // No widget has a width of -1, so the next paint cannot take an old stretched curve for a
        // current one.
        channel.stretchedWidth = -1;
        channel.stretched.clear();
        ++channel.rebuilds;
    }
    m_data = std::move(data);
    update();
}

// Because m_data stays, a later resize builds the curves again from it.
void HistogramView::clearHistogram()
{
    for (Channel& channel : m_channels) {
        channel.signature = 0;
        channel.base.clear();
        channel.stretchedWidth = -1;
        channel.stretched.clear();
    }
    update();
}

void HistogramView::setActiveChannel(int c)
{
    for (auto it = m_channels.begin(); it != m_channels.end(); ++it) {
        // Lightness is left out of the combined choice and appears only when asked for by its own
        // id.
        it->visible = (c == kAllChannels && it.key() != HistogramChannelPeak) || it.key() == c;
    }
    update();
}

bool HistogramView::isChannelVisible(int channel) const
{
    return m_channels.value(channel).visible;
}

QPolygon HistogramView::basePolygon(int channel) const
{
    return m_channels.value(channel).base;
}

int HistogramView::rebuildCount(int channel) const
{
    return m_channels.value(channel).rebuilds;
}

QPolygon HistogramView::highResolutionPolygon(int channelId)
{
    const auto it = m_channels.find(channelId);
    ASSERT_X_RETURN_VALUE(it != m_channels.end(), "Bug!!! unknown histogram channel", QPolygon());
    Channel& channel = it.value();
    if (channel.base.isEmpty()) {
        return channel.base;
    }
    const int w = width();
    if (w == channel.stretchedWidth) {
        return channel.stretched;
    }
    const int points = channel.base.size();
    // Up to 262 pixels wide, the base is drawn as it is, one bin to a pixel.
    if (w <= points) {
        return channel.base;
    }
    QPolygon stretched(w);
    const double step = double(points) / w;
    double sum = 0;
    for (int i = 0; i < w; ++i) {
        // Each pixel takes the height of the point its position falls in: at a width of 524 the
        // step is 0.5, so pixels 0 and 1 both use point 0. The limit keeps rounding in the running
        // sum from reaching past the last point.
        stretched[i] = QPoint(i, channel.base.at(std::min(int(sum), points - 1)).y());
        sum += step;
    }
    channel.stretchedWidth = w;
    channel.stretched = stretched;
    return stretched;
}

void HistogramView::resizeEvent(QResizeEvent* event)
{
    if (event) {
        makeLightnessBrush();
    }
    QWidget::resizeEvent(event);
    // Forced, because neither the signatures nor the peak tell that the height has changed.
    setHistogramData(m_data, true);
}

void HistogramView::paintGrid(QPainter& painter) const
{
    const int w = width();
    const int h = height();
    // Both steps must be above 0 or the loops below would not end; paintEvent returns early for a
    // widget too small for that.
    const int a = w / 8;
    const int b = h / 4;
    painter.save();
    painter.fillRect(rect(), kGridBackground);
    painter.setPen(kGridLine);
    for (int x = a; x <= w - a; x += a) {
        painter.drawLine(x, 0, x, h);
    }
    for (int y = b; y <= h - b; y += b) {
        painter.drawLine(0, y, w, y);
    }
    // One pixel less each way keeps the right and bottom lines inside the widget.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    painter.restore();
}

void HistogramView::paintEvent(QPaintEvent*)
{
    if (width() / 8 == 0 || height() / 4 == 0) {
        return;
    }
    QPainter painter(this);
    paintGrid(painter);
    QPixmap accumulated;
    for (auto it = m_channels.begin(); it != m_channels.end(); ++it) {
        if (!it->visible || it->base.isEmpty()) {
            continue;
        }
        QPixmap layer(size());
        layer.fill(Qt::transparent);
        QPainter layerPainter(&layer);
        layerPainter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        layerPainter.setPen(Qt::NoPen);
        layerPainter.setBrush(it->brush);
        layerPainter.drawPolygon(highResolutionPolygon(it.key()), Qt::OddEvenFill);
        if (!accumulated.isNull()) {
            // Lighten keeps the larger value of each colour component, so the order of the
            // channels does not matter. Where red (224, 62, 58) and green (78, 220, 68) overlap,
            // the result is (224, 220, 68).
            layerPainter.setCompositionMode(QPainter::CompositionMode_Lighten);
            layerPainter.drawPixmap(rect(), accumulated);
        }
        layerPainter.end();
        accumulated = layer;
    }
    if (!accumulated.isNull()) {
        painter.save();
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        painter.drawPixmap(rect(), accumulated);
        painter.restore();
    }
}
