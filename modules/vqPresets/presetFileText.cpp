/*
 * Reads a preset's bytes or text under one size limit, from a Qt resource or from disk. Callers
 * must go by the returned bool, since a refusal leaves the output empty and its reason goes to the
 * optional pointer and the log.
 */
#include "presetFileText.h"

#include <QFile>

namespace PresetFileText {

namespace {

bool isResource(const QString& path)
{
    return path.startsWith(QLatin1String(":/")) || path.startsWith(QLatin1String("qrc:"));
}

ERefusal readResource(const QString& path, QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return ERefusal::Missing;
    if (file.size() > kMaxBytes)
        return ERefusal::TooLarge;
    // Asking for one byte beyond the limit shows content longer than size() reported: kMaxBytes
    // bytes pass, kMaxBytes + 1 are refused.
    bytes = file.read(kMaxBytes + 1);
    return bytes.size() > kMaxBytes ? ERefusal::TooLarge : ERefusal::None;
}

} // namespace

bool read(const QString& path, QByteArray& bytes, ERefusal* why)
{
    bytes.clear();
    const ERefusal refusal = path.isEmpty()     ? ERefusal::Missing
                             : isResource(path) ? readResource(path, bytes)
                                                : QOV_ztnv7::BoundedFile::read(path, kMaxBytes, bytes);
    if (why)
        *why = refusal;
    if (refusal == ERefusal::None)
        return true;
    // A resource refused after reading has already filled the buffer; no part of it may reach the
    // caller.
    bytes.clear();
    // Each refused file is named once per run: the presets folder is read
    // again and again (the strip, every lookup).
    QOV_ztnv7::BoundedFile::logSkipped(QStringLiteral("preset"), path, refusal, kMaxBytes);
    return false;
}

bool readText(const QString& path, QString& text, ERefusal* why)
{
    QByteArray bytes;
    if (!read(path, bytes, why)) {
        text.clear();
        return false;
    }
    text = QString::fromUtf8(bytes);
    return true;
}

QString reasonText(ERefusal why)
{
    return QOV_ztnv7::BoundedFile::reasonText(why, kMaxBytes);
}

} // namespace PresetFileText
