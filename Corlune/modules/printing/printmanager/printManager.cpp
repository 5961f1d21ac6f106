/*
 * Ties together the link reader, the preview window and the two local sockets. Incoming bytes go
 * from m_readSocket through m_reader, whose signals show or replace the window and hand over the
 * image; the other way, the window's updateImage and windowHidden signals become commands on
 * m_writeSocket. m_imageReady says whether the reader's image is complete, and onPaintRequested()
 * paints only then. A quit command, a lost socket, a broken link and a hidden window all lead to
 * closeApp(), which emits finished() once.
 */
#include "printManager.h"

#include "printLayout.h"
#include "printPreviewWindow.h"

#include <loggerSupport/qovLog.h>
#include <utilsDll/memory/outOfMemoryHandler.h>

#include <QPainter>
#include <QPrinter>

#include <cstdlib>

using namespace PrintingGlobalData;

namespace {
// Applies to each of the two sockets in turn, so the constructor may wait for about 10 seconds.
constexpr int kConnectTimeoutMs = 5000;
// How long a pause in the pixels may be before the event loop runs again.
constexpr int kPixelWaitMs = 20;
}

// Blocks until both connections stand or have failed. A failure only shows in hasSocketError(),
// which the caller has to check: a finished() emitted in here has no receiver yet.
CPrintManager::CPrintManager(const QString& writeServer, const QString& readServer)
{
    ASSERT_X(!writeServer.isEmpty(), "CPrintManager: no name of the server to write to");
    ASSERT_X(!readServer.isEmpty(), "CPrintManager: no name of the server to read from");

    connect(&m_reader, &CPrintLinkReader::showWindowRequested, this, &CPrintManager::onShowWindow);
    connect(&m_reader, &CPrintLinkReader::imageStarted, this, &CPrintManager::onImageStarted);
    // Looks m_window up at each call, because onHideWindow() puts a new window in its place.
    connect(&m_reader, &CPrintLinkReader::documentNameReceived, this,
            [this](const QString& name) { m_window->setDocName(name); });
    connect(&m_reader, &CPrintLinkReader::imageReceived, this, &CPrintManager::onImageReceived);
    connect(&m_reader, &CPrintLinkReader::hideWindowRequested, this, &CPrintManager::onHideWindow);
    connect(&m_reader, &CPrintLinkReader::quitRequested, this, &CPrintManager::closeApp);
    connect(&m_reader, &CPrintLinkReader::crashRequested, this, [this] {
        if (m_crashHandler)
            m_crashHandler();
        else
            std::abort();
    });
    connect(&m_reader, &CPrintLinkReader::linkBroken, this, &CPrintManager::closeApp);

    connect(&m_readSocket, &QLocalSocket::readyRead, this, &CPrintManager::onReadyRead);
    connect(&m_readSocket, &QLocalSocket::disconnected, this, &CPrintManager::closeApp);
    connect(&m_readSocket, &QLocalSocket::errorOccurred, this, &CPrintManager::onSocketError);
    m_readSocket.connectToServer(readServer, QIODevice::ReadWrite);
    // onSocketError() passes over timeouts, so the result of the wait is noted here as well.
    if (!m_readSocket.waitForConnected(kConnectTimeoutMs))
        m_socketError = true;

    connect(&m_writeSocket, &QLocalSocket::disconnected, this, &CPrintManager::closeApp);
    connect(&m_writeSocket, &QLocalSocket::errorOccurred, this, &CPrintManager::onSocketError);
    m_writeSocket.connectToServer(writeServer, QIODevice::ReadWrite);
    if (!m_writeSocket.waitForConnected(kConnectTimeoutMs))
        m_socketError = true;

    createPrintPreviewWindow();
}

CPrintManager::~CPrintManager()
{
    // Disconnecting makes the sockets emit signals. The flag and the cut connections keep them
    // from calling back into an object that is going away, or from announcing finished() again.
    m_closing = true;
    for (QLocalSocket* socket : {&m_readSocket, &m_writeSocket}) {
        socket->disconnect(this);
        socket->disconnectFromServer();
    }
}

void CPrintManager::printFirstImageTo(const QString& pdfPath)
{
    // Kept as well as passed on, so that createPrintPreviewWindow() can give the path to a window
    // that replaces this one.
    m_firstImagePdf = pdfPath;
    m_window->printNextImageTo(pdfPath);
}

// Makes the first window and also replaces a used one. The new window is connected in full before
// it becomes m_window.
void CPrintManager::createPrintPreviewWindow()
{
    auto window = std::make_unique<CPrintPreviewWindow>();
    connect(window.get(), &CPrintPreviewWindow::paintRequested, this, &CPrintManager::onPaintRequested);
    connect(window.get(), &CPrintPreviewWindow::windowHidden, this, &CPrintManager::onPrintPreviewWindowHidden);
    connect(window.get(), &CPrintPreviewWindow::updateImage, this, &CPrintManager::onUpdateImage);
    if (!m_firstImagePdf.isEmpty())
        window->printNextImageTo(m_firstImagePdf);
    // After the swap the local variable holds the old window. Its signals are cut before the end
    // of the scope destroys it, so nothing it emits on the way out reaches this object.
    std::swap(m_window, window);
    if (window)
        window->disconnect(this);
}

