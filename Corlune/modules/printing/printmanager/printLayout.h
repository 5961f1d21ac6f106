#pragma once

// The arithmetic of the print window: the natural printed size of an image
// at a printer resolution, the scale the user's entries ask for within the
// page and the smallest sensible print, where each position puts the image,
// the print parameters the main program renders for, and the zoom steps.

#include <interprocessApi/printLinkData.h>

#include <QList>
#include <QPointF>
#include <QSizeF>
#include <QString>

#include <optional>

namespace PrintLayout {

enum SizeUnit
{
    Inches = 0,
    Centimetres = 1,
    Millimetres = 2,
};

// How many of the unit make an inch; 0 for an unknown unit.
double unitsPerInch(int unit);
// The text of the unit, as shown and sent ("in", "cm", "mm"); empty when
// unknown.
QString unitAbbreviation(int unit);

// Image pixels at dpi dots per inch, in the unit; nothing for a resolution
// below 1, an unknown unit or an image size not yet known.
std::optional<QSizeF> naturalSize(const QSizeF& pixels, int dpi, int unit);

// The smallest scale: the shorter printed side stays at least 2 cm, unless
// it is shorter than that already at scale 1, which is then the limit.
double minimumScale(const QSizeF& naturalCentimetres);

// A size field's number. The user's decimal comma counts as the point; any
// other character but digits is dropped. Nothing when no positive number.
std::optional<double> parseSizeField(const QString& text);
// The number a size field shows: 2 decimals, none for millimetres.
QString formatSize(double value, int unit);

enum class EditedField
{
    None,
    Width,
    Height,
};

struct ScaleRequest
{
    QSizeF page;      // printable area, in the unit
    QSizeF natural;   // natural image size, in the unit
    QSizeF naturalCm; // natural image size, in centimetres
    double currentScale = 1.0;
    bool fit = false; // as large as the page allows
    EditedField edited = EditedField::None;
    QString editedText; // the edited field's text
};

// The scale the request asks for, never above the page and never below the
// minimum (the page wins). Nothing when a size is not known.
std::optional<double> resolveScale(const ScaleRequest& request);

// Top-left corner of an image of size `image` on an area of size `area`, for
// the position index 0..8 (rows top, middle, bottom; columns left, centre,
// right); (0, 0) for any other index.
QPointF imageOffset(const QSizeF& area, const QSizeF& image, int position);

// The parameters the main program renders for. Millimetres go as
// centimetres, so the link only ever carries "in" or "cm".
PrintingGlobalData::SPrintParams printParams(const QSizeF& printedSize, int unit, int dpi);
bool sameParams(const PrintingGlobalData::SPrintParams& a, const PrintingGlobalData::SPrintParams& b);

// The resolutions to offer for those a printer reports: ascending, and 600
// alone when it reports none.
QList<int> offeredResolutions(QList<int> reported);

// The preview zoom, as a factor (1 is 100 %).
inline constexpr double kMinZoom = 0.05;
inline constexpr double kMaxZoom = 2.0;
inline constexpr double kZoomStep = 0.1;
double clampZoom(double factor);
double zoomedIn(double factor);
double zoomedOut(double factor);

} // namespace PrintLayout
