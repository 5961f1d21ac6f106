#include "PhotoshopPluginLogger.h"

#include "PluginFolders.h"

#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace QovPhotoshopPlugin {

CPhotoshopPluginLogger& CPhotoshopPluginLogger::instance(const std::string& partName)
{
    static CPhotoshopPluginLogger logger(partName);
    return logger;
}

std::string CPhotoshopPluginLogger::logFilePath(const std::string& partName)
{
    const std::string folder = logsFolder();
    if (folder.empty())
        return std::string();
    // One level only: without the product folder this fails, and so does the
    // opening of the file.
    ::mkdir(folder.c_str(), 0700);
    return folder + "/PhotoshopPluginLog-" + partName + ".log";
}

std::string CPhotoshopPluginLogger::formatLine(long long secondsSinceEpoch, const std::string& text)
{
    return std::to_string(secondsSinceEpoch) + ": " + text;
}

CPhotoshopPluginLogger::CPhotoshopPluginLogger(const std::string& partName)
    : m_partName(partName)
{
    const std::string path = logFilePath(partName);
    if (!path.empty()) {
        // O_CLOEXEC: the main program we start must not inherit the log.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd >= 0) {
            m_file = ::fdopen(fd, "w");
            if (m_file == nullptr)
                ::close(fd);
        }
    }
    write("---Photoshop Logger started---");
}

CPhotoshopPluginLogger::~CPhotoshopPluginLogger()
{
    write("---Photoshop Logger stopped---");
    if (m_file != nullptr)
        std::fclose(m_file);
}

void CPhotoshopPluginLogger::write(const std::string& text)
{
    // The time is read before the lock: two threads' lines may come out of
    // order by a second, never interleaved.
    const long long now = static_cast<long long>(std::time(nullptr));
    const std::string line = formatLine(now, text) + "\n";
    const std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (m_file == nullptr)
        return;
    std::fwrite(line.data(), 1, line.size(), m_file);
    std::fflush(m_file);
}

} // namespace QovPhotoshopPlugin
