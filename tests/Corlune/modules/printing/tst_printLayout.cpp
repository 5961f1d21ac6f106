// The print window's arithmetic: printed sizes, limits, positions, the
// parameters sent and when, the zoom steps, the printer snapshot, and the
// tool tips of the print manager's application in the window's look.

#include <qovTestSupport.h>

#include <printmanager/printApplication.h>
#include <printmanager/printLayout.h>
#include <printmanager/printPreviewWindow.h>
#include <printmanager/printerSnapshot.h>
#include <printmanager/zoomControls.h>

#include <QComboBox>
#include <QHelpEvent>
#include <QLineEdit>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QSignalSpy>
#include <QToolTip>

using namespace PrintLayout;
using PrintingGlobalData::SPrintParams;

namespace {

// A 3000 x 2000 image at 300 dpi is 10 x 6.667 inches: 25.4 x 16.93 cm.
constexpr double kNaturalCmW = 25.4;
// Kept as a product instead of a rounded 16.93, because the expected scales are compared to within
// 1e-9.
constexpr double kNaturalCmH = 25.4 * 2 / 3;
const QSizeF kPageCm(19.0, 27.7);

// The spy must have recorded at least one signal, since last() needs a non-empty list.
SPrintParams lastSent(const QSignalSpy& spy)
{
    return spy.last().at(0).value<SPrintParams>();
}

} // namespace

// Lets a QVariant carry the parameters, which is how QSignalSpy stores signal arguments.
Q_DECLARE_METATYPE(SPrintParams)

class CPrintLayoutTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // No printer of this machine takes part: the window works with Qt's PDF printer.
        qputenv("CUPS_SERVER", "/nonexistent/cups.sock");
        qRegisterMetaType<SPrintParams>();
    }

    // Qt Test calls the slot ending in _data to fill a table, then runs the slot of the bare name
    // once per row, so the two names of a pair have to match.
    void scaleFollowsTheEntryWithinLimits_data();
    void scaleFollowsTheEntryWithinLimits();
    void sizeFieldsReadTheUsersNumbers_data();
    void sizeFieldsReadTheUsersNumbers();
    void positionsPlaceTheImage_data();
    void positionsPlaceTheImage();
    void parametersGoInInchesOrCentimetres_data();
    void parametersGoInInchesOrCentimetres();
    void resolutionsOffered_data();
    void resolutionsOffered();
    void zoomStaysWithinItsRange_data();
    void zoomStaysWithinItsRange();

    void windowSendsOnlyWhatChangesTheRender();
    void windowTakesTypedSizes_data();
    void windowTakesTypedSizes();
    void windowZoomControls();
    void toolTipsShowInTheWindowsLook();
    void snapshotCarriesThePrinterSettings();
};

// Scale 1 is the natural size, 25.4 x 16.93 cm for the photo. The 2 cm minimum does not push a
// small image above scale 1: the 1.27 cm wide one with 0.5 typed expects 1.0, although its shorter
// side then measures only 0.85 cm.
void CPrintLayoutTest::scaleFollowsTheEntryWithinLimits_data()
{
    QTest::addColumn<QSizeF>("natural");
    QTest::addColumn<bool>("fit");
    QTest::addColumn<int>("edited");
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("expected");
    const QSizeF photo(kNaturalCmW, kNaturalCmH);
    // The width is the tighter side: 19 / 25.4 is 0.748, while the height would allow 27.7 /
    // 16.93, about 1.64.
    const double fitScale = 19.0 / kNaturalCmW;
    QTest::newRow("12.5 cm wide") << photo << false << int(EditedField::Width) << "12.5" << 12.5 / kNaturalCmW;
    QTest::newRow("decimal comma") << photo << false << int(EditedField::Width) << "12,5" << 12.5 / kNaturalCmW;
    QTest::newRow("height edited") << photo << false << int(EditedField::Height) << "10" << 10 / kNaturalCmH;
    // 100 cm would need a scale of 3.94, far above the 0.748 that fits.
    QTest::newRow("wider than the page fits it") << photo << false << int(EditedField::Width) << "100" << fitScale;
    QTest::newRow("fit to page") << photo << true << int(EditedField::None) << "" << fitScale;
    // 1 cm wide would make the 16.93 cm side 0.67 cm: the shorter side stays 2 cm.
    QTest::newRow("2 cm minimum") << photo << false << int(EditedField::Width) << "1" << 2 / kNaturalCmH;
    // 0.5 is the current scale that the test puts into every request.
    QTest::newRow("no number keeps the scale") << photo << false << int(EditedField::Width) << "abc" << 0.5;
    QTest::newRow("zero keeps the scale") << photo << false << int(EditedField::Width) << "0" << 0.5;
    // 300 x 200 at 600 dpi: 1.27 x 0.85 cm, never printed below its own dots.
    QTest::newRow("small image not below its pixels")
        << QSizeF(1.27, 1.27 * 2 / 3) << false << int(EditedField::Width) << "0.5" << 1.0;
    // Fitting may enlarge: 19 / 1.27 is about 14.96, which makes the image 12.67 cm high, well
    // within the page.
    QTest::newRow("small image enlarged to the page")
        << QSizeF(1.27, 1.27 * 2 / 3) << true << int(EditedField::None) << "" << 19.0 / 1.27;
}

