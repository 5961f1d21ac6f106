/*
 * Finds out whether a printer is installed and, for PDF output, builds a free file name in a
 * folder and lists the resolutions to offer.
 */
#include "pdfOutput.h"

#include <QDir>
#include <QFileInfo>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QStandardPaths>

bool hasSystemPrinter()
{
    return !QPrinterInfo::availablePrinterNames().isEmpty();
}

QString newPdfPath(const QString& documentName, const QString& folder)
{
    // Only the part after the last slash is kept, so a full path cannot lead out of the folder.
    // The extension stays: "a/photo.jpg" becomes "photo.jpg.pdf".
    QString base = QFileInfo(documentName).fileName();
    static const QRegularExpression unsafe(QStringLiteral("[/\\\\:*?\"<>|\\x00-\\x1f]"));
    base.replace(unsafe, QStringLiteral("_"));
    if (base.trimmed().isEmpty())
        base = QStringLiteral("untitled");
    const QDir dir(folder);
    QString path = dir.filePath(base + QStringLiteral(".pdf"));
    for (int copy = 2; QFileInfo::exists(path); ++copy)
        path = dir.filePath(QStringLiteral("%1 (%2).pdf").arg(base).arg(copy));
    return path;
}

QString documentsFolder()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The home folder stands in when the system names no documents folder.
    if (folder.isEmpty())
        folder = QDir::homePath();
    QDir().mkpath(folder);
    return folder;
}

QList<int> pdfResolutions()
{
    return {150, 300, 600, 1200};
}
