/*
 * Turns zones of the grey scale, or one picked grey level, into a four-point luminosity band and
 * announces it through the selected signal. Each button computes its band once when built and
 * emits it on a left press; setStateFromGrayLevel emits the same signal for a band centred on the
 * given level. The widget keeps no record of the chosen band, so a receiver has to store it.
 */
#include "MaskRangeWidget.h"

#include <keys/interfaceConstants.h>

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace {

using DerivedNumbers::kLuminosityZones;
// The constructor and zoneRange index this table with 0 to kZoneCount - 1, so a shorter table
// would be read past its end.
static_assert(kLuminosityZones.size() == MaskRangeWidget::kZoneCount);
// The fade on each side of a band, in luminosity units.
constexpr double kSlope = 0.1;
constexpr int kButtonHeight = 33;

QColor textColour(int index)
{
    if (index <= 4)
        return QColor(126, 126, 128);
    return index <= 7 ? QColor(98, 98, 100) : QColor(112, 112, 114);
}

// The red added under the pointer: more on the darkest zones, where less
// shows.
int hoverRed(int index)
{
    return index <= 1 ? 30 : 20;
}

} // namespace

TrapezoidPoints MaskRangeWidget::zoneRange(int index)
{
    if (index < 0 || index >= kZoneCount)
        return {};
    // The table holds levels of 0 to 255. A zone of 51 to 102 would give l2 = 0.2 and r1 = 0.4,
    // with the fades reaching out to 0.1 and 0.5.
    const double l2 = kLuminosityZones[index].first / 255.0;
    const double r1 = kLuminosityZones[index].second / 255.0;
    return TrapezoidPoints(std::clamp(l2 - kSlope, 0.0, 1.0), l2, r1, std::clamp(r1 + kSlope, 0.0, 1.0));
}

TrapezoidPoints MaskRangeWidget::rangeAroundGrey(float grey)
{
    // Computed in float, as the picked level arrives.
    const float half = 0.5f * (float(kLuminosityZones[0].second - kLuminosityZones[0].first) / 255.f);
    // Clamping cuts the band at the ends of the scale instead of shifting it: at grey 0 only the
    // upper half remains.
    const double l2 = std::clamp(double(grey - half), 0.0, 1.0);
    const double r1 = std::clamp(double(grey + half), 0.0, 1.0);
    return TrapezoidPoints(std::clamp(l2 - kSlope, 0.0, 1.0), l2, r1, std::clamp(r1 + kSlope, 0.0, 1.0));
}

void MaskRangeWidget::setStateFromGrayLevel(float grey)
{
    const TrapezoidPoints range = rangeAroundGrey(grey);
    emit selected(range.l1, range.l2, range.r1, range.r2);
}

MaskRangeWidget::Button::Button(MaskRangeWidget* owner, int index)
    : QWidget(owner)
    , m_owner(owner)
    , m_index(index)
    , m_range(zoneRange(index))
    , m_textColour(textColour(index))
{
    // The middle of the band becomes the fill: edges 0.2 and 0.4 give 0.3 * 255 = 76.5, cut to 76.
    const int grey = int((m_range.l2 + m_range.r1) / 2 * 255);
    m_background = QColor(grey, grey, grey);
    setObjectName(QStringLiteral("maskZone%1").arg(index));
    setFixedHeight(kButtonHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QColor MaskRangeWidget::Button::fillColour() const
{
    if (!m_hovered)
        return m_background;
    QColor tinted = m_background;
    tinted.setRed(std::min(255, m_background.red() + hoverRed(m_index)));
    return tinted;
}

void MaskRangeWidget::Button::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), fillColour());
    painter.setPen(m_textColour);
    painter.drawText(rect(), Qt::AlignCenter, text());
}

void MaskRangeWidget::Button::enterEvent(QEnterEvent*)
{
    m_hovered = true;
    update();
}

void MaskRangeWidget::Button::leaveEvent(QEvent*)
{
    m_hovered = false;
    update();
}

void MaskRangeWidget::Button::mousePressEvent(QMouseEvent* event)
{
    // Taken, whichever button: a press here is never the parent's.
    event->accept();
    // Button declares no Q_OBJECT and so has no signals of its own; the press goes out through the
    // owner's.
    if (event->button() == Qt::LeftButton)
        emit m_owner->selected(m_range.l1, m_range.l2, m_range.r1, m_range.r2);
}

MaskRangeWidget::MaskRangeWidget(QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setSpacing(1);
    const QMargins margins = layout->contentsMargins();
    layout->setContentsMargins(0, 0, margins.right(), margins.bottom());
    for (int index = 0; index < kZoneCount; ++index) {
        auto* button = new Button(this, index);
        layout->addWidget(button);
        // Appended in index order, which zoneButton relies on to find a zone by its position.
        m_buttons.append(button);
    }
}
