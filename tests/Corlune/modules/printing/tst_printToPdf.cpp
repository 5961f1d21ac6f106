// Real printing in process: the print window and its link over real local
// sockets, a real photo rendered at the size the window asks for, printed
// into PDF files that poppler-utils read back.

#include "pdfCheck.h"
#include "printManagerTestSupport.h"

#include <qovTestSupport.h>

#include <printmanager/printLayout.h>
#include <printmanager/printManager.h>
#include <printmanager/printPreviewWindow.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrinter>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

using namespace PrintTest;

namespace {

// Drives the print window end to end, with each test standing in for the main program through
// CFakeMainProgram. The test sends a show command, reads the print parameters the window answers
// with, renders a picture to exactly that size and sends it back, and the window prints it. The
// order matters: a picture can only be rendered once a parameter record has arrived, and it must
// follow the last record, because the user's choices can change the request. Results are judged
// from the PDF itself and from the manager's and window's signals.
constexpr char kPhoto[] = "photos/canon_eos_6d_adobergb_small.jpg"; // 497 x 331
constexpr int kCheckDpi = 72;

// The last print parameters the window sent.
std::optional<SPrintParams> lastParams(const QByteArray& received)
{
    // Stays empty when not even one complete record has arrived, so callers must check it or wait
    // for 25 bytes first.
    std::optional<SPrintParams> last;
    // A record is one command byte followed by 24 bytes of parameters, 25 in all. The walk stops
    // at the first byte that is not the parameters command or at an incomplete record, so a
    // one-byte command sent after the records ends it without being misread.
    for (qsizetype at = 0; at + 25 <= received.size() && received.at(at) == char(PrintManParamsCommand); at += 25)
        last = SPrintParams::fromBytes(received.mid(at + 1, 24));
    return last;
}

// What the main program does with them: the photo at that size and resolution.
QImage renderFor(const QImage& photo, const SPrintParams& params)
{
    // The sizes are in the window's unit, and anything other than "cm" is taken as inches. With 12
    // cm at 300 dpi, 12 / 2.54 * 300 = 1417.3, which rounds to 1417 pixels.
    const double perInch = params.unit() == QLatin1String("cm") ? 2.54 : 1.0;
    const QSize pixels(qRound(params.imageWidth / perInch * params.printerDpi),
                       qRound(params.imageHeight / perInch * params.printerDpi));
    // Both sides were worked out and rounded on their own, so the aspect ratio is ignored here;
    // keeping it could make one side a pixel smaller than the window asked for.
    return photo.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_RGB32);
}

} // namespace

// Each test builds its own main program and manager, so no connection, window or printer setting
// carries over from one test to the next.
class CPrintToPdfTest : public QObject
{
    Q_OBJECT
private slots:
    // No printer of this machine takes part: the print goes to Qt's PDF printer.
    void initTestCase() { qputenv("CUPS_SERVER", "/nonexistent/cups.sock"); }

    void printsThePageAsLaidOut_data();
    void printsThePageAsLaidOut();
    void withoutPrinterThePdfGoesToTheDocumentsFolder();
    void printThatFailsSaysWhatFailed();
};

// Qt Test calls this before the test of the same name and then runs that test once for each row. A
// position is the index in the window's position list and also the argument of
// PrintLayout::imageOffset: 0 is top left, 4 the centre and 8 bottom right.
void CPrintToPdfTest::printsThePageAsLaidOut_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<bool>("landscape");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("dpi");
    QTest::addColumn<QString>("width"); // typed in cm; empty: fit to the page
    QTest::newRow("A4 portrait, centre, 300 dpi") << int(QPageSize::A4) << false << 4 << 300 << "12";
    QTest::newRow("A4 landscape, top left, 150 dpi") << int(QPageSize::A4) << true << 0 << 150 << "10";
    // The width is typed with a decimal comma here, unlike the whole numbers in the other rows.
    QTest::newRow("Letter portrait, bottom right, 150 dpi") << int(QPageSize::Letter) << false << 8 << 150 << "9,5";
    QTest::newRow("Letter landscape, fitted, 300 dpi") << int(QPageSize::Letter) << true << 4 << 300 << "";
}

