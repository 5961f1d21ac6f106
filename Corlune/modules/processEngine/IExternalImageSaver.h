#pragma once

// A saver that renders and writes an image file outside this process (the
// background image saver's client). It reports the end of every file it was
// given through its notifier, so the document engine can tell the user
// whether the file was really written.

#include <Qov/Dictionary.h>
#include <Qov/SourceIdentity.h>

#include <QObject>
#include <QString>

// The object whose signal reports the end of each file.
class CExternalImageSaverNotifier final : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    // Once for every file the saver ends, written or not.
    void batchFileProcessed(const QString& outputFile, bool success);
};

class IExternalImageSaver
{
public:
    virtual ~IExternalImageSaver() = default;

    // Starts rendering sourcePath with the dictionary and writing targetPath.
    // cafModulePath is empty when no calibration module is loaded. source: the
    // record of sourcePath as the photo was read; the saver renders the file
    // only while it is still that one, and reports it changed otherwise.
    virtual void saveImage(const QString& sourcePath, const QString& targetPath, const Qov::Dictionary& dictionary,
                           int jpegQuality, bool tiffConvert, bool tiffCompress, const QString& cafModulePath,
                           const Qov::CSourceIdentity& source) = 0;
    // Null for a saver that cannot report the end of a file.
    virtual CExternalImageSaverNotifier* notifier() = 0;
};
