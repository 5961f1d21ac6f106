/*
 * Builds a histogram view above a centred row of exclusive channel buttons and keeps the checked
 * button and the view on the same channel. A click on a button reaches setActiveChannel and is
 * also passed on as channelChanged, while a call to setActiveChannel from code changes the view
 * and the button silently. Histogram data goes straight through to the view, and the background is
 * painted only when the constructor asked for it.
 */
#include "HistogramWidget.h"

#include "HistogramView.h"
#include "toneChannelIcons.h"

#include <uiControls/AnimationManager.h>
#include <utilsDll/language/languageManager.h>
#include <linkButtons/vq5LinkButton.h>
#include <loggerSupport/qovLog.h>

#include <QButtonGroup>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {
constexpr int kButtonSize = 30;

struct ButtonInfo
{
    int channel;
    const char* objectName;
    const char* letters;
    const char* frenchLetters;
    const char* toolTip;
};

// The row is built in this order, left to right. The tool tips are only marked for translation
// here; the constructor looks them up.
const ButtonInfo kButtons[] = {
    {CHistogramWidget::AllChannels, "toolButtonAll", "RGB", "RVB", QT_TRANSLATE_NOOP("histogramUI", "Show all layers")},
    {CHistogramWidget::RedChannel, "toolButtonRed", "R", "R", QT_TRANSLATE_NOOP("histogramUI", "Show red layer")},
    {CHistogramWidget::GreenChannel, "toolButtonGreen", "G", "V", QT_TRANSLATE_NOOP("histogramUI", "Show green layer")},
    {CHistogramWidget::BlueChannel, "toolButtonBlue", "B", "B", QT_TRANSLATE_NOOP("histogramUI", "Show blue layer")},
    {CHistogramWidget::LightnessChannel, "toolButtonAlpha", "L", "L",
     QT_TRANSLATE_NOOP("histogramUI", "Show lightness layer")},
};
} // namespace

CHistogramWidget::CHistogramWidget(QWidget* parent, bool drawBackground, int height)
    : QWidget(parent)
    , m_drawBackground(drawBackground)
{
    setObjectName(QStringLiteral("wColorHistogram"));
    // Only the width matters as a starting size, as setFixedHeight at the end replaces the 65. At
    // the default height of 218, margins of 15 leave 188, and the button row (30) and the spacing
    // (5) leave 153 for the view.
    resize(260, 65);
    auto* outer = new QVBoxLayout(this);
    outer->setObjectName(QStringLiteral("verticalLayout_2"));
    outer->setSpacing(0);
    outer->setContentsMargins(15, 15, 15, 15);
    auto* content = new QWidget(this);
    content->setObjectName(QStringLiteral("wHistogramContent"));
    content->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    auto* contentLayout = new QVBoxLayout(content);
    contentLayout->setSpacing(5);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    m_view = new HistogramView(content);
    m_view->setObjectName(QStringLiteral("wHistogramView"));
    m_view->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    contentLayout->addWidget(m_view, 1);
    auto* buttonRow = new QWidget(content);
    buttonRow->setObjectName(QStringLiteral("histogramButtonsWidget"));
    buttonRow->setMinimumSize(0, kButtonSize);
    buttonRow->setMaximumSize(QWIDGETSIZE_MAX, kButtonSize);
    auto* rowLayout = new QHBoxLayout(buttonRow);
    rowLayout->setSpacing(0);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    // This stretch and the one after the loop share the spare width equally, which centres the
    // buttons.
    rowLayout->addStretch();
    m_buttons = new QButtonGroup(this);
    m_buttons->setExclusive(true);
    // The French names of the colours start with other letters.
    const bool french = QOV_ztnv7::CLanguageManager::instance().currentLanguageAbbrv() == QLatin1String("fr");
    for (const ButtonInfo& info : kButtons) {
        auto* button = new CVQ5LinkButton(buttonRow);
        button->setObjectName(QLatin1String(info.objectName));
        button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        button->setFixedSize(kButtonSize, kButtonSize);
        button->setIconSize(QSize(kButtonSize, kButtonSize));
        button->setCheckable(true);
        // The context must be the one given to QT_TRANSLATE_NOOP in the table, or the lookup finds
        // nothing and returns the English text.
        button->setToolTip(QCoreApplication::translate("histogramUI", info.toolTip));
        setToneChannelIcons(button, QLatin1String(french ? info.frenchLetters : info.letters));
        // The channel serves as the button's id, so button(channel) and checkedId() need no table
        // of their own. A channel must not be -1, which QButtonGroup reserves for "no id".
        m_buttons->addButton(button, info.channel);
        rowLayout->addWidget(button);
    }
    rowLayout->addStretch();
    contentLayout->addWidget(buttonRow);
    outer->addWidget(content);
    // Slots run in the order of connection: listeners of channelChanged are called while
    // activeChannel() already gives the new channel but the view still shows the old one.
    connect(m_buttons, &QButtonGroup::idClicked, this, &CHistogramWidget::channelChanged);
    connect(m_buttons, &QButtonGroup::idClicked, this, &CHistogramWidget::setActiveChannel);
    setActiveChannel(AllChannels);
    setFixedHeight(height);
}

CHistogramWidget::~CHistogramWidget()
{
    // The view is a child and still exists here; QWidget's destructor deletes it after this body.
    m_view->clearHistogram();
}

// Gives null for a channel that has no button.
CVQ5LinkButton* CHistogramWidget::channelButton(int channel) const
{
    return qobject_cast<CVQ5LinkButton*>(m_buttons->button(channel));
}

int CHistogramWidget::activeChannel() const
{
    ASSERT_X_RETURN_VALUE(m_buttons, "Bug!!! no channel buttons", 0);
    const int id = m_buttons->checkedId();
    return id < 0 ? 0 : id;
}

void CHistogramWidget::setActiveChannel(int channel)
{
    m_view->setActiveChannel(channel);
    // setChecked does not raise idClicked, so a channel set from code emits no channelChanged and
    // two panels can follow each other without a loop. After a click the button is already
    // checked. A channel without a button still reaches the view and leaves the checked button as
    // it was.
    if (QAbstractButton* button = m_buttons->button(channel); button && !button->isChecked()) {
        button->setChecked(true);
    }
}

void CHistogramWidget::setHistogramData(CHistogramDataPtr data)
{
    m_view->setHistogramData(std::move(data), false);
}

void CHistogramWidget::clearHistogram()
{
    m_view->clearHistogram();
}

void CHistogramWidget::animatedShow(bool bShow, int nMaxHeight)
{
    CAnimationManager::startAnimation(this, bShow ? CAnimationManager::ExpandHeight : CAnimationManager::CollapseHeight,
                                      nMaxHeight);
}

void CHistogramWidget::paintEvent(QPaintEvent*)
{
    if (!m_drawBackground) {
        return;
    }
    QPainter painter(this);
    painter.fillRect(rect(), QColor(QStringLiteral("#1b1b1b")));
    painter.setPen(QColor(QStringLiteral("#171717")));
    // A one-pixel pen draws a rectangle one pixel wider and higher than its size, so it is shrunk
    // by one: at a width of 260 the border lies on columns 0 and 259.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}
