/*
 * Floats caption panels over a target widget and controls when they appear and vanish. The base
 * owns two timers, one leading to show() and the other to onHideTimer(), and any hide stops both.
 * The derived panels choose when to start those timers, and may replace the placement and sizing
 * steps, which the base reaches through virtual calls. Text changes run through updateSize(), and
 * showing the base panel places it again.
 */
#include "progressPainter.h"

#include "animatedLabel.h"

#include <loggerSupport/qovLog.h>

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

namespace QOV_ztnv7 {

namespace {

const int kMinimumHeight = 65;
const int kCaptionExtraWidth = 100;
constexpr std::chrono::milliseconds kDefaultProcessingDelay(300);
constexpr std::chrono::milliseconds kDefaultZoomDisplayTime(1000);
const QSize kZoomPanelSize(100, 41);
const int kZoomTopOffset = 10;

} // namespace

BaseProgressPainter::BaseProgressPainter(QWidget* parent, QWidget* target, const QString& captionObjectName)
    : QWidget(parent)
    , m_target(target)
    , m_defaultCaption(QCoreApplication::translate("ProgressPainter", "Processing"))
{
    ASSERT(target);
    setFocusPolicy(Qt::NoFocus);
    setMinimumHeight(kMinimumHeight);
    setObjectName(QStringLiteral("processingWidget"));
    QSizePolicy policy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    policy.setHeightForWidth(sizePolicy().hasHeightForWidth());
    setSizePolicy(policy);

    auto* layout = new QHBoxLayout(this);
    m_caption = new QLabel(this);
    m_caption->setObjectName(captionObjectName);
    layout->addWidget(m_caption);

    m_caption->setText(m_defaultCaption);
    // Virtual calls made in a constructor don't reach derived overrides, so the qualified name
    // states what runs: ZoomPainter's fixed size applies only from its first later updateSize()
    // call.
    BaseProgressPainter::updateSize();

    connect(&m_hideTimer, &QTimer::timeout, this, &BaseProgressPainter::onHideTimer);
    connect(&m_showTimer, &QTimer::timeout, this, &QWidget::show);
    // An explicit hide keeps the panel hidden when its parent is shown; Qt would otherwise show
    // the child along with it.
    hide();
}

BaseProgressPainter::~BaseProgressPainter() = default;

void BaseProgressPainter::setText(const QString& text)
{
    m_caption->setText(text.isEmpty() ? m_defaultCaption : text);
    updateSize();
}

void BaseProgressPainter::moveToCenter(int y)
{
    Q_UNUSED(y)
    QWidget* parent = parentWidget();
    if (!m_target || !parent)
        return;
    const QPoint targetTopLeft = m_target->mapTo(parent, QPoint(0, 0));
    const int x = targetTopLeft.x() + (m_target->width() - width()) / 2;
    // The division comes first and drops the remainder: a target 600 high and a panel 65 high give
    // 535 / 4 = 133, times 3 = 399 pixels below the target's top.
    const int top = targetTopLeft.y() + ((m_target->height() - height()) / 4) * 3;
    move(x, top);
    m_target->update();
}

void BaseProgressPainter::placeAtTop(int y, int offset)
{
    QWidget* parent = parentWidget();
    if (!m_target || !parent)
        return;
    const QPoint targetTopLeft = m_target->mapTo(parent, QPoint(0, 0));
    move(targetTopLeft.x() + (m_target->width() - width()) / 2, y + offset);
    m_target->update();
}

// show() and hide() both arrive here, so hiding the panel by either route also cancels a delayed
// show that is still waiting.
void BaseProgressPainter::setVisible(bool bSet)
{
    QWidget::setVisible(bSet);
    if (!bSet)
        stopTimers();
}

void BaseProgressPainter::onHideTimer()
{
    stopTimers();
    hide();
    // Lets the hidden panel disappear from the screen at once. Other pending events run too, so
    // slots may be entered before this returns.
    QCoreApplication::processEvents();
}

void BaseProgressPainter::updateSize()
{
    // The width fixed by the previous call would otherwise limit adjustSize(). The final width
    // depends on the caption alone: 60 pixels of text give a panel 160 wide.
    setMinimumWidth(0);
    setMaximumWidth(QWIDGETSIZE_MAX);
    adjustSize();
    setFixedWidth(m_caption->fontMetrics().horizontalAdvance(m_caption->text()) + kCaptionExtraWidth);
}

void BaseProgressPainter::stopTimers()
{
    m_hideTimer.stop();
    m_showTimer.stop();
}

void BaseProgressPainter::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    // A QWidget subclass doesn't draw its style sheet background and border by itself; this
    // primitive does it.
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}

