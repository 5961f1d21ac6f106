#pragma once

// The one way preset files are read: only a regular file (a link is followed
// to what it names), and only up to a size no real preset reaches. Anything
// else (a folder, a device such as /dev/zero, a pipe, a huge or sparse file)
// is refused without reading it or waiting on it: the refusal is logged once
// with the file's name and the reason, and the caller skips the file. Built-in
// resources (":/...") are read the same way. Any thread.

#include <utilsDll/platform/boundedFile.h>

#include <QByteArray>
#include <QString>

namespace PresetFileText {

// A preset is a few KiB of XML; the built-in catalogue of every look, a few
// hundred KiB.
constexpr qint64 kMaxBytes = qint64(4) << 20;

// None, Missing, NotRegular, TooLarge (more than kMaxBytes): the rule every
// data file of the user's is read by.
using ERefusal = QOV_ztnv7::BoundedFile::ERefusal;

// The whole file when it may be read; otherwise false, `why` set and the
// refusal logged.
bool read(const QString& path, QByteArray& bytes, ERefusal* why = nullptr);
// The same, as UTF-8 text.
bool readText(const QString& path, QString& text, ERefusal* why = nullptr);
// "not a regular file", "larger than 4 MiB", ... (translated, for messages).
QString reasonText(ERefusal why);

} // namespace PresetFileText
