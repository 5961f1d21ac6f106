// Usage: xvfb-run -a -s "-screen 0 1920x1080x24" bench_printPreview [photo.jpg]
// The print window on a 24-megapixel JPEG with the film look, A4 at 300 dpi
// (Qt's PDF printer: no printer of the machine takes part), with the real
// print render of the document engine and the real link over local sockets.
// Prints: for size edits, the time from the edit to the new preview on
// screen, split into render, transfer and paint; the time from the last pixel
// byte to the preview on screen; printing the page to PDF; and the peak
// memory of the print manager program printing the first image to PDF.
// QOV_BENCH_HOLD_MS keeps the window shown that long after its first showing.

#include "benchFilmLook.h"
#include "benchPhoto.h"
#include "engineStart.h"
#include "toolPaths.h"

#include <qovBuildTree.h>

#include <interprocessApi/printLinkData.h>
#include <printing/printsender/printSender.h>
#include <printmanager/printManager.h>
#include <printmanager/printPreviewWindow.h>
#include <processEngine/ProcessEngine.h>
#include <storageLocation/storageLocation.h>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGraphicsView>
#include <QLineEdit>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QScreen>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <QThread>
#include <QTimer>

#include <algorithm>

using namespace PrintingGlobalData;

namespace {

constexpr int kWaitMs = 300000;

// The main program's end of the link, in this process but on a thread of its
// own, so that writing and reading run side by side as in two programs: it
// renders what the window asks for with the document engine and sends it
// back in 32-bit pixels, as the print sender does.
class CBenchMainSide
{
public:
    explicit CBenchMainSide(CProcessEngine& engine)
        : m_engine(&engine)
    {
        m_thread.start();
        m_linkSide.moveToThread(&m_thread);
        const QString id = QString::number(QCoreApplication::applicationPid());
        onLinkThread([this, id] {
            m_toManager = new QLocalServer(&m_linkSide);
            m_fromManager = new QLocalServer(&m_linkSide);
            m_toManager->listen(QStringLiteral("bench_print_sm") + id);
            m_fromManager->listen(QStringLiteral("bench_print_ms") + id);
            m_readsFrom = m_toManager->serverName();
            m_writesTo = m_fromManager->serverName();
        });
        QObject::connect(&engine, &CProcessEngine::printImageCreated, &m_context, [this](const PixelDataPtr& pixels) {
            rendered = clock.elapsed();
            const QImage image = pixels.toQImage(9, QImage::Format_RGB888).convertToFormat(QImage::Format_RGB32);
            SImageParams header;
            header.imageSizeInBytes = image.sizeInBytes();
            header.width = image.width();
            header.height = image.height();
            header.bytesPerLine = image.bytesPerLine();
            header.format = image.format();
            imageBytes = image.sizeInBytes();
            QMetaObject::invokeMethod(&m_linkSide, [this, header, image] {
                m_out->write(QByteArray(1, char(PrintManImageCommand)) + header.toBytes());
                m_out->write(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes());
            });
        });
    }

    ~CBenchMainSide()
    {
        onLinkThread([this] {
            delete m_toManager;
            delete m_fromManager;
        });
        m_thread.quit();
        m_thread.wait();
    }

    QString managerWritesTo() const { return m_writesTo; }
    QString managerReadsFrom() const { return m_readsFrom; }

    bool accept()
    {
        return QTest::qWaitFor([this] {
            bool both = false;
            onLinkThread([this, &both] {
                if (!m_out && m_toManager->hasPendingConnections())
                    m_out = m_toManager->nextPendingConnection();
                if (!m_in && m_fromManager->hasPendingConnections()) {
                    m_in = m_fromManager->nextPendingConnection();
                    QObject::connect(m_in, &QLocalSocket::readyRead, &m_linkSide, [this] { onParams(); });
                }
                both = m_out && m_in;
            });
            return both;
        });
    }

    void send(const QByteArray& bytes)
    {
        QMetaObject::invokeMethod(&m_linkSide, [this, bytes] { m_out->write(bytes); });
    }

    QElapsedTimer clock;
    qint64 asked = -1;
    qint64 rendered = -1;
    qint64 imageBytes = 0;

private:
    template <typename F>
    void onLinkThread(F work)
    {
        QMetaObject::invokeMethod(&m_linkSide, work, Qt::BlockingQueuedConnection);
    }

    // On the link thread: the window's parameters go to the engine.
    void onParams()
    {
        m_buffer += m_in->readAll();
        while (m_buffer.size() >= 25 && m_buffer.at(0) == char(PrintManParamsCommand)) {
            const std::optional<SPrintParams> params = SPrintParams::fromBytes(m_buffer.mid(1, 24));
            m_buffer.remove(0, 25);
            QMetaObject::invokeMethod(&m_context, [this, p = *params] {
                asked = clock.elapsed();
                m_engine->processResultImageForPrinting(p.imageWidth, p.imageHeight, p.unit(), p.printerDpi);
            });
        }
        if (!m_buffer.isEmpty() && m_buffer.at(0) != char(PrintManParamsCommand))
            m_buffer.remove(0, 1);
    }

