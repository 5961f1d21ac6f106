#pragma once

// What a printed PDF file holds, read with poppler-utils (pdfinfo, pdfimages,
// pdftoppm): the page size, the embedded images with their resolution on the
// page, and the page rendered to pixels.

#include <QImage>
#include <QList>
#include <QRect>
#include <QSizeF>
#include <QString>

#include <optional>

namespace PdfCheck {

// The first page's size in points (1/72 inch).
std::optional<QSizeF> pageSizePoints(const QString& pdfPath);

struct SEmbeddedImage
{
    int width = 0;
    int height = 0;
    int xPpi = 0;
    int yPpi = 0;
};
// The images of the file as pdfimages lists them.
QList<SEmbeddedImage> images(const QString& pdfPath);

// The first page at that resolution.
QImage renderPage(const QString& pdfPath, int dpi);

// The smallest rectangle that holds every pixel that is not near white.
QRect inkBox(const QImage& page);

} // namespace PdfCheck
