/*
 * Stateless helpers for painting, sizing and comparing images, called with whatever painter,
 * widget or image the caller owns. The border and shadow functions compose a frame from corner
 * pieces and stretched strips, and both count with QRect's inclusive right and bottom edges.
 * sizeOfIcon() supplies the proportions that paintIcon() scales. The last three functions lie
 * outside the namespace, as their declarations do.
 */
#include "guiUtils.h"

#include <loggerSupport/qovLog.h>

#include <QApplication>
#include <QColor>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QPen>
#include <QPixmap>
#include <QWidget>

#include <cmath>

namespace QOV_ztnv7 {

// The grey level has to be within 0 to 255, since QColor treats components outside that range as
// invalid.
void drawWidgetBackground(QPaintDevice* device, const QRect& rect, int grey)
{
    ASSERT_X_RETURN(device, "Bug!!!");
    QPainter painter(device);
    painter.setPen(Qt::NoPen);
    painter.fillRect(rect, QColor(grey, grey, grey, 255));
}

void adjustSizeByFont(QWidget* widget, const QString& text, int extraWidth)
{
    ASSERT_X_RETURN(widget, "No widget");
    // The width is measured with the font of this moment, so a later font change needs another
    // call.
    widget->setFixedWidth(widget->fontMetrics().horizontalAdvance(text) + extraWidth);
}

// Sums the channel differences, each scaled to 0..1, and divides by the number of channels
// compared. Two 2 x 1 images that differ only in one pixel, black against pure red, give a sum of
// 1.0 over 2 * 1 * 3 = 6, about 16.7 percent: similar at a threshold of 20, different at 10. A
// result equal to the threshold counts as similar.
imgCmpResult compareImages(const QImage& first, const QImage& second, double thresholdPercent, double* difference)
{
    if (first.isNull() || second.isNull())
        return imgCmpNullImage;
    // Equal sizes let one pair of loop bounds serve both images, and since neither is null the
    // divisor below cannot be zero.
    if (first.width() != second.width() || first.height() != second.height())
        return imgCmpSizeMismatch;

    const auto as32 = [](const QImage& image) {
        return image.depth() == 32 ? image : image.convertToFormat(QImage::Format_ARGB32);
    };
    const QImage a = as32(first);
    const QImage b = as32(second);
    double sum = 0.0;
    for (int y = 0; y < a.height(); ++y) {
        const auto* lineA = reinterpret_cast<const quint32*>(a.constScanLine(y));
        const auto* lineB = reinterpret_cast<const quint32*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            // Pixels are read as whole 32-bit words, so these shifts pick red, green and blue of
            // 0xAARRGGBB on any byte order; alpha, at shift 24, is left out.
            for (int shift : {16, 8, 0}) {
                const int ca = int((lineA[x] >> shift) & 0xff);
                const int cb = int((lineB[x] >> shift) & 0xff);
                sum += std::abs(ca - cb) / 255.0;
            }
        }
    }
    // Widened before multiplying: 30000 x 30000 pixels times 3 is 2.7 billion, more than a 32-bit
    // int holds.
    const qint64 divisor = qint64(a.width()) * a.height() * 3;
    const double percent = sum * 100.0 / double(divisor);
    if (difference)
        *difference = percent;
    return percent > thresholdPercent ? imgCmpDifferent : imgCmpSimilar;
}

// Expects a border image of 2 * corner + 1 pixels each way: four corners with a one-pixel row and
// column between them, which are stretched along the sides. The grown frame should be at least 2 *
// corner wide and high, or the strips get a negative length. For a 100 x 50 rect at (0, 0) with
// corner 8 and outset 3, the frame runs from -3 to 102 across, 106 wide; the top strip starts at
// 5, is 90 wide, and meets the right corner at 95.
void drawRoundedImageBorder(QPainter* painter, const QRect& rect, const QPixmap& border, int corner, int outset)
{
    ASSERT_X_RETURN(painter, "No painter");
    if (rect.isNull())
        return;
    const QRect frame = rect.adjusted(-outset, -outset, outset, outset);
    const int l = frame.left();
    const int t = frame.top();
    const int r = frame.right();
    const int b = frame.bottom();
    const int w = r - l + 1;
    const int h = b - t + 1;
    const int c = corner;

    painter->drawPixmap(QPoint(l, t), border, QRect(0, 0, c, c));
    painter->drawPixmap(QRect(l + c, t, w - 2 * c, c), border, QRect(c, 0, 1, c));
    painter->drawPixmap(QPoint(r - c + 1, t), border, QRect(c + 1, 0, c, c));
    painter->drawPixmap(QRect(l, t + c, c, h - 2 * c), border, QRect(0, c, c, 1));
    painter->drawPixmap(QRect(r - c + 1, t + c, c, h - 2 * c), border, QRect(c + 1, c, c, 1));
    painter->drawPixmap(QPoint(l, b - c + 1), border, QRect(0, c + 1, c, c));
    painter->drawPixmap(QRect(l + c, b - c + 1, w - 2 * c, c), border, QRect(c, c + 1, 1, c));
    painter->drawPixmap(QPoint(r - c + 1, b - c + 1), border, QRect(c + 1, c + 1, c, c));
}

// The text roles are not in the list, so labels and captions keep their colour. Setting a role
// without a group changes it for the active, inactive and disabled states alike.
void setWidgetFullTransparency(QWidget* widget)
{
    if (!widget)
        return;
    QPalette palette = widget->palette();
    for (QPalette::ColorRole role : {QPalette::Window, QPalette::Button, QPalette::Base, QPalette::Light,
                                     QPalette::Midlight, QPalette::Dark, QPalette::Mid, QPalette::Shadow})
        palette.setColor(role, Qt::transparent);
    widget->setPalette(palette);
}