    QObject m_context; // this thread's end: ends the connections with this object
    CProcessEngine* m_engine = nullptr;
    QThread m_thread;
    QObject m_linkSide; // the link thread's end
    QString m_readsFrom;
    QString m_writesTo;
    QLocalServer* m_toManager = nullptr;
    QLocalServer* m_fromManager = nullptr;
    QPointer<QLocalSocket> m_out;
    QPointer<QLocalSocket> m_in;
    QByteArray m_buffer;
};

// The time the preview's view is painted after the image was in.
class CPaintWatch : public QObject
{
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && armed) {
            armed = false;
            // Taken when the paint is done: from the event loop right after it.
            QTimer::singleShot(0, this, [this] { shown = clock->elapsed(); });
        }
        return QObject::eventFilter(watched, event);
    }
    const QElapsedTimer* clock = nullptr;
    bool armed = false;
    qint64 shown = -1;
};

// Runs the event loop until the condition holds, checking it every
// millisecond (QTest::qWaitFor sleeps 10 ms between its turns, which would
// slow the link this thread drives); false after timeoutMs.
template <typename Condition>
bool waitUntil(Condition condition, int timeoutMs = kWaitMs)
{
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (condition())
            loop.quit();
    });
    check.start(1);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    if (!condition())
        loop.exec();
    return condition();
}

double peakMiB(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return -1;
}

} // namespace

