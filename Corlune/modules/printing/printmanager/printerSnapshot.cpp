/*
 * Packs a printer's settings into a byte array and puts them back on another QPrinter. The two
 * functions share nothing but an order: the stream holds bare values without names or types, so
 * each must be read at the place and with the type it was written. A field added, dropped or moved
 * in one function needs the same change in the other, or later values come from the wrong bytes.
 */
#include "printerSnapshot.h"

#include <QDataStream>
#include <QIODevice>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>

QByteArray savePrinterSettings(QPrinter* printer)
{
    QByteArray snapshot;
    QDataStream out(&snapshot, QIODevice::WriteOnly);
    const QPageLayout layout = printer->pageLayout();
    const QMarginsF margins = layout.margins();
    // Enums go out as int, 32 bits in a QDataStream, and are cast back on reading. A bool takes
    // one byte, so mixing up the two shifts all that follows.
    out << printer->collateCopies() << int(printer->colorMode()) << printer->copyCount() << printer->creator()
        << printer->docName() << int(printer->duplex()) << printer->fontEmbeddingEnabled() << printer->fromPage()
        << printer->toPage() << printer->fullPage() << int(printer->outputFormat()) << int(printer->pageOrder())
        << int(layout.pageSize().id()) << int(printer->paperSource()) << int(printer->printRange())
        << printer->printerName() << printer->resolution() << printer->outputFileName() << margins.left()
        << margins.top() << margins.right() << margins.bottom() << int(layout.orientation());
    return snapshot;
}

// Expects a whole snapshot from savePrinterSettings(). An empty printer name is not applied: the
// target keeps the printer it has.
void restorePrinterSettings(const QByteArray& snapshot, QPrinter* printer)
{
    QDataStream in(snapshot);
    bool collate = false, fontEmbedding = false, fullPage = false;
    int colorMode = 0, copies = 1, duplex = 0, fromPage = 0, toPage = 0, outputFormat = 0, pageOrder = 0,
        pageSizeId = 0, paperSource = 0, printRange = 0, resolution = 0, orientation = 0;
    QString creator, docName, printerName, outputFileName;
    double left = 0, top = 0, right = 0, bottom = 0;
    in >> collate >> colorMode >> copies >> creator >> docName >> duplex >> fontEmbedding >> fromPage >> toPage
        >> fullPage >> outputFormat >> pageOrder >> pageSizeId >> paperSource >> printRange >> printerName >> resolution
        >> outputFileName >> left >> top >> right >> bottom >> orientation;
    // The printer and the output come first: each resets what the printer
    // can do, and the later values must apply to that printer.
    if (!printerName.isEmpty())
        printer->setPrinterName(printerName);
    printer->setOutputFileName(outputFileName);
    // Set after the file name, because QPrinter changes the format itself for a name ending in
    // .pdf or an empty one; the saved format must have the last word.
    printer->setOutputFormat(QPrinter::OutputFormat(outputFormat));
    printer->setCollateCopies(collate);
    printer->setColorMode(QPrinter::ColorMode(colorMode));
    printer->setCopyCount(copies);
    printer->setCreator(creator);
    printer->setDocName(docName);
    printer->setDuplex(QPrinter::DuplexMode(duplex));
    printer->setFontEmbeddingEnabled(fontEmbedding);
    printer->setFromTo(fromPage, toPage);
    printer->setFullPage(fullPage);
    printer->setPageOrder(QPrinter::PageOrder(pageOrder));
    printer->setPaperSource(QPrinter::PaperSource(paperSource));
    printer->setPrintRange(QPrinter::PrintRange(printRange));
    printer->setResolution(resolution);
    QPageLayout layout(QPageSize(QPageSize::PageSizeId(pageSizeId)), QPageLayout::Orientation(orientation),
                       QMarginsF(left, top, right, bottom));
    printer->setPageLayout(layout);
}