void CPrintManager::onReadyRead()
{
    // waitForReadyRead() below can emit readyRead itself. That nested call returns at once, as the
    // loop reads the bytes anyway.
    if (m_pullingPixels)
        return;
    m_reader.readFrom(m_readSocket);
    // The pixels of a large print image come as fast as the main program
    // writes them: they are taken here until they stop coming for a moment,
    // rather than one socket buffer per turn of the event loop (the window
    // is busy meanwhile and waits for them anyway).
    m_pullingPixels = true;
    // pixelBytesMissing() is 0 outside the pixels, so commands and names never wait here, and the
    // last chunk of an image is left to the ordinary readyRead.
    while (m_reader.pixelBytesMissing() > kPixelChunkSize && m_readSocket.waitForReadyRead(kPixelWaitMs))
        m_reader.readFrom(m_readSocket);
    m_pullingPixels = false;
}

void CPrintManager::onShowWindow(int width, int height)
{
    // A window about to be shown asks for an image of its own, so what is left from before no
    // longer counts.
    if (m_window->isHidden()) {
        m_imageReady = false;
        m_reader.dropImage();
    }
    m_window->showWithImageSize(width, height);
}

void CPrintManager::onImageStarted()
{
    // The reader is about to replace its image, so painting is refused until the new one is
    // complete.
    m_imageReady = false;
    // Each picture sent for printing may leave its own out-of-memory line.
    QOV_ztnv7::enableOutOfMemoryLogging();
}

void CPrintManager::onImageReceived()
{
    // An image that arrives while the window is hidden is never shown: the
    // window asks for its own when it shows.
    if (m_window->isHidden() || m_reader.image().isNull()) {
        m_imageReady = false;
        m_reader.dropImage();
        return;
    }
    // Must be set before the window is told: its onImageReceived() redraws the preview and may
    // print at once, and onPaintRequested() refuses while the flag is false.
    m_imageReady = true;
    emit imageReady();
    m_window->onImageReceived();
}

// Replaces the window instead of closing it: windowHidden is not emitted, so the program goes on,
// and the scale, the position and the last print parameters start afresh.
void CPrintManager::onHideWindow()
{
    m_imageReady = false;
    createPrintPreviewWindow();
}

// Serves the preview and the real print alike, as both come through the same signal. The call is
// direct, so onPrint() finds the outcome set when its emit returns.
void CPrintManager::onPaintRequested(QPrinter* printer)
{
    if (!printer || !m_window)
        return;
    QString problem;
    if (!printer->isValid())
        problem = tr("The printer %1 is not available.").arg(printer->printerName());
    else if (!m_imageReady)
        problem = tr("The picture to print has not arrived yet.");
    else
        problem = paintImage(*printer, m_reader.image(), m_window->printedImageSize(),
                             m_window->getSelectedImagePosition());
    m_window->setPaintOutcome(problem);
}

QString CPrintManager::paintImage(QPrinter& printer, const QImage& image, const QSizeF& size, int position)
{
    QPainter painter;
    if (painter.begin(&printer)) {
        // The printable area in printer dots at the current resolution, the same measure as the
        // size passed in.
        const QSizeF area = printer.pageLayout().paintRectPixels(printer.resolution()).size();
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(PrintLayout::imageOffset(area, size, position), size), image);
        // end() can fail although begin() did not, so the page counts as painted only when both
        // succeed; either failure ends in the message below.
        if (painter.end())
            return {};
    }
    return printer.outputFormat() == QPrinter::PdfFormat
               ? tr("The file %1 could not be written.").arg(printer.outputFileName())
               : tr("The printer %1 did not take the page.").arg(printer.printerName());
}

void CPrintManager::onPrintPreviewWindowHidden()
{
    // While pixels arrive the image stays: the reader writes into it.
    if (!m_reader.isReceivingPixels()) {
        m_reader.dropImage();
        m_imageReady = false;
    }
    write(QByteArray(1, char(PrintManActivateMainWindowCommand)));
    // Queued, because this runs inside the window's closeEvent(), which should return before
    // finished() goes out.
    QMetaObject::invokeMethod(this, &CPrintManager::closeApp, Qt::QueuedConnection);
}

void CPrintManager::onUpdateImage(const SPrintParams& params)
{
    // The command byte and its record go out in one write, with nothing between them.
    write(QByteArray(1, char(PrintManParamsCommand)) + params.toBytes());
}

void CPrintManager::write(const QByteArray& bytes)
{
    const qint64 written = m_writeSocket.write(bytes);
    ASSERT_X(written == bytes.size(), "CPrintManager: a write to the main program fell short");
    // Pushes the bytes out now instead of at a later turn of the event loop, which matters for the
    // notice sent just before the program ends.
    m_writeSocket.flush();
}

void CPrintManager::onSocketError(QLocalSocket::LocalSocketError error)
{
    // A wait for pixels that timed out reports itself as an error too; the
    // link is fine.
    if (error == QLocalSocket::SocketTimeoutError)
        return;
    m_socketError = true;
    closeApp();
}

void CPrintManager::closeApp()
{
    // Several causes can come together, such as a quit command followed by the socket's
    // disconnection; the first one emits finished() and the others are dropped.
    if (m_closing)
        return;
    m_closing = true;
    emit finished();
}