void CPrintLayoutTest::scaleFollowsTheEntryWithinLimits()
{
    QFETCH(QSizeF, natural);
    QFETCH(bool, fit);
    QFETCH(int, edited);
    QFETCH(QString, text);
    QFETCH(double, expected);
    ScaleRequest request;
    request.page = kPageCm;
    request.natural = natural;
    // The rows give natural sizes in centimetres, as the page is, so both fields take the same
    // value.
    request.naturalCm = natural;
    // No other row expects exactly 0.5, so a scale that was wrongly kept is noticed.
    request.currentScale = 0.5;
    request.fit = fit;
    request.edited = EditedField(edited);
    request.editedText = text;
    const std::optional<double> scale = resolveScale(request);
    QVERIFY(scale);
    QVERIFY2(qAbs(*scale - expected) < 1e-9, qPrintable(QString::number(*scale)));
}

// Point and comma both count as decimal sign, and text after the number is ignored. "1.2.3" gives
// no value at all instead of 1.2.
void CPrintLayoutTest::sizeFieldsReadTheUsersNumbers_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");
    QTest::newRow("point") << "10.5" << 10.5;
    QTest::newRow("comma") << "10,5" << 10.5;
    QTest::newRow("unit after the number") << "10.5 cm" << 10.5;
    QTest::newRow("whole number") << "152" << 152.0;
    QTest::newRow("no number") << "cm" << 0.0;
    QTest::newRow("zero") << "0,0" << 0.0;
    QTest::newRow("two points") << "1.2.3" << 0.0;
}

void CPrintLayoutTest::sizeFieldsReadTheUsersNumbers()
{
    QFETCH(QString, text);
    QFETCH(double, value);
    // A missing result and a parsed zero both compare as 0.0 here, so the rows expecting 0.0
    // accept either.
    QCOMPARE(parseSizeField(text).value_or(0.0), value);
}

// The rows fit a 3 x 3 grid counted row by row: index % 3 is the column and index / 3 the row. A
// 400 x 200 image on a 1000 x 1000 page leaves 600 x 800 free; the centre takes half of that,
// (300, 400), and the bottom right all of it. An index outside 0 to 8 falls back to the top left.
void CPrintLayoutTest::positionsPlaceTheImage_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<QPointF>("offset");
    QTest::newRow("top left") << 0 << QPointF(0, 0);
    QTest::newRow("top centre") << 1 << QPointF(300, 0);
    QTest::newRow("middle left") << 3 << QPointF(0, 400);
    QTest::newRow("centre") << 4 << QPointF(300, 400);
    QTest::newRow("bottom right") << 8 << QPointF(600, 800);
    QTest::newRow("unknown index") << 9 << QPointF(0, 0);
    QTest::newRow("negative index") << -1 << QPointF(0, 0);
}

void CPrintLayoutTest::positionsPlaceTheImage()
{
    QFETCH(int, position);
    QFETCH(QPointF, offset);
    QCOMPARE(imageOffset(QSizeF(1000, 1000), QSizeF(400, 200), position), offset);
}