void CPrintToPdfTest::printsThePageAsLaidOut()
{
    QFETCH(int, page);
    QFETCH(bool, landscape);
    QFETCH(int, position);
    QFETCH(int, dpi);
    QFETCH(QString, width);
    const QImage photo(QovTest::testDataDir() + QLatin1Char('/') + QLatin1String(kPhoto));
    QVERIFY(!photo.isNull());
    QTemporaryDir folder;
    const QString pdf = folder.filePath(QStringLiteral("page.pdf"));

    // Declared before the manager, which takes both connection ends from it, and so destroyed
    // after it.
    CFakeMainProgram main;
    CPrintManager manager(main.managerWritesTo(), main.managerReadsFrom());
    QSignalSpy finished(&manager, &CPrintManager::finished);
    QVERIFY(main.accept());
    CPrintPreviewWindow* window = manager.window();
    window->printer()->setPageSize(QPageSize(QPageSize::PageSizeId(page)));
    // The widths in the rows are centimetres, so the unit is set before the window is shown and
    // before a width is typed.
    window->findChild<QComboBox*>(QStringLiteral("imagePrintWidthUnitList"))->setCurrentIndex(PrintLayout::Centimetres);
    main.send(showCommand(photo.width(), photo.height()));
    // 25 bytes are one complete parameter record, the window's first request for a render.
    QVERIFY(main.waitForReceived(25));

    // The user's choices, each of which may ask for a new render.
    window->findChild<QAction*>(landscape ? QStringLiteral("lanscapeAction") : QStringLiteral("portraitAction"))
        ->trigger();
    auto* resolutions = window->findChild<QComboBox*>(QStringLiteral("printerDPI"));
    // Looks the resolution up by its number, not by its label. One that is not offered gives index
    // -1, and the comparison of printerDpi below then fails.
    resolutions->setCurrentIndex(resolutions->findData(dpi));
    window->findChild<QComboBox*>(QStringLiteral("imagePosition"))->setCurrentIndex(position);
    if (!width.isEmpty()) {
        window->findChild<QLineEdit*>(QStringLiteral("imageWidth"))->setText(width);
        // QLineEdit::setText does not emit editingFinished as a user's typing would, so the
        // handler is called directly.
        window->onImagePrintWidthFieldChanged();
    }
    QCoreApplication::processEvents();
    // Must come before the picture is sent: it makes the next picture that arrives print to this
    // path, without a call to onPrint().
    window->printNextImageTo(pdf);
    // Several choices may each have added a record, and only the last one describes the final
    // layout.
    const std::optional<SPrintParams> params = lastParams(main.received());
    QVERIFY(params);
    QCOMPARE(params->printerDpi, dpi);
    const QImage render = renderFor(photo, *params);
    // Dots to millimetres: 1417 dots at 300 dpi are 1417 / 300 * 25.4 = 119.97 mm.
    const QSizeF printedMm = window->printedImageSize() / dpi * 25.4;
    const QRectF areaMm = window->printer()->pageLayout().paintRect(QPageLayout::Millimeter);
    main.send(imageCommand(render, QStringLiteral("canon.jpg")));

    // Printed: the window hides, tells the main program and the program ends.
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 30000);
    QTRY_VERIFY(main.received().endsWith(char(PrintManActivateMainWindowCommand)));

    const std::optional<QSizeF> pagePoints = PdfCheck::pageSizePoints(pdf);
    QVERIFY(pagePoints);
    QSizeF expectedPage = QPageSize(QPageSize::PageSizeId(page)).size(QPageSize::Point);
    // QPageSize gives these formats upright, so A4 is 595 x 842 points and has to be turned to 842
    // x 595 for landscape.
    if (landscape)
        expectedPage.transpose();
    QVERIFY2(qAbs(pagePoints->width() - expectedPage.width()) < 1
                 && qAbs(pagePoints->height() - expectedPage.height()) < 1,
             qPrintable(QStringLiteral("%1 x %2").arg(pagePoints->width()).arg(pagePoints->height())));

    const QList<PdfCheck::SEmbeddedImage> images = PdfCheck::images(pdf);
    QCOMPARE(images.size(), 1);
    // The same pixel size as the render shows that the picture went into the PDF without being
    // resampled.
    QCOMPARE(images.first().width, render.width());
    QCOMPARE(images.first().height, render.height());
    // The pixel count alone would not show a wrong size on paper; the density ties those pixels to
    // the chosen resolution.
    QVERIFY2(qAbs(images.first().xPpi - dpi) <= 1 && qAbs(images.first().yPpi - dpi) <= 1,
             qPrintable(QStringLiteral("%1 x %2 ppi").arg(images.first().xPpi).arg(images.first().yPpi)));

    const QImage rendered = PdfCheck::renderPage(pdf, kCheckDpi);
    QVERIFY(!rendered.isNull());
    const QRect ink = PdfCheck::inkBox(rendered);
    const QPointF offsetMm = PrintLayout::imageOffset(areaMm.size(), printedMm, position);
    // The offset is counted from the corner of the printable area, while the ink is measured from
    // the corner of the page, so the area's own corner is added.
    const QRectF expectedMm(areaMm.topLeft() + offsetMm, printedMm);
    const double mmPerPixel = 25.4 / kCheckDpi;
    // One pixel of the check render is 25.4 / 72 = 0.35 mm, so the 1 mm tolerance below allows
    // nearly three pixels. The box is built from x, y, width and height because QRect::right() is
    // x + width - 1, one pixel short of the edge QRectF gives.
    const QRectF inkMm(ink.x() * mmPerPixel, ink.y() * mmPerPixel, ink.width() * mmPerPixel, ink.height() * mmPerPixel);
    const QString where = QStringLiteral("ink %1,%2 %3x%4 mm, expected %5,%6 %7x%8 mm")
                              .arg(inkMm.x())
                              .arg(inkMm.y())
                              .arg(inkMm.width())
                              .arg(inkMm.height())
                              .arg(expectedMm.x())
                              .arg(expectedMm.y())
                              .arg(expectedMm.width())
                              .arg(expectedMm.height());
    for (const auto& [got, wanted] :
         {std::pair{inkMm.left(), expectedMm.left()}, std::pair{inkMm.top(), expectedMm.top()},
          std::pair{inkMm.right(), expectedMm.right()}, std::pair{inkMm.bottom(), expectedMm.bottom()}})
        QVERIFY2(qAbs(got - wanted) <= 1.0, qPrintable(where));
}

