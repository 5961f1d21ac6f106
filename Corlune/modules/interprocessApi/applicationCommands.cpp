/*
 * Builds the messages that the main program and the saver exchange, and reads back the parts that
 * need checking. Each builder names the message kind and then adds its payload keys; settings
 * dictionaries and source identities travel as text. The readers treat payloads as unreliable: bad
 * input becomes an empty optional or a failure code, so callers must test the result before using
 * it.
 */
#include "applicationCommands.h"

#include <loggerSupport/qovLog.h>

#include <Qov/LuaSerializer.h>

#include <QSet>

namespace ApplicationCommand {

namespace {

constexpr char kDictionaryName[] = "Dictionary";

} // namespace

// The set is built once, on the first call. A new command constant has to be added here too, or
// its messages count as unknown.
bool isKnownCommand(const QString& dataId)
{
    static const QSet<QString> known{
        kBatchCommand,       kFileProcessCommand,           kCancelPendingTasksCommand, kQuitCommand,
        kCrashCommand,       kFileProcessingStartedCommand, kProcessingProgressCommand, kFileProcessingFinishedCommand,
        kSaveApprovedCommand};
    return known.contains(dataId);
}

QString dictionaryToString(const Qov::Dictionary& dictionary)
{
    // The empty dictionary is written as empty text, which dictionaryFromString turns back into an
    // empty dictionary without parsing.
    if (dictionary.Count() <= 0)
        return QString();
    // Writing and reading must use the same syntax mode and the same root name, kDictionaryName,
    // or the text does not read back.
    Qov::LuaSerializer serializer(Qov::kLuaSyntaxModeDefault);
    std::string text;
    ASSERT_X_RETURN_VALUE(serializer.Write(kDictionaryName, Qov::Value(dictionary), text),
                          "cannot write the dictionary: " << serializer.LastError(), QString());
    return QString::fromStdString(text);
}

std::optional<Qov::Dictionary> dictionaryFromString(const QString& text)
{
    // Empty text is a valid empty dictionary, unlike unreadable text, which gives nullopt.
    if (text.isEmpty())
        return Qov::Dictionary();
    Qov::LuaSerializer serializer(Qov::kLuaSyntaxModeDefault);
    const std::unique_ptr<Qov::Value> value = serializer.Read(kDictionaryName, text.toStdString());
    bool isDictionary = false;
    // A failed read leaves a null value, so isDictionary stays false; a value of another type is
    // caught by the same flag.
    Qov::Dictionary dictionary = value ? value->AsDictionary(&isDictionary) : Qov::Dictionary();
    if (!isDictionary) {
        LOG_W("dictionaryFromString: not a dictionary: " << serializer.LastError());
        return std::nullopt;
    }
    return dictionary;
}

IPC::CJSonProtocolData batchCommand(const BatchFilesData& files, int jpegQuality, bool tiff8Bit)
{
    IPC::CJSonProtocolData command(kBatchCommand);
    command.addKey(kJpegQualityKey, jpegQuality);
    command.addKey(kTiff8BitKey, tiff8Bit);
    command.addKey(kTiffCompressionKey, false);
    command.addKey(kInputFileNameKey, files.inputFiles);
    command.addKey(kOutputFileNameKey, files.outputFiles);
    QStringList texts;
    // An empty dictionary still appends its empty text, so the entry at index i keeps belonging to
    // input and output file i.
    for (const Qov::Dictionary& dictionary : files.dictionaries)
        texts.append(dictionaryToString(dictionary));
    command.addKey(kDictionaryKey, texts);
    // The key is left out altogether when no replacement was agreed.
    if (!files.replaceableOutputs.isEmpty())
        command.addKey(kReplaceableOutputsKey, files.replaceableOutputs);
    return command;
}

IPC::CJSonProtocolData fileProcessCommand(const QString& inputFile, const QString& outputFile,
                                          const Qov::Dictionary& dictionary, int jpegQuality, bool tiff8Bit,
                                          bool tiffCompression, const QString& cafFile,
                                          const Qov::CSourceIdentity& source)
{
    IPC::CJSonProtocolData command(kFileProcessCommand);
    command.addKey(kJpegQualityKey, jpegQuality);
    command.addKey(kTiff8BitKey, tiff8Bit);
    command.addKey(kTiffCompressionKey, tiffCompression);
    command.addKey(kDictionaryKey, dictionaryToString(dictionary));
    command.addKey(kInputFileNameKey, inputFile);
    command.addKey(kOutputFileNameKey, outputFile);
    command.addKey(kCafFileNameKey, cafFile);
    // The counterpart of commandSourceIdentity, which parses this text again.
    command.addKey(kSourceIdentityKey, QString::fromStdString(Qov::sourceIdentityText(source)));
    return command;
}

std::optional<Qov::CSourceIdentity> commandSourceIdentity(const IPC::CJSonProtocolData& command)
{
    bool present = false;
    const QVariant value = command.getKey(kSourceIdentityKey, &present);
    // A missing key and a value that is not a string both count as no record; a string is left to
    // the parser to judge.
    if (!present || value.typeId() != QMetaType::QString)
        return std::nullopt;
    return Qov::sourceIdentityFromText(value.toString().toStdString());
}

IPC::CJSonProtocolData plainCommand(const QString& dataId)
{
    // For kinds that need no payload, such as cancel or quit; the kind is not checked here.
    return IPC::CJSonProtocolData(dataId);
}

IPC::CJSonProtocolData fileStartedCommand(const QString& inputFile, const QString& outputFile)
{
    IPC::CJSonProtocolData command(kFileProcessingStartedCommand);
    command.addKey(kInputFileNameKey, inputFile);
    command.addKey(kOutputFileNameKey, outputFile);
    return command;
}

IPC::CJSonProtocolData progressCommand(double progressPercent, int processedCount, int totalCount)
{
    IPC::CJSonProtocolData command(kProcessingProgressCommand);
    command.addKey(kProgressCountKey, progressPercent);
    command.addKey(kProcessedCountKey, processedCount);
    command.addKey(kTotalCountKey, totalCount);
    return command;
}

IPC::CJSonProtocolData fileFinishedCommand(const QString& inputFile, const QString& outputFile, SaveErrorCode code)
{
    IPC::CJSonProtocolData command(kFileProcessingFinishedCommand);
    command.addKey(kInputFileNameKey, inputFile);
    command.addKey(kOutputFileNameKey, outputFile);
    // The code travels as its number, for example 3 for NoSpaceOnDestination, so renumbering the
    // enum would break the agreement between both programs.
    command.addKey(kErrorCodeKey, static_cast<int>(code));
    return command;
}

SaveErrorCode finishedErrorCode(const IPC::CJSonProtocolData& finished)
{
    bool present = false;
    const QVariant value = finished.getKey(kErrorCodeKey, &present);
    // A number, whole, within the codes; a text "0" is not a code.
    const bool isNumber = value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Double;
    // Anything that is not a number becomes -1, which lies below NoError.
    const double number = isNumber ? value.toDouble() : -1;
    const int code = static_cast<int>(number);
    // Comparing the truncated code with the number rejects fractions: 1.5 becomes 1, which differs
    // from 1.5, so the file counts as failed. The upper bound is kLastSaveErrorCode, which must
    // follow the enum when a code is added, or the new code would be read as ProcessingError.
    if (!present || !isNumber || code != number || code < NoError || code > kLastSaveErrorCode) {
        LOG_W("finishedErrorCode: a finished file without a valid error code counts as failed");
        return ProcessingError;
    }
    return static_cast<SaveErrorCode>(code);
}

} // namespace ApplicationCommand
