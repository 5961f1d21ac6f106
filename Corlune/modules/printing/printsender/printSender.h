#pragma once

// The main program's end of the print link: it owns the two local servers,
// starts the print manager program, streams it the image to print and hands
// the print sizes it asks for to whoever renders.

#include <correctionEngine/CETypedef.h>
#include <interprocessApi/printLinkData.h>

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QSize>
#include <QTimer>

#include <chrono>
#include <deque>
#include <functional>

class QLocalServer;
class QLocalSocket;

class CPrintSender : public QObject
{
    Q_OBJECT
public:
    struct Options
    {
        QString program;         // the print manager program, by full path
        QString preferencesFile; // handed to the print manager
        // Further options for the print manager's command line (tests: print
        // the first image into a PDF file and close).
        QStringList extraArguments;
        // A connection that takes no bytes for this long is dropped.
        std::chrono::milliseconds stallTimeout{5000};
        std::function<bool()> hasPrinter;   // false: no print manager is started
        std::function<QString()> imageName; // file name of the open image, no folder
    };

    explicit CPrintSender(Options options, QObject* parent = nullptr);
    ~CPrintSender() override;

    // The servers' names: full paths in the user's private runtime folder,
    // fixed for the sender's life. They listen from the start of a print
    // manager until it has ended; no socket file is left between links.
    QString writeServerName() const;
    QString readServerName() const;
    // Both channels are connected to the started print manager.
    bool isConnected() const;
    qint64 printManagerPid() const;

public slots:
    void printCurrentImage();
    void onImageDeleted();
    void onResultImageSizeChanged(const QSize& imageSize);
    void onImageUpdated(const PixelDataPtr& image);
    void crashPrintManager();
    // Queues the image; returns at once, the bytes go out as the peer reads.
    void sendImage(const QImage& image);

signals:
    void printerMissing();
    void crashWithoutPrintManager();
    void renderRequested(double width, double height, const QString& unit, int printerDpi);
    void activateMainWindowRequested();
    // The print manager ended without its orderly end: "Hangout" or "Crashed".
    void printManagerEndedAbnormally(const QString& reason);
    void linkDropped(const QString& why);

private:
    struct Outgoing
    {
        QByteArray bytes;
        QImage image; // pixels sent from here when set, starting at offset
        qint64 offset = 0;
    };

    // Both servers listen; false (logged, none listens) when one cannot.
    bool listen();
    void closeServers();
    bool isPrintManagerRunning() const;
    void startPrintManager();
    // Takes the server's pending connections: the first from the started
    // child goes into an empty slot, every other is closed. The one adopted.
    QLocalSocket* adoptConnection(QLocalServer& server, QPointer<QLocalSocket>& slot);
    void onNewReadConnection();
    void onNewWriteConnection();
    void onReadyRead();
    void handleParams(const QByteArray& bytes);
    void queue(Outgoing chunk);
    void pump();
    void dropLink(const QString& why);
    void sendCommand(PrintingGlobalData::SenderCommand command, const QByteArray& payload = {});
    void sendShowWindowCommand();
    void onProcessStateChanged(QProcess::ProcessState state);
    void reportPrintManagerTermination();

    Options m_options;
    QProcess* m_process = nullptr;
    QLocalServer* m_readServer = nullptr;
    QLocalServer* m_writeServer = nullptr;
    QString m_readServerName;
    QString m_writeServerName;
    QPointer<QLocalSocket> m_readSocket;
    QPointer<QLocalSocket> m_writeSocket;
    bool m_showOnConnect = false;
    QSize m_resultImageSize{-1, -1};
    QByteArray m_readBuffer;
    bool m_readingParams = false;
    std::deque<Outgoing> m_outgoing;
    QTimer m_stallTimer;
};
