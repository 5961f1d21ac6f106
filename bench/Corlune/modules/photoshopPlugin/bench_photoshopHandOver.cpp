// The photo host hand-over's cost: a 24-megapixel 16-bit picture (144 MB)
// through the connector library and a stub main program that answers with
// the pixel file as written, against a plain write and read of the same bytes
// in the same folder; the peak memory of a hand-over; and the CPU the
// connector uses while it waits five seconds for the main program.
//   bench_photoshopHandOver [rounds]

#include <connector/PhotoshopConnectorInterface.h>

#include <qovBuildTree.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// User plus system time of this process with all its threads; child processes are not in
// RUSAGE_SELF. Seconds and microseconds are summed apart: 1 s 700000 us user and 0 s 600000 us
// system give 1 + 1.3 = 2.3.
double cpuSeconds()
{
    rusage usage = {};
    ::getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
           + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The field is passed with its colon and must start the line; atol then skips the blanks and stops
// before the unit. Gives 0 when no line matches.
long statusKiB(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0)
            return std::atol(line.c_str() + std::strlen(field));
    return 0;
}

// Peak resident size counts from here on.
void resetPeak()
{
    // On Linux, writing 5 here sets VmHWM back to the current resident size. The temporary stream
    // closes at the end of the statement, which flushes the write.
    std::ofstream("/proc/self/clear_refs") << "5";
}

// What the hand-over does with the bytes, without the connector: write a file,
// read it into a new buffer.
double plainWriteAndRead(const std::string& folder, const std::vector<uint8_t>& pixels)
{
    const std::string path = folder + "/plain-copy";
    const auto start = Clock::now();
    {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        size_t done = 0;
        while (done < pixels.size()) {
            // write may take fewer bytes than asked, so each pass goes on from what is already
            // done.
            const ssize_t n = ::write(fd, pixels.data() + done, pixels.size() - done);
            if (n <= 0)
                break;
            done += size_t(n);
        }
        ::close(fd);
    }
    // Allocated within the timed span, so filling a new buffer of the picture's size is part of
    // the plain figure.
    std::vector<uint8_t> back(pixels.size());
    {
        std::ifstream in(path, std::ios::binary);
        in.read(reinterpret_cast<char*>(back.data()), std::streamsize(back.size()));
    }
    // Taken before the unlink, so removing the file is not timed.
    const double seconds = secondsSince(start);
    ::unlink(path.c_str());
    return back[12345] == pixels[12345] ? seconds : -1;
}

} // namespace

