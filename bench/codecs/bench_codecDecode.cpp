// Decode timings of the codec layer beside the command-line peers on the same files:
//  - a 24-megapixel JPEG made here from a real photo: full decode against djpeg, small load against
//    vipsthumbnail making a 256-px thumbnail;
//  - the same photo as an LZW TIFF in one strip beside the same in strips of 16 rows: the full
//    decodes take the same time (one decode of each row), and a 700-px load of each;
//  - raw small loads (embedded previews) for the raw samples;
//  - full raw decode of the 8.2-megapixel CR2 of Debian's rawtran-doc against dcraw_emu -T.
// Peers are timed as whole processes (start-up included) and skipped when not installed.
// Usage: bench_codecDecode [runs] [extra raw files...] (e.g. the CRW sample of the shared photo set)
//        bench_codecDecode --decode file   (one full decode in a process of its own: what the
//                                           whole-process row times beside djpeg)

#include <QovCodecs/codecs.h>

#include <qovBuildTree.h>

#include "benchMedian.h"

#include <tiffio.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace Qov::Codecs;
namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

// The median time of `runs` calls, or -1 when a call fails (a failed decode has no time).
template <typename F>
double medianMs(int runs, F&& work)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto start = Clock::now();
        if (!work()) {
            return -1;
        }
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    return QovBench::median(times);
}

bool onPath(const char* tool)
{
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "/usr/bin";
    size_t start = 0;
    while (start <= folders.size()) {
        const size_t end = folders.find(':', start);
        const std::string folder = folders.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (::access((folder + "/" + tool).c_str(), X_OK) == 0) {
            return true;
        }
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
    return false;
}

// Runs a program (no shell) with stdout and stderr sent to /dev/null; true on exit code 0.
bool runQuiet(const std::vector<std::string>& args)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        FILE* null = std::fopen("/dev/null", "w");
        if (null) {
            ::dup2(::fileno(null), 1);
            ::dup2(::fileno(null), 2);
        }
        std::vector<char*> argv;
        for (const auto& arg : args) {
            argv.push_back(const_cast<char*>(arg.c_str()));
        }
        argv.push_back(nullptr);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A 6000x4000 JPEG (q95) upscaled bilinearly from a real photo, with mild noise so it compresses
// like a camera file rather than a smooth enlargement.
bool make24MpJpeg(const std::string& source, const std::string& target)
{
    CImageBuffer photo;
    CMetadata metadata;
    if (!loadFull(source, {}, photo, metadata).ok() || photo.bitsPerSample != 8) {
        return false;
    }
    constexpr uint32_t kWidth = 6000;
    constexpr uint32_t kHeight = 4000;
    std::vector<uint8_t> pixels(size_t(kWidth) * kHeight * 3);
    std::mt19937 random(7);
    std::normal_distribution<float> noise(0.f, 3.f);
    const float sx = float(photo.width - 1) / float(kWidth - 1);
    const float sy = float(photo.height - 1) / float(kHeight - 1);
    for (uint32_t y = 0; y < kHeight; ++y) {
        const float fy = y * sy;
        const uint32_t y0 = uint32_t(fy);
        const uint32_t y1 = std::min(y0 + 1, photo.height - 1);
        const float wy = fy - float(y0);
        for (uint32_t x = 0; x < kWidth; ++x) {
            const float fx = x * sx;
            const uint32_t x0 = uint32_t(fx);
            const uint32_t x1 = std::min(x0 + 1, photo.width - 1);
            const float wx = fx - float(x0);
            for (int c = 0; c < 3; ++c) {
                const auto at = [&](uint32_t px, uint32_t py) { return float(photo.row(py)[px * 3 + c]); };
                const float top = at(x0, y0) * (1 - wx) + at(x1, y0) * wx;
                const float bottom = at(x0, y1) * (1 - wx) + at(x1, y1) * wx;
                const float value = top * (1 - wy) + bottom * wy + noise(random);
                pixels[(size_t(y) * kWidth + x) * 3 + c] = uint8_t(std::clamp(std::lround(value), 0l, 255l));
            }
        }
    }
    CSaveOptions options;
    options.jpegQuality = 95;
    options.exif = metadata.exif;
    options.softwareTag = "bench";
    return saveImage(target, CImageBuffer::fromStorage(kWidth, kHeight, 3, 8, std::move(pixels)), options).ok();
}

// The 8-bit RGB picture as an LZW TIFF in strips of rowsPerStrip rows (0: one strip).
bool writeLzwTiff(const CImageBuffer& picture, const std::string& path, uint32_t rowsPerStrip)
{
    TIFF* tiff = TIFFOpen(path.c_str(), "w");
    if (!tiff) {
        return false;
    }
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, picture.width);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, picture.height);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, rowsPerStrip ? rowsPerStrip : picture.height);
    std::vector<uint8_t> row(picture.strideBytes);
    bool ok = true;
    for (uint32_t y = 0; y < picture.height && ok; ++y) {
        std::copy(picture.row(y), picture.row(y) + picture.strideBytes, row.begin());
        ok = TIFFWriteScanline(tiff, row.data(), y, 0) >= 0;
    }
    ok = ok && TIFFWriteDirectory(tiff);
    TIFFClose(tiff);
    return ok;
}

