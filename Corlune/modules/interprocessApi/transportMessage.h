#pragma once

// The bytes on the wire. A frame is a 32-bit little-endian payload length and
// the payload. The payload is a transport message: the sender's identifier
// and one block, written by QDataStream version 15 (big-endian). A block is a
// JSON envelope, or, for the first frame of every connection, the hello.

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace IPC {

struct STransportMessage
{
    QString senderId;
    QByteArray block;
};

// The payload of one message (without the frame's length).
QByteArray packMessage(const QString& senderId, const QByteArray& block);
// Empty when the bytes are not exactly one message.
std::optional<STransportMessage> unpackMessage(const QByteArray& payload);
// A whole frame: length and payload.
QByteArray frame(const QByteArray& payload);

// The first block of every connection: the session token and the port the
// sender listens on (0 when it does not listen).
struct SHello
{
    QByteArray token;
    quint16 port = 0;
};
QByteArray packHello(const SHello& hello);
std::optional<SHello> unpackHello(const QByteArray& block);

// Cuts a byte stream into frame payloads. Bytes may arrive in any pieces;
// zero-length frames are skipped. A length at or over the cap is an error
// that stays: the stream cannot be resynchronised.
class CFrameDecoder
{
public:
    explicit CFrameDecoder(quint32 maxPayloadBytes);

    // Takes the next bytes; false once the stream is broken.
    bool append(const QByteArray& bytes);
    // A new cap for the frames still to come (also one begun and not yet
    // complete).
    void setMaxPayloadBytes(quint32 maxPayloadBytes) { m_maxPayloadBytes = maxPayloadBytes; }
    // Bytes held: a frame begun, or frames not yet taken.
    qsizetype bufferedBytes() const { return m_buffer.size(); }
    // The next complete payload, if any.
    std::optional<QByteArray> takeFrame();
    bool failed() const { return m_failed; }
    // Bytes of a frame begun but not complete.
    bool inFrame() const { return !m_buffer.isEmpty(); }

private:
    quint32 m_maxPayloadBytes;
    QByteArray m_buffer;
    bool m_failed = false;
};

} // namespace IPC
