#include "HorizonToolPane.h"

#include "HorizonDefines.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>

#include <cmath>

namespace {
constexpr int kStepsPerDegree = 10;
constexpr int kNarrowWidth = 496;
} // namespace

HorizonToolPane::HorizonToolPane()
{
    setObjectName(QStringLiteral("HorizonToolPane"));
    resize(851, 57);
    auto* outer = new QHBoxLayout(this);
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* main = new QWidget(this);
    main->setObjectName(QStringLiteral("mainHorizonToolPanel"));
    outer->addWidget(main);
    auto* row = new QHBoxLayout(main);
    row->setSpacing(0);
    row->setContentsMargins(0, 0, 10, 0);
    m_spacer = new QWidget(main);
    m_spacer->setFixedWidth(30);
    m_label = new QLabel(tr("Angle"), main);
    m_slider = new QSlider(Qt::Horizontal, main);
    m_slider->setObjectName(QStringLiteral("rotationSlider"));
    m_slider->setFixedWidth(170);
    m_slider->setRange(int(-HorizonAngles::kLimit * kStepsPerDegree), int(HorizonAngles::kLimit * kStepsPerDegree));
    m_slider->setSingleStep(1);
    m_slider->setPageStep(20);
    row->addWidget(m_spacer);
    row->addWidget(m_label);
    row->addItem(new QSpacerItem(15, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    row->addWidget(m_slider);
    row->addItem(new QSpacerItem(20, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    connect(m_slider, &QSlider::valueChanged, this,
            [this](int position) { emit rotationChanged(position / double(kStepsPerDegree)); });
    connect(m_slider, &QSlider::sliderReleased, this, &HorizonToolPane::valueChangedManually);
}

void HorizonToolPane::setRotation(double rotation)
{
    if (!(std::abs(rotation) <= HorizonAngles::kLimit))
        return;
    const QSignalBlocker blocker(m_slider);
    m_slider->setValue(int(std::lround(rotation * kStepsPerDegree)));
}

double HorizonToolPane::rotation() const
{
    return m_slider->value() / double(kStepsPerDegree);
}

void HorizonToolPane::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const bool room = width() >= kNarrowWidth;
    m_label->setVisible(room);
    m_spacer->setVisible(room);
    m_slider->setVisible(room);
}
