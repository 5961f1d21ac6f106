/*
 * Reads facts about the machine from Linux system files and Qt and formats them as a text report.
 * The parsers take the bytes of a file rather than its path, so they work without touching the
 * system; collectSystem() reads the files and feeds them in. Screens are gathered separately by
 * collectDisplays(), as they need the GUI application. A fact that can't be read keeps a default
 * or gets a fallback, so missing files don't stop the collection.
 */
#include "hardwareInfo.h"

#include <QFile>
#include <QGuiApplication>
#include <QLocale>
#include <QScreen>
#include <QSysInfo>
#include <QThread>

#include <limits>

namespace QOV_ztnv7::hardware {

namespace {

// No file of ours is near this; a bigger one is read only this far.
constexpr qint64 kMaxSystemFileBytes = 1 << 20;
// Stands for the machine's identifier when the system has none.
const QString kUnknownHostId = QStringLiteral("unknownhost");

// A file that can't be opened gives an empty array, which the parsers treat like a file without
// the wanted fields.
QByteArray readSystemFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.read(kMaxSystemFileBytes);
}

// "name<spaces>: value" lines of /proc files.
bool splitField(const QByteArray& line, QByteArray* name, QByteArray* value)
{
    // Only the first colon splits, so the value may contain more of them. A line without a colon,
    // or with nothing before it, is rejected and leaves both outputs untouched.
    const qsizetype colon = line.indexOf(':');
    if (colon <= 0)
        return false;
    *name = line.left(colon).trimmed();
    *value = line.mid(colon + 1).trimmed();
    return true;
}

// Six significant digits without trailing zeros: 3.4 prints as "3.4" and 96 as "96".
QString floatText(float value)
{
    return QString::number(value, 'g', 6);
}

} // namespace

// The text repeats its fields for each processor; the first model name and the first usable clock
// win. Without them the model stays empty and the speed 0.
void parseCpuInfo(const QByteArray& text, QString* model, float* speedGHz)
{
    model->clear();
    *speedGHz = 0;
    for (const QByteArray& line : text.split('\n')) {
        QByteArray name;
        QByteArray value;
        if (!splitField(line, &name, &value))
            continue;
        if (name == "model name" && model->isEmpty()) {
            *model = QString::fromUtf8(value);
        } else if (name == "cpu MHz" && *speedGHz == 0) {
            bool ok = false;
            const double mhz = value.toDouble(&ok);
            // Rounds to tenths of a GHz: 3392.4 MHz becomes 33.924, is rounded to 34 and stored as
            // 3.4. The bounds keep out zero, negative and absurdly large readings.
            if (ok && mhz > 0 && mhz < 1e6)
                *speedGHz = static_cast<float>(qRound(mhz / 100.0) / 10.0);
        }
    }
}

// Both results are reset first, so a missing or unreadable field yields 0 instead of an old value.
void parseMemInfo(const QByteArray& text, int* memoryMiB, int* swapMiB)
{
    *memoryMiB = 0;
    *swapMiB = 0;
    for (const QByteArray& line : text.split('\n')) {
        QByteArray name;
        QByteArray value;
        if (!splitField(line, &name, &value))
            continue;
        // Picks the output for this line; other fields give null and are passed over.
        int* target = name == "MemTotal" ? memoryMiB : name == "SwapTotal" ? swapMiB : nullptr;
        if (!target)
            continue;
        bool ok = false;
        // The value looks like "16384000 kB": the part before the space is the number, and
        // shifting it right by 10 bits gives 16000 MiB. A size too large for an int is capped at
        // its maximum.
        const qint64 kib = value.split(' ').value(0).toLongLong(&ok);
        if (ok && kib >= 0)
            *target = static_cast<int>(qMin<qint64>(kib >> 10, std::numeric_limits<int>::max()));
    }
}

// The first PRETTY_NAME line decides, even when its value is empty; without such a line the result
// is empty and collectSystem() asks Qt instead.
QString parseOsRelease(const QByteArray& text)
{
    for (const QByteArray& line : text.split('\n')) {
        if (!line.startsWith("PRETTY_NAME="))
            continue;
        // 12 is the length of "PRETTY_NAME=".
        QByteArray value = line.mid(12).trimmed();
        // One pair of matching quotes is removed, so "Some Linux 1" in quotes loses just those.
        // The size check keeps a lone quote character from counting as both ends.
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
            value = value.mid(1, value.size() - 2);
        return QString::fromUtf8(value);
    }
    return QString();
}

QList<DisplayInfo> collectDisplays()
{
    QList<DisplayInfo> displays;
    // Without a GUI application there are no screens to ask for, so a console program gets an
    // empty list.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return displays;
    for (const QScreen* screen : QGuiApplication::screens()) {
        DisplayInfo display;
        // A screen that reports no model is listed under its name instead.
        display.model = screen->model().isEmpty() ? screen->name() : screen->model();
        // Qt gives the geometry in device-independent pixels, so on a scaled screen these can be
        // smaller than the panel's real pixel counts.
        display.width = screen->geometry().width();
        display.height = screen->geometry().height();
        display.resolution = static_cast<float>(screen->logicalDotsPerInch());
        // This uses the physical density, while the resolution above is the logical one; the two
        // can differ on the same screen.
        display.highDpi = screen->physicalDotsPerInch() > 96;
        displays << display;
    }
    return displays;
}

