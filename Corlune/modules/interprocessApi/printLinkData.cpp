/*
 * Packs the print link's records into fixed-size byte arrays and unpacks them again. Fields are
 * written one by one at fixed offsets through put and get, so neither the compiler's struct
 * padding nor the machine's byte order reaches the wire; toBytes and its reader must therefore
 * change together. How much a reader checks differs: SImageParams::fromBytes validates the fields
 * against each other, while the other two records check only their size, and print parameters are
 * judged separately by isSane.
 */
#include "printLinkData.h"

#include <QList>
#include <QtEndian>

#include <cmath>
#include <cstring>

namespace PrintingGlobalData {

namespace {

// Images the print manager accepts: a 64-bit pixel count could not be
// allocated anyway, and a name is a file name, not a document.
constexpr qint64 kMaxImageBytes = qint64(4) << 30;
// Room for 4096 UTF-32 code units.
constexpr qint64 kMaxNameBytes = 4 * 4096;
constexpr double kMaxPrintInches = 1000.0;

// The type of the value decides how many bytes are written, so changing a field's type shifts the
// layout.
template <typename T>
void put(char* at, T value)
{
    qToLittleEndian(value, at);
}

template <typename T>
T get(const char* at)
{
    return qFromLittleEndian<T>(at);
}

// The bits are copied into an integer of the same size so that put can order the bytes; memcpy
// does this without breaking the aliasing rules.
void putDouble(char* at, double value)
{
    quint64 bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    put(at, bits);
}

double getDouble(const char* at)
{
    const quint64 bits = get<quint64>(at);
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

} // namespace

QByteArray SImageParams::toBytes() const
{
    // Zero-filled, so the bytes no field covers are defined: format ends at 36 and the last four
    // bytes of the 40 stay 0.
    QByteArray bytes(kWireSize, '\0');
    char* data = bytes.data();
    put(data + 0, imageSizeInBytes);
    put(data + 8, nameSizeInBytes);
    put(data + 16, width);
    put(data + 20, height);
    put(data + 24, bytesPerLine);
    put(data + 32, format);
    return bytes;
}

SImageParams SImageParams::fromBytesUnchecked(const QByteArray& bytes)
{
    SImageParams params;
    if (bytes.size() != kWireSize)
        return params;
    const char* data = bytes.constData();
    params.imageSizeInBytes = get<qint64>(data + 0);
    params.nameSizeInBytes = get<qint64>(data + 8);
    params.width = get<qint32>(data + 16);
    params.height = get<qint32>(data + 20);
    params.bytesPerLine = get<qint64>(data + 24);
    params.format = get<qint32>(data + 32);
    return params;
}

std::optional<SImageParams> SImageParams::fromBytes(const QByteArray& bytes)
{
    if (bytes.size() != kWireSize)
        return std::nullopt;
    const SImageParams params = fromBytesUnchecked(bytes);
    if (params.nameSizeInBytes < 0 || params.nameSizeInBytes > kMaxNameBytes || params.nameSizeInBytes % 4 != 0)
        return std::nullopt;
    // Every factor is bounded before it is multiplied: a row of at most
    // kMaxImageBytes times a 32-bit height stays far inside 64 bits.
    if (params.width < 0 || params.height < 0 || params.bytesPerLine < 0 || params.bytesPerLine > kMaxImageBytes
        || params.imageSizeInBytes < 0 || params.imageSizeInBytes > kMaxImageBytes)
        return std::nullopt;
    // A record without pixels is valid only with zero width and height; its bytesPerLine and
    // format are not compared with anything.
    if (params.imageSizeInBytes == 0)
        return params.width == 0 && params.height == 0 ? std::optional(params) : std::nullopt;
    // 24-bit RGB rows or 32-bit pixels travel; each row holds the whole width.
    const int bytesPerPixel = params.format == 13 ? 3 : params.format >= 4 && params.format <= 6 ? 4 : 0;
    // Rows may be padded: 5 pixels of format 13 need 15 bytes, so bytesPerLine 16 with height 2
    // passes if imageSizeInBytes is exactly 32. The width is widened before multiplying, so the
    // product cannot overflow an int.
    if (bytesPerPixel == 0 || params.bytesPerLine < qint64(params.width) * bytesPerPixel
        || params.bytesPerLine * params.height != params.imageSizeInBytes)
        return std::nullopt;
    return params;
}

QByteArray SShowWndParams::toBytes() const
{
    QByteArray bytes(kWireSize, '\0');
    put(bytes.data() + 0, width);
    put(bytes.data() + 4, height);
    return bytes;
}

std::optional<SShowWndParams> SShowWndParams::fromBytes(const QByteArray& bytes)
{
    if (bytes.size() != kWireSize)
        return std::nullopt;
    return SShowWndParams{get<qint32>(bytes.constData()), get<qint32>(bytes.constData() + 4)};
}

void SPrintParams::setUnit(const QString& unit)
{
    for (int i = 0; i < 2; ++i) {
        // A unit shorter than two characters is filled up with 0, and characters after the second
        // are ignored.
        const char16_t c = i < unit.size() ? unit.at(i).unicode() : 0;
        sizeUnit[i] = c > 0xff ? char(0) : char(c);
    }
}

bool SPrintParams::isSane() const
{
    const QString u = unit();
    // Units per inch, with 0 marking an unknown unit. Sizes are divided by it before the limit
    // applies: 254 cm count as 100 inches, while 3000 cm come to about 1181 and are refused.
    const double perInch = u == QLatin1String("in") ? 1.0 : u == QLatin1String("cm") ? 2.54 : 0.0;
    if (perInch == 0.0 || printerDpi < 1 || printerDpi > 9600)
        return false;
    for (const double size : {imageWidth, imageHeight}) {
        if (!std::isfinite(size) || size <= 0 || size / perInch > kMaxPrintInches)
            return false;
    }
    return true;
}

QByteArray SPrintParams::toBytes() const
{
    QByteArray bytes(kWireSize, '\0');
    char* data = bytes.data();
    putDouble(data + 0, imageWidth);
    putDouble(data + 8, imageHeight);
    // The unit takes bytes 16 and 17; 18 and 19 stay 0, which puts printerDpi at a multiple of
    // four.
    data[16] = sizeUnit[0];
    data[17] = sizeUnit[1];
    put(data + 20, printerDpi);
    return bytes;
}

std::optional<SPrintParams> SPrintParams::fromBytes(const QByteArray& bytes)
{
    if (bytes.size() != kWireSize)
        return std::nullopt;
    const char* data = bytes.constData();
    // Any 24 bytes are accepted here, even a NaN size or an unknown unit, so isSane must be asked
    // before the values are used.
    SPrintParams params;
    params.imageWidth = getDouble(data + 0);
    params.imageHeight = getDouble(data + 8);
    params.sizeUnit[0] = data[16];
    params.sizeUnit[1] = data[17];
    params.printerDpi = get<qint32>(data + 20);
    return params;
}

QByteArray imageNameToBytes(const QString& name)
{
    // UTF-32 makes a surrogate pair one unit: a letter followed by an emoji outside the basic
    // plane is three UTF-16 units but two here, so 8 bytes.
    const QList<uint> units = name.toUcs4();
    QByteArray bytes(units.size() * 4, '\0');
    for (qsizetype i = 0; i < units.size(); ++i)
        put(bytes.data() + 4 * i, quint32(units.at(i)));
    return bytes;
}

QString imageNameFromBytes(const QByteArray& bytes)
{
    QList<char32_t> units;
    // One to three bytes left over at the end are ignored: 10 bytes give two units.
    for (qsizetype at = 0; at + 4 <= bytes.size(); at += 4)
        units.append(get<quint32>(bytes.constData() + at));
    return QString::fromUcs4(units.constData(), units.size());
}

} // namespace PrintingGlobalData
