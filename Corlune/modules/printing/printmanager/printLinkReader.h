#pragma once

// Reads the main program's commands and their payloads from the print link
// in whatever pieces they arrive. The pixels go straight into the image's
// own buffer, a megabyte at a time. Every image header is checked before a
// byte of its payload is read: a header the main program would never send
// ends the link, so pixels are never taken for commands.

#include <interprocessApi/printLinkData.h>

#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QString>

class QIODevice;

class CPrintLinkReader : public QObject
{
    Q_OBJECT
public:
    explicit CPrintLinkReader(QObject* parent = nullptr);

    // Reads what the device holds and acts on it. Safe against re-entry from
    // a nested event loop: the running call takes the new bytes.
    void readFrom(QIODevice& device);

    // The image being received, or the last one received.
    const QImage& image() const { return m_image; }
    void dropImage() { m_image = QImage(); }
    bool isReceivingPixels() const { return m_mode == Mode::ImageData; }
    qint64 pixelBytesMissing() const { return isReceivingPixels() ? m_header.imageSizeInBytes - m_pixelBytes : 0; }
    bool isBroken() const { return m_broken; }

    // Why the header cannot be taken; empty when it is one the main program
    // sends: a name of whole code points and at most 4096 of them, a width
    // and height of 1 to 30000 in a format we print, and exactly the bytes
    // that image has; or no image at all.
    static QString headerProblem(const PrintingGlobalData::SImageParams& header);

signals:
    void showWindowRequested(int width, int height);
    void imageStarted();
    void documentNameReceived(const QString& name);
    // The pixels are complete (or the header announced no image); image()
    // holds them, or is null when none or when it could not be allocated.
    void imageReceived();
    void hideWindowRequested();
    void quitRequested();
    void crashRequested();
    // The link cannot go on; the reason is logged already.
    void linkBroken(const QString& reason);

private:
    enum class Mode
    {
        Command,
        ImageParams,
        ImageName,
        ImageData,
        ShowWndParams,
    };

    // Each returns false when the device had no byte for it.
    bool readCommand(QIODevice& device);
    bool readRecord(QIODevice& device, int size);
    bool readImageName(QIODevice& device);
    bool readImageData(QIODevice& device);
    void onImageParams();
    void onShowWndParams();
    void finishImage();
    void breakLink(const QString& reason);

    Mode m_mode = Mode::Command;
    QByteArray m_record; // the fixed record being gathered
    qsizetype m_recordBytes = 0;
    PrintingGlobalData::SImageParams m_header;
    QByteArray m_name;
    qint64 m_nameBytes = 0;
    QImage m_image;
    qint64 m_pixelBytes = 0;
    QByteArray m_discard; // takes the pixels of an image we have no room for
    bool m_reading = false;
    bool m_broken = false;
};
