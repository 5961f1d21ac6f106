/*
 * Lays out the curve view above a row of channel buttons and links them to the scene. A click on a
 * channel button only emits a request; the scene's channelActivated signal comes back to check the
 * matching button and drop the tooltip. The reset button likewise only emits a signal and changes
 * no curve here. Anchor information from the scene is mapped to screen coordinates and shown in a
 * tooltip made on demand. Showing or resizing the widget fits the scene to the view again.
 */
#include "ToneCurvesSettings.h"

#include "ToneCurvesScene.h"
#include "ToneCurvesTooltip.h"

#include <linkButtons/vq5LinkButton.h>
#include <previewViews/toneChannelIcons.h>
#include <utilsDll/language/languageManager.h>

#include <QButtonGroup>
#include <QCoreApplication>
#include <QGraphicsView>
#include <QHBoxLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int kButtonSize = 30;
constexpr int kViewSize = 226;
// Half an anchor icon: the end anchors stay whole inside the view.
constexpr double kAnchorHalf = 8.5;

QString formText(const char* text)
{
    // The texts are filed under this context, which is the widget's object name; tr() would search
    // under the class name instead.
    return QCoreApplication::translate("wToneCurvesSettings", text);
}

CVQ5LinkButton* makeButton(QWidget* parent, const QString& name, const QString& tooltip)
{
    auto* button = new CVQ5LinkButton(parent);
    button->setObjectName(name);
    button->setFixedSize(kButtonSize, kButtonSize);
    button->setIconSize(QSize(kButtonSize, kButtonSize));
    button->setToolTip(tooltip);
    return button;
}

} // namespace

CToneCurvesSettings::CToneCurvesSettings(ToneCurvesScene* scene, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("wToneCurvesSettings"));
    resize(kViewSize, 256);
    setMinimumSize(kViewSize, 0);
    setMaximumWidth(kViewSize);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);

    m_view = new QGraphicsView(this);
    m_view->setObjectName(QStringLiteral("gvToneCurves"));
    m_view->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_view->setFixedSize(kViewSize, kViewSize);
    m_view->setFrameShape(QFrame::Box);
    m_view->setLineWidth(0);
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setViewportUpdateMode(QGraphicsView::FullViewportUpdate);
    layout->addWidget(m_view, 1);

    m_channelsPanel = new QWidget(this);
    m_channelsPanel->setObjectName(QStringLiteral("wToneCurvesChannelsPanel"));
    auto* buttons = new QHBoxLayout(m_channelsPanel);
    buttons->setSpacing(0);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    // Read once, while the buttons are built: French uses RVB and V where the other languages show
    // RGB and G.
    const bool french = QOV_ztnv7::CLanguageManager::instance().currentLanguageAbbrv() == QLatin1String("fr");
    struct Channel
    {
        ToneCurvesChannel channel;
        const char* name;
        // Holds the marked source text; formText translates it when the button is made.
        const char* tooltip;
        QString letters;
    };
    const Channel channels[] = {
        {RGB, "toolButtonAll", QT_TRANSLATE_NOOP("wToneCurvesSettings", "Show all layers"),
         french ? QStringLiteral("RVB") : QStringLiteral("RGB")},
        {Red, "toolButtonRed", QT_TRANSLATE_NOOP("wToneCurvesSettings", "Show red layer"), QStringLiteral("R")},
        {Green, "toolButtonGreen", QT_TRANSLATE_NOOP("wToneCurvesSettings", "Show green layer"),
         french ? QStringLiteral("V") : QStringLiteral("G")},
        {Blue, "toolButtonBlue", QT_TRANSLATE_NOOP("wToneCurvesSettings", "Show blue layer"), QStringLiteral("B")},
    };
    m_group = new QButtonGroup(this);
    m_group->setExclusive(true);
    for (const Channel& channel : channels) {
        CVQ5LinkButton* button = makeButton(m_channelsPanel, QString::fromLatin1(channel.name),
                                            formText(channel.tooltip));
        button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        button->setCheckable(true);
        button->setChecked(channel.channel == RGB);
        setToneChannelIcons(button, channel.letters);
        // The channel's value is the button's id, so idClicked delivers the channel and
        // button(channel) finds its button.
        m_group->addButton(button, channel.channel);
        buttons->addWidget(button);
    }
    buttons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    // Free of the layout: placed under the view's right edge on resize.
    m_resetButton = makeButton(m_channelsPanel, QStringLiteral("toneCurveResetAllButton"),
                               formText(QT_TRANSLATE_NOOP("wToneCurvesSettings", "Reset all")));
    m_resetButton->setIconFiles(QStringLiteral(":/icons/toneCurves/reset-default.svg"),
                                QStringLiteral(":/icons/toneCurves/reset-hover.svg"), {},
                                QStringLiteral(":/icons/toneCurves/reset-hover.svg"));
    layout->addWidget(m_channelsPanel);

    connect(scene, &ToneCurvesScene::displayAnchorInfo, this, &CToneCurvesSettings::displayAnchorInfo);
    connect(scene, &ToneCurvesScene::hideAnchorInfo, this, &CToneCurvesSettings::hideAnchorTooltip);
    // idClicked follows a user's click but not setChecked, so onChannelActivated can check a
    // button without sending a new request.
    connect(m_group, &QButtonGroup::idClicked, this, &CToneCurvesSettings::onChannelActivationRequired);
    // Scene y grows upwards.
    m_view->setTransform(QTransform::fromScale(1, -1));
    // The view does not take ownership of the scene, which must be kept and deleted elsewhere.
    m_view->setScene(scene);
    connect(scene, &ToneCurvesScene::channelActivated, this, &CToneCurvesSettings::onChannelActivated);
    connect(m_resetButton, &QAbstractButton::clicked, this, &CToneCurvesSettings::resetButtonClicked);
}

