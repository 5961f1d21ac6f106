/*
 * Builds the shared table of texts once and hands out a constant reference to it, so the strings
 * can be used without copying.
 */
#include "commonTexts.h"

#include <QObject>

const CommonTexts& commonTexts()
{
    // The texts are matched to the fields of CommonTexts by position alone. All fields are
    // QString, so a text added or moved here without the same change in the struct still compiles
    // and shows the wrong message. The camera and minimum-size texts get their %1 here;
    // cannotCreateFile and undecodableFileName keep theirs for the caller to fill.
    static const CommonTexts texts{
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>"),
        QObject::tr("_QovPE"),
        QObject::tr("Sorry, but this file type is not supported. Please, try again."),
        QObject::tr("Sorry, but type of these files are not supported. Please, try again."),
        QObject::tr("This image cannot be processed since it was taken with a camera that is not supported by this "
                    "version of %1.")
            .arg(QStringLiteral("Qov Tintora")),
        QObject::tr("This file cannot be found. It may have been moved, renamed or deleted."),
        QObject::tr("This file is empty: it holds no picture."),
        QObject::tr("This file is damaged or incomplete and cannot be opened."),
        QObject::tr("This image is too small to be edited. It must be at least %1 pixels wide and high.").arg(32),
        QObject::tr("This image is too large to be opened."),
        QObject::tr("Can't create file with name %1. Try to use another name."),
        QObject::tr("As shot (rendering)"),
        QObject::tr("Default B&W"),
        QObject::tr("No grain"),
        QObject::tr("Current film rendering"),
        QObject::tr("Export all presets"),
        QObject::tr("The name of the file \"%1\" holds bytes that are not UTF-8 text, so the file cannot be "
                    "opened by that name. Rename the file and open it again."),
        QObject::tr("There is not enough memory to open this image. Close other images or programs, then try "
                    "again."),
    };
    return texts;
}
