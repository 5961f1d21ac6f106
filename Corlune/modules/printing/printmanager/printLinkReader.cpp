/*
 * Turns the byte stream of the print link into signals, as a state machine that keeps its place
 * between calls. readFrom() loops over the device and m_mode picks the step: one command byte, a
 * fixed-size record gathered in m_record, the name, or the pixels. An image goes from its command
 * through header, name and pixels, leaving out a part whose size is 0, and finishImage() returns
 * to Command. A header that fails its check sets m_broken, after which nothing more is read.
 */
#include "printLinkReader.h"

#include <loggerSupport/qovLog.h>

#include <QIODevice>

#include <algorithm>

using namespace PrintingGlobalData;

namespace {

// With four bytes to a code point, the name buffer allocated from a header stays within 16384
// bytes.
constexpr qint64 kMaxNameCodePoints = 4096;
constexpr qint32 kMaxSide = 30000;

// The formats an image may travel in: 32-bit, as the preview paints it, or
// the older 24-bit form.
bool isKnownFormat(qint32 format)
{
    return format == QImage::Format_RGB32 || format == QImage::Format_ARGB32
           || format == QImage::Format_ARGB32_Premultiplied || format == QImage::Format_RGB888;
}

} // namespace

CPrintLinkReader::CPrintLinkReader(QObject* parent)
    : QObject(parent)
{
}

QString CPrintLinkReader::headerProblem(const SImageParams& header)
{
    // Only whole code points pass: 12 bytes are 3 of them, 10 bytes are refused.
    if (header.nameSizeInBytes < 0 || header.nameSizeInBytes % 4 != 0
        || header.nameSizeInBytes / 4 > kMaxNameCodePoints)
        return QStringLiteral("a name of %1 bytes").arg(header.nameSizeInBytes);
    // All four at zero is the valid header without an image. If only some are zero, one of the
    // checks below refuses it.
    if (header.imageSizeInBytes == 0 && header.width == 0 && header.height == 0 && header.format == 0)
        return {};
    if (header.width < 1 || header.width > kMaxSide || header.height < 1 || header.height > kMaxSide)
        return QStringLiteral("an image of %1 x %2 pixels").arg(header.width).arg(header.height);
    if (!isKnownFormat(header.format))
        return QStringLiteral("the unknown image format %1").arg(header.format);
    const int depth = QImage::toPixelFormat(QImage::Format(header.format)).bitsPerPixel();
    // Rows are padded to whole 32-bit words, as QImage lays them out, so the bytes can go into its
    // buffer unchanged. A 24-bit image 5 pixels wide has 120 bits a row: (120 + 31) / 32 gives 4
    // words, so 16 bytes. The sum is done in 64 bits because 30000 x 30000 pixels of 32 bits take
    // 3,600,000,000 bytes, more than an int holds.
    const qint64 rowBytes = (qint64(depth) * header.width + 31) / 32 * 4;
    if (header.bytesPerLine != rowBytes || header.imageSizeInBytes != rowBytes * header.height)
        return QStringLiteral("%1 pixel bytes for an image of %2 x %3")
            .arg(header.imageSizeInBytes)
            .arg(header.width)
            .arg(header.height);
    return {};
}

void CPrintLinkReader::readFrom(QIODevice& device)
{
    // A second loop would move m_mode and the byte counters under the one already running.
    if (m_reading)
        return;
    m_reading = true;
    bool progressed = true;
    // A record or payload that is only partly in stays in the members and is continued by the next
    // call.
    while (progressed && !m_broken && device.bytesAvailable() > 0) {
        switch (m_mode) {
        case Mode::Command:
            progressed = readCommand(device);
            break;
        case Mode::ImageParams:
            progressed = readRecord(device, SImageParams::kWireSize);
            // The handler runs only once the last byte is in; until then the mode stays and the
            // next pass reads the rest.
            if (progressed && m_recordBytes == SImageParams::kWireSize)
                onImageParams();
            break;
        case Mode::ShowWndParams:
            progressed = readRecord(device, SShowWndParams::kWireSize);
            if (progressed && m_recordBytes == SShowWndParams::kWireSize)
                onShowWndParams();
            break;
        case Mode::ImageName:
            progressed = readImageName(device);
            break;
        case Mode::ImageData:
            progressed = readImageData(device);
            break;
        }
    }
    m_reading = false;
}

bool CPrintLinkReader::readCommand(QIODevice& device)
{
    char byte = 0;
    if (!device.getChar(&byte))
        return false;
    switch (std::uint8_t(byte)) {
    case PrintManImageCommand:
        m_mode = Mode::ImageParams;
        m_record = QByteArray(SImageParams::kWireSize, '\0');
        m_recordBytes = 0;
        emit imageStarted();
        break;
    case PrintManShowWndCommand:
        m_mode = Mode::ShowWndParams;
        m_record = QByteArray(SShowWndParams::kWireSize, '\0');
        m_recordBytes = 0;
        break;
    case PrintManHideWndCommand:
        // Dropped before the signal, so a slot that looks at image() already finds it null.
        m_image = QImage();
        emit hideWindowRequested();
        break;
    case PrintManQuitCommand:
        emit quitRequested();
        break;
    case PrintManCrashCommand:
        emit crashRequested();
        break;
    default:
        // The unknown byte is skipped, and the one after it is taken as a command again.
        LOG_E("Wrong command! " << int(std::uint8_t(byte)));
        break;
    }
    return true;
}