void CPrintLayoutTest::parametersGoInInchesOrCentimetres_data()
{
    QTest::addColumn<int>("unit");
    QTest::addColumn<QSizeF>("printed");
    QTest::addColumn<QString>("sentUnit");
    QTest::addColumn<QSizeF>("sent");
    QTest::newRow("inches") << int(Inches) << QSizeF(8, 6) << "in" << QSizeF(8, 6);
    QTest::newRow("centimetres") << int(Centimetres) << QSizeF(12.5, 8) << "cm" << QSizeF(12.5, 8);
    // Only "in" and "cm" are expected as sent units, so millimetres are divided by 10: 152 x 101
    // becomes 15.2 x 10.1.
    QTest::newRow("millimetres as centimetres") << int(Millimetres) << QSizeF(152, 101) << "cm" << QSizeF(15.2, 10.1);
}

void CPrintLayoutTest::parametersGoInInchesOrCentimetres()
{
    QFETCH(int, unit);
    QFETCH(QSizeF, printed);
    QFETCH(QString, sentUnit);
    QFETCH(QSizeF, sent);
    const SPrintParams params = printParams(printed, unit, 300);
    QCOMPARE(params.unit(), sentUnit);
    // QCOMPARE allows doubles a tiny relative difference, so 152 mm turned into centimetres need
    // not match 15.2 to the last bit.
    QCOMPARE(params.imageWidth, sent.width());
    QCOMPARE(params.imageHeight, sent.height());
    QCOMPARE(params.printerDpi, 300);
    QVERIFY(params.isSane());
}

void CPrintLayoutTest::resolutionsOffered_data()
{
    QTest::addColumn<QList<int>>("reported");
    QTest::addColumn<QList<int>>("offered");
    // A printer that reports no resolution still gets one entry, so the list to choose from is
    // never empty.
    QTest::newRow("none: 600") << QList<int>() << QList<int>{600};
    QTest::newRow("sorted, once each") << QList<int>{600, 300, 1200, 300} << QList<int>{300, 600, 1200};
}

void CPrintLayoutTest::resolutionsOffered()
{
    QFETCH(QList<int>, reported);
    QFETCH(QList<int>, offered);
    QCOMPARE(offeredResolutions(reported), offered);
}

// The zoom factor stays between 0.05 and 2.0. A step that would pass a limit ends exactly on it,
// as from 1.95 to 2.0, and a step at the limit changes nothing.
void CPrintLayoutTest::zoomStaysWithinItsRange_data()
{
    QTest::addColumn<double>("from");
    QTest::addColumn<bool>("in");
    QTest::addColumn<double>("to");
    QTest::newRow("195 in: 200") << 1.95 << true << 2.0;
    QTest::newRow("200 in: 200") << 2.0 << true << 2.0;
    QTest::newRow("10 out: 5") << 0.10 << false << 0.05;
    QTest::newRow("5 out: 5") << 0.05 << false << 0.05;
    QTest::newRow("100 in: 110") << 1.0 << true << 1.1;
}

void CPrintLayoutTest::zoomStaysWithinItsRange()
{
    QFETCH(double, from);
    QFETCH(bool, in);
    QFETCH(double, to);
    // qFuzzyCompare works relative to the values and would be useless against 0; the lower limit
    // keeps the expected factors away from it.
    QVERIFY(qFuzzyCompare(in ? zoomedIn(from) : zoomedOut(from), to));
}