// No printer installed: Qt's PDF printer writes the document's name with
// ".pdf" into the documents folder, never over an existing file, and the
// window says where.
void CPrintToPdfTest::withoutPrinterThePdfGoesToTheDocumentsFolder()
{
    CFakeMainProgram main;
    CPrintManager manager(main.managerWritesTo(), main.managerReadsFrom());
    QSignalSpy finished(&manager, &CPrintManager::finished);
    QVERIFY(main.accept());
    CPrintPreviewWindow* window = manager.window();
    // Checked before the test touches the printer, so this is the format the window chose by
    // itself.
    QCOMPARE(window->printer()->outputFormat(), QPrinter::PdfFormat);
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QDir().mkpath(documents);
    // Takes the name the window would use first, which forces the numbered name expected below.
    QFile existing(QDir(documents).filePath(QStringLiteral("Fjöll.jpg.pdf")));
    QVERIFY(existing.open(QIODevice::WriteOnly));
    existing.write("not ours");
    existing.close();

    const QImage photo = patternImage(300, 200);
    main.send(showCommand(300, 200));
    // lastParams() is dereferenced unchecked on the next line, so a complete record has to be
    // there.
    QVERIFY(main.waitForReceived(25));
    main.send(imageCommand(renderFor(photo, *lastParams(main.received())), QStringLiteral("Fjöll.jpg")));
    // The picture travels over a socket, so the test waits until the manager has it before asking
    // for the target or printing.
    QTRY_VERIFY(manager.isImageReady());
    const QString target = window->pdfTarget();
    QCOMPARE(target, QDir(documents).filePath(QStringLiteral("Fjöll.jpg (2).pdf")));
    QVERIFY(window->findChild<QLabel*>(QStringLiteral("pdfTargetLabel"))->text().contains(target));
    auto* resolutions = window->findChild<QComboBox*>(QStringLiteral("printerDPI"));
    QList<int> offered;
    for (int i = 0; i < resolutions->count(); ++i)
        offered.append(resolutions->itemData(i).toInt());
    QCOMPARE(offered, (QList<int>{150, 300, 600, 1200}));
    QCOMPARE(resolutions->currentData().toInt(), 300);

    window->onPrint();
    QTRY_COMPARE(finished.count(), 1);
    // Reading a page size shows that a PDF poppler can open was written, not just a file of that
    // name.
    QVERIFY(PdfCheck::pageSizePoints(target));
    QCOMPARE(QovTest::readTextFile(existing.fileName()), QStringLiteral("not ours"));
}

