/*
 * Builds zip archives in memory from entries whose fields need not agree with each other. The
 * entry makers pair stored bytes with the CRC and size of the unpacked data, and a caller may
 * alter those fields before handing the entries over. The archive writer then makes one pass that
 * fills two buffers, local records and central directory, and joins them with an end record.
 * Nothing is checked on the way, so contradictory fields reach the output as given.
 */
#include "handMadeZip.h"

#include <utilsDll/zip/zipCrypto.h>

#include <QDataStream>
#include <QIODevice>

#include <zlib.h>

#include <cstring>
#include <vector>

namespace QovTest {

namespace {

constexpr quint16 kEncrypted = 1u << 0;
constexpr quint16 kUtf8Name = 1u << 11;

quint32 crcOf(const QByteArray& data)
{
    return quint32(crc32(0, reinterpret_cast<const Bytef*>(data.constData()), uInt(data.size())));
}

// Raw deflate of `size` bytes, each piece `piece` bytes at most, fed by
// `input` (called with the piece's length).
template <typename Input>
QByteArray deflateStream(quint64 size, int level, Input input)
{
    // The stream must be zeroed before the init call, as zlib reads its allocator fields there.
    // The negative window bits leave out the zlib header and trailer, since zip entries hold bare
    // deflate data.
    z_stream stream;
    std::memset(&stream, 0, sizeof(stream));
    deflateInit2(&stream, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    QByteArray out;
    std::vector<char> chunk(1 << 16);
    quint64 left = size;
    int flush = Z_NO_FLUSH;
    do {
        // The callback gets the number of bytes still due and must return at least one and at most
        // that many while any are due: an empty piece would loop forever, a longer one would wrap
        // the unsigned count.
        const QByteArray piece = input(left);
        left -= quint64(piece.size());
        flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(piece.constData()));
        stream.avail_in = uInt(piece.size());
        // A completely filled chunk may mean more output is pending, so deflate runs again until
        // it leaves room. Only then is the input piece used up and free to be replaced.
        do {
            stream.next_out = reinterpret_cast<Bytef*>(chunk.data());
            stream.avail_out = uInt(chunk.size());
            deflate(&stream, flush);
            out.append(chunk.data(), qsizetype(chunk.size() - stream.avail_out));
        } while (stream.avail_out == 0);
    } while (flush != Z_FINISH);
    deflateEnd(&stream);
    return out;
}

} // namespace

CHandEntry storedEntry(const QByteArray& name, const QByteArray& data)
{
    CHandEntry entry;
    entry.name = name;
    entry.stored = data;
    entry.crc = crcOf(data);
    entry.size = quint64(data.size());
    return entry;
}

CHandEntry deflatedEntry(const QByteArray& name, const QByteArray& data)
{
    CHandEntry entry = storedEntry(name, data);
    entry.deflated = true;
    // The callback returns all the data at once, so the outer loop runs a single time, with
    // Z_FINISH.
    entry.stored = deflateStream(quint64(data.size()), 9, [&data](quint64) { return data; });
    return entry;
}

CHandEntry zeroBomb(const QByteArray& name, quint64 size)
{
    const QByteArray zeros(1 << 20, '\0');
    CHandEntry entry;
    entry.name = name;
    entry.deflated = true;
    entry.size = size;
    uLong crc = crc32(0, Z_NULL, 0);
    // The CRC is carried from piece to piece, so the full data never exists in memory. A size of 1
    // << 28 takes 256 pieces of 1 << 20 bytes.
    entry.stored = deflateStream(size, 1, [&zeros, &crc](quint64 left) {
        const QByteArray piece = zeros.left(qsizetype(qMin<quint64>(left, quint64(zeros.size()))));
        crc = crc32(crc, reinterpret_cast<const Bytef*>(piece.constData()), uInt(piece.size()));
        return piece;
    });
    entry.crc = quint32(crc);
    return entry;
}

QByteArray handMadeZip(const QList<CHandEntry>& entries, quint32 dosDateTime)
{
    QByteArray local;
    QByteArray central;
    QDataStream localOut(&local, QIODevice::WriteOnly);
    QDataStream centralOut(&central, QIODevice::WriteOnly);
    localOut.setByteOrder(QDataStream::LittleEndian);
    centralOut.setByteOrder(QDataStream::LittleEndian);
    const quint16 time = quint16(dosDateTime & 0xffff);
    const quint16 date = quint16(dosDateTime >> 16);
    for (const CHandEntry& entry : entries) {
        // The altered CRC goes into both headers and the encryption header alike, so the damage
        // shows only against the unpacked data.
        const quint32 crc = entry.wrongCrc ? entry.crc ^ 0x5a5a5a5au : entry.crc;
        const quint32 declared = quint32(entry.declaredSize < 0 ? entry.size : quint64(entry.declaredSize));
        QByteArray data = entry.stored;
        quint16 flags = kUtf8Name;
        if (!entry.password.isEmpty()) {
            flags |= kEncrypted;
            QOV_ztnv7::ZipCrypto::CCipher cipher(entry.password);
            // The last header byte is derived from the top CRC byte, which lets a reader test the
            // password early. The header must be encrypted before the data because the cipher's
            // state advances with each byte.
            const QByteArray header = cipher.makeHeader(std::uint8_t(crc >> 24));
            cipher.encrypt(data.data(), data.size());
            data.prepend(header);
        }
        const quint16 method = entry.deflated ? Z_DEFLATED : 0;
        // Taken before this entry's header is written, as the central record must point at the
        // start of it.
        const quint32 offset = quint32(local.size());
        localOut << quint32(0x04034b50) << quint16(20) << flags << method << time << date << crc << quint32(data.size())
                 << declared << quint16(entry.name.size()) << quint16(0);
        localOut.writeRawData(entry.name.constData(), int(entry.name.size()));
        localOut.writeRawData(data.constData(), int(data.size()));
        centralOut << quint32(0x02014b50) << quint16(20) << quint16(20) << flags << method << time << date << crc
                   << quint32(data.size()) << declared << quint16(entry.name.size()) << quint16(0) << quint16(0)
                   << quint16(0) << quint16(0) << quint32(0) << offset;
        centralOut.writeRawData(entry.name.constData(), int(entry.name.size()));
    }
    QByteArray end;
    QDataStream endOut(&end, QIODevice::WriteOnly);
    endOut.setByteOrder(QDataStream::LittleEndian);
    const quint16 count = quint16(qMin<qsizetype>(entries.size(), 0xffff));
    endOut << quint32(0x06054b50) << quint16(0) << quint16(0) << count << count << quint32(central.size())
           << quint32(local.size()) << quint16(0);
    return local + central + end;
}

} // namespace QovTest