// The window sends parameters only for what changes the render: the unit,
// the position and a second identical recomputation send nothing.
void CPrintLayoutTest::windowSendsOnlyWhatChangesTheRender()
{
    CPrintPreviewWindow window;
    QSignalSpy sent(&window, &CPrintPreviewWindow::updateImage);
    // Showing the window already sends the first request and leaves it busy until
    // onImageReceived() is called. The image is wider than high, hence the landscape page.
    window.showWithImageSize(3000, 2000);
    QCOMPARE(sent.count(), 1);
    QVERIFY(window.isBusy());
    QCOMPARE(window.printer()->pageLayout().orientation(), QPageLayout::Landscape);
    // The first showing fits the image to the page.
    const QSizeF page = window.getPageSize(Inches);
    const SPrintParams first = lastSent(sent);
    // Only one side has to meet the page, because image and page can have different proportions.
    QVERIFY(qAbs(first.imageWidth - page.width()) < 1e-6 || qAbs(first.imageHeight - page.height()) < 1e-6);
    window.onImageReceived();
    QVERIFY(!window.isBusy());

    // The controls are looked up by object name, so renaming one in the window breaks this test.
    // findChild gives null for an unknown name, which is why the pointers are checked before use.
    auto* unit = window.findChild<QComboBox*>(QStringLiteral("imagePrintWidthUnitList"));
    auto* otherUnit = window.findChild<QComboBox*>(QStringLiteral("imagePrintHeightUnitList"));
    auto* position = window.findChild<QComboBox*>(QStringLiteral("imagePosition"));
    auto* width = window.findChild<QLineEdit*>(QStringLiteral("imageWidth"));
    QVERIFY(unit && otherUnit && position && width);
    // Fitting again asks for the same render: nothing goes out.
    window.onScaleToFitTriggered();
    window.onScaleToFitTriggered();
    QCOMPARE(sent.count(), 1);
    const QString inches = width->text();
    unit->setCurrentIndex(Millimetres);
    // The two unit lists move together: choosing a unit for the width also sets it for the height.
    QCOMPARE(otherUnit->currentIndex(), int(Millimetres));
    QVERIFY(width->text() != inches);
    // Millimetres are shown as whole numbers, so the field has no decimal point.
    QVERIFY(!width->text().contains(QLatin1Char('.')));
    position->setCurrentIndex(8);
    QCOMPARE(window.getSelectedImagePosition(), 8);
    // Still the one request from the first showing, after two fits, a unit change and a new
    // position.
    QCOMPARE(sent.count(), 1);

    // A new resolution keeps the scale: the printed size follows it.
    auto* dpi = window.findChild<QComboBox*>(QStringLiteral("printerDPI"));
    QVERIFY(dpi);
    QCOMPARE(dpi->currentData().toInt(), 300);
    dpi->setCurrentIndex(dpi->findData(600));
    // Exactly one more request: a resolution change alters the render, and it also reaches the
    // window's own printer.
    QCOMPARE(sent.count(), 2);
    QCOMPARE(lastSent(sent).printerDpi, 600);
    QCOMPARE(window.printer()->resolution(), 600);
}

// The height follows from the 3:2 shape: 12.5 cm gives 8.33, 152 mm gives 101.33 and is shown as
// 101, 5 in gives 3.33. In device pixels, 5 in at 300 dpi is 1500, half of the image's 3000.
void CPrintLayoutTest::windowTakesTypedSizes_data()
{
    QTest::addColumn<int>("unit");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("sentWidth");
    QTest::addColumn<QString>("shownHeight");
    // 3000 x 2000 at 300 dpi.
    QTest::newRow("12.5 cm") << int(Centimetres) << "12.5" << 12.5 << "8.33";
    QTest::newRow("12,5 cm") << int(Centimetres) << "12,5" << 12.5 << "8.33";
    QTest::newRow("152 mm goes as 15.2 cm") << int(Millimetres) << "152" << 15.2 << "101";
    QTest::newRow("5 in") << int(Inches) << "5" << 5.0 << "3.33";
}

