#pragma once

// The plug-in libraries' own line logger: one file per library in the
// product's Logs folder, "PhotoshopPluginLog-<part>.log", each line the
// seconds since 1970, ": " and the text. The file is started afresh when the
// logger is made (each load of a library). Without the product folder (the
// main program never ran) nothing is created and lines are dropped.

#include <cstdio>
#include <mutex>
#include <string>

namespace QovPhotoshopPlugin {

class CPhotoshopPluginLogger
{
public:
    // The library's logger, made by the first call, which fixes the part
    // name; later names are ignored. Lives until the library is unloaded.
    static CPhotoshopPluginLogger& instance(const std::string& partName);

    // <logs folder>/PhotoshopPluginLog-<part>.log; makes the Logs folder
    // (never its parents). Empty when the data folder is unknown.
    static std::string logFilePath(const std::string& partName);
    // "<seconds>: <text>".
    static std::string formatLine(long long secondsSinceEpoch, const std::string& text);

    explicit CPhotoshopPluginLogger(const std::string& partName);
    ~CPhotoshopPluginLogger();
    CPhotoshopPluginLogger(const CPhotoshopPluginLogger&) = delete;
    CPhotoshopPluginLogger& operator=(const CPhotoshopPluginLogger&) = delete;

    // One line, written and flushed at once; safe from any thread.
    void write(const std::string& text);

    const std::string& partName() const { return m_partName; }

private:
    std::string m_partName;
    std::FILE* m_file = nullptr;
    std::recursive_mutex m_mutex;
};

} // namespace QovPhotoshopPlugin
