#pragma once

// Facts about the computer, gathered once per start for the log and the
// usage statistics. On Linux they come from /proc/cpuinfo, /proc/meminfo,
// /etc/os-release, /etc/machine-id and the GUI library's screen list; the
// parsers take the files' text so that other contents can be tried.

#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QString>

namespace QOV_ztnv7 {

struct GpuInfo
{
    QString model;
    QString openCLVersion;
    int memory = 0; // MiB
    int perfRank = 0;
};

struct DisplayInfo
{
    QString model;
    int width = 0; // device-independent pixels
    int height = 0;
    float resolution = 0; // logical dots per inch
    bool highDpi = false; // physical dots per inch above 96
};

struct ComputerData
{
    QString platform;
    QString version;
    QString hostId;
    QString architecture;
    QString language;
    QString cpuModel;
    float cpuSpeed = 0; // GHz
    int cpuCount = 0;
    int memorySize = 0; // MiB
    int swapSize = 0;   // MiB
    bool openCLAvailable = false;
    QList<GpuInfo> gpus;
    QList<DisplayInfo> displays;
};

namespace hardware {

// The first processor's model name and its speed in GHz (0 when unknown),
// from the text of /proc/cpuinfo.
void parseCpuInfo(const QByteArray& text, QString* model, float* speedGHz);
// Total memory and swap in MiB from the text of /proc/meminfo.
void parseMemInfo(const QByteArray& text, int* memoryMiB, int* swapMiB);
// PRETTY_NAME of /etc/os-release, unquoted; empty when missing.
QString parseOsRelease(const QByteArray& text);

// The screens of the GUI application; call on the GUI thread.
QList<DisplayInfo> collectDisplays();
// Everything but the screens, from this machine's files; any thread.
ComputerData collectSystem();

// The fixed-format report written into the log.
QString hardwareReport(const ComputerData& data);

} // namespace hardware

} // namespace QOV_ztnv7

Q_DECLARE_METATYPE(const QOV_ztnv7::ComputerData*)
