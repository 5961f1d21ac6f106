#pragma once

// The two host programs as the main program meets them, for tests. The photo
// host writes its exchange record and pixel file the way its filter
// connector does (its own pid as the host's, "exitCode" 3 until answered),
// starts the real program with the connector's command line and reads the
// answer back. The catalogue host starts the program as its external editor
// or batch worker and reads the result file.

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <string>
#include <vector>

namespace HostSimulator {

// What the photo host hands over.
struct PhotoHandOver
{
    QImage photo;          // any format; sent as RGB
    int depth = 8;         // 8, or 16 (the host's 0..32768 samples)
    QByteArray iccProfile; // the document's profile, may be empty
    QByteArray xmp;        // the document's XMP packet, may be empty
    bool showUI = true;    // false: a repeat of the last edit, no window
    QByteArray pluginData; // what the last interactive run stored
    qint64 hostPid = 0;    // 0: this process
    QString documentPath;  // "originalImageFilePath", may be empty
};

// The host's pixel rows for a photo: RGB, 8-bit or 16-bit words scaled to
// 0..32768, native byte order, no padding.
std::vector<uint8_t> hostPixels(const QImage& photo, int depth);
// The host's pixels as an 8-bit image, for comparing.
QImage imageFromHostPixels(const std::vector<uint8_t>& pixels, int width, int height, int depth);

// Writes the record and its pixel file; false when either cannot be written.
bool writeRecord(const QString& recordPath, const PhotoHandOver& handOver);

// What the record holds after the program ended.
struct PhotoAnswer
{
    bool readable = false;
    int exitCode = -1000;
    int width = 0;
    int height = 0;
    int depth = 0;
    std::vector<uint8_t> pixels; // empty unless "exitCode" is 0
    QByteArray pluginData;
    QByteArray recordBytes; // the record file as it is
};
PhotoAnswer readAnswer(const QString& recordPath);

// The connector's argument list for a record.
QStringList photoHostArguments(const QString& recordPath);

// Starts the real program with `arguments` and waits; its exit code as the
// shell sees it (0..255), or a negative value when it crashed or hung.
int runProgram(const QString& program, const QStringList& arguments, int timeoutMs = 300000);

// The exit code a result XML file holds, or -1000 when it has none.
int resultXmlExitCode(const QString& path);

// A real photo of the test data with its ICC profile and XMP-like metadata.
PhotoHandOver photoFromTestData(const QString& path, int depth);

} // namespace HostSimulator
