/*
 * Holds the arithmetic of the print layout, without widgets or state: sizes go in and sizes,
 * scales and offsets come out. naturalSize gives the image's unscaled size, resolveScale turns the
 * user's choice into a permitted scale, and imageOffset places the scaled image. printParams then
 * puts the printed size into the form handed on.
 */
#include "printLayout.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace PrintLayout {

double unitsPerInch(int unit)
{
    switch (unit) {
    case Inches:
        return 1.0;
    case Centimetres:
        return 2.54;
    case Millimetres:
        return 25.4;
    // Zero marks an unknown unit; naturalSize turns it into no result.
    default:
        return 0.0;
    }
}

QString unitAbbreviation(int unit)
{
    switch (unit) {
    case Inches:
        return QStringLiteral("in");
    case Centimetres:
        return QStringLiteral("cm");
    case Millimetres:
        return QStringLiteral("mm");
    default:
        return {};
    }
}

std::optional<QSizeF> naturalSize(const QSizeF& pixels, int dpi, int unit)
{
    const double perInch = unitsPerInch(unit);
    if (dpi < 1 || perInch == 0.0 || pixels.width() <= 0 || pixels.height() <= 0)
        return std::nullopt;
    // 3000 x 2000 pixels at 300 dpi are 10 x 6.67 inches, or 25.4 x 16.93 in centimetres.
    return QSizeF(pixels.width() / dpi * perInch, pixels.height() / dpi * perInch);
}

// The larger ratio keeps both sides at 2 cm or more: 10 x 4 cm gives 0.2 and 0.5, so 0.5 and a
// print of 5 x 2 cm. The cap of 1 keeps a smaller image from being forced above its natural size.
double minimumScale(const QSizeF& naturalCentimetres)
{
    const double a = 2.0 / naturalCentimetres.width();
    const double b = 2.0 / naturalCentimetres.height();
    return std::min(1.0, std::max(a, b));
}

// A comma counts as the decimal point and other characters are dropped: "12,5 cm" is 12.5. Two
// points, as from "1,234.5", make no number and give no result.
std::optional<double> parseSizeField(const QString& text)
{
    QString number = text;
    number.replace(QLatin1Char(','), QLatin1Char('.'));
    static const QRegularExpression notANumber(QStringLiteral("[^\\d\\.]+"));
    number.remove(notANumber);
    bool ok = false;
    const double value = number.toDouble(&ok);
    if (!ok || !(value > 0) || !std::isfinite(value))
        return std::nullopt;
    return value;
}

QString formatSize(double value, int unit)
{
    return QString::number(value, 'f', unit == Millimetres ? 0 : 2);
}

std::optional<double> resolveScale(const ScaleRequest& request)
{
    const QSizeF& page = request.page;
    const QSizeF& natural = request.natural;
    if (page.width() <= 0 || page.height() <= 0 || natural.width() <= 0 || natural.height() <= 0)
        return std::nullopt;
    // The smaller ratio, so that both sides stay on the page.
    const double fitScale = std::min(page.width() / natural.width(), page.height() / natural.height());
    double wanted = request.currentScale;
    if (request.fit) {
        wanted = fitScale;
    } else if (request.edited != EditedField::None) {
        // Text that is no number leaves the current scale as the wish. One scale serves both
        // sides, so the edited side sets the other.
        if (const std::optional<double> value = parseSizeField(request.editedText)) {
            wanted = *value / (request.edited == EditedField::Width ? natural.width() : natural.height());
        }
    }
    // The minimum is applied before the page limit, so the page wins when the two conflict.
    wanted = std::max(wanted, minimumScale(request.naturalCm));
    return std::min(fitScale, wanted);
}

QPointF imageOffset(const QSizeF& area, const QSizeF& image, int position)
{
    if (position < 0 || position > 8)
        return {0, 0};
    // Positions run row by row through a 3 x 3 grid: 5 is column 2 and row 1, at the right edge
    // and half way down.
    const double share[] = {0.0, 0.5, 1.0};
    return {(area.width() - image.width()) * share[position % 3],
            (area.height() - image.height()) * share[position / 3]};
}

PrintingGlobalData::SPrintParams printParams(const QSizeF& printedSize, int unit, int dpi)
{
    PrintingGlobalData::SPrintParams params;
    params.imageWidth = printedSize.width();
    params.imageHeight = printedSize.height();
    // Millimetres are handed on as centimetres: 210 mm becomes 21 "cm".
    if (unit == Millimetres) {
        params.imageWidth /= 10;
        params.imageHeight /= 10;
        params.setUnit(unitAbbreviation(Centimetres));
    } else {
        params.setUnit(unitAbbreviation(unit));
    }
    params.printerDpi = dpi;
    return params;
}

bool sameParams(const PrintingGlobalData::SPrintParams& a, const PrintingGlobalData::SPrintParams& b)
{
    return a.imageWidth == b.imageWidth && a.imageHeight == b.imageHeight && a.sizeUnit[0] == b.sizeUnit[0]
           && a.sizeUnit[1] == b.sizeUnit[1] && a.printerDpi == b.printerDpi;
}

QList<int> offeredResolutions(QList<int> reported)
{
    // Sorted first, because std::unique drops only equal neighbours.
    std::sort(reported.begin(), reported.end());
    reported.erase(std::unique(reported.begin(), reported.end()), reported.end());
    reported.removeIf([](int dpi) { return dpi < 1; });
    if (reported.isEmpty())
        reported.append(600);
    return reported;
}

double clampZoom(double factor)
{
    return std::clamp(factor, kMinZoom, kMaxZoom);
}

double zoomedIn(double factor)
{
    return std::min(factor + kZoomStep, kMaxZoom);
}

double zoomedOut(double factor)
{
    return std::max(factor - kZoomStep, kMinZoom);
}

} // namespace PrintLayout