// Appends what the device has, up to the end of the record. True means only that some bytes came,
// so the caller compares m_recordBytes with the size to see whether the record is complete.
bool CPrintLinkReader::readRecord(QIODevice& device, int size)
{
    const qint64 got = device.read(m_record.data() + m_recordBytes, size - m_recordBytes);
    if (got <= 0)
        return false;
    m_recordBytes += got;
    return true;
}

void CPrintLinkReader::onShowWndParams()
{
    m_mode = Mode::Command;
    const std::optional<SShowWndParams> params = SShowWndParams::fromBytes(m_record);
    emit showWindowRequested(params->width, params->height);
}

void CPrintLinkReader::onImageParams()
{
    // The raw fields are read first, so that headerProblem() can say what is wrong with them;
    // whatever fromBytes() still refuses breaks the link too.
    const SImageParams header = SImageParams::fromBytesUnchecked(m_record);
    QString problem = headerProblem(header);
    if (problem.isEmpty() && !SImageParams::fromBytes(m_record))
        problem = QStringLiteral("fields that do not agree");
    if (!problem.isEmpty()) {
        breakLink(QStringLiteral("The main program sent an image header with ") + problem);
        return;
    }
    m_header = header;
    m_name = QByteArray(qsizetype(m_header.nameSizeInBytes), '\0');
    m_nameBytes = 0;
    m_pixelBytes = 0;
    m_image = QImage();
    if (m_header.imageSizeInBytes > 0) {
        // A failed allocation does not end the link: m_image stays null and readImageData() drains
        // the pixels into m_discard, so the next command is still found in its place.
        m_image = QImage(m_header.width, m_header.height, QImage::Format(m_header.format));
        if (m_image.isNull())
            LOG_E("CPrintLinkReader: no memory for an image of " << m_header.width << " x " << m_header.height
                                                                 << "; its pixels are read and dropped");
    }
    // A part of 0 bytes must not get its mode: its read would return 0, count as no progress and
    // leave the reader stuck there.
    if (m_header.nameSizeInBytes > 0)
        m_mode = Mode::ImageName;
    else if (m_header.imageSizeInBytes > 0)
        m_mode = Mode::ImageData;
    else
        finishImage();
}

bool CPrintLinkReader::readImageName(QIODevice& device)
{
    const qint64 wanted = std::min(m_header.nameSizeInBytes - m_nameBytes, kPixelChunkSize);
    const qint64 got = device.read(m_name.data() + m_nameBytes, wanted);
    if (got <= 0)
        return false;
    m_nameBytes += got;
    // Decoded only when complete, since a piece may end inside a code point.
    if (m_nameBytes == m_header.nameSizeInBytes) {
        const QString name = imageNameFromBytes(m_name);
        emit documentNameReceived(name.isEmpty() ? QStringLiteral("untitled") : name);
        if (m_header.imageSizeInBytes > 0)
            m_mode = Mode::ImageData;
        else
            finishImage();
    }
    return true;
}

bool CPrintLinkReader::readImageData(QIODevice& device)
{
    const qint64 wanted = std::min(m_header.imageSizeInBytes - m_pixelBytes, kPixelChunkSize);
    char* target = nullptr;
    if (m_image.isNull()) {
        m_discard.resize(kPixelChunkSize);
        target = m_discard.data();
    } else {
        // The offset stays inside the buffer because the checked header has exactly the row length
        // and total size of this QImage.
        target = reinterpret_cast<char*>(m_image.bits()) + m_pixelBytes;
    }
    const qint64 got = device.read(target, wanted);
    if (got <= 0)
        return false;
    m_pixelBytes += got;
    if (m_pixelBytes == m_header.imageSizeInBytes) {
        m_discard = QByteArray();
        finishImage();
    }
    return true;
}

void CPrintLinkReader::finishImage()
{
    // The mode changes before the signal, so isReceivingPixels() is already false in the slots.
    m_mode = Mode::Command;
    emit imageReceived();
}

void CPrintLinkReader::breakLink(const QString& reason)
{
    LOG_E("CPrintLinkReader: " << reason << "; the link ends");
    // Nothing sets this back, so a reader serves one link only. The payload length of a refused
    // header cannot be relied on, so there is no place from which to read on.
    m_broken = true;
    m_mode = Mode::Command;
    m_image = QImage();
    emit linkBroken(reason);
}
