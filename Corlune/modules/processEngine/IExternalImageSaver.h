#pragma once

// A saver that renders and writes an image file outside this process (the
// background image saver's client). It reports the end of every file it was
// given through a signal of its notifier object, so the document engine can
// tell the user whether the file was really written.

#include <Qov/Dictionary.h>

#include <QString>

class QObject;

class IExternalImageSaver
{
public:
    virtual ~IExternalImageSaver() = default;

    // Starts rendering sourcePath with the dictionary and writing targetPath.
    // cafModulePath is empty when no calibration module is loaded.
    virtual void saveImage(const QString& sourcePath, const QString& targetPath, const Qov::Dictionary& dictionary,
                           int jpegQuality, bool tiffConvert, bool tiffCompress, const QString& cafModulePath) = 0;
    // The object that emits batchFileProcessed(QString outputFile, bool
    // success) once for every file the saver ends, written or not.
    virtual QObject* notifier() = 0;
};
