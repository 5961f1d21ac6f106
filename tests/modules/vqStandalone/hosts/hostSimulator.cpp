/*
 * Plays the part of a photo host that hands a picture to the program through a record file and
 * reads the answer back from it. writeRecord packs the pixels made by hostPixels with their
 * metadata, runProgram runs the program to its end, and readAnswer unpacks the same kind of
 * record, whose pixels imageFromHostPixels can turn into a picture again. The pixel layout is
 * packed RGB rows of 8 or 16 bits per channel, and both directions must agree on it.
 */
#include "hostSimulator.h"

#include <photoshopRecord/PhotoshopDataStructure.h>

#include <QColorSpace>
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <cstring>

namespace HostSimulator {

namespace {

// White in 16-bit samples, so their range is 0 to 32768 and not 0 to 65535.
constexpr int kHostWhite = 32768;

// Passes the length explicitly, because binary data such as a colour profile can contain zero
// bytes.
std::string bytes(const QByteArray& data)
{
    return std::string(data.constData(), static_cast<size_t>(data.size()));
}

} // namespace

std::vector<uint8_t> hostPixels(const QImage& photo, int depth)
{
    const QImage rgb = photo.convertToFormat(QImage::Format_RGB888);
    const int width = rgb.width();
    std::vector<uint8_t> out;
    out.reserve(size_t(width) * size_t(rgb.height()) * 3 * size_t(depth / 8));
    for (int y = 0; y < rgb.height(); ++y) {
        // Rows are fetched one at a time because QImage pads them to 4 bytes: a width of 497 takes
        // 1491 bytes but is stored in 1492. The output has no padding.
        const uchar* row = rgb.constScanLine(y);
        for (int i = 0; i < width * 3; ++i) {
            if (depth == 8) {
                out.push_back(row[i]);
            } else {
                // Scales with rounding: 255 becomes 32768 and 128 becomes 16448, which
                // imageFromHostPixels turns back into 128.
                const uint16_t word = uint16_t((row[i] * kHostWhite + 127) / 255);
                uint8_t pair[2];
                std::memcpy(pair, &word, 2);
                out.push_back(pair[0]);
                out.push_back(pair[1]);
            }
        }
    }
    return out;
}

QImage imageFromHostPixels(const std::vector<uint8_t>& pixels, int width, int height, int depth)
{
    const size_t rowBytes = size_t(width) * 3 * size_t(depth / 8);
    // The byte count must match exactly; one byte too few or too many gives a null image.
    if (width <= 0 || height <= 0 || (depth != 8 && depth != 16) || pixels.size() != rowBytes * size_t(height))
        return QImage();
    QImage image(width, height, QImage::Format_RGB888);
    for (int y = 0; y < height; ++y) {
        uchar* row = image.scanLine(y);
        const uint8_t* source = pixels.data() + rowBytes * size_t(y);
        for (int i = 0; i < width * 3; ++i) {
            if (depth == 8) {
                row[i] = source[i];
            } else {
                uint16_t word = 0;
                std::memcpy(&word, source + 2 * i, 2);
                // Words above host white would exceed 255 and wrap in the uchar, so they are
                // capped.
                row[i] = uchar(std::min(255, (int(word) * 255 + kHostWhite / 2) / kHostWhite));
            }
        }
    }
    return image;
}

bool writeRecord(const QString& recordPath, const PhotoHandOver& handOver)
{
    QOV_ztnv7::PhotoshopDataStructure record;
    const QImage& photo = handOver.photo;
    if (!record.setImage(photo.width(), photo.height(), handOver.depth, hostPixels(photo, handOver.depth)))
        return false;
    // readAnswer takes pixels only at exit code 0, so a record that still holds this 3 yields
    // none.
    record.setInt32("exitCode", 3);
    // Stored inverted: 0 asks for the window, 1 for a run without it.
    record.setInt32("showUI", handOver.showUI ? 0 : 1);
    record.setInt64("serverPID", handOver.hostPid ? handOver.hostPid : QCoreApplication::applicationPid());
    record.setString("HostAppName", "Photo host simulator");
    record.setString("HostAppVersion", "1.0");
    // Empty metadata is left out of the record, not stored as an empty value.
    if (!handOver.iccProfile.isEmpty())
        record.setByteArray("IccProfile", bytes(handOver.iccProfile));
    if (!handOver.xmp.isEmpty())
        record.setString("exif", bytes(handOver.xmp));
    if (!handOver.pluginData.isEmpty())
        record.setByteArray("pPluginData", bytes(handOver.pluginData));
    if (!handOver.documentPath.isEmpty())
        record.setString("originalImageFilePath", handOver.documentPath.toStdString());
    return record.saveData(QFile::encodeName(recordPath).toStdString());
}

// Keeps the raw file bytes even when the record cannot be parsed; in that case readable is false
// and the remaining fields keep their defaults.
PhotoAnswer readAnswer(const QString& recordPath)
{
    PhotoAnswer answer;
    QFile file(recordPath);
    if (file.open(QIODevice::ReadOnly))
        answer.recordBytes = file.readAll();
    QOV_ztnv7::PhotoshopDataStructure record;
    answer.readable = record.loadData(QFile::encodeName(recordPath).toStdString(), true);
    if (!answer.readable)
        return answer;
    answer.exitCode = record.exitCode();
    answer.width = record.width();
    answer.height = record.height();
    answer.depth = record.depth();
    if (answer.exitCode == 0)
        answer.pixels = record.pixels();
    const std::string plugin = record.pluginData();
    answer.pluginData = QByteArray(plugin.data(), qsizetype(plugin.size()));
    return answer;
}

QStringList photoHostArguments(const QString& recordPath)
{
    return {QStringLiteral("--plugin-name"), QStringLiteral("photoshop"), QStringLiteral("--process-image"),
            recordPath};
}

int runProgram(const QString& program, const QStringList& arguments, int timeoutMs)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(program, arguments);
    // Also false when the program could not be started, so -1000 covers that as well as a timeout.
    // The second wait lets the killed process end before the QProcess is destroyed. A crash gives
    // -2000.
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        return -1000;
    }
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2000;
}

// Gives -1000 both for a file that cannot be opened and for one without a plain number between the
// tags.
int resultXmlExitCode(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1000;
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("<exitCode>(-?\\d+)</exitCode>")).match(QString::fromUtf8(file.readAll()));
    return match.hasMatch() ? match.captured(1).toInt() : -1000;
}

PhotoHandOver photoFromTestData(const QString& path, int depth)
{
    PhotoHandOver handOver;
    handOver.photo = QImage(path);
    handOver.depth = depth;
    // hostPixels does not convert colours, so the profile has to travel with the pixels.
    handOver.iccProfile = handOver.photo.colorSpace().iccProfile();
    handOver.xmp = QByteArrayLiteral(
        "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
        "<rdf:Description xmlns:tiff=\"http://ns.adobe.com/tiff/1.0/\" tiff:Make=\"Canon\" "
        "tiff:Model=\"Canon EOS 6D\" tiff:Orientation=\"1\"/></rdf:RDF></x:xmpmeta>");
    return handOver;
}

} // namespace HostSimulator
