#include "MaskRangeWidget.h"

#include <keys/interfaceConstants.h>

#include <QHBoxLayout>

#include <algorithm>

namespace {

using DerivedNumbers::kLuminosityZones;
static_assert(kLuminosityZones.size() == MaskRangeWidget::kZoneCount);
// The fade on each side of a band, in luminosity units.
constexpr double kSlope = 0.1;
constexpr int kButtonHeight = 33;

QString textColour(int index)
{
    if (index <= 4)
        return QStringLiteral("rgb(126, 126, 128)");
    return index <= 7 ? QStringLiteral("rgb(98, 98, 100)") : QStringLiteral("rgb(112, 112, 114)");
}

} // namespace

TrapezoidPoints MaskRangeWidget::zoneRange(int index)
{
    if (index < 0 || index >= kZoneCount)
        return {};
    const double l2 = kLuminosityZones[index].first / 255.0;
    const double r1 = kLuminosityZones[index].second / 255.0;
    return TrapezoidPoints(std::clamp(l2 - kSlope, 0.0, 1.0), l2, r1, std::clamp(r1 + kSlope, 0.0, 1.0));
}

TrapezoidPoints MaskRangeWidget::rangeAroundGrey(float grey)
{
    // Computed in float, as the picked level arrives.
    const float half = 0.5f * (float(kLuminosityZones[0].second - kLuminosityZones[0].first) / 255.f);
    const double l2 = std::clamp(double(grey - half), 0.0, 1.0);
    const double r1 = std::clamp(double(grey + half), 0.0, 1.0);
    return TrapezoidPoints(std::clamp(l2 - kSlope, 0.0, 1.0), l2, r1, std::clamp(r1 + kSlope, 0.0, 1.0));
}

void MaskRangeWidget::setStateFromGrayLevel(float grey)
{
    const TrapezoidPoints range = rangeAroundGrey(grey);
    emit selected(range.l1, range.l2, range.r1, range.r2);
}

MaskRangeWidget::MaskRangeWidget(QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setSpacing(1);
    const QMargins margins = layout->contentsMargins();
    layout->setContentsMargins(0, 0, margins.right(), margins.bottom());
    for (int index = 0; index < kZoneCount; ++index) {
        auto* button = new QToolButton(this);
        button->setObjectName(QStringLiteral("maskZone%1").arg(index));
        button->setText(QString::number(index));
        button->setFixedHeight(kButtonHeight);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        const TrapezoidPoints range = zoneRange(index);
        const int grey = int((range.l2 + range.r1) / 2 * 255);
        button->setStyleSheet(
            QStringLiteral("QToolButton { background-color: rgb(%1, %1, %1); color: %2; border: none; }")
                .arg(grey)
                .arg(textColour(index)));
        connect(button, &QToolButton::clicked, this,
                [this, range] { emit selected(range.l1, range.l2, range.r1, range.r2); });
        layout->addWidget(button);
        m_buttons.append(button);
    }
}