// Leaves the displays, GPUs and OpenCL flag at their defaults. CHardwareCollector runs this on its
// worker and puts the displays back afterwards.
ComputerData collectSystem()
{
    ComputerData data;
    data.platform = QStringLiteral("Linux");
    data.version = parseOsRelease(readSystemFile(QStringLiteral("/etc/os-release")));
    if (data.version.isEmpty())
        data.version = QSysInfo::prettyProductName();
    // Trimmed because the file ends with a line break, which would otherwise become part of the
    // identifier.
    data.hostId = QString::fromLatin1(readSystemFile(QStringLiteral("/etc/machine-id")).trimmed());
    if (data.hostId.isEmpty())
        data.hostId = kUnknownHostId;
    data.architecture = QSysInfo::currentCpuArchitecture();
    const QLocale locale = QLocale::system();
    // Joins language and territory codes, as in "en-US".
    data.language = QLocale::languageToCode(locale.language()) + QLatin1Char('-')
                    + QLocale::territoryToCode(locale.territory());
    parseCpuInfo(readSystemFile(QStringLiteral("/proc/cpuinfo")), &data.cpuModel, &data.cpuSpeed);
    // The highest clock, as the statistics want it, where the kernel gives it (kHz).
    bool ok = false;
    const qint64 maxKHz = readSystemFile(QStringLiteral("/sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq"))
                              .trimmed()
                              .toLongLong(&ok);
    // Replaces the clock from /proc/cpuinfo only when the reading is plausible: 4700000 kHz
    // becomes 47 and then 4.7 GHz. Otherwise the earlier value stays.
    if (ok && maxKHz > 0 && maxKHz < 1000000000)
        data.cpuSpeed = static_cast<float>(qRound(maxKHz / 100000.0) / 10.0);
    // Counts the logical processors Qt reports, not the physical cores.
    data.cpuCount = QThread::idealThreadCount();
    parseMemInfo(readSystemFile(QStringLiteral("/proc/meminfo")), &data.memorySize, &data.swapSize);
    return data;
}

// Builds one string with a line for each fact, between a begin and an end marker. Values appear as
// stored, so an unknown speed or size shows as 0.
QString hardwareReport(const ComputerData& data)
{
    QString report = QStringLiteral("-----------Hardware Info begin--------------");
    report += QStringLiteral("\nSYS_Platform: ") + data.platform;
    report += QStringLiteral("\nSYS_Version: ") + data.version;
    report += QStringLiteral("\nSYS_HostId: ") + data.hostId;
    report += QStringLiteral("\nSYS_Architecture: ") + data.architecture;
    report += QStringLiteral("\nSYS_Language: ") + data.language;
    report += QStringLiteral("\nSYS_CPU_Model: ") + data.cpuModel;
    report += QStringLiteral("\nSYS_CPU_Speed: ") + floatText(data.cpuSpeed);
    report += QStringLiteral("\nSYS_CPU_Count: ") + QString::number(data.cpuCount);
    report += QStringLiteral("\nSYS_Memory_Size: ") + QString::number(data.memorySize);
    report += QStringLiteral("\nSYS_Swap_Size: ") + QString::number(data.swapSize);
    report += QStringLiteral("\nSYS_OpenCL_Available: ") + (data.openCLAvailable ? "true" : "false");
    report += QStringLiteral("\nNumber of GPUs found: ") + QString::number(data.gpus.size());
    for (qsizetype i = 0; i < data.gpus.size(); ++i) {
        const GpuInfo& gpu = data.gpus[i];
        // Numbering in the report starts at 1, while the list index starts at 0.
        report += QStringLiteral("\nGPU #%1:").arg(i + 1);
        report += QStringLiteral("\nSYS_GPU_Model: ") + gpu.model;
        report += QStringLiteral("\nSYS_GPU_OpenCL_Version: ") + gpu.openCLVersion;
        report += QStringLiteral("\nSYS_GPU_Memory: ") + QString::number(gpu.memory);
        report += QStringLiteral("\nSYS_GPU_PerfRank: ") + QString::number(gpu.perfRank);
    }
    report += QStringLiteral("\nNumber of displays found: ") + QString::number(data.displays.size());
    for (qsizetype i = 0; i < data.displays.size(); ++i) {
        const DisplayInfo& display = data.displays[i];
        report += QStringLiteral("\nDisplay #%1:").arg(i + 1);
        report += QStringLiteral("\nSYS_Display_Model: ") + display.model;
        report += QStringLiteral("\nSYS_Display_Width: ") + QString::number(display.width);
        report += QStringLiteral("\nSYS_Display_Height: ") + QString::number(display.height);
        report += QStringLiteral("\nSYS_Display_Resolution: ") + floatText(display.resolution);
    }
    report += QStringLiteral("\n-----------Hardware Info end--------------");
    return report;
}

} // namespace QOV_ztnv7::hardware
