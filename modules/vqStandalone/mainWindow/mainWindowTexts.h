#pragma once

// Fixed texts of the editor window that several of its files use.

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

// "Qov Tintora 7 - name.jpg", or the bare title without a photo.
QString windowTitle(const QString& openedPath);

} // namespace MainWindowTexts
