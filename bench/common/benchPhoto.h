#pragma once

// The 24-megapixel JPEG the window benchmarks open: the shared input when it
// exists, otherwise a real test photo scaled to 6000 x 4000 into `scratch`
// (said on `out`). Empty when neither can be had.

#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QTextStream>

namespace QovBench {

inline QString photo24Megapixels(const QString& shared, const QString& fallback, const QTemporaryDir& scratch,
                                 QTextStream& out)
{
    if (QFileInfo::exists(shared))
        return shared;
    const QImage source(fallback);
    const QString photo = scratch.filePath(QStringLiteral("photo24mp.jpg"));
    if (source.isNull()
        || !source.scaled(6000, 4000, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).save(photo, "JPEG", 95)) {
        out << "No photo to open\n";
        return QString();
    }
    out << "Stand-in input: " << QFileInfo(fallback).fileName() << " scaled to 6000 x 4000\n";
    return photo;
}

} // namespace QovBench