int main(int argc, char* argv[])
{
    qputenv("CUPS_SERVER", "/nonexistent/cups.sock");
    QApplication app(argc, argv);
    QTextStream out(stdout);
    QTemporaryDir scratch;
    const QString photo = QovBench::photo24Megapixels(argc > 1 ? QString::fromLocal8Bit(argv[1])
                                                               : QovBuildTree::qPath(QOV_BENCH_PHOTO),
                                                      QovBuildTree::qPath(QOV_FALLBACK_PHOTO), scratch, out);
    QString tried;
    const QString dataDir = QovTools::engineDataFolder(&tried);
    if (photo.isEmpty() || dataDir.isEmpty()) {
        out << "No engine data (" << tried << ") or no photo\n";
        return 0;
    }
    QOV_ztnv7::CStorageLocation::setDataDirectory(scratch.path());
    if (!QovTools::startEngine(dataDir)) {
        out << "The correction engine did not start\n";
        return 0;
    }
    CProcessEngine engine;
    engine.resetBeforeOpen();
    QSignalSpy opened(&engine, &CProcessEngine::loResImagesRendered);
    if (!engine.openFile(photo, false, QovBench::filmLook(), nullptr) || !opened.wait(kWaitMs)) {
        out << "Could not open " << photo << "\n";
        return 0;
    }
    const QSize photoSize = engine.getOriginalImageSize();
    out << "Photo " << photoSize.width() << " x " << photoSize.height() << " with the film look, A4 at 300 dpi\n";

    {
        CBenchMainSide main(engine);
        CPrintManager manager(main.managerWritesTo(), main.managerReadsFrom());
        if (!main.accept()) {
            out << "The link did not open\n";
            return 0;
        }
        CPrintPreviewWindow* window = manager.window();
        window->printer()->setPageSize(QPageSize(QPageSize::A4));
        window->findChild<QComboBox*>(QStringLiteral("imagePrintWidthUnitList"))->setCurrentIndex(1);
        // No window manager under xvfb maximizes it: the bench does.
        window->setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
        CPaintWatch paints;
        paints.clock = &main.clock;
        window->preview()->findChild<QGraphicsView*>()->viewport()->installEventFilter(&paints);
        qint64 imageIn = -1;
        QObject::connect(&manager, &CPrintManager::imageReady, [&] {
            imageIn = main.clock.elapsed();
            paints.armed = true;
        });
        auto waitShown = [&] { return waitUntil([&] { return paints.shown >= 0 && !window->isBusy(); }); };

        main.clock.start();
        main.send(QByteArray(1, char(PrintManShowWndCommand))
                  + SShowWndParams{photoSize.width(), photoSize.height()}.toBytes());
        if (!waitShown()) {
            out << "The first preview did not show\n";
            return 0;
        }
        // QOV_BENCH_HOLD_MS: the window stays that long after its first
        // showing, so that it can be looked at (a screenshot of the display).
        if (const int hold = qEnvironmentVariableIntValue("QOV_BENCH_HOLD_MS"); hold > 0) {
            out << "Holding the window for " << hold << " ms" << Qt::endl;
            QTest::qWait(hold);
        }
        out << "First showing: " << paints.shown << " ms to the preview (window " << window->width() << " x "
            << window->height() << ", print image " << main.imageBytes / (1024.0 * 1024.0) << " MiB)\n";

        QList<qint64> totals;
        QList<qint64> lastByteToScreen;
        for (const char* width : {"15", "18", "12", "16"}) {
            paints.shown = -1;
            imageIn = -1;
            window->findChild<QLineEdit*>(QStringLiteral("imageWidth"))->setText(QLatin1String(width));
            main.clock.restart();
            window->onImagePrintWidthFieldChanged();
            if (!waitShown()) {
                out << "No preview for " << width << " cm\n";
                return 0;
            }
            out << "Size edit to " << width << " cm: " << paints.shown << " ms on screen (asked " << main.asked
                << ", rendered " << main.rendered << ", image in " << imageIn << "; render "
                << main.rendered - main.asked << ", transfer " << imageIn - main.rendered << ", paint "
                << paints.shown - imageIn << ")\n";
            totals << paints.shown;
            lastByteToScreen << paints.shown - imageIn;
        }
        std::sort(totals.begin(), totals.end());
        std::sort(lastByteToScreen.begin(), lastByteToScreen.end());
        out << "Median size edit to preview: " << totals.at(totals.size() / 2)
            << " ms (at most 300); median last byte to preview: " << lastByteToScreen.at(lastByteToScreen.size() / 2)
            << " ms (at most 50)\n";

        // The page printed is the whole A4 page at 300 dpi.
        paints.shown = -1;
        window->onScaleToFitTriggered();
        if (!waitShown()) {
            out << "No preview for the fitted page\n";
            return 0;
        }
        const QString pdf = scratch.filePath(QStringLiteral("page.pdf"));
        window->printer()->setOutputFileName(pdf);
        QElapsedTimer printing;
        printing.start();
        window->onPrint();
        out << "Printing the fitted page to PDF: " << printing.elapsed() << " ms (at most 500), "
            << QFileInfo(pdf).size() / (1024.0 * 1024.0) << " MiB\n";
    }

    // The print manager program itself, printing the first image of A4 at
    // 300 dpi to PDF: its peak resident memory.
    {
        const QString pdf = scratch.filePath(QStringLiteral("program.pdf"));
        CPrintSender::Options options;
        options.program = QovBuildTree::qPath(QOV_PRINT_MANAGER);
        options.preferencesFile = scratch.filePath(QStringLiteral("preferences.ini"));
        options.extraArguments = {QStringLiteral("--printFirstImageTo"), pdf};
        CPrintSender sender(options);
        qint64 imageBytes = 0;
        QObject::connect(&sender, &CPrintSender::renderRequested,
                         [&engine](double width, double height, const QString& unit, int dpi) {
                             engine.processResultImageForPrinting(width, height, unit, dpi);
                         });
        QObject::connect(&engine, &CProcessEngine::printImageCreated, &sender, [&](const PixelDataPtr& pixels) {
            imageBytes = qint64(pixels->Width()) * pixels->Height() * 4;
            sender.onImageUpdated(pixels);
        });
        QElapsedTimer clock;
        qint64 renderedAt = -1;
        qint64 closedAt = -1;
        QObject::connect(&engine, &CProcessEngine::printImageCreated, &sender, [&] { renderedAt = clock.elapsed(); });
        QObject::connect(&sender, &CPrintSender::activateMainWindowRequested, [&] { closedAt = clock.elapsed(); });
        QObject::connect(&sender, &CPrintSender::linkDropped,
                         [&](const QString& why) { out << "Link dropped: " << why << "\n"; });
        sender.onResultImageSizeChanged(photoSize);
        clock.start();
        sender.printCurrentImage();
        double peak = 0;
        qint64 pid = 0;
        const bool ended = waitUntil(
            [&] {
                pid = std::max(pid, sender.printManagerPid());
                if (pid > 0)
                    peak = std::max(peak, peakMiB(pid));
                return pid > 0 && sender.printManagerPid() == 0;
            },
            kWaitMs);
        if (!ended)
            out << "The print manager program did not end\n";
        out << "Print manager program: render done to printed and closed: " << closedAt - renderedAt
            << " ms (transfer between the two programs, page into PDF)\n";
        const double imageMiB = imageBytes / (1024.0 * 1024.0);
        out << "Print manager program peak memory: " << peak << " MiB for a " << imageMiB << " MiB image (at most "
            << 2 * imageMiB + 120 << "), PDF " << QFileInfo(pdf).size() / (1024.0 * 1024.0) << " MiB\n";
    }
    return 0;
}
