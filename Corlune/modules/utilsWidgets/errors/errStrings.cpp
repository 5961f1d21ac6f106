/*
 * Keeps ready-made error texts and shows one of them in a modal box, or on the terminal when there
 * is no widget application. The texts are built in the constructor and stay as they are until
 * Retranslate() runs again, so it has to be called after a language change. Showing an error then
 * needs no new translation or volume lookup.
 */
#include "errStrings.h"

#include <utilsDll/qovConstants.h>

#include <QApplication>
#include <QMessageBox>
#include <QStandardPaths>
#include <QStorageInfo>

#include <cstdio>

namespace QOV_ztnv7 {

CErrStrings::CErrStrings()
{
    Retranslate();
}

void CErrStrings::Retranslate()
{
    m_caption = QObject::tr("Error");
    // The volume of the temporary folder, named by its mount point.
    const QString temporary = QStandardPaths::writableLocation(QStandardPaths::TempLocation);
    // Finds the volume that holds the folder: if /tmp lies on the root volume, the message names
    // "/". If none is found, the folder itself is named.
    const QStorageInfo volume(temporary);
    const QString volumeRoot = volume.isValid() ? volume.rootPath() : temporary;
    m_smallFreeSpaceText = QObject::tr("Windows small space message on drive %1").arg(volumeRoot);
    m_outOfMemoryText = QObject::tr("Out of memory. Program will be closed.");
    // Both markers receive the same name, replaced in a single pass, so a percent sign in the name
    // is not expanded again.
    m_outOfMemoryInPhotoshopText =
        QObject::tr("%1 has run out of memory. The application may now become unstable. Please close %2 and "
                    "Photoshop, quit all other programs running, and try again.")
            .arg(kApplicationName, kApplicationName);
    m_unhandledExceptionText = QObject::tr("Unhandled exception. Program will be closed.");
    m_unsupportedImageText = QObject::tr("Sorry, but this file type is not supported. Please, try again.");
}

void CErrStrings::ShowSmallFreeSpaceDialog() const
{
    showDialog(m_smallFreeSpaceText);
}

void CErrStrings::ShowOutOfMemoryDialog() const
{
    showDialog(m_outOfMemoryText);
}

void CErrStrings::ShowOutOfMemoryInPhotoshopDialog() const
{
    showDialog(m_outOfMemoryInPhotoshopText);
}

void CErrStrings::ShowUnhandledExceptionDialog() const
{
    showDialog(m_unhandledExceptionText);
}

void CErrStrings::ShowUnsupportedImageDialog() const
{
    showDialog(m_unsupportedImageText);
}

void CErrStrings::showDialog(const QString& text) const
{
    if (text.isEmpty())
        return;
    // The cast also gives null when no application object exists yet, so very early errors reach
    // the terminal too.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        // No widgets to show a box with: the terminal is all there is.
        std::fprintf(stderr, "%s: %s\n", qPrintable(m_caption), qPrintable(text));
        return;
    }
    // Plain text: the texts carry paths and translations, never markup.
    QMessageBox box(QMessageBox::Critical, m_caption, text, QMessageBox::Ok, QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

} // namespace QOV_ztnv7
