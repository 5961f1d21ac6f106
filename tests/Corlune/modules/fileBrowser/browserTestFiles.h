#pragma once

// Photo copies the browser tests work on: the repository's photos, a copy
// turned by its orientation tag, and damaged files; and a grid's row by name.

#include <testFiles.h>

#include <fileBrowser/FileBrowserTypes.h>

#include <QAbstractItemModel>
#include <QDir>
#include <QFile>

namespace BrowserTest {

inline QByteArray photo(const char* name)
{
    return QovTest::readFile(QovTest::testDataDir() + QStringLiteral("/photos/") + QLatin1String(name));
}

inline const char* kJpeg = "canon_eos_6d_adobergb_small.jpg";
inline const char* kOtherJpeg = "fujifilm_finepix_f40fd.jpg";
inline const char* kTurnedJpeg = "canon_powershot_a85_orient8.jpg";
inline const char* kRaw = "canon_eos_d30.crw";

// The JPEG whose orientation tag says 8, with the tag set to another value.
inline QByteArray withOrientation(int orientation)
{
    QByteArray bytes = photo(kTurnedJpeg);
    // Tag 0x0112, type SHORT, count 1, value 8: in either byte order.
    const QByteArray motorola = QByteArray::fromHex("011200030000000100080000");
    const QByteArray intel = QByteArray::fromHex("120103000100000008000000");
    qsizetype at = bytes.indexOf(motorola);
    if (at >= 0) {
        bytes[at + 9] = char(orientation);
        return bytes;
    }
    at = bytes.indexOf(intel);
    if (at < 0)
        return QByteArray();
    bytes[at + 8] = char(orientation);
    return bytes;
}

// The first part of a JPEG: its header reads, its picture does not.
inline QByteArray truncatedJpeg()
{
    const QByteArray whole = photo(kJpeg);
    return whole.left(whole.size() / 5);
}

// Bytes that no decoder reads, under an image name.
inline QByteArray corruptBytes()
{
    return QByteArray(4096, '\x5a');
}

// The row of the model that shows the file of that name; invalid when none does.
inline QModelIndex rowNamed(const QAbstractItemModel& model, const QString& name)
{
    for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex index = model.index(row, 0);
        if (index.data(FileBrowser::FileNameRole).toString() == name)
            return index;
    }
    return {};
}

} // namespace BrowserTest
