#pragma once

// A stand-in for the main program's end of the print link: the two local
// servers the print manager connects to, commands written in pieces of any
// size, and what the print manager wrote back.

#include <interprocessApi/printLinkData.h>

#include <QByteArray>
#include <QImage>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QSettings>
#include <QTest>
#include <QUuid>

namespace PrintTest {

using namespace PrintingGlobalData;

class CFakeMainProgram
{
public:
    CFakeMainProgram()
    {
        const QString id = QUuid::createUuid().toString(QUuid::Id128);
        m_toManager.listen(QStringLiteral("tst_print_sm") + id);
        m_fromManager.listen(QStringLiteral("tst_print_ms") + id);
    }

    // The servers' names, as the print manager takes them.
    QString managerWritesTo() const { return m_fromManager.serverName(); }
    QString managerReadsFrom() const { return m_toManager.serverName(); }

    // Takes the print manager's two connections.
    bool accept()
    {
        const bool both = QTest::qWaitFor(
            [this] {
                if (!m_out && m_toManager.hasPendingConnections())
                    m_out = m_toManager.nextPendingConnection();
                if (!m_in && m_fromManager.hasPendingConnections())
                    m_in = m_fromManager.nextPendingConnection();
                return m_out && m_in;
            },
            10000);
        return both;
    }

    // Writes the bytes in pieces of that size, letting the events run after
    // each piece so the print manager sees every one of them separately.
    void send(const QByteArray& bytes, qsizetype piece = 0)
    {
        if (piece <= 0)
            piece = bytes.size();
        for (qsizetype at = 0; at < bytes.size() && m_out; at += piece) {
            m_out->write(bytes.mid(at, piece));
            m_out->flush();
            QCoreApplication::processEvents();
        }
        if (m_out)
            m_out->waitForBytesWritten(5000);
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }

    // Everything the print manager wrote so far.
    QByteArray received()
    {
        if (m_in)
            m_received += m_in->readAll();
        return m_received;
    }

    bool waitForReceived(qsizetype count, int timeoutMs = 10000)
    {
        return QTest::qWaitFor([&] { return received().size() >= count; }, timeoutMs);
    }

    QLocalSocket* out() const { return m_out; }

private:
    QLocalServer m_toManager;
    QLocalServer m_fromManager;
    QPointer<QLocalSocket> m_out;
    QPointer<QLocalSocket> m_in;
    QByteArray m_received;
};

inline QByteArray showCommand(int width, int height)
{
    return QByteArray(1, char(PrintManShowWndCommand)) + SShowWndParams{width, height}.toBytes();
}

inline SImageParams headerFor(const QImage& image, const QString& name)
{
    SImageParams header;
    header.nameSizeInBytes = imageNameToBytes(name).size();
    if (!image.isNull()) {
        header.imageSizeInBytes = image.sizeInBytes();
        header.width = image.width();
        header.height = image.height();
        header.bytesPerLine = image.bytesPerLine();
        header.format = image.format();
    }
    return header;
}

inline QByteArray imageCommand(const QImage& image, const QString& name, const SImageParams& header)
{
    return QByteArray(1, char(PrintManImageCommand)) + header.toBytes() + imageNameToBytes(name)
           + QByteArray(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes());
}

inline QByteArray imageCommand(const QImage& image, const QString& name)
{
    return imageCommand(image, name, headerFor(image, name));
}

// A picture that shows any misplaced byte.
inline QImage patternImage(int width, int height, QImage::Format format = QImage::Format_RGB32)
{
    QImage image(width, height, format);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb((x * 7 + y) & 0xff, (y * 13) & 0xff, (x * y) & 0xff));
    }
    return image;
}

// The print manager's crash state as a separate process leaves it in the
// user's settings (this process's own settings path is the test one).
inline QString crashStateOfChild(const QString& key)
{
    const QString file = qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/Qov Labs/Qov Tintora 7.conf");
    return QSettings(file, QSettings::IniFormat).value(key).toString();
}

} // namespace PrintTest
