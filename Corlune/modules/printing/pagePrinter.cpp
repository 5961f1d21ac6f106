/*
 * Turns the pixels into a QImage, works out its physical size in printer dots and draws it in the
 * middle of one page. Input is checked before the painter starts, so bad pixels never open a print
 * job.
 */
#include "pagePrinter.h"

#include <loggerSupport/qovLog.h>

#include <QPainter>
#include <QPrinter>

bool printPixels(const PixelDataPtr& pixels, unsigned int resolution, QPrinter& printer)
{
    const QImage picture = pixels.toQImage(Qov::kSampleLayoutRGB, QImage::Format_RGB888);
    if (picture.isNull() || resolution == 0)
        return false;
    QPainter painter;
    if (!painter.begin(&printer)) {
        LOG_W("printPixels: The printer cannot start: " << printer.outputFileName());
        return false;
    }
    const QRectF page = printer.pageLayout().paintRectPixels(printer.resolution());
    // Printer dots per picture pixel: 3000 pixels at 300 dpi on a 600 dpi printer take 6000 dots,
    // still 10 inches.
    const double toDevice = static_cast<double>(printer.resolution()) / resolution;
    QSizeF size(picture.width() * toDevice, picture.height() * toDevice);
    if (size.width() > page.width() || size.height() > page.height())
        size.scale(page.size(), Qt::KeepAspectRatio);
    const QRectF target(QPointF((page.width() - size.width()) / 2, (page.height() - size.height()) / 2), size);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, picture);
    return painter.end();
}
