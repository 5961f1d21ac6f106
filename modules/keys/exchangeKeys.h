#pragma once

// Key names of the exchanges with other processes: the commands spoken with
// the background image saver, and the record exchanged with the Photoshop
// connector.

namespace ImageSaverProtocolKeys {

constexpr char kInputFileName[] = "InputFileName";             // string, or a string list for a batch
constexpr char kOutputFileName[] = "OutputFileName";           // string
constexpr char kErrorCode[] = "ErrorCode";                     // int
constexpr char kCafFileName[] = "CafFileName";                 // string
constexpr char kTiff8BitBool[] = "Tiff8BitBool";               // bool
constexpr char kTiffCompressionBool[] = "TiffCompressionBool"; // bool
constexpr char kJpegQuality[] = "JpegQuality";                 // int 0..100
constexpr char kDictionary[] = "Dictionary";                   // correction dictionary as serialised text
constexpr char kProgressCount[] = "ProgressCount";             // real
constexpr char kTotalCount[] = "TotalCount";                   // int
constexpr char kProcessedCount[] = "ProcessedCount";           // int
// Member names of the JSON object that carries any command.
constexpr char kJsonDataId[] = "_JsonDataId";
constexpr char kJsonCommandVersion[] = "_JsonCommandVersion";
constexpr char kJsonCommandPriority[] = "_JsonCommandPriority";
// Name of the background saver as the peer of the data exchange.
constexpr char kImageSaverDaemon[] = "ImageSaverDaemon";

} // namespace ImageSaverProtocolKeys

// 8-bit keys of the Photoshop exchange record; the connector library holds
// the same keys.
namespace PhotoshopDataKeys {

constexpr char kHostAppName[] = "HostAppName";                     // string
constexpr char kHostAppVersion[] = "HostAppVersion";               // string
constexpr char kWidth[] = "width";                                 // int, pixels
constexpr char kHeight[] = "height";                               // int, pixels
constexpr char kDepth[] = "depth";                                 // int, bits per channel
constexpr char kPluginData[] = "pPluginData";                      // bytes
constexpr char kExitCode[] = "exitCode";                           // int
constexpr char kExif[] = "exif";                                   // string
constexpr char kIccProfile[] = "IccProfile";                       // bytes
constexpr char kShowUI[] = "showUI";                               // int used as bool
constexpr char kOriginalImageFilePath[] = "originalImageFilePath"; // string
constexpr char kServerPID[] = "serverPID";                         // int

} // namespace PhotoshopDataKeys