// Width and height are maximised separately, so the result may be a size the icon does not list:
// 16 x 32 and 48 x 24 give 48 x 32.
QSize sizeOfIcon(const QIcon& icon, QIcon::Mode mode, QIcon::State state)
{
    QSize largest(0, 0);
    const QList<QSize> sizes = icon.availableSizes(mode, state);
    for (const QSize& size : sizes) {
        largest.setWidth(qMax(largest.width(), size.width()));
        largest.setHeight(qMax(largest.height(), size.height()));
    }
    return largest;
}

void paintIcon(QPainter* painter, const QIcon& icon, const QRect& target, Qt::AspectRatioMode mode,
               QIcon::Mode iconMode, QIcon::State state)
{
    if (!painter || icon.isNull())
        return;
    const QSize iconSize = sizeOfIcon(icon, iconMode, state);
    // An icon that lists no sizes has no proportions to keep, so it gets the whole target, as when
    // the ratio is ignored.
    if (mode == Qt::IgnoreAspectRatio || iconSize.isEmpty()) {
        icon.paint(painter, target, Qt::AlignCenter, iconMode, state);
        return;
    }
    // A 64 x 32 icon in a 100 x 100 target gives a 100 x 50 rectangle with KeepAspectRatio, and
    // 200 x 100, reaching past the target, with KeepAspectRatioByExpanding.
    QRect fitted(QPoint(0, 0), iconSize.scaled(target.size(), mode));
    fitted.moveCenter(target.center());
    icon.paint(painter, fitted, Qt::AlignCenter, iconMode, state);
}

} // namespace QOV_ztnv7

void drawSeparatorLine(QPainter* painter, const QPointF& start, double length, Qt::Orientation orientation,
                       const QColor& first, const QColor& second)
{
    if (!painter || length == 0.0)
        return;
    length = std::abs(length);
    const QPen kept = painter->pen();
    const bool vertical = orientation == Qt::Vertical;
    const QPointF end = vertical ? QPointF(start.x(), start.y() + length) : QPointF(start.x() + length, start.y());
    const double halfWidth = 0.5;
    // Each one-pixel line is moved half a pixel off the given position, so the two lie side by
    // side: a horizontal line at y = 10 is drawn at 9.5 and 10.5, covering rows 9 and 10.
    const QPointF shift = vertical ? QPointF(halfWidth, 0.0) : QPointF(0.0, halfWidth);

    QPen pen(QBrush(first), 1.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    painter->setPen(pen);
    painter->drawLine(start - shift, end - shift);
    pen.setBrush(QBrush(second));
    painter->setPen(pen);
    painter->drawLine(start + shift, end + shift);
    // The painter belongs to the caller, so its pen is put back.
    painter->setPen(kept);
}

void drawShadowRect(QPainter* painter, const QRect& imageRect)
{
    ASSERT_X_RETURN(painter, "No painter");
    if (imageRect.right() < imageRect.left() || imageRect.bottom() < imageRect.top())
        return;
    // The pieces are loaded on the first call that gets this far and reused by later ones.
    static const QPixmap leftTop(QStringLiteral(":/icons/backgroungs/preview-shadow-left-top.png"));
    static const QPixmap left(QStringLiteral(":/icons/backgroungs/preview-shadow-left.png"));
    static const QPixmap leftBottom(QStringLiteral(":/icons/backgroungs/preview-shadow-left-bottom.png"));
    static const QPixmap bottom(QStringLiteral(":/icons/backgroungs/preview-shadow-bottom.png"));
    static const QPixmap rightBottom(QStringLiteral(":/icons/backgroungs/preview-shadow-right-bottom.png"));
    static const QPixmap right(QStringLiteral(":/icons/backgroungs/preview-shadow-right.png"));
    static const QPixmap rightTop(QStringLiteral(":/icons/backgroungs/preview-shadow-right-top.png"));
    static const QPixmap top(QStringLiteral(":/icons/backgroungs/preview-shadow-top.png"));

    // These edges are inclusive, hence the + 1 in lengths and outer positions. For a 100 x 50
    // image at (10, 10), right is 109 and bottom 59: the left strip covers columns 7 to 9, the
    // right one 110 to 112, the bottom one rows 60 to 64 and the top one row 9.
    const int l = imageRect.left();
    const int t = imageRect.top();
    const int r = imageRect.right();
    const int b = imageRect.bottom();
    painter->drawPixmap(QPoint(l - 3, t), leftTop);
    painter->drawPixmap(QRect(l - 3, t, 3, b - t + 1), left);
    painter->drawPixmap(QPoint(l - 3, b + 1), leftBottom);
    painter->drawPixmap(QRect(l, b + 1, r - l + 1, 5), bottom);
    painter->drawPixmap(QPoint(r + 1, b + 1), rightBottom);
    painter->drawPixmap(QRect(r + 1, t, 3, b - t + 1), right);
    painter->drawPixmap(QRect(r + 1, t - 1, 3, 1), rightTop);
    painter->drawPixmap(QRect(l, t - 1, r - l + 1, 1), top);
}

// The weight only selects the family and is not set on the font; weights other than these two keep
// the family of the widget's font, or of the application font when there is no widget.
QFont createComboFont(const QWidget* widget, QFont::Weight weight)
{
    QFont font = widget ? widget->font() : QApplication::font();
    font.setPointSizeF(10.0);
    if (weight == QFont::Light)
        font.setFamily(QStringLiteral("Roboto Light"));
    else if (weight == QFont::Normal)
        font.setFamily(QStringLiteral("RobotoMedium"));
    return font;
}
