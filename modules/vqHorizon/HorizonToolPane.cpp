#include "HorizonToolPane.h"

#include "HorizonDefines.h"

#include <keys/CEDualString.h>
#include <uiControls/Slider.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>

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
    // The program's slider, its value in a bubble over the handle.
    m_slider = new CFloatSlider(main);
    m_slider->setObjectName(QStringLiteral("rotationSlider"));
    m_slider->setFixedWidth(170);
    TSliderParams<double> angles;
    angles.visualFrom = int(-HorizonAngles::kLimit * kStepsPerDegree);
    angles.visualTo = int(HorizonAngles::kLimit * kStepsPerDegree);
    angles.logicFrom = -HorizonAngles::kLimit;
    angles.logicTo = HorizonAngles::kLimit;
    m_slider->sliderData().init(angles);
    m_slider->setValueBubbleEnabled(true);
    m_slider->setCEParameter(CCEDualString("KeystoningHorizon"));
    row->addWidget(m_spacer);
    row->addWidget(m_label);
    row->addItem(new QSpacerItem(15, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    row->addWidget(m_slider);
    row->addItem(new QSpacerItem(20, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    connect(slider(), &QSlider::valueChanged, this,
            [this](int position) { emit rotationChanged(position / double(kStepsPerDegree)); });
    // The end of each drag, arrow key or wheel notch of the user.
    connect(m_slider, &COriginalSlider::valueChangedManually, this, &HorizonToolPane::valueChangedManually);
}

QSlider* HorizonToolPane::slider() const
{
    return m_slider->innerSlider();
}

void HorizonToolPane::setRotation(double rotation)
{
    if (!(std::abs(rotation) <= HorizonAngles::kLimit))
        return;
    const QSignalBlocker blocker(slider());
    m_slider->sliderData().setLogicValue(rotation, false);
}

double HorizonToolPane::rotation() const
{
    return slider()->value() / double(kStepsPerDegree);
}

void HorizonToolPane::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const bool room = width() >= kNarrowWidth;
    m_label->setVisible(room);
    m_spacer->setVisible(room);
    m_slider->setVisible(room);
}

void HorizonToolPane::showEvent(QShowEvent* event)
{
    // The bar that holds the pane is as high as the slider: the angle's
    // bubble above the handle is drawn on the window, not cut off by the bar.
    m_slider->setBubbleParent(window());
    QWidget::showEvent(event);
}
