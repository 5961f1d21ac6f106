/*
 * Shows an anchor's input and output levels in a small frameless window above the anchor. Each
 * showAnchorInfo call updates the texts, resizes and moves the window, then restarts the automatic
 * hiding. Meanwhile the private object filters the events of the parent widget and hides the
 * tooltip on a click, wheel turn or focus change, or shortly after the mouse leaves. Hiding
 * through that object also closes the window, which deletes it.
 */
#include "ToneCurvesTooltip.h"

#include "ToneCurvesAnchorItem.h"

#include <loggerSupport/qovLog.h>

#include <QEvent>
#include <QHash>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kDividerWidth = 1;
constexpr int kArrowHeight = 5;

QString levelText(double value)
{
    // Clamped first, then rounded: 127.6 reads 128 and -3 reads 0.
    return QString::number(std::lround(std::clamp(value, 0.0, 255.0)));
}

} // namespace

class CToneCurvesTooltip::pimpl : public QObject
{
public:
    pimpl(CToneCurvesTooltip* tooltip, QWidget* target)
        : m_tooltip(tooltip)
    {
        m_hideDelay.setSingleShot(true);
        m_autoHide.setSingleShot(true);
        connect(&m_hideDelay, &QTimer::timeout, this, &pimpl::hideNow);
        connect(&m_autoHide, &QTimer::timeout, this, &pimpl::hideNow);
        ASSERT_X(target, "the tooltip needs the widget it watches");
        setTarget(target);
    }

    void setTarget(QWidget* target)
    {
        // The filter must leave the old widget first, or its events would still arrive here. A
        // null target only detaches.
        if (m_target)
            m_target->removeEventFilter(this);
        m_target = target;
        if (!target)
            return;
        target->installEventFilter(this);
        m_tooltip->setFocusProxy(target);
    }

    void hideNow()
    {
        m_hideDelay.stop();
        m_autoHide.stop();
        m_tooltip->hide();
        m_tooltip->close();
    }

    // Half the mean height of the normal and pressed icons, so the tooltip clears the anchor in
    // both states; heights of 17 and 21 would give 9.5, rounded to 10. Cached per channel to avoid
    // fetching the icons on each move.
    int offset(ToneCurvesChannel channel)
    {
        auto it = m_offsets.find(channel);
        if (it == m_offsets.end()) {
            const int normal = CToneCurvesAnchorItem::anchorPixmap(channel, false).height();
            const int pressed = CToneCurvesAnchorItem::anchorPixmap(channel, true).height();
            it = m_offsets.insert(channel, int(std::lround((normal + pressed) / 2.0 * 0.5)));
        }
        return *it;
    }

    QSize contentSize(const QString& x, const QString& y) const
    {
        const QFontMetrics metrics = m_tooltip->fontMetrics();
        const QMargins margins = m_tooltip->contentsMargins();
        const QRect xBox = metrics.boundingRect(x);
        const QRect yBox = metrics.boundingRect(y);
        // Two texts 20 pixels wide with side margins of 3 give 19 + 19 + 1 + 9 + 9 + 8 = 65.
        const int width = (xBox.width() - 1) + (yBox.width() - 1) + kDividerWidth + 3 * margins.left()
                          + 3 * margins.right() + 8;
        const int height = std::max({xBox.height(), yBox.height()}) + margins.top() + margins.bottom();
        return {width, height};
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_target)
            return false;
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::FocusIn:
        case QEvent::FocusOut:
        case QEvent::WindowActivate:
        case QEvent::WindowDeactivate:
        case QEvent::Wheel:
            if (m_tooltip->isVisible())
                hideNow();
            break;
        case QEvent::MouseMove:
            // Moves outside the rectangle arrive while a drag holds the mouse. A running delay is
            // not restarted, so further moves cannot postpone the hiding.
            if (!m_target->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint())
                && !m_hideDelay.isActive())
                m_hideDelay.start(kLeaveHideMs);
            break;
        case QEvent::Leave:
            if (!m_hideDelay.isActive())
                m_hideDelay.start(kLeaveHideMs);
            break;
        default:
            break;
        }
        // False lets the watched widget handle the event as usual; the filter only observes.
        return false;
    }

    CToneCurvesTooltip* m_tooltip;
    QPointer<QWidget> m_target;
    QTimer m_hideDelay;
    QTimer m_autoHide;
    QHash<int, int> m_offsets;
    QString m_x;
    QString m_y;
};

CToneCurvesTooltip::CToneCurvesTooltip(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint)
    , m_d(std::make_unique<pimpl>(this, parent))
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_DeleteOnClose);
    setFocusPolicy(Qt::NoFocus);
    setStyleSheet(QStringLiteral("font-size: 11px;color: #FFFFFF;"));
    // The bottom margin is 3 like the others plus the arrow's 5, which keeps the texts inside the
    // box.
    setContentsMargins(3, 3, 3, 8);
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
}

