/*
 * Turns a save request into one line of JSON and back, so that it can be handed to another
 * process. Both directions share the key constants below, and a field handled on one side only is
 * lost without an error: the reader falls back to its default. Reading yields nothing for text
 * that is not a JSON object or has no usable input or output name.
 */
#include "saveRequest.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

const QString kInput = QStringLiteral("input");
const QString kOutput = QStringLiteral("output");
const QString kDictionary = QStringLiteral("dictionary");
const QString kJpegQuality = QStringLiteral("jpegQuality");
const QString kTiff8Bit = QStringLiteral("tiff8Bit");
const QString kTiffCompression = QStringLiteral("tiffCompression");
const QString kCaf = QStringLiteral("caf");
const QString kFindsModule = QStringLiteral("findsModule");
const QString kMayReplace = QStringLiteral("mayReplace");
const QString kChecksSource = QStringLiteral("checksSource");
const QString kSource = QStringLiteral("source");

} // namespace

QByteArray saveRequestToLine(const SSaveRequest& request)
{
    QJsonObject object{{kInput, request.inputFile},
                       {kOutput, request.outputFile},
                       {kDictionary, request.dictionaryText},
                       {kJpegQuality, request.jpegQuality},
                       {kTiff8Bit, request.tiff8Bit},
                       {kTiffCompression, request.tiffCompression},
                       {kCaf, request.cafFile},
                       {kFindsModule, request.findsModule},
                       {kMayReplace, request.mayReplace},
                       {kChecksSource, request.checksSource}};
    // Without a record the key is left out, and the reader then leaves the optional empty.
    if (request.source)
        object.insert(kSource, QString::fromStdString(Qov::sourceIdentityText(*request.source)));
    // JSON escapes line breaks within strings, so the one added here is the only one and ends the
    // request.
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

std::optional<SSaveRequest> saveRequestFromLine(const QByteArray& line)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(line.trimmed(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    SSaveRequest request;
    request.inputFile = object.value(kInput).toString();
    request.outputFile = object.value(kOutput).toString();
    // A missing key or a value that is not a string reads as empty, so both are refused here too.
    if (request.inputFile.isEmpty() || request.outputFile.isEmpty())
        return std::nullopt;
    request.dictionaryText = object.value(kDictionary).toString();
    // An absent, non-numeric or fractional quality gives the struct's default: 85 stays 85, while
    // 85.5 becomes 90.
    request.jpegQuality = object.value(kJpegQuality).toInt(90);
    // Absent flags read as false, matching the struct's defaults.
    request.tiff8Bit = object.value(kTiff8Bit).toBool();
    request.tiffCompression = object.value(kTiffCompression).toBool();
    request.cafFile = object.value(kCaf).toString();
    request.findsModule = object.value(kFindsModule).toBool();
    request.mayReplace = object.value(kMayReplace).toBool();
    request.checksSource = object.value(kChecksSource).toBool();
    if (object.contains(kSource)) {
        // A record that does not read is no record: a request that checks its source then fails.
        request.source = Qov::sourceIdentityFromText(object.value(kSource).toString().toStdString());
    }
    return request;
}
