#pragma once

// A separate program that renders and writes the open image's file itself
// (the background image saver). The file save task hands it the source file,
// the target and everything the render needs instead of rendering in this
// process.

#include <Qov/Dictionary.h>

#include <QString>

class IExternalImageSaver
{
public:
    virtual ~IExternalImageSaver() = default;

    // Renders sourcePath with the dictionary and writes targetPath (JPEG or
    // TIFF by its extension). cafModulePath is empty when no calibration
    // module is loaded. Blocks until the saver has answered; true when it
    // reports the file written. Called on the processing thread.
    virtual bool saveImage(const QString& sourcePath, const QString& targetPath, const Qov::Dictionary& parameters,
                           int jpegQuality, bool tiffConvert, bool tiffCompress, const QString& cafModulePath) = 0;
};
