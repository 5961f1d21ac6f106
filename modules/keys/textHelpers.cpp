/*
 * Reads texts into values: a word into a boolean, and packed hexadecimal constants into names.
 * Unpacking runs as a chain of checks, each guarding the step after it, and a failed check ends
 * the call with empty text.
 */
#include "textHelpers.h"

#include <loggerSupport/qovLog.h>

#include <QByteArray>
#include <QtEndian>

#include <cstring>

namespace {

// The longest unpacked text accepted; the constants are short names.
constexpr quint32 kMaxUnpackedSize = 1u << 20;

bool isHexText(const QByteArray& text)
{
    // QByteArray::fromHex skips characters that are not hexadecimal digits, so without this check
    // a damaged constant would decode to shifted bytes instead of failing.
    if (text.size() % 2 != 0)
        return false;
    for (const char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')))
            return false;
    return true;
}

} // namespace

bool stringToBool(const QString& text, bool* ok)
{
    const bool isTrue = text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
    const bool isFalse = !isTrue && text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0;
    if (ok)
        *ok = isTrue || isFalse;
    return isTrue;
}

QString uncompressHexString(const char* hexText)
{
    if (!hexText || !*hexText)
        return {};
    const QByteArray hex(hexText);
    ASSERT_X_RETURN_VALUE(isHexText(hex), "Not hexadecimal text: " << hex, QString());
    const QByteArray packed = QByteArray::fromHex(hex);
    // The length read below takes four bytes, so fewer would be read past the end.
    ASSERT_X_RETURN_VALUE(packed.size() > 4, "Packed data too short: " << hex, QString());
    const quint32 storedSize = qFromBigEndian<quint32>(packed.constData());
    // qUncompress sizes its output from this stored length, so it is bounded first; "0000000c"
    // gives 12.
    ASSERT_X_RETURN_VALUE(storedSize <= kMaxUnpackedSize, "Stored length too large: " << storedSize, QString());
    const QByteArray unpacked = qUncompress(packed);
    ASSERT_X_RETURN_VALUE(static_cast<quint32>(unpacked.size()) == storedSize, "Cannot unpack: " << hex, QString());
    // The text is zero-terminated: what follows a zero byte is not part of it.
    const qsizetype end = unpacked.indexOf('\0');
    return QString::fromUtf8(end < 0 ? unpacked : unpacked.left(end));
}