int main(int argc, char* argv[])
{
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 3;
    // mkdtemp writes the final name over the X's, so this must be a writable array.
    char folderTemplate[] = "/tmp/bench-photoshop-XXXXXX";
    const std::string root = ::mkdtemp(folderTemplate);
    const std::string install = root + "/install";
    ::mkdir(install.c_str(), 0700);
    if (::symlink(QovBuildTree::path(QOV_CONNECTOR_LIBRARY).c_str(), (install + "/PhotoshopPlugin-connectorztnv7.so").c_str()) != 0
        || ::symlink(QovBuildTree::path(QOV_STUB_ZTNV7).c_str(), (install + "/ztnv7").c_str()) != 0)
        return 1;
    ::setenv("TMPDIR", root.c_str(), 1);
    // TMPDIR is set before the library loads and names the same root folder that the plain copy is
    // written to.
    void* library = ::dlopen((install + "/PhotoshopPlugin-connectorztnv7.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    QovPhotoshopPlugin::SConnectorFunctions connector;
    std::string missing;
    if (library == nullptr || !QovPhotoshopPlugin::bindConnectorFunctions(library, connector, missing))
        return 1;

    const int32_t width = 6000, height = 4000, depth = 16;
    // Three channels of two bytes: 6000 x 4000 x 3 x 2 = 144,000,000 bytes.
    std::vector<uint8_t> pixels(size_t(width) * height * 3 * 2);
    // Marks the first byte of each 4096-byte block with the block's index modulo 256: offset 4096
    // holds 1, offset 1048576 holds 0 again. The check after the hand-over reads the mark at 4096.
    for (size_t i = 0; i < pixels.size(); i += 4096)
        pixels[i] = uint8_t(i >> 12);
    std::printf("hand-over of %d x %d, %d bits: %.0f MB\n", width, height, depth, double(pixels.size()) / 1e6);

    ::setenv("QOV_STUB_MODE", "passThrough", 1);
    double bestPlain = 1e9, bestHandOver = 1e9;
    long peakKiB = 0;
    // The input picture is already allocated here, so this figure includes it.
    const long beforeKiB = statusKiB("VmRSS:");
    for (int round = 0; round < rounds; ++round) {
        bestPlain = std::min(bestPlain, plainWriteAndRead(root, pixels));
        // Must follow the plain copy: its read buffer, as large as the picture, would otherwise
        // count towards the hand-over's peak.
        resetPeak();
        // The span covers creating the application, running it and fetching the result; the checks
        // and the deletion come after it ends.
        const auto start = Clock::now();
        QovConnectorApp* app = connector.createPhotoshopPluginApplication("25.0.5", "", "", false, pixels.data(), width,
                                                                          height, depth, nullptr, 0, nullptr, 0);
        const int code = connector.doStart(app);
        uint64_t bytes = 0;
        const uint8_t* result = connector.getImageData(app, &bytes);
        const double seconds = secondsSince(start);
        // The result has to be a buffer other than the input, of the same size, with the mark at
        // 4096 intact. The size is compared before that byte is read.
        if (code != 0 || result == pixels.data() || bytes != pixels.size() || result[4096] != pixels[4096]) {
            std::printf("hand-over failed: %d\n", code);
            return 1;
        }
        peakKiB = std::max(peakKiB, statusKiB("VmHWM:"));
        connector.deletePhotoshopPluginApplication();
        bestHandOver = std::min(bestHandOver, seconds);
        std::printf("round %d: plain write+read %.3f s, hand-over %.3f s\n", round + 1, bestPlain, seconds);
    }
    // Each best is picked on its own, so the two may come from different rounds. The 1.20 is only
    // printed; the exit code does not depend on it.
    std::printf("best: plain write+read %.3f s, hand-over %.3f s, ratio %.2f (at most 1.20 wanted)\n", bestPlain,
                bestHandOver, bestHandOver / bestPlain);
    // Kibibytes over 1024 and bytes over 1048576 both give mebibytes, so the 144,000,000-byte
    // picture and its result show as 275 here.
    std::printf("peak resident during a hand-over: %.0f MB (before: %.0f MB; the picture plus its result: %.0f MB)\n",
                double(peakKiB) / 1024, double(beforeKiB) / 1024, 2 * double(pixels.size()) / 1048576);

    // Waiting: a main program that takes five seconds, with and without
    // the wait window's thread (no display here, so no window).
    ::setenv("QOV_STUB_MODE", "delay:5000", 1);
    // Only 9216 bytes, so that the CPU figure reflects the wait and hardly any copying.
    std::vector<uint8_t> small(64 * 48 * 3);
    for (const bool showUI : {false, true}) {
        // Read before the application is created, so its set-up counts too. A launcher thread's
        // time is included, as the figure covers the whole process.
        const double cpuBefore = cpuSeconds();
        const auto start = Clock::now();
        QovConnectorApp* app = connector.createPhotoshopPluginApplication("25.0.5", "", "", showUI, small.data(), 64,
                                                                          48, 8, nullptr, 0, nullptr, 0);
        const int code = connector.doStart(app);
        std::printf("waiting %.2f s for the main program (%s): %.1f ms CPU, result %d\n", secondsSince(start),
                    showUI ? "launcher thread" : "same thread", (cpuSeconds() - cpuBefore) * 1000, code);
    }
    // Has to come before dlclose, since the connector's functions live in the library. The links
    // are then removed first because rmdir takes only empty folders.
    connector.deletePhotoshopPluginApplication();
    ::dlclose(library);
    ::unlink((install + "/PhotoshopPlugin-connectorztnv7.so").c_str());
    ::unlink((install + "/ztnv7").c_str());
    ::rmdir(install.c_str());
    ::rmdir(root.c_str());
    return 0;
}
