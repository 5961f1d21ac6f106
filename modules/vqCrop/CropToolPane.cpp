/*
 * Builds the crop tool's row of controls and turns their changes into signals and stored settings.
 * The first show loads the grid switch and the opacity from the settings through the same handlers
 * that serve the user, and later shows announce the opacity again. The ratio list works apart from
 * the settings: its choice is only announced, and a ratio set from outside is selected silently.
 * As the pane narrows, the opacity controls go first, then the labels and the grid switch, until
 * the ratio list is left.
 */
#include "CropToolPane.h"

#include "CropRatios.h"

#include <loggerSupport/qovLog.h>
#include <uiControls/AspectRatioWidget.h>
#include <uiControls/Slider.h>
#include <utilsDll/settings/settings.h>

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QSpacerItem>

#include <cmath>

namespace {

const QString kShowGridKey = QStringLiteral("crop.showGrid");
const QString kOpacityKey = QStringLiteral("crop.opacity");
constexpr int kNarrowWidth = 450;
constexpr int kWideWidth = 810;

QSpacerItem* fixedSpacer(int width, int height = 20)
{
    return new QSpacerItem(width, height, QSizePolicy::Fixed, QSizePolicy::Minimum);
}

void resizeSpacer(QSpacerItem* spacer, int width)
{
    spacer->changeSize(width, 20, QSizePolicy::Minimum, QSizePolicy::Minimum);
}

// The list holds landscape ratios and the two markers only. A portrait ratio such as 0.5625 fails
// here and has to pass through CropRatios::toPaneValue() first.
bool isPaneValue(double value)
{
    return value >= 1 || CropRatios::same(value, CropRatios::kPreserve) || CropRatios::same(value, CropRatios::kFree);
}

} // namespace

CCropToolPane::CCropToolPane()
{
    setObjectName(QStringLiteral("CCropToolPane"));
    resize(967, 50);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* outer = new QHBoxLayout(this);
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* main = new QWidget(this);
    main->setObjectName(QStringLiteral("mainCropToolPanel"));
    outer->addWidget(main);
    auto* row = new QHBoxLayout(main);
    row->setSpacing(0);
    row->setContentsMargins(0, 0, 10, 0);

    m_gridLabel = new QLabel(tr("Show grid"), main);
    m_gridBox = new QCheckBox(main);
    m_gridBox->setObjectName(QStringLiteral("showGridCheckBox"));
    m_gridBox->setMaximumSize(20, 20);
    // The window's style draws no tick on its dark boxes: the box draws its
    // own states, so a shown grid never sits beside an empty box.
    m_gridBox->setStyleSheet(
        QStringLiteral("QCheckBox::indicator { width: 14px; height: 14px; }"
                       "QCheckBox::indicator:unchecked { image: url(:/icons/crop/checkbox-unchecked.svg); }"
                       "QCheckBox::indicator:checked { image: url(:/icons/crop/checkbox-checked.svg); }"));
    // Set before the toggled signal is connected, so this starting state does not overwrite the
    // stored one.
    m_gridBox->setChecked(true);
    m_opacityLabel = new QLabel(tr("Background opacity"), main);
    // The program's slider, 100 at the left end: moving right makes the
    // shade lighter. Its label is the pane's own; no bubble over the handle.
    m_opacitySlider = new CIntegerSlider(main, true);
    m_opacitySlider->setObjectName(QStringLiteral("backgroundOpacitySlider"));
    m_opacitySlider->setFixedWidth(165);
    TSliderParams<int> positions;
    positions.visualFrom = 100;
    positions.visualTo = 0;
    positions.defaultValue = kDefaultOpacityPosition;
    positions.logicFrom = 0;
    positions.logicTo = 255;
    m_opacitySlider->sliderData().init(positions);
    m_opacitySlider->setLabel(m_opacityLabel);
    m_opacitySlider->setValueBubbleEnabled(false);
    m_ratioLabel = new QLabel(tr("Aspect ratio"), main);
    m_ratioList = new ARWidget(main);
    m_ratioList->setObjectName(QStringLiteral("arWidget"));
    m_ratioList->setFixedSize(150, 29);

    // The layout owns the spacers; the pointers are kept because resizeEvent() changes their
    // widths.
    m_leadingSpacer = fixedSpacer(30);
    m_afterGridLabel = fixedSpacer(3);
    m_afterGridBox = fixedSpacer(3);
    m_afterOpacityLabel = fixedSpacer(8);
    row->addItem(m_leadingSpacer);
    row->addWidget(m_gridLabel);
    row->addItem(m_afterGridLabel);
    row->addWidget(m_gridBox);
    row->addItem(m_afterGridBox);
    row->addWidget(m_opacityLabel);
    row->addItem(m_afterOpacityLabel);
    row->addWidget(m_opacitySlider);
    row->addItem(fixedSpacer(20, 25));
    row->addWidget(m_ratioLabel);
    row->addItem(fixedSpacer(5));
    row->addWidget(m_ratioList);
    row->addItem(new QSpacerItem(20, 20, QSizePolicy::MinimumExpanding, QSizePolicy::Minimum));
    row->addSpacing(7);

    connect(opacityGroove(), &QSlider::valueChanged, this, &CCropToolPane::onOpacitySliderChanged);
    // The toggled signal also fires when code changes the box. When showEvent() loads a stored
    // false, this handler therefore announces the hidden grid; a stored true equals the starting
    // state and announces nothing.
    connect(m_gridBox, &QCheckBox::toggled, this, [this](bool checked) {
        QOV_ztnv7::CSettings().setValue(kShowGridKey, checked);
        emit showGrid(checked);
    });
    // Filled before the list's signal is connected, so the first selection is not passed on as a
    // user's choice. Each number is at least 1 or a marker, as isPaneValue() demands.
    m_ratioList->setAspectRatios({{tr("Preserve"), CropRatios::kPreserve},
                                  {tr("Unconstrained"), CropRatios::kFree},
                                  {QStringLiteral("16/9"), 16.0 / 9},
                                  {QStringLiteral("5/4"), 1.25},
                                  {QStringLiteral("5/2"), 2.5},
                                  {QStringLiteral("2/1"), 2.0},
                                  {QStringLiteral("3/2"), 1.5},
                                  {QStringLiteral("4/3"), 4.0 / 3},
                                  {QStringLiteral("1/1"), 1.0}});
    connect(m_ratioList, &ARWidget::aspectRatioChanged, this, &CCropToolPane::aspectRatioChanged);
}

