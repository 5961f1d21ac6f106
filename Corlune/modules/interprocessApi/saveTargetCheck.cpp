#include "saveTargetCheck.h"

#include <QFileInfo>
#include <QStorageInfo>

namespace {

// Less room than this on the destination is a full disk: no picture fits.
constexpr qint64 kMinimumFreeBytes = 4 * 1024 * 1024;

} // namespace

using namespace ApplicationCommand;

SaveErrorCode checkSaveTarget(const QString& inputPath, const QString& outputPath, bool mayReplace)
{
    if (!QFileInfo(inputPath).isFile())
        return InputFileNotFound;
    const QFileInfo output(outputPath);
    const QFileInfo folder(output.absolutePath());
    if (!folder.isDir())
        return DestinationFolderNotFound;
    if (!folder.isWritable())
        return DestinationWriteProtected;
    if (output.exists() && (!mayReplace || output.isDir()))
        return OutputFileExists;
    if (output.exists() && !output.isWritable())
        return DestinationWriteProtected;
    const QStorageInfo storage(folder.absoluteFilePath());
    if (storage.isValid() && storage.bytesAvailable() >= 0 && storage.bytesAvailable() < kMinimumFreeBytes)
        return NoSpaceOnDestination;
    return NoError;
}

SaveErrorCode codeForFailedWrite(const QString& outputPath)
{
    // What changed while the picture was rendered and written: the folder
    // went, or may no longer be written, or the disk filled up.
    const QFileInfo folder(QFileInfo(outputPath).absolutePath());
    if (!folder.isDir())
        return DestinationFolderNotFound;
    if (!folder.isWritable())
        return DestinationWriteProtected;
    const QStorageInfo storage(folder.absoluteFilePath());
    if (storage.isValid() && storage.bytesAvailable() >= 0 && storage.bytesAvailable() < kMinimumFreeBytes)
        return NoSpaceOnDestination;
    return ProcessingError;
}
