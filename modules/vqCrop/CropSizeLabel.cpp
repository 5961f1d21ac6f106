/*
 * Writes the crop frame's size on a small plate near the frame's corner and hides it again after a
 * delay. Each change of the frame stores the rectangle, fits the plate to the new text, places it,
 * then shows it. That order matters: the text is made from the stored rectangle, and the placing
 * needs the plate's final width.
 */
#include "CropSizeLabel.h"

#include <keys/settingsKeys.h>
#include <loggerSupport/qovLog.h>
#include <utilsDll/settings/settings.h>
#include <utilsWidgets/uiHelpers/uiHelpers.h>

#include <QFontMetrics>
#include <QGraphicsItemGroup>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QPainter>
#include <QTimer>

#include <algorithm>

namespace {

const QColor kAccent(163, 63, 18);
const QColor kPlate(27, 27, 27);
constexpr int kGap = 10;

// Read from the settings at each call, so a switch made by the user takes effect at the next
// change of the frame.
bool showImageSize()
{
    return QOV_ztnv7::CSettings()
        .value(QLatin1String(CommonSettingsKeys::kShowImageSize), CommonSettingsKeys::kShowImageSizeDefault)
        .toBool();
}

bool hasArea(const QRectF& rect)
{
    return rect.width() > 0 && rect.height() > 0;
}

} // namespace

CCropSizeLabel::CCropSizeLabel(QGraphicsItemGroup* group)
    : m_font(QStringLiteral("Roboto Light"), 10)
{
    if (group)
        group->addToGroup(this);
    setRect(0, 0, kMinimumWidth, kHeight);
    setZValue(600);
    // The plate keeps its screen size at every zoom.
    setFlag(ItemIgnoresTransformations);
    // Mouse presses over the plate go to the items beneath it.
    setAcceptedMouseButtons(Qt::NoButton);
    setPen(QPen(Qt::transparent));
    setBrush(kPlate);
    if (!showImageSize())
        hide();
}

QString CCropSizeLabel::text() const
{
    // The size itself rounded, wherever the frame's corners fall.
    return QOV_ztnv7::sizeToString(m_cropRect.size().toSize());
}

void CCropSizeLabel::onCropRectChanged(const QRectF& visibleSceneRect)
{
    m_cropRect = visibleSceneRect;
    updateSize();
    updateTextPosition();
    showTemporarily();
}

void CCropSizeLabel::updateSize()
{
    const int advance = QFontMetrics(m_font).horizontalAdvance(text());
    setRect(0, 0, std::max(advance + kGap, kMinimumWidth), kHeight);
}

void CCropSizeLabel::updateTextPosition()
{
    double sx = 1;
    double sy = 1;
    const QGraphicsScene* owner = scene();
    if (owner && !owner->views().isEmpty()) {
        // The window shows the scene in one of several views; the hidden
        // ones keep whatever zoom they had.
        const QList<QGraphicsView*> views = owner->views();
        const auto shown = std::find_if(views.cbegin(), views.cend(),
                                        [](const QGraphicsView* v) { return v->isVisible(); });
        const QGraphicsView* view = shown != views.cend() ? *shown : views.first();
        // Mapping a far point and dividing gives the scale of each axis: at a zoom of 0.5, (100,
        // 100) maps to (50, 50), so sx and sy are 0.5.
        const QPointF unit = view->transform().map(QPointF(100, 100)) / 100;
        sx = unit.x();
        sy = unit.y();
    }
    // A view of no size leaves the label where it was.
    ASSERT_X_RETURN(sx > 0 && sy > 0, "View scale " << sx << sy);
    QPointF at = m_cropRect.bottomRight() + QPointF(kGap / sx, kGap / sy);
    const QRectF bounds = owner ? owner->sceneRect() : QRectF();
    const QSizeF size = rect().size();
    // Shifts the plate from 10 screen pixels outside the corner to 10 inside it. With sx = 0.5 and
    // a width of 70 the left edge goes from 20 scene units right of the corner to 160 left of it,
    // and the right edge ends 20 units, or 10 pixels, inside.
    if (at.x() + size.width() / sx > bounds.width())
        at.rx() -= (2 * kGap + size.width()) / sx;
    if (at.y() + size.height() / sy > bounds.height())
        at.ry() -= (2 * kGap + size.height()) / sy;
    setPos(at);
}

void CCropSizeLabel::showTemporarily()
{
    if (showImageSize()) {
        // A later change shows the label again; each schedules its own hide.
        QTimer::singleShot(kShowMs, this, [this] { hide(); });
        show();
    }
    // The digits can change while the plate's rectangle stays the same, and setting an equal
    // rectangle repaints nothing.
    if (isVisible())
        update();
}

void CCropSizeLabel::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    // Until the first change arrives the stored rectangle is empty, and no plate is drawn.
    if (!hasArea(m_cropRect))
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(pen());
    painter->setBrush(brush());
    painter->drawRoundedRect(rect(), 15, 30, Qt::AbsoluteSize);
    painter->setPen(kAccent);
    painter->setFont(m_font);
    painter->drawText(rect(), Qt::AlignCenter, text());
    painter->restore();
}
