#pragma once

// Traditional PKWARE zip encryption ("ZipCrypto"). Debian's minizip is built
// without its own encryption code, so the zip front ends encrypt and decrypt
// entry data here and hand minizip the raw bytes.

#include <QByteArray>

#include <cstdint>

namespace QOV_ztnv7::ZipCrypto {

constexpr int kHeaderSize = 12;

class CCipher
{
public:
    explicit CCipher(const QByteArray& password);

    void encrypt(char* data, qsizetype size);
    void decrypt(char* data, qsizetype size);

    // The 12-byte encryption header for an entry, encrypted; its last byte is
    // `checkByte` (the high byte of the entry's CRC-32).
    QByteArray makeHeader(std::uint8_t checkByte);

private:
    std::uint8_t streamByte() const;
    void updateKeys(std::uint8_t plain);

    std::uint32_t m_keys[3];
};

} // namespace QOV_ztnv7::ZipCrypto