void CPrintLayoutTest::windowTakesTypedSizes()
{
    QFETCH(int, unit);
    QFETCH(QString, typed);
    QFETCH(double, sentWidth);
    QFETCH(QString, shownHeight);
    CPrintPreviewWindow window;
    // The unit is chosen before the spy exists and before the window has an image, so the change
    // itself is not among the recorded requests.
    window.findChild<QComboBox*>(QStringLiteral("imagePrintWidthUnitList"))->setCurrentIndex(unit);
    QSignalSpy sent(&window, &CPrintPreviewWindow::updateImage);
    auto* width = window.findChild<QLineEdit*>(QStringLiteral("imageWidth"));
    auto* height = window.findChild<QLineEdit*>(QStringLiteral("imageHeight"));
    window.showWithImageSize(3000, 2000);
    window.onImageReceived();
    width->setText(typed);
    // setText() does not emit editingFinished, so the slot for a finished entry is called
    // directly.
    window.onImagePrintWidthFieldChanged();
    const SPrintParams params = lastSent(sent);
    QVERIFY2(qAbs(params.imageWidth - sentWidth) < 1e-9, qPrintable(QString::number(params.imageWidth)));
    QCOMPARE(params.unit(), unit == Inches ? QStringLiteral("in") : QStringLiteral("cm"));
    QCOMPARE(height->text(), shownHeight);
    // Printed in device pixels: the image's pixels times the scale.
    QVERIFY(qAbs(window.printedImageSize().width() - sentWidth / (unit == Inches ? 1.0 : 2.54) * 300) < 1e-6);
    // The same entry again sends nothing.
    const qsizetype count = sent.count();
    // The count was taken just before, so an unchanged entry must not start another render.
    window.onImagePrintWidthFieldChanged();
    QCOMPARE(sent.count(), count);
}

// Each part sets the zoom through the text field first, so the step that follows starts from a
// known factor. As in the window, the field holds percent while the preview holds a factor: 195 is
// 1.95.
void CPrintLayoutTest::windowZoomControls()
{
    CPrintPreviewWindow window;
    QSignalSpy sent(&window, &CPrintPreviewWindow::updateImage);
    window.showWithImageSize(3000, 2000);
    window.onImageReceived();
    const qsizetype sentBefore = sent.count();
    auto* zoom = window.findChild<QComboBox*>(QStringLiteral("zoomFactor"));
    QVERIFY(zoom);
    QPrintPreviewWidget* preview = window.preview();

    // Far above the range: the preview stops at 2.0 and the field is rewritten to 200, so it shows
    // the zoom in effect and not the text typed.
    zoom->setEditText(QStringLiteral("500"));
    window.onZoomFactorChanged();
    QCOMPARE(preview->zoomFactor(), 2.0);
    QCOMPARE(zoom->currentText(), QStringLiteral("200"));
    window.onZoomIn();
    QCOMPARE(preview->zoomFactor(), 2.0);

    // A percent sign after the number is accepted too.
    zoom->setEditText(QStringLiteral("195%"));
    window.onZoomFactorChanged();
    window.onZoomIn();
    QCOMPARE(preview->zoomFactor(), 2.0);

    // One step down from 10 percent reaches the lower limit of 5.
    zoom->setEditText(QStringLiteral("10"));
    window.onZoomFactorChanged();
    window.onZoomOut();
    QVERIFY(qFuzzyCompare(preview->zoomFactor(), 0.05));
    QCOMPARE(zoom->currentText(), QStringLiteral("5"));

    // With fit page on, zooming turns both fit actions off.
    auto* fitPage = window.findChild<QAction*>(QStringLiteral("fitPageAction"));
    auto* fitWidth = window.findChild<QAction*>(QStringLiteral("fitWidthAction"));
    fitPage->trigger();
    QVERIFY(fitPage->isChecked());
    QCOMPARE(preview->zoomMode(), QPrintPreviewWidget::FitInView);
    // A zoom step is a free zoom, so neither fit action may stay checked after it.
    window.onZoomIn();
    QVERIFY(!fitPage->isChecked() && !fitWidth->isChecked());
    fitWidth->trigger();
    QVERIFY(fitWidth->isChecked());
    QCOMPARE(preview->zoomMode(), QPrintPreviewWidget::FitToWidth);

    // Zoom is only a view: nothing goes to the main program.
    QCOMPARE(sent.count(), sentBefore);

    // The accepted texts show that a percent sign and one decimal are fine; 10000 lies above the
    // top of 1000, and 12.55 has two decimals. Invalid, unlike Intermediate, makes a line edit
    // refuse the input while it is being typed.
    CAuxZoomFactorValidator validator(1, 1000, 1);
    int at = 0;
    for (const auto& [text, state] :
         {std::pair{"12.5%", QValidator::Acceptable}, std::pair{"1000", QValidator::Acceptable},
          std::pair{"10000", QValidator::Invalid}, std::pair{"12.55", QValidator::Invalid}}) {
        // validate() takes the text and the cursor position by reference and may change them, so
        // it gets a fresh copy for each row.
        QString input = QLatin1String(text);
        QCOMPARE(validator.validate(input, at), state);
    }
}

