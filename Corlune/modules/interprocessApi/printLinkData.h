#pragma once

// The print link between the main program and the print manager program:
// two local sockets, one per direction, each carrying one-byte commands that
// are followed by a fixed record. Every number is little-endian. Both
// programs include this header.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

namespace PrintingGlobalData {

// Main program to print manager.
enum SenderCommand : std::uint8_t
{
    PrintManImageCommand = 1,   // SImageParams, the name, the pixels
    PrintManShowWndCommand = 2, // SShowWndParams
    PrintManHideWndCommand = 3,
    PrintManQuitCommand = 4,
    PrintManCrashCommand = 5,
};

// Print manager to main program.
enum ManagerCommand : std::uint8_t
{
    PrintManParamsCommand = 1, // SPrintParams
    PrintManActivateMainWindowCommand = 2,
};

// The print manager's options; each carries a value.
inline const QString kStandaloneCrashFlagOption = QStringLiteral("standaloneCrashFlag");
inline const QString kManagerToSenderServerNameOption = QStringLiteral("managerToSenderServerName");
inline const QString kSenderToManagerServerNameOption = QStringLiteral("senderToManagerServerName");
inline const QString kStandaloneCrashFlag = QStringLiteral("appStandaloneCrashFlag");
// The print manager's crash state is kept under the flag followed by this.
inline const QString kCrashKeySuffix = QStringLiteral("PrintManager");

inline constexpr qint64 kPixelChunkSize = 0x100000;

struct SImageParams
{
    static constexpr int kWireSize = 40;
    qint64 imageSizeInBytes = 0; // bytesPerLine * height
    qint64 nameSizeInBytes = 0;  // 4 per UTF-32 code unit
    qint32 width = 0;
    qint32 height = 0;
    qint64 bytesPerLine = 0;
    qint32 format = 0; // QImage::Format; 4 (RGB32), 13 (RGB888) or 0 for no image

    QByteArray toBytes() const;
    // Empty when the record is inconsistent: negative or oversized fields,
    // a pixel count that is not bytesPerLine * height, rows shorter than the
    // width needs, or a name length that is not whole code units.
    static std::optional<SImageParams> fromBytes(const QByteArray& bytes);
    // The fields as they came, for a reader that checks them itself; all
    // zero when the size is not the record's.
    static SImageParams fromBytesUnchecked(const QByteArray& bytes);
};

struct SShowWndParams
{
    static constexpr int kWireSize = 8;
    qint32 width = -1;
    qint32 height = -1;

    QByteArray toBytes() const;
    static std::optional<SShowWndParams> fromBytes(const QByteArray& bytes);
};

struct SPrintParams
{
    static constexpr int kWireSize = 24;
    double imageWidth = 0;
    double imageHeight = 0;
    char sizeUnit[2] = {0, 0}; // "in" or "cm", one Latin-1 byte each
    qint32 printerDpi = 0;

    QString unit() const { return QString::fromLatin1(sizeUnit, 2); }
    // A unit character beyond Latin-1 becomes 0.
    void setUnit(const QString& unit);
    // Sizes finite and above zero, a known unit, a resolution a printer can
    // have, and a page no larger than a poster roll: the render these ask for
    // must stay within memory.
    bool isSane() const;

    QByteArray toBytes() const;
    static std::optional<SPrintParams> fromBytes(const QByteArray& bytes);
};

// The image name as UTF-32 little-endian code units, no terminator.
QByteArray imageNameToBytes(const QString& name);
QString imageNameFromBytes(const QByteArray& bytes);

} // namespace PrintingGlobalData
