#pragma once

// Fixed texts of the editor window that several of its files use.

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

// "Qov Tintora 7 - name.jpg", or the bare title without a photo.
QString windowTitle(const QString& openedPath);

} // namespace MainWindowTexts
