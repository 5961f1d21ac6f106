/*
 * A caption panel that shows itself for a limited time. showNotice() sets the text, places and
 * shows the panel, then starts the base class's hide timer, whose timeout hides it again.
 */
#include "noticePainter.h"

#include <QLabel>
#include <QLayout>

namespace QOV_ztnv7 {

namespace {

constexpr std::chrono::milliseconds kDefaultNoticeDisplayTime(4000);
const int kNoticeTopOffset = 10;
const int kNoticeHeight = 41;

} // namespace

NoticePainter::NoticePainter(QWidget* parent, QWidget* target)
    : BaseProgressPainter(parent, target, QStringLiteral("noticeLabel"))
    , m_displayTime(kDefaultNoticeDisplayTime)
{
    setObjectName(QStringLiteral("noticeWidget"));
    caption()->setAlignment(Qt::AlignCenter);
    layout()->setContentsMargins(0, 0, 0, 0);
    setMinimumHeight(kNoticeHeight);
}

NoticePainter::~NoticePainter() = default;

void NoticePainter::showNotice(const QString& text, int y)
{
    if (text.isEmpty())
        return;
    setText(text);
    setFixedHeight(kNoticeHeight);
    stopTimers();
    // Kept for showEvent(), which places the panel again and is given no y: with y = 30 both
    // placements put the top at 40.
    m_top = y;
    moveToCenter(y);
    show();
    raise();
    hideTimer().start(m_displayTime);
}

void NoticePainter::moveToCenter(int y)
{
    placeAtTop(y, kNoticeTopOffset);
}

void NoticePainter::setDisplayTime(std::chrono::milliseconds time)
{
    m_displayTime = time;
}

void NoticePainter::showEvent(QShowEvent* event)
{
    // Where showNotice placed it, not where the base centres its panels.
    QWidget::showEvent(event);
    // The base's showEvent() would pass 0 here and lose the caller's y.
    moveToCenter(m_top);
}

} // namespace QOV_ztnv7
