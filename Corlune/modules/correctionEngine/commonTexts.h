#pragma once

#include <QString>

// Fixed and translated texts shared by several parts of the program.
struct CommonTexts
{
    QString xmlHeader;
    QString savedImageSuffix;
    QString unsupportedFileType;
    QString unsupportedFileTypes;
    QString unsupportedCamera;
    QString fileNotFound;
    QString emptyFile;
    QString damagedFile;
    QString imageTooSmall;
    QString imageTooLarge;
    QString cannotCreateFile;
    QString asShotRendering;
    QString defaultBlackAndWhite;
    QString noGrain;
    QString currentFilmRendering;
    QString exportAllPresets;
    // %1: the file's name as it could be read.
    QString undecodableFileName;
    // A picture the program may open, for which memory could not be had.
    QString notEnoughMemory;
};

// Built on the first call (in the language active then) and kept until exit;
// safe to call from any thread.
const CommonTexts& commonTexts();
