#pragma once

// The commands between the main program and the background image saver: the
// kind of each message and the keys its payload carries. The main program
// sends a batch, one file, cancel, quit and crash; the saver answers with
// file started, progress and file finished.

#include "jsonProtocolData.h"

#include <Qov/Dictionary.h>
#include <Qov/SourceIdentity.h>

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace ApplicationCommand {

inline const QString kBatchCommand = QStringLiteral("CBatchCommand");
inline const QString kFileProcessCommand = QStringLiteral("CFileProcessCommand");
inline const QString kCancelPendingTasksCommand = QStringLiteral("CCancelPendingTasksCommand");
inline const QString kQuitCommand = QStringLiteral("CQuitCommand");
inline const QString kCrashCommand = QStringLiteral("CCrashCommand");
inline const QString kFileProcessingStartedCommand = QStringLiteral("CFileProcessingStartedCommand");
inline const QString kProcessingProgressCommand = QStringLiteral("CProcessingProgressCommand");
inline const QString kFileProcessingFinishedCommand = QStringLiteral("CFileProcessingFinishedCommand");
inline const QString kSaveApprovedCommand = QStringLiteral("CSaveApprovedCommand");

inline const QString kInputFileNameKey = QStringLiteral("InputFileName");
inline const QString kOutputFileNameKey = QStringLiteral("OutputFileName");
inline const QString kDictionaryKey = QStringLiteral("Dictionary");
inline const QString kJpegQualityKey = QStringLiteral("JpegQuality");
inline const QString kTiff8BitKey = QStringLiteral("Tiff8BitBool");
inline const QString kTiffCompressionKey = QStringLiteral("TiffCompressionBool");
inline const QString kCafFileNameKey = QStringLiteral("CafFileName");
inline const QString kErrorCodeKey = QStringLiteral("ErrorCode");
inline const QString kProgressCountKey = QStringLiteral("ProgressCount");
inline const QString kProcessedCountKey = QStringLiteral("ProcessedCount");
inline const QString kTotalCountKey = QStringLiteral("TotalCount");
inline const QString kReplaceableOutputsKey = QStringLiteral("ReplaceableOutputs");
// The record of the photo the window opened (Qov/SourceIdentity.h, as text): the saver reads the
// photo again and renders it only while it is still that file.
inline const QString kSourceIdentityKey = QStringLiteral("SourceIdentity");

// The result of saving one file; anything but NoError is a failure.
enum SaveErrorCode
{
    NoError = 0,
    InputFileNotFound = 1,
    OutputFileExists = 2,
    NoSpaceOnDestination = 3,
    DestinationWriteProtected = 4,
    DestinationFolderNotFound = 5,
    ProcessingError = 6,
    OperationCanceled = 7,
    // The photo is no longer the file the window opened: another program wrote, replaced or
    // removed it (or its sidecar) since, so reading it again would render another picture.
    InputFileChanged = 8,
};
inline constexpr SaveErrorCode kLastSaveErrorCode = InputFileChanged;

// The files of a batch, one entry per file in each list.
struct BatchFilesData
{
    QStringList inputFiles;
    QStringList outputFiles;
    QList<Qov::Dictionary> dictionaries;
    // Outputs that exist and that the user agreed to replace; every other
    // existing output fails, and an output that is an input never is replaced.
    QStringList replaceableOutputs;
};

// True for the kinds this protocol knows; a message of any other kind is
// a broken peer.
bool isKnownCommand(const QString& dataId);

// A dictionary as text and back (the text of the empty dictionary is empty).
// Reading never runs code: it is a parser of data.
QString dictionaryToString(const Qov::Dictionary& dictionary);
std::optional<Qov::Dictionary> dictionaryFromString(const QString& text);

// ---- Commands of the main program ----
// A TIFF batch (jpegQuality -1) never compresses.
IPC::CJSonProtocolData batchCommand(const BatchFilesData& files, int jpegQuality, bool tiff8Bit);
// source: the record of inputFile as the window read it.
IPC::CJSonProtocolData fileProcessCommand(const QString& inputFile, const QString& outputFile,
                                          const Qov::Dictionary& dictionary, int jpegQuality, bool tiff8Bit,
                                          bool tiffCompression, const QString& cafFile,
                                          const Qov::CSourceIdentity& source);
// The record a file command carries; none when it carries none or no valid one.
std::optional<Qov::CSourceIdentity> commandSourceIdentity(const IPC::CJSonProtocolData& command);
IPC::CJSonProtocolData plainCommand(const QString& dataId);

// ---- Answers of the saver ----
IPC::CJSonProtocolData fileStartedCommand(const QString& inputFile, const QString& outputFile);
IPC::CJSonProtocolData progressCommand(double progressPercent, int processedCount, int totalCount);
IPC::CJSonProtocolData fileFinishedCommand(const QString& inputFile, const QString& outputFile, SaveErrorCode code);

// The code of a finished command. A command without a valid code is a
// failure (ProcessingError), never a success.
SaveErrorCode finishedErrorCode(const IPC::CJSonProtocolData& finished);

} // namespace ApplicationCommand
