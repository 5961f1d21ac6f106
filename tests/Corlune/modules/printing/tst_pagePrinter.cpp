/*
 * Prints buffers of one colour through printPixels onto Qt's PDF printer and judges the outcome by
 * the file: its page box and image after a good print, its absence after a refusal. Both tests set
 * the printer up the same way, with a 6 x 4 inch page, and write into a temporary folder that goes
 * away with the test object.
 */
#include <qovTestSupport.h>

#include <printing/pagePrinter.h>

#include <Qov/PixelData.h>

#include <QFile>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstring>

namespace {

// 8-bit RGB pixels of one colour.
PixelDataPtr filledPixels(int width, int height, uint8_t value)
{
    PixelDataPtr pixels(width, height, Qov::kSampleTypeUInt8);
    // Stride times height also covers any padding at the row ends. Each byte gets the same value,
    // so the colour is a grey.
    if (pixels.buffer())
        std::memset(pixels.buffer(), value, size_t(pixels->Stride()) * size_t(height));
    return pixels;
}

} // namespace

class CPagePrinterTest : public QObject
{
    Q_OBJECT
private slots:
    void printsOntoAPdfPage();
    void refusesWhatCannotBePrinted_data();
    void refusesWhatCannotBePrinted();

private:
    void setUpPdf(QPrinter& printer, const QString& path);
    QTemporaryDir m_dir;
};

void CPagePrinterTest::setUpPdf(QPrinter& printer, const QString& path)
{
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setPageSize(QPageSize(QSizeF(6, 4), QPageSize::Inch));
    // Without margins the whole page is printable, so a picture of 6 x 4 inches can fill it.
    printer.setPageMargins(QMarginsF(0, 0, 0, 0));
}

void CPagePrinterTest::printsOntoAPdfPage()
{
    // A 600 x 400 px picture at 100 dpi fills a 6 x 4 in page (432 x 288 pt) with one image.
    const QString pdf = m_dir.filePath(QStringLiteral("print.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    setUpPdf(printer, pdf);
    QVERIFY(printPixels(filledPixels(600, 400, 200), 100, printer));

    // The printer object still exists here, so the PDF has to be complete by the time printPixels
    // returns.
    const QByteArray content = QovTest::readFile(pdf);
    QVERIFY(content.startsWith("%PDF"));
    const QRegularExpressionMatch box = QRegularExpression(QStringLiteral("/MediaBox \\[0 0 ([0-9.]+) ([0-9.]+)\\]"))
                                            .match(QString::fromLatin1(content));
    QVERIFY(box.hasMatch());
    // Rounding allows for a page box written with fractions of a point.
    QCOMPARE(qRound(box.captured(1).toDouble()), 432);
    QCOMPARE(qRound(box.captured(2).toDouble()), 288);
    QVERIFY(content.contains("/Subtype /Image"));
}

void CPagePrinterTest::refusesWhatCannotBePrinted_data()
{
    QTest::addColumn<bool>("withPixels");
    QTest::addColumn<unsigned>("resolution");
    QTest::newRow("no pixels") << false << 100u;
    QTest::newRow("resolution 0") << true << 0u;
}

void CPagePrinterTest::refusesWhatCannotBePrinted()
{
    // Nothing to print, or no physical size for it: refused, and no page is written.
    QFETCH(bool, withPixels);
    QFETCH(unsigned, resolution);
    const QString pdf = m_dir.filePath(QStringLiteral("refused.pdf"));
    // Both rows use the same file name; a file left by one would make the other fail.
    QFile::remove(pdf);
    QPrinter printer(QPrinter::HighResolution);
    setUpPdf(printer, pdf);
    QVERIFY(!printPixels(withPixels ? filledPixels(60, 40, 10) : PixelDataPtr(), resolution, printer));
    QVERIFY(!QFile::exists(pdf));
}

QOV_TEST_MAIN(CPagePrinterTest)
#include "tst_pagePrinter.moc"
