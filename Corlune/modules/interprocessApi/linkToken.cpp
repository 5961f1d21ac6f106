/*
 * Draws the link's session token from the system's random source and compares two tokens byte by
 * byte without an early exit.
 */
#include "linkToken.h"

#include <QRandomGenerator>

#include <array>

namespace IPC {

QByteArray newSessionToken()
{
    std::array<quint32, 8> words{};
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    return QByteArray(reinterpret_cast<const char*>(words.data()), sizeof(words)).toHex();
}

bool sameToken(const QByteArray& a, const QByteArray& b)
{
    // Two empty tokens count as different, so an unset token matches nothing.
    if (a.isEmpty() || a.size() != b.size())
        return false;
    unsigned char difference = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

} // namespace IPC
