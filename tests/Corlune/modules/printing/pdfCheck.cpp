/*
 * Runs the poppler command line tools as child processes and turns their output into values a test
 * can compare. The three readers share run(), which answers a failure with an empty string, so a
 * failed tool shows up as no page size, an empty list or a null image. The ink search starts no
 * tool: it scans an image in memory and relies on the 32-bit pixels that the page rendering
 * converts to.
 */
#include "pdfCheck.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace PdfCheck {

namespace {

QString run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace

std::optional<QSizeF> pageSizePoints(const QString& pdfPath)
{
    // "Page size: 432 x 288 pts" gives 432 and 288.
    static const QRegularExpression line(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+) pts"));
    const QRegularExpressionMatch match = line.match(run(QStringLiteral("pdfinfo"), {pdfPath}));
    if (!match.hasMatch())
        return std::nullopt;
    return QSizeF(match.captured(1).toDouble(), match.captured(2).toDouble());
}

QList<SEmbeddedImage> images(const QString& pdfPath)
{
    // page num type width height color comp bpc enc interp object ID x-ppi y-ppi size ratio
    QList<SEmbeddedImage> found;
    const QStringList lines =
        run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdfPath}).split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        const QStringList fields = line.simplified().split(QLatin1Char(' '));
        // Drops the heading, the ruler, the empty last line and entries of another type such as
        // smask. "object ID" counts as two fields, which puts x-ppi at 12 and y-ppi at 13.
        if (fields.size() < 14 || fields.at(2) != QLatin1String("image"))
            continue;
        found.append({fields.at(3).toInt(), fields.at(4).toInt(), fields.at(12).toInt(), fields.at(13).toInt()});
    }
    return found;
}

QImage renderPage(const QString& pdfPath, int dpi)
{
    QTemporaryDir folder;
    const QString base = folder.filePath(QStringLiteral("page"));
    // With -singlefile the tool writes base.png without a page number.
    run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-png"),
                                     QStringLiteral("-singlefile"), pdfPath, base});
    return QImage(base + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32);
}

QRect inkBox(const QImage& page)
{
    // Starts empty, and uniting with an empty rectangle yields the other one; a blank page
    // therefore returns an empty box.
    QRect box;
    for (int y = 0; y < page.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(page.constScanLine(y));
        for (int x = 0; x < page.width(); ++x) {
            const QRgb pixel = row[x];
            if (qRed(pixel) < 245 || qGreen(pixel) < 245 || qBlue(pixel) < 245)
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

} // namespace PdfCheck