// A print whose page cannot be written is no "printed": the user is told
// what failed, the window stays for another try, and that one prints.
void CPrintToPdfTest::printThatFailsSaysWhatFailed()
{
    CFakeMainProgram main;
    CPrintManager manager(main.managerWritesTo(), main.managerReadsFrom());
    QSignalSpy finished(&manager, &CPrintManager::finished);
    QVERIFY(main.accept());
    CPrintPreviewWindow* window = manager.window();
    QSignalSpy printed(window, &CPrintPreviewWindow::printed);
    QSignalSpy failed(window, &CPrintPreviewWindow::printFailed);
    main.send(showCommand(300, 200));
    QVERIFY(main.waitForReceived(25));
    main.send(imageCommand(renderFor(patternImage(300, 200), *lastParams(main.received())), QStringLiteral("a.jpg")));
    QTRY_VERIFY(manager.isImageReady());

    QTemporaryDir folder;
    // The parent folder is never created, so the file cannot be opened for writing.
    const QString unwritable = folder.filePath(QStringLiteral("no such folder/page.pdf"));
    window->printer()->setOutputFormat(QPrinter::PdfFormat);
    window->printer()->setOutputFileName(unwritable);
    QString told;
    // onPrint() does not return while the message box is open. The timer is therefore set
    // beforehand and fires in the box's own event loop, where it copies the text and closes the
    // box. If no box appears, `told` stays empty and the comparison below fails.
    QTimer::singleShot(0, window, [&told] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            told = box->text();
            box->accept();
        }
    });
    window->onPrint();
    QCOMPARE(printed.count(), 0);
    QCOMPARE(failed.count(), 1);
    const QString problem = failed.at(0).at(0).toString();
    QCOMPARE(problem, QStringLiteral("The file %1 could not be written.").arg(unwritable));
    QCOMPARE(told, QStringLiteral("The picture was not printed.\n") + problem);
    QVERIFY(window->isVisible());
    // A finished signal here would mean the program ends after a failed print, leaving no chance
    // for another try.
    QCOMPARE(finished.count(), 0);

    const QString pdf = folder.filePath(QStringLiteral("page.pdf"));
    // The failed print leaves the printer's file name as it was, so the second try needs a new
    // one; the picture is not sent again.
    QCOMPARE(window->printer()->outputFileName(), unwritable);
    window->printer()->setOutputFileName(pdf);
    window->onPrint();
    QCOMPARE(printed.count(), 1);
    // Still one: the second print added no failure.
    QCOMPARE(failed.count(), 1);
    QTRY_COMPARE(finished.count(), 1);
    QVERIFY(PdfCheck::pageSizePoints(pdf));
}

QOV_TEST_MAIN(CPrintToPdfTest)
#include "tst_printToPdf.moc"
