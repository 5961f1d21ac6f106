// End to end: a real photo opened in the document engine, the main program's
// print sender, and the real print manager program, which prints the first
// complete image into a PDF file and closes.

#include <programSession.h>
#include "pdfCheck.h"

#include <qovBuildTree.h>

#include <qovTestSupport.h>

#include <printing/printsender/printSender.h>
#include <processEngine/ProcessEngine.h>

#include <QPageSize>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

constexpr char kPhoto[] = "canon_eos_6d_adobergb_small.jpg"; // 497 x 331
constexpr int kWaitMs = 60000;

QString crashStateOfChild(const QString& key)
{
    const QString file = qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/Qov Labs/Qov Tintora 7.conf");
    return QSettings(file, QSettings::IniFormat).value(key).toString();
}

} // namespace

class CPrintEndToEndTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // No printer of this machine takes part: the print manager prints to PDF.
        qputenv("CUPS_SERVER", "/nonexistent/cups.sock");
        QVERIFY(m_dir.isValid());
        QVERIFY(QovTest::CProgramSession::startBareEngine(m_dir.path()));
    }

    void photoGoesFromTheEngineOntoAPdfPage();

private:
    QTemporaryDir m_dir;
};

void CPrintEndToEndTest::photoGoesFromTheEngineOntoAPdfPage()
{
    CProcessEngine engine;
    engine.resetBeforeOpen();
    QSignalSpy opened(&engine, &CProcessEngine::loResImagesRendered);
    QString error;
    QVERIFY(engine.openFile(QovTest::testDataDir() + QStringLiteral("/photos/") + QLatin1String(kPhoto), false,
                            Qov::Dictionary(), &error));
    QVERIFY(opened.wait(kWaitMs));

    const QString pdf = m_dir.filePath(QStringLiteral("printed.pdf"));
    CPrintSender::Options options;
    options.program = QovBuildTree::qPath(QOV_PRINT_MANAGER);
    options.preferencesFile = m_dir.filePath(QStringLiteral("preferences.ini"));
    // A loaded machine may keep either program from its socket for a while.
    options.stallTimeout = std::chrono::milliseconds(kWaitMs);
    options.hasPrinter = [] { return true; };
    options.imageName = [] { return QLatin1String(kPhoto); };
    options.extraArguments = {QStringLiteral("--printFirstImageTo"), pdf};
    CPrintSender sender(options);
    connect(&sender, &CPrintSender::renderRequested, &engine,
            [&engine](double width, double height, const QString& unit, int dpi) {
                engine.processResultImageForPrinting(width, height, unit, dpi);
            });
    connect(&engine, &CProcessEngine::printImageCreated, &sender, &CPrintSender::onImageUpdated);
    QSignalSpy renders(&sender, &CPrintSender::renderRequested);
    QSignalSpy activations(&sender, &CPrintSender::activateMainWindowRequested);
    QSignalSpy abnormal(&sender, &CPrintSender::printManagerEndedAbnormally);
    QSignalSpy dropped(&sender, &CPrintSender::linkDropped);

    sender.onResultImageSizeChanged(engine.getOriginalImageSize());
    sender.printCurrentImage();
    QTRY_VERIFY2_WITH_TIMEOUT(
        activations.count() == 1,
        qPrintable(dropped.isEmpty() ? QStringLiteral("no byte 2 yet") : dropped.first().first().toString()), kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(sender.printManagerPid(), qint64(0), kWaitMs);
    QCOMPARE(abnormal.count(), 0);
    QCOMPARE(crashStateOfChild(PrintingGlobalData::kStandaloneCrashFlag + PrintingGlobalData::kCrashKeySuffix),
             QStringLiteral("finished"));

    // The render the print manager asked for, on a landscape page (the photo
    // is wider than high) at the PDF printer's first resolution.
    QVERIFY(renders.count() >= 1);
    const QList<QVariant> asked = renders.last();
    QCOMPARE(asked.at(3).toInt(), 300);
    const std::optional<QSizeF> page = PdfCheck::pageSizePoints(pdf);
    QVERIFY(page);
    QVERIFY(page->width() > page->height());
    bool knownPaper = false;
    for (const QPageSize::PageSizeId id : {QPageSize::A4, QPageSize::Letter}) {
        const QSizeF paper = QPageSize(id).size(QPageSize::Point).transposed();
        knownPaper |= qAbs(paper.width() - page->width()) < 1 && qAbs(paper.height() - page->height()) < 1;
    }
    QVERIFY(knownPaper);
    const QList<PdfCheck::SEmbeddedImage> images = PdfCheck::images(pdf);
    QCOMPARE(images.size(), 1);
    const double perInch = asked.at(2).toString() == QLatin1String("cm") ? 2.54 : 1.0;
    const double longSide = std::max(asked.at(0).toDouble(), asked.at(1).toDouble()) / perInch * 300;
    QVERIFY2(qAbs(std::max(images.first().width, images.first().height) - longSide) <= 1,
             qPrintable(QStringLiteral("%1 x %2").arg(images.first().width).arg(images.first().height)));
    QVERIFY(qAbs(images.first().xPpi - 300) <= 1 && qAbs(images.first().yPpi - 300) <= 1);
    // The photo fills the page's width (it is fitted), and shows on it.
    const QImage rendered = PdfCheck::renderPage(pdf, 36);
    const QRect ink = PdfCheck::inkBox(rendered);
    QVERIFY(ink.width() > rendered.width() * 3 / 4);
}

QOV_TEST_MAIN(CPrintEndToEndTest)
#include "tst_printEndToEnd.moc"
