#pragma once

// Zip archives written byte by byte, for archives the program's writer never
// makes: empty or hostile names, sizes that lie, damaged CRCs, bombs.
//
//   const QByteArray zip = QovTest::handMadeZip({QovTest::storedEntry("", "x"),
//                                                QovTest::zeroBomb("big.preset", quint64(1) << 28)});

#include <QByteArray>
#include <QList>

namespace QovTest {

struct CHandEntry
{
    QByteArray name;
    // The entry's bytes as stored (before encryption), and how.
    QByteArray stored;
    bool deflated = false;
    // What the stored bytes unpack to.
    quint32 crc = 0;
    quint64 size = 0;
    // The uncompressed size both headers claim; -1: the real one.
    qint64 declaredSize = -1;
    bool wrongCrc = false;
    // Encrypts the entry (traditional zip encryption) when not empty.
    QByteArray password;
};

// An entry holding `data` as it is.
CHandEntry storedEntry(const QByteArray& name, const QByteArray& data);
// An entry holding `data` deflated.
CHandEntry deflatedEntry(const QByteArray& name, const QByteArray& data);
// A deflated entry of `size` zero bytes, made in pieces, so even a large
// one needs little memory.
CHandEntry zeroBomb(const QByteArray& name, quint64 size);

// The archive of `entries` in their order, names flagged UTF-8.
QByteArray handMadeZip(const QList<CHandEntry>& entries, quint32 dosDateTime = 0x52a63a85);

} // namespace QovTest