void CPrintLayoutTest::toolTipsShowInTheWindowsLook()
{
    // The application shows a control's tip itself, followed by a blank, on
    // the window's dark ground; a control without a tip shows none.
    CPrintPreviewWindow window;
    // The window has to be on screen first, so that the controls have their final geometry and a
    // global position.
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Delivers the help event straight to the control, with no need for a real pointer or the
    // usual hover delay. The event carries the control's centre in local and global coordinates.
    const auto hover = [](QWidget* widget) {
        const QPoint at(widget->width() / 2, widget->height() / 2);
        QHelpEvent help(QEvent::ToolTip, at, widget->mapToGlobal(at));
        QCoreApplication::sendEvent(widget, &help);
    };
    hover(window.findChild<QWidget*>(QStringLiteral("imageWidth")));
    QTRY_VERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), QStringLiteral("Image width "));
    const QList<QWidget*> tops = QApplication::topLevelWidgets();
    // Qt shows tips in a private top-level widget that has no public type, so it is found by its
    // class name.
    const auto tip = std::find_if(tops.begin(), tops.end(),
                                  [](const QWidget* top) { return top->inherits("QTipLabel") && top->isVisible(); });
    QVERIFY(tip != tops.end());
    const QImage look = (*tip)->grab().toImage();
    // Two pixels in from the left edge at half height lies beside the text, so it samples the
    // background.
    const QColor ground = look.pixelColor(2, look.height() / 2);
    QVERIFY2(qGray(ground.rgb()) < 60, qPrintable(ground.name()));
    QToolTip::hideText();
    // Hiding a tip can take a moment. Without this wait the old tip could still be visible and
    // fail the check on the control that has none.
    QTRY_VERIFY(!QToolTip::isVisible());
    hover(window.findChild<QWidget*>(QStringLiteral("printerDPILabel")));
    QCoreApplication::processEvents();
    QVERIFY(!QToolTip::isVisible());
}

// Copies, collation and colour mode are set away from Qt's defaults, so a setting lost on the way
// shows as a default in the fresh printer. The four margins differ from each other, which exposes
// swapped sides.
void CPrintLayoutTest::snapshotCarriesThePrinterSettings()
{
    QPrinter used(QPrinter::HighResolution);
    used.setOutputFormat(QPrinter::PdfFormat);
    // Nothing is painted on this printer, so the path only travels as a setting.
    used.setOutputFileName(QStringLiteral("/tmp/x.pdf"));
    used.setPageLayout(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Landscape, QMarginsF(7, 8, 9, 10)));
    used.setCopyCount(3);
    used.setCollateCopies(false);
    used.setColorMode(QPrinter::GrayScale);
    used.setResolution(600);
    // The letter outside ASCII shows whether the name survives being saved and restored.
    used.setDocName(QStringLiteral("Fj\u00f6ll.jpg"));

    QPrinter fresh(QPrinter::HighResolution);
    restorePrinterSettings(savePrinterSettings(&used), &fresh);
    QCOMPARE(fresh.outputFormat(), QPrinter::PdfFormat);
    QCOMPARE(fresh.outputFileName(), used.outputFileName());
    QCOMPARE(fresh.printerName(), used.printerName());
    QCOMPARE(fresh.pageLayout().pageSize().id(), QPageSize::Letter);
    QCOMPARE(fresh.pageLayout().orientation(), QPageLayout::Landscape);
    QCOMPARE(fresh.pageLayout().margins(), QMarginsF(7, 8, 9, 10));
    QCOMPARE(fresh.copyCount(), 3);
    QCOMPARE(fresh.collateCopies(), false);
    QCOMPARE(fresh.colorMode(), QPrinter::GrayScale);
    QCOMPARE(fresh.resolution(), 600);
    QCOMPARE(fresh.docName(), used.docName());
}

// The tests run under CPrintApplication instead of a plain QApplication, because the tool tip test
// depends on how that class handles help events.
QOV_TEST_MAIN_IMPL(CPrintLayoutTest, CPrintApplication)
#include "tst_printLayout.moc"
