/*
 * Loads the pixmaps up front and steps through them with a timer that runs between the show and
 * hide events; each timeout shows the frame at m_index and then moves the index on.
 */
#include "animatedLabel.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOption>

namespace QOV_ztnv7 {

namespace {
constexpr std::chrono::milliseconds kDefaultFrameInterval(200);
}

AnimatedLabel::AnimatedLabel(const QList<QString>& imagePaths, QWidget* parent)
    : QLabel(parent)
    , m_frameInterval(kDefaultFrameInterval)
{
    for (const QString& path : imagePaths)
        m_frames.append(QPixmap(path));
    connect(&m_frameTimer, &QTimer::timeout, this, &AnimatedLabel::changeImage);
    changeImage();
}

AnimatedLabel::~AnimatedLabel() = default;

void AnimatedLabel::setFrameInterval(std::chrono::milliseconds interval)
{
    m_frameInterval = interval;
}

void AnimatedLabel::showEvent(QShowEvent* event)
{
    QLabel::showEvent(event);
    m_frameTimer.start(m_frameInterval);
}

void AnimatedLabel::hideEvent(QHideEvent* event)
{
    QLabel::hideEvent(event);
    m_frameTimer.stop();
}

void AnimatedLabel::paintEvent(QPaintEvent* event)
{
    QLabel::paintEvent(event);
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}

void AnimatedLabel::changeImage()
{
    if (m_frames.isEmpty())
        return;
    // The index is left one past the frame on show, so it wraps here on the following call: with 3
    // frames it stands at 3 after the last one and goes back to 0.
    if (m_index >= m_frames.size())
        m_index = 0;
    setPixmap(m_frames.at(m_index));
    emit frameShown(m_index);
    ++m_index;
}

} // namespace QOV_ztnv7
