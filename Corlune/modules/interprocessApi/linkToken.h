#pragma once

// The session token that every connection of the link proves first.

#include <QByteArray>

namespace IPC {

// 32 random bytes from the system's generator, as 64 hex digits.
QByteArray newSessionToken();
// Compares in time independent of where the two differ.
bool sameToken(const QByteArray& a, const QByteArray& b);

} // namespace IPC
