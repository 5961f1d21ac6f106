/*
 * Keeps a three-word key state that yields one masking byte at a time, which is XORed with the
 * data in place. The password seeds the state, and each plain byte then advances it. Both sides
 * must therefore process the same bytes in the same order, header first.
 */
#include "zipCrypto.h"

#include <QRandomGenerator>

#include <zlib.h>

namespace QOV_ztnv7::ZipCrypto {

namespace {

std::uint32_t crcUpdate(std::uint32_t crc, std::uint8_t byte)
{
    static const z_crc_t* table = get_crc_table();
    return table[(crc ^ byte) & 0xffu] ^ (crc >> 8);
}

} // namespace

CCipher::CCipher(const QByteArray& password)
    : m_keys{0x12345678u, 0x23456789u, 0x34567890u}
{
    for (char c : password)
        updateKeys(static_cast<std::uint8_t>(c));
}

std::uint8_t CCipher::streamByte() const
{
    // At most 16 bits remain, so the product fits in 32. A third key of 0x34567890 gives temp
    // 0x7892 and the byte 0xAB.
    const std::uint32_t temp = (m_keys[2] & 0xffffu) | 2u;
    return static_cast<std::uint8_t>(((temp * (temp ^ 1u)) >> 8) & 0xffu);
}

void CCipher::updateKeys(std::uint8_t plain)
{
    m_keys[0] = crcUpdate(m_keys[0], plain);
    m_keys[1] = (m_keys[1] + (m_keys[0] & 0xffu)) * 134775813u + 1u;
    m_keys[2] = crcUpdate(m_keys[2], static_cast<std::uint8_t>(m_keys[1] >> 24));
}

void CCipher::encrypt(char* data, qsizetype size)
{
    for (qsizetype i = 0; i < size; ++i) {
        const auto plain = static_cast<std::uint8_t>(data[i]);
        data[i] = static_cast<char>(plain ^ streamByte());
        updateKeys(plain);
    }
}

void CCipher::decrypt(char* data, qsizetype size)
{
    for (qsizetype i = 0; i < size; ++i) {
        // The keys advance with the decrypted byte, not the stored one, matching encrypt.
        const auto plain = static_cast<std::uint8_t>(static_cast<std::uint8_t>(data[i]) ^ streamByte());
        data[i] = static_cast<char>(plain);
        updateKeys(plain);
    }
}

QByteArray CCipher::makeHeader(std::uint8_t checkByte)
{
    QByteArray header(kHeaderSize, '\0');
    QRandomGenerator* random = QRandomGenerator::system();
    for (int i = 0; i < kHeaderSize - 1; ++i)
        header[i] = static_cast<char>(random->bounded(256));
    header[kHeaderSize - 1] = static_cast<char>(checkByte);
    encrypt(header.data(), header.size());
    return header;
}

} // namespace QOV_ztnv7::ZipCrypto