CCropToolPane::~CCropToolPane() = default;

int CCropToolPane::opacityForPosition(int position)
{
    // Scales 0..100 to 0..255 and rounds to the nearest whole number: the default 39 gives 99.45,
    // hence 99, and 100 gives 255.
    return int(std::lround(double(position) / 100 * 100 * (255.0 / 100)));
}

bool CCropToolPane::isGridShown() const
{
    return m_gridBox->isChecked();
}

void CCropToolPane::setCurrentAspectRatio(double aspectRatio)
{
    ASSERT(isPaneValue(aspectRatio));
    // Selecting an entry from code must not come back as aspectRatioChanged, or the caller would
    // be told of its own change.
    m_ratioList->blockComboSignals(true);
    m_ratioList->setCurrentAspectRatio(aspectRatio);
    m_ratioList->blockComboSignals(false);
}

QSlider* CCropToolPane::opacityGroove() const
{
    return m_opacitySlider->innerSlider();
}

void CCropToolPane::onOpacitySliderChanged()
{
    const int position = opacityGroove()->value();
    opacityGroove()->setToolTip(QStringLiteral("%1 %").arg(position));
    // While the first show is loading the stored position, it is not written back. The signal goes
    // out either way.
    if (!m_firstShow)
        QOV_ztnv7::CSettings().setValue(kOpacityKey, position);
    emit backgroundOpacityChanged(opacityForPosition(position));
}

void CCropToolPane::showEvent(QShowEvent* event)
{
    if (m_firstShow) {
        const QOV_ztnv7::CSettings settings;
        m_gridBox->setChecked(settings.value(kShowGridKey, true).toBool());
        opacityGroove()->setValue(settings.value(kOpacityKey, kDefaultOpacityPosition).toInt());
        // Setting the slider emits valueChanged only if the position differs from the current one.
        // The direct call makes sure the tool tip and the shade are set even when the stored
        // position equals it; otherwise listeners simply get the same opacity twice.
        onOpacitySliderChanged();
        // Cleared last: onOpacitySliderChanged() reads this flag to tell loading from a user's
        // change.
        m_firstShow = false;
    } else {
        // The slider has not moved since the pane was last seen, so nothing else would announce
        // its value at this show.
        emit backgroundOpacityChanged(opacityForPosition(opacityGroove()->value()));
    }
    QWidget::showEvent(event);
}

void CCropToolPane::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The grid switch and the ratio's label say what the pane does; the
    // opacity slider, which only tunes the shade, gives way first.
    const int w = width();
    // Both limits are exclusive. At 811 everything shows; at 810 the opacity controls are gone; at
    // 450 the grid switch and the labels go too. The spacers beside hidden controls shrink to 0 so
    // that they leave no gaps.
    const bool roomForOpacity = w > kWideWidth;
    resizeSpacer(m_afterOpacityLabel, roomForOpacity ? 10 : 0);
    resizeSpacer(m_afterGridBox, roomForOpacity ? 17 : 0);
    m_opacitySlider->setVisible(roomForOpacity);
    m_opacityLabel->setVisible(roomForOpacity);
    const bool roomForLabels = w > kNarrowWidth;
    resizeSpacer(m_afterGridLabel, roomForLabels ? 5 : 0);
    resizeSpacer(m_leadingSpacer, roomForLabels ? 17 : 0);
    m_gridLabel->setVisible(roomForLabels);
    m_gridBox->setVisible(roomForLabels);
    m_ratioLabel->setVisible(roomForLabels);
}