void BaseProgressPainter::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    moveToCenter(0);
}

QWidget* BaseProgressPainter::target() const
{
    return m_target;
}

QLabel* BaseProgressPainter::caption() const
{
    return m_caption;
}

QTimer& BaseProgressPainter::hideTimer()
{
    return m_hideTimer;
}

QTimer& BaseProgressPainter::showTimer()
{
    return m_showTimer;
}

ProgressPainter::ProgressPainter(QWidget* parent, QWidget* target)
    : BaseProgressPainter(parent, target, QStringLiteral("processLabel"))
    , m_delay(kDefaultProcessingDelay)
{
    auto* animation = new AnimatedLabel({QStringLiteral(":/icons/processing/processing1.png"),
                                         QStringLiteral(":/icons/processing/processing2.png"),
                                         QStringLiteral(":/icons/processing/processing3.png")},
                                        this);
    animation->setObjectName(QStringLiteral("AnimatedLabel"));
    layout()->addWidget(animation);
    // The empty text keeps the default caption; the call is made for updateSize(), which must run
    // again now that the layout also holds the animation.
    setText(QString());
}

ProgressPainter::~ProgressPainter() = default;

void ProgressPainter::onStartProgress(bool delayed)
{
    // A hide still waiting from earlier work must not take the panel away from the new work.
    hideTimer().stop();
    if (delayed) {
        showTimer().start(m_delay);
        return;
    }
    show();
    // Gives the panel a chance to paint before the caller's work occupies the GUI thread.
    QCoreApplication::processEvents();
}

void ProgressPainter::onStopProgress(bool delayed)
{
    // Cancels a show that is still waiting: with 300 ms, work stopped after 200 ms never brings
    // the panel up.
    stopTimers();
    if (delayed) {
        hideTimer().start(m_delay);
        return;
    }
    hide();
    QCoreApplication::processEvents();
}

void ProgressPainter::setDelay(std::chrono::milliseconds delay)
{
    m_delay = delay;
}

ZoomPainter::ZoomPainter(QWidget* parent, QWidget* target)
    : BaseProgressPainter(parent, target, QStringLiteral("zoomLabel"))
    , m_displayTime(kDefaultZoomDisplayTime)
{
    setObjectName(QStringLiteral("zoomWidget"));
    caption()->setAlignment(Qt::AlignCenter);
    layout()->setContentsMargins(0, 0, 0, 0);
}

ZoomPainter::~ZoomPainter() = default;

void ZoomPainter::showZoom(const QString& text, int y)
{
    if (text.isEmpty())
        return;
    caption()->setText(QStringLiteral("%1 %").arg(text));
    updateSize();
    stopTimers();
    moveToCenter(y);
    show();
    hideTimer().start(m_displayTime);
}

void ZoomPainter::setDisplayTime(std::chrono::milliseconds time)
{
    m_displayTime = time;
}

void ZoomPainter::updateZoomPos(int y)
{
    if (isVisible())
        moveToCenter(y);
}

void ZoomPainter::moveToCenter(int y)
{
    placeAtTop(y, kZoomTopOffset);
}

void ZoomPainter::updateSize()
{
    // The size ignores the caption, so the panel doesn't change width as the zoom text grows or
    // shrinks.
    setFixedSize(kZoomPanelSize);
}

void ZoomPainter::showEvent(QShowEvent* event)
{
    // Skips the base's showEvent(), whose moveToCenter(0) would undo the placement showZoom() made
    // just before show().
    QWidget::showEvent(event);
}

} // namespace QOV_ztnv7