// A time, or "failed" for a failed run (peers not installed are "n/a").
void printRow(const char* what, double ours, const char* peerName, double peer, bool peerInstalled)
{
    char oursText[32];
    char peerText[32];
    if (ours >= 0) {
        std::snprintf(oursText, sizeof oursText, "%9.1f ms", ours);
    } else {
        std::snprintf(oursText, sizeof oursText, "%12s", "failed");
    }
    if (peer >= 0) {
        std::snprintf(peerText, sizeof peerText, "%9.1f ms", peer);
    } else {
        std::snprintf(peerText, sizeof peerText, "%12s", peerInstalled ? "failed" : "n/a");
    }
    std::printf("%-44s %s   %-26s %s", what, oursText, peerName, peerText);
    if (ours > 0 && peer > 0) {
        std::printf("   ratio %.2f", ours / peer);
    }
    std::printf("\n");
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::string(argv[1]) == "--decode") {
        CImageBuffer image;
        CMetadata metadata;
        return loadFull(argv[2], {}, image, metadata).ok() ? 0 : 1;
    }
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    const fs::path work = fs::temp_directory_path() / ("qov_bench_codecDecode_" + std::to_string(::getpid()));
    fs::create_directories(work);
    const std::string data = QovBuildTree::path(QOV_TEST_DATA_DIR) + "/photos/";

    // 24 MP JPEG
    const std::string jpeg = (work / "24mp.jpg").string();
    if (!make24MpJpeg(data + "olympus_c7070wz_rgb8.tif", jpeg)) {
        std::fprintf(stderr, "cannot make the 24 MP JPEG\n");
        return 1;
    }
    std::printf("24 MP JPEG: %s (%.1f MB), median of %d runs\n", jpeg.c_str(), double(fs::file_size(jpeg)) / 1e6, runs);
    const double ourFull = medianMs(runs, [&] {
        CImageBuffer image;
        CMetadata metadata;
        return loadFull(jpeg, {}, image, metadata).ok();
    });
    const bool haveDjpeg = onPath("djpeg");
    const double djpeg = haveDjpeg ? medianMs(runs,
                                              [&] {
                                                  return runQuiet({"djpeg", "-outfile", "/dev/null", jpeg});
                                              })
                                   : -1;
    printRow("JPEG full decode (loadFull)", ourFull, "djpeg -outfile /dev/null", djpeg, haveDjpeg);
    // Whole processes, the two paired run by run so that a busy machine slows both alike: start-up,
    // the decode and the memory the decoded picture takes, as a user's command line would see it.
    const std::string self = fs::canonical("/proc/self/exe").string();
    std::vector<double> ourProcess;
    std::vector<double> djpegProcess;
    bool processesOk = true;
    for (int i = 0; i < runs && processesOk; ++i) {
        const auto timed = [&](const std::vector<std::string>& args) {
            const auto start = Clock::now();
            const bool ok = runQuiet(args);
            processesOk = processesOk && ok;
            return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        };
        ourProcess.push_back(timed({self, "--decode", jpeg}));
        if (haveDjpeg) {
            djpegProcess.push_back(timed({"djpeg", "-outfile", "/dev/null", jpeg}));
        }
    }
    printRow("JPEG full decode, whole process", processesOk ? QovBench::median(ourProcess) : -1, "djpeg, whole process",
             processesOk && haveDjpeg ? QovBench::median(djpegProcess) : -1, haveDjpeg);

    const double ourSmall = medianMs(runs, [&] {
        CImageBuffer image;
        CMetadata metadata;
        return loadSmall(jpeg, {}, image, metadata).ok();
    });
    const std::string thumb = (work / "thumb.jpg").string();
    const bool haveVips = onPath("vipsthumbnail");
    const double vips = haveVips ? medianMs(runs,
                                            [&] {
                                                return runQuiet({"vipsthumbnail", jpeg, "-s", "256", "-o", thumb});
                                            })
                                 : -1;
    printRow("JPEG small load, long side >= 256", ourSmall, "vipsthumbnail -s 256", vips, haveVips);

    // The same photo as TIFFs: one strip beside strips of 16 rows.
    CImageBuffer picture;
    CMetadata pictureMetadata;
    const std::string oneStrip = (work / "24mp_one_strip.tif").string();
    const std::string strips = (work / "24mp_strips.tif").string();
    if (loadFull(jpeg, {}, picture, pictureMetadata).ok() && writeLzwTiff(picture, oneStrip, 0)
        && writeLzwTiff(picture, strips, 16)) {
        const auto fullOf = [&](const std::string& path, uint32_t minLongSide) {
            return medianMs(runs, [&] {
                CImageBuffer image;
                CMetadata metadata;
                CLoadOptions options;
                options.fullMinLongSide = minLongSide;
                return loadFull(path, options, image, metadata).ok();
            });
        };
        printRow("TIFF LZW one strip, full decode", fullOf(oneStrip, 0), "the same in 16-row strips",
                 fullOf(strips, 0), true);
        printRow("TIFF LZW one strip, 700-px load", fullOf(oneStrip, 700), "the same in 16-row strips",
                 fullOf(strips, 700), true);
    } else {
        std::printf("the 24 MP TIFFs could not be written\n");
    }

    // Raw previews and full decodes
    std::vector<std::string> raws = {data + "canon_eos_6d_linear.dng"};
    const std::string cr2 = "/usr/share/doc/rawtran/IMG_5952.CR2";
    if (fs::exists(cr2)) {
        raws.push_back(cr2);
    }
    for (int i = 2; i < argc; ++i) {
        raws.push_back(argv[i]);
    }
    for (const auto& raw : raws) {
        const double small = medianMs(runs, [&] {
            CImageBuffer image;
            CMetadata metadata;
            return loadSmall(raw, {}, image, metadata).ok();
        });
        const std::string label = "raw small load " + fs::path(raw).filename().string();
        printRow(label.c_str(), small, "-", -1, false);
    }
    if (fs::exists(cr2)) {
        // dcraw_emu writes its TIFF beside the input, so both work on a copy in the work folder.
        const fs::path copy = work / "IMG_5952.CR2";
        fs::copy_file(cr2, copy, fs::copy_options::overwrite_existing);
        const int rawRuns = std::max(3, runs / 2);
        const double ours = medianMs(rawRuns, [&] {
            CImageBuffer image;
            CMetadata metadata;
            return loadFull(copy.string(), {}, image, metadata).ok();
        });
        const bool haveDcraw = onPath("dcraw_emu");
        const double dcraw = haveDcraw ? medianMs(rawRuns,
                                                  [&] {
                                                      return runQuiet({"dcraw_emu", "-T", copy.string()});
                                                  })
                                       : -1;
        std::printf("CR2 rows: median of %d runs\n", rawRuns);
        printRow("CR2 8.2 MP full decode (loadFull)", ours, "dcraw_emu -T", dcraw, haveDcraw);
        const double half = medianMs(rawRuns, [&] {
            CImageBuffer image;
            CMetadata metadata;
            CLoadOptions options;
            options.rawHalfSize = true;
            return loadFull(copy.string(), options, image, metadata).ok();
        });
        printRow("CR2 8.2 MP half-size decode", half, "-", -1, false);
    } else {
        std::printf("CR2 sample missing: apt-get install rawtran-doc\n");
    }
    if (!std::getenv("QOV_BENCH_KEEP")) {
        fs::remove_all(work);
    }
    return 0;
}