CToneCurvesSettings::~CToneCurvesSettings() = default;

CVQ5LinkButton* CToneCurvesSettings::channelButton(int channel) const
{
    return qobject_cast<CVQ5LinkButton*>(m_group->button(channel));
}

void CToneCurvesSettings::fitSceneToView()
{
    const QRectF area = m_view->sceneRect().adjusted(-kAnchorHalf, -kAnchorHalf, kAnchorHalf, kAnchorHalf);
    m_view->fitInView(area, Qt::KeepAspectRatio);
}

void CToneCurvesSettings::onChannelActivationRequired(int nChannel)
{
    emit channelActivationRequired(ToneCurvesChannel(nChannel));
}

void CToneCurvesSettings::onChannelActivated(ToneCurvesChannel channel)
{
    hideAnchorTooltip();
    if (QAbstractButton* button = m_group->button(channel))
        button->setChecked(true);
}

void CToneCurvesSettings::displayAnchorInfo(ToneCurvesChannel channel, int, QPointF ptScenePos)
{
    // The tooltip is a window of its own and would appear on screen even while this widget is
    // hidden.
    if (!isVisible())
        return;
    // The tooltip deletes itself when closed, which clears this QPointer, so a later call makes a
    // new one.
    if (!m_tooltip)
        m_tooltip = new CToneCurvesTooltip(m_view->viewport());
    const QPoint inViewport = m_view->mapFromScene(ptScenePos);
    const QPoint inView = m_view->viewport()->mapTo(m_view, inViewport);
    // The point is in the view's coordinates but is mapped as if in this widget's. The two agree
    // because the view sits in the top left corner of a layout without margins.
    m_tooltip->showAnchorInfo(channel, ptScenePos, mapToGlobal(inView));
}

void CToneCurvesSettings::hideAnchorTooltip()
{
    if (m_tooltip) {
        m_tooltip->hide();
        m_tooltip->close();
    }
}

void CToneCurvesSettings::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const QPoint viewRightTop = m_view->mapTo(this, QPoint(m_view->width() - 1, 0));
    const int viewRight = m_channelsPanel->mapFrom(this, viewRightTop).x();
    const int top = channelButton(Blue)->y();
    // With the view's right edge at 225 and a button 30 wide, x is 225 - 6 - 29 = 190: the button
    // covers 190 to 219 and ends six pixels before the edge. Its height follows the blue button,
    // which the layout places.
    m_resetButton->move(viewRight - 6 - (m_resetButton->width() - 1), top);
    fitSceneToView();
}

void CToneCurvesSettings::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Fits once more from the event loop, after the pending show handling, when the layout has
    // settled. Passing this as context drops the call if the widget is destroyed first.
    QTimer::singleShot(0, this, &CToneCurvesSettings::fitSceneToView);
}
