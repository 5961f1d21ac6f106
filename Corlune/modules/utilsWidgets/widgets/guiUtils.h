#pragma once

#include <utilsWidgets/utilsWidgetsExport.h>

#include <QFont>
#include <QIcon>
#include <QPointF>
#include <QRect>
#include <QSize>

class QColor;
class QImage;
class QPaintDevice;
class QPainter;
class QPixmap;
class QWidget;

// Painting helpers shared by the widgets of both programs. GUI thread only.

namespace QOV_ztnv7 {

enum imgCmpResult
{
    imgCmpNullImage = 0,    // an image is null
    imgCmpSizeMismatch = 1, // the sizes differ
    imgCmpSimilar = 2,      // the difference is not above the threshold
    imgCmpDifferent = 3,    // the difference is above the threshold
};

// Fills `rect` of `device` with the opaque grey (grey, grey, grey).
UTILSWIDGETS_EXPORT void drawWidgetBackground(QPaintDevice* device, const QRect& rect, int grey);
// Fixes the widget's width to the advance of `text` in its font plus `extraWidth`.
UTILSWIDGETS_EXPORT void adjustSizeByFont(QWidget* widget, const QString& text, int extraWidth);
// Mean absolute RGB difference in percent of full scale (alpha ignored),
// compared with `thresholdPercent`. `difference` is written only when both
// images are usable. Images of another depth are compared as ARGB32.
UTILSWIDGETS_EXPORT imgCmpResult compareImages(const QImage& first, const QImage& second, double thresholdPercent,
                                               double* difference = nullptr);
// Draws the nine-part `border` image around `rect` grown by `outset`,
// leaving the inside unpainted; `corner` is the corner size in pixels.
UTILSWIDGETS_EXPORT void drawRoundedImageBorder(QPainter* painter, const QRect& rect, const QPixmap& border, int corner,
                                                int outset);
// Makes the background roles of the widget's palette transparent.
UTILSWIDGETS_EXPORT void setWidgetFullTransparency(QWidget* widget);
// Paints `icon` centred in `target`, scaled by `mode` from its largest size.
UTILSWIDGETS_EXPORT void paintIcon(QPainter* painter, const QIcon& icon, const QRect& target, Qt::AspectRatioMode mode,
                                   QIcon::Mode iconMode = QIcon::Normal, QIcon::State state = QIcon::Off);
// Largest width and, independently, largest height the icon lists; (0, 0) when none.
UTILSWIDGETS_EXPORT QSize sizeOfIcon(const QIcon& icon, QIcon::Mode mode = QIcon::Normal,
                                     QIcon::State state = QIcon::Off);

} // namespace QOV_ztnv7

// A two-tone line: one pixel of `first` above (left of) the line and one of
// `second` below (right of) it. A negative length counts as positive.
UTILSWIDGETS_EXPORT void drawSeparatorLine(QPainter* painter, const QPointF& start, double length,
                                           Qt::Orientation orientation, const QColor& first, const QColor& second);
// The drop shadow around an image rectangle: 3 px at the sides, 5 below, 1 above.
UTILSWIDGETS_EXPORT void drawShadowRect(QPainter* painter, const QRect& imageRect);
// Combo-box font: 10 pt; Light picks "Roboto Light", Normal "RobotoMedium".
UTILSWIDGETS_EXPORT QFont createComboFont(const QWidget* widget, QFont::Weight weight);