CToneCurvesTooltip::~CToneCurvesTooltip()
{
    // The QPointer is null if the watched widget has gone first.
    if (m_d->m_target)
        m_d->m_target->removeEventFilter(m_d.get());
}

QString CToneCurvesTooltip::xText() const
{
    return m_d->m_x;
}

QString CToneCurvesTooltip::yText() const
{
    return m_d->m_y;
}

void CToneCurvesTooltip::showAnchorInfo(ToneCurvesChannel channel, QPointF scenePos, QPoint globalPos)
{
    const QString x = levelText(scenePos.x());
    const QString y = levelText(scenePos.y());
    if (x != m_d->m_x || y != m_d->m_y) {
        m_d->m_x = x;
        m_d->m_y = y;
        // Must come before the position is worked out, which uses the new width and height.
        adjustSize();
        update();
    }
    // Centres the window on the anchor and puts its lower edge, the arrow's tip, offset() pixels
    // above it. For a width of 65, x moves left by 33.
    const QPoint target(globalPos.x() - int(std::lround(width() / 2.0)),
                        globalPos.y() - m_d->offset(channel) - height());
    if (pos() != target)
        move(target);
    show();
    // A new display cancels a pending hide, and the automatic one counts from the latest call.
    m_d->m_hideDelay.stop();
    m_d->m_autoHide.start(kAutoHideMs);
}

void CToneCurvesTooltip::setVisible(bool visible)
{
    // hide() also arrives here, so neither timer can fire for a tooltip that is already hidden.
    if (!visible) {
        m_d->m_hideDelay.stop();
        m_d->m_autoHide.stop();
    }
    QWidget::setVisible(visible);
}

QSize CToneCurvesTooltip::sizeHint() const
{
    return m_d->contentSize(m_d->m_x, m_d->m_y);
}

QSize CToneCurvesTooltip::minimumSizeHint() const
{
    // Uses a three-digit level on both sides, so the minimum does not depend on the texts shown.
    return m_d->contentSize(QStringLiteral("255"), QStringLiteral("255"));
}

bool CToneCurvesTooltip::event(QEvent* event)
{
    // Qt sends this before the parent changes and ParentChange after it, so the filter leaves the
    // old parent and then joins the new one.
    if (event->type() == QEvent::ParentAboutToChange) {
        m_d->setTarget(nullptr);
    } else if (event->type() == QEvent::ParentChange && parentWidget()) {
        m_d->setTarget(parentWidget());
    }
    return QWidget::event(event);
}

void CToneCurvesTooltip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Source replaces the pixels, alpha included, instead of blending with what the translucent
    // window held.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    // A dark rounded box with a small arrow under its middle, pointing at the anchor.
    const QRectF box(0.5, 0.5, width() - 1.0, height() - kArrowHeight - 1.0);
    QPainterPath path;
    path.addRoundedRect(box, 4, 4);
    const double mid = width() / 2.0;
    QPainterPath arrow;
    // The arrow starts one pixel inside the box, so the united path has a single outline without a
    // seam.
    arrow.moveTo(mid - kArrowHeight, box.bottom() - 1);
    arrow.lineTo(mid, height() - 0.5);
    arrow.lineTo(mid + kArrowHeight, box.bottom() - 1);
    arrow.closeSubpath();
    painter.fillPath(path.united(arrow), QColor(32, 32, 32, 235));
    painter.setPen(QPen(QColor(90, 90, 90), 1.0));
    painter.drawPath(path.united(arrow));
    if (m_d->m_x.isEmpty() && m_d->m_y.isEmpty())
        return;
    // Back to blending, or the smoothed edges of the texts would punch into the box.
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    const QRect r = contentsRect();
    // For a window 65 wide the contents are 59, so half is 29 - 0 - 3 = 26: the texts get columns
    // 3 to 28 and 36 to 61, on either side of the divider at 32.5.
    const int half = r.width() / 2 - kDividerWidth / 2 - 3;
    painter.setPen(QColor(110, 110, 110));
    painter.drawLine(QPointF(r.center().x() + 0.5, r.top() + 3), QPointF(r.center().x() + 0.5, r.bottom() - 2));
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
    painter.drawText(QRect(r.left(), r.top(), half, r.height()), Qt::AlignCenter, m_d->m_x);
    painter.drawText(QRect(r.center().x() + kDividerWidth + 3, r.top(), half, r.height()), Qt::AlignCenter, m_d->m_y);
}
