/*
 * Turns messages and hellos into bytes and back, and cuts a received stream into payloads. A
 * sender nests the layers as frame(packMessage(id, block)), with packHello giving the first block;
 * the reader undoes them with CFrameDecoder, unpackMessage and unpackHello. Both unpackers refuse
 * leftover bytes as well as missing ones.
 */
#include "transportMessage.h"

#include <QDataStream>
#include <QIODevice>
#include <QtEndian>

namespace IPC {

namespace {

constexpr QDataStream::Version kStreamVersion = QDataStream::Qt_5_2; // version 15, fixed on the wire
constexpr char kHelloMagic[] = "QOVHELLO1";

} // namespace

QByteArray packMessage(const QString& senderId, const QByteArray& block)
{
    QByteArray payload;
    QDataStream out(&payload, QIODevice::WriteOnly);
    out.setVersion(kStreamVersion);
    // Each part carries its own 4-byte length and the text is UTF-16: the id "ab" with a 3-byte
    // block takes 4 + 4 + 4 + 3 = 15 bytes.
    out << senderId << block;
    return payload;
}

std::optional<STransportMessage> unpackMessage(const QByteArray& payload)
{
    QDataStream in(payload);
    in.setVersion(kStreamVersion);
    STransportMessage message;
    in >> message.senderId >> message.block;
    if (in.status() != QDataStream::Ok || !in.atEnd())
        return std::nullopt;
    return message;
}

QByteArray frame(const QByteArray& payload)
{
    QByteArray bytes(4, Qt::Uninitialized);
    // Little-endian, unlike the payload: a length of 5 is 05 00 00 00.
    qToLittleEndian<quint32>(static_cast<quint32>(payload.size()), bytes.data());
    bytes.append(payload);
    return bytes;
}

QByteArray packHello(const SHello& hello)
{
    QByteArray block;
    QDataStream out(&block, QIODevice::WriteOnly);
    out.setVersion(kStreamVersion);
    // Written raw, without a length or the closing zero, so unpackHello can compare the first 9
    // bytes directly.
    out.writeRawData(kHelloMagic, sizeof(kHelloMagic) - 1);
    out << hello.token << hello.port;
    return block;
}

std::optional<SHello> unpackHello(const QByteArray& block)
{
    constexpr qsizetype magicSize = sizeof(kHelloMagic) - 1;
    if (!block.startsWith(QByteArray(kHelloMagic, magicSize)))
        return std::nullopt;
    QDataStream in(block.mid(magicSize));
    in.setVersion(kStreamVersion);
    SHello hello;
    in >> hello.token >> hello.port;
    if (in.status() != QDataStream::Ok || !in.atEnd())
        return std::nullopt;
    return hello;
}

CFrameDecoder::CFrameDecoder(quint32 maxPayloadBytes)
    : m_maxPayloadBytes(maxPayloadBytes)
{
}

bool CFrameDecoder::append(const QByteArray& bytes)
{
    if (m_failed)
        return false;
    m_buffer.append(bytes);
    // Only the length is looked at here, so a hostile length is refused
    // before its payload is awaited or stored.
    if (m_buffer.size() >= 4 && qFromLittleEndian<quint32>(m_buffer.constData()) >= m_maxPayloadBytes)
        m_failed = true;
    return !m_failed;
}

std::optional<QByteArray> CFrameDecoder::takeFrame()
{
    while (!m_failed && m_buffer.size() >= 4) {
        const quint32 length = qFromLittleEndian<quint32>(m_buffer.constData());
        // append checks only the frame at the front of the buffer; those behind it are checked
        // here as they move up.
        if (length >= m_maxPayloadBytes) {
            m_failed = true;
            return std::nullopt;
        }
        // Added in 64 bits, so a length near the 32-bit limit cannot wrap round.
        if (static_cast<quint64>(m_buffer.size()) < 4ull + length)
            return std::nullopt;
        QByteArray payload = m_buffer.mid(4, length);
        m_buffer.remove(0, 4 + static_cast<qsizetype>(length));
        // An empty frame is removed and the loop goes on: 00 00 00 00 02 00 00 00 41 42 yields 41
        // 42 in one call.
        if (length > 0)
            return payload;
    }
    return std::nullopt;
}

} // namespace IPC
