#pragma once

#include <QString>

// Reads "true" or "false" in any letter case: sets *ok (when given) and
// returns the value. Any other text, blanks included, gives false with *ok
// false.
bool stringToBool(const QString& text, bool* ok = nullptr);

// Unpacks a constant that holds the hexadecimal text of qCompress data (a
// 4-byte big-endian length, then a zlib stream) and returns it as UTF-8
// text up to its first zero byte. Empty input gives empty text; malformed
// hexadecimal text, a broken stream or a stored length that differs from the
// unpacked size give empty text and an error log line.
QString uncompressHexString(const char* hexText);
