#pragma once

// Fixed texts of the editor window that several of its files use.

#include <correctionEngine/CELoader.h>

#include <QFileInfo>
#include <QObject>
#include <QString>

namespace MainWindowTexts {

// Title of the window without a photo and of every message box.
inline QString productTitle()
{
    return QStringLiteral("Qov Tintora 7");
}

// A file the program cannot open was chosen or dropped.
inline QString unsupportedFileText()
{
    return QObject::tr("Sorry, but this file type is not supported. Please, try again.");
}

// A file that could not be read: its name, then the engine's reason.
inline QString refusedFileText(const QString& path, const QString& reason)
{
    const QString name = QFileInfo(path).fileName();
    const QString head = QObject::tr("The file \"%1\" could not be opened.").arg(name);
    return reason.isEmpty() ? head : head + QLatin1Char('\n') + reason;
}

// A file that is no photo the program loads (missing, empty, of another
// type): its name, then why.
inline QString notLoadableFileText(const QString& path)
{
    return refusedFileText(path, CeUtils::notLoadableReason(path));
}

// A photo that opened though part of its data is broken: that part of the
// picture is missing (a JPEG decoder fills it in grey or repeats rows).
inline QString damagedFileText(const QString& path)
{
    return QObject::tr("The file \"%1\" is damaged: part of the picture could not be read and is missing.")
        .arg(QFileInfo(path).fileName());
}

// "Qov Tintora 7 - name.jpg", or the bare title without a photo.
QString windowTitle(const QString& openedPath);

} // namespace MainWindowTexts
