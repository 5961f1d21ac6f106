// Plays the main program for the connector's tests: it writes what it was
// started with (arguments, standard streams, open descriptors, the modes of
// the exchange files) to $QOV_STUB_REPORT and answers the record as
// $QOV_STUB_MODE says:
//   invert (default)  every sample inverted (8 bits: 255 - v, 16 bits: 65535 - v)
//   controlError      "exitCode" -1
//   exit5             "exitCode" 5
//   noAnswer          the record left as it is
//   crash             ends by a signal before answering
//   shortPixels       a whole answer, then one pixel byte cut off
//   truncatedRecord   the record cut short
//   trailingBytes     bytes after the record's last entry
//   hugeSize          a record that claims 30000 x 30000 pixels of 16 bits
//   wider             a picture one column wider (grey)
//   delay:<ms>        waits, then inverts
//   passThrough       "exitCode" 0, the pixel file left as the connector wrote it
//                     (the hand-over's own cost, for the benchmark)
// An invert answer also returns "pPluginData" = "stub parameters".

#include <photoshopRecord/PhotoshopClientDataStructure.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using QOV_ztnv7::PhotoshopClientDataStructure;
using QOV_ztnv7::PhotoshopDataStructure;

namespace {

std::string environment(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

std::string linkTarget(const std::string& path)
{
    char target[4096] = {};
    const ssize_t length = ::readlink(path.c_str(), target, sizeof target - 1);
    return length > 0 ? std::string(target, size_t(length)) : std::string();
}

std::string modeOf(const std::string& path)
{
    struct stat info = {};
    if (::lstat(path.c_str(), &info) != 0)
        return "missing";
    char text[16];
    std::snprintf(text, sizeof text, "%o", unsigned(info.st_mode & 07777));
    return text;
}

void report(int argc, char* argv[], const std::string& recordPath)
{
    const std::string reportPath = environment("QOV_STUB_REPORT");
    if (reportPath.empty())
        return;
    // Written once all is known: the report file must not show up as an
    // inherited descriptor itself.
    std::ostringstream out;
    for (int i = 0; i < argc; ++i)
        out << "arg " << argv[i] << "\n";
    for (int fd = 0; fd <= 2; ++fd)
        out << "stream " << fd << " " << linkTarget("/proc/self/fd/" + std::to_string(fd)) << "\n";
    if (DIR* fds = ::opendir("/proc/self/fd")) {
        const int own = ::dirfd(fds);
        while (const dirent* entry = ::readdir(fds)) {
            const int fd = std::atoi(entry->d_name);
            if (entry->d_name[0] != '.' && fd > 2 && fd != own)
                out << "inherited " << fd << " " << linkTarget("/proc/self/fd/" + std::string(entry->d_name)) << "\n";
        }
        ::closedir(fds);
    }
    if (!recordPath.empty()) {
        out << "recordMode " << modeOf(recordPath) << "\n";
        out << "pixelMode " << modeOf(PhotoshopDataStructure::pixelFilePath(recordPath)) << "\n";
        out << "folderMode " << modeOf(recordPath.substr(0, recordPath.rfind('/'))) << "\n";
    }
    out << "end\n";
    std::ofstream(reportPath, std::ios::app) << out.str();
}

// What the connector wrote into the record; a NUL shows as "\\0".
void reportValues(const PhotoshopClientDataStructure& record)
{
    const std::string reportPath = environment("QOV_STUB_REPORT");
    if (reportPath.empty())
        return;
    std::ostringstream out;
    for (const auto& [key, value] : record.values()) {
        out << "value " << key << " ";
        if (value.type == PhotoshopDataStructure::DataVariant::TypeString
            || value.type == PhotoshopDataStructure::DataVariant::TypeByteArray) {
            out << value.bytes.size() << " ";
            for (const char c : value.bytes)
                out << (c == '\0' ? std::string("\\0") : c == '\n' ? std::string("\\n") : std::string(1, c));
        } else {
            out << value.number;
        }
        out << "\n";
    }
    std::ofstream(reportPath, std::ios::app) << out.str();
}

std::string optionValue(int argc, char* argv[], const std::string& name)
{
    for (int i = 1; i + 1 < argc; ++i)
        if (argv[i] == name)
            return argv[i + 1];
    return std::string();
}

void invert(std::vector<uint8_t>& pixels, int32_t depth)
{
    if (depth == 8) {
        for (uint8_t& sample : pixels)
            sample = uint8_t(255 - sample);
        return;
    }
    // 16-bit samples in the machine's order: 65535 - v flips every bit.
    for (uint8_t& byte : pixels)
        byte = uint8_t(~byte);
}

void appendBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::app) << bytes;
}

} // namespace

int main(int argc, char* argv[])
{
    const std::string recordPath = optionValue(argc, argv, "--process-image");
    report(argc, argv, recordPath);
    if (recordPath.empty())
        return 0;
    std::string mode = environment("QOV_STUB_MODE");
    if (mode.rfind("delay:", 0) == 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(mode.c_str() + 6)));
        mode = "invert";
    }
    if (mode == "noAnswer")
        return 0;
    if (mode == "crash")
        std::abort();

    PhotoshopClientDataStructure record;
    record.setFilePath(recordPath);
    if (mode == "passThrough") {
        if (!record.loadData(recordPath, false))
            return 2;
        record.setExitCode(0);
        return record.save() ? 0 : 2;
    }
    if (!record.load())
        return 2;
    reportValues(record);
    std::vector<uint8_t> pixels = record.pixels();
    const int32_t width = record.width(), height = record.height(), depth = record.depth();
    if (mode == "controlError" || mode == "exit5") {
        record.clearImage();
        record.setExitCode(mode == "controlError" ? -1 : 5);
        return record.save() ? 0 : 2;
    }
    if (mode == "wider") {
        const uint64_t size = PhotoshopDataStructure::pixelFileBytes(width + 1, height, depth);
        record.setImage(width + 1, height, depth, std::vector<uint8_t>(size, 0x80));
    } else {
        invert(pixels, depth);
        record.setImage(width, height, depth, std::move(pixels));
    }
    record.setExitCode(0);
    record.setByteArray("pPluginData", "stub parameters");
    if (mode == "hugeSize") {
        record.clearImage();
        record.setInt32("width", 30000);
        record.setInt32("height", 30000);
        record.setInt32("depth", 16);
    }
    if (!record.save())
        return 2;
    if (mode == "shortPixels")
        return ::truncate(PhotoshopDataStructure::pixelFilePath(recordPath).c_str(),
                          off_t(PhotoshopDataStructure::pixelFileBytes(width, height, depth) - 1));
    if (mode == "truncatedRecord") {
        struct stat info = {};
        ::stat(recordPath.c_str(), &info);
        return ::truncate(recordPath.c_str(), info.st_size - 3);
    }
    if (mode == "trailingBytes")
        appendBytes(recordPath, "more");
    return 0;
}
