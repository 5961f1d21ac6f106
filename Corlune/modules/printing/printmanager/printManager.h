#pragma once

// The print manager's end of the print link: it connects to the main
// program's two local servers, reads its commands, shows the window, paints
// the received image on the window's printer, and writes the print
// parameters and the notice that the window was hidden.

#include "printLinkReader.h"

#include <interprocessApi/printLinkData.h>

#include <QLocalSocket>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QPrinter;
class CPrintPreviewWindow;

class CPrintManager : public QObject
{
    Q_OBJECT
public:
    // writeServer: the main program's reading end; readServer: its writing end.
    CPrintManager(const QString& writeServer, const QString& readServer);
    ~CPrintManager() override;

    bool hasSocketError() const { return m_socketError; }
    CPrintPreviewWindow* window() const { return m_window.get(); }
    const QImage& image() const { return m_reader.image(); }
    bool isImageReady() const { return m_imageReady; }
    // Prints the first complete image into this PDF file, then closes.
    void printFirstImageTo(const QString& pdfPath);
    // Called for the crash command; by default the process aborts.
    void setCrashHandler(std::function<void()> handler) { m_crashHandler = std::move(handler); }

    // Paints the image on the printer's printable area at the window's
    // printed size and position. Empty when the page was painted, else what
    // failed, in words for the user.
    static QString paintImage(QPrinter& printer, const QImage& image, const QSizeF& size, int position);

signals:
    // A complete image is in and the window shows it.
    void imageReady();
    // The program is to end (quit command, a socket closed or failed, the
    // window hidden).
    void finished();

private:
    void createPrintPreviewWindow();
    void onReadyRead();
    void onShowWindow(int width, int height);
    void onImageStarted();
    void onImageReceived();
    void onHideWindow();
    void onPaintRequested(QPrinter* printer);
    void onPrintPreviewWindowHidden();
    void onUpdateImage(const PrintingGlobalData::SPrintParams& params);
    void onSocketError(QLocalSocket::LocalSocketError error);
    void write(const QByteArray& bytes);
    void closeApp();

    std::unique_ptr<CPrintPreviewWindow> m_window;
    QLocalSocket m_readSocket;
    QLocalSocket m_writeSocket;
    CPrintLinkReader m_reader;
    bool m_imageReady = false;
    bool m_socketError = false;
    bool m_closing = false;
    bool m_pullingPixels = false;
    QString m_firstImagePdf;
    std::function<void()> m_crashHandler;
};
