// Render figures of the correction engine on a 24-megapixel image made from a real photo:
// full render, fit-to-screen preview from the pyramid, re-render after one change, peak memory.
// Prints figures; never passes or fails. Wall-clock figures depend on what else the machine
// runs, so the CPU time of all threads is printed beside them.

#include <Qov/Agent.h>
#include <Qov/RenderSource.h>
#include <Qov/Value.h>
#include <QovCodecs/codecs.h>
#include <QovCodecs/colourProfile.h>

#include <qovBuildTree.h>

#include "benchSupport.h"

#include <sched.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace QovBench;

} // namespace

int main(int argc, char** argv)
{
    // "preview": only the preview figure, many times (for a profiler).
    const bool previewOnly = argc > 1 && std::string(argv[1]) == "preview";
    const std::string path = QovBuildTree::path(QOV_TEST_DATA_DIR) + "/photos/canon_powershot_a85_orient8.jpg";
    Qov::Codecs::CImageBuffer photo;
    Qov::Codecs::CMetadata metadata;
    if (!Qov::Codecs::loadFull(path, {}, photo, metadata).ok()) {
        std::printf("cannot load %s\n", path.c_str());
        return 1;
    }
    const double baseline = currentMiB();
    // 4000 x 6000 = 24 MP in the photo's own 3:4 shape; it carries EXIF orientation 8. The 8-bit
    // buffer stays alive, as the decoded image does in the program.
    const Qov::Codecs::CImageBuffer decoded = enlarge(photo, 4000, 6000);
    photo = {};

    Qov::CRenderSourcePtr source;
    const CFigure sourceFigure = measure(
        1, [&] { source = Qov::CRenderSource::fromBuffer(decoded, metadata.iccProfile, metadata.orientation); });
    if (!source)
        return 1;

    Qov::Dictionary params;
    params.SetValueForKey("CropActive", Qov::Value(true));
    params.SetValueForKey(
        "CropRect", Qov::Value(Qov::ValueArray{Qov::Value(0.05), Qov::Value(0.05), Qov::Value(0.9), Qov::Value(0.9)}));
    params.SetValueForKey("KeystoningHorizonActive", Qov::Value(true));
    params.SetValueForKey("KeystoningHorizon", Qov::Value(3.0));
    Qov::Dictionary previewParams = params;
    previewParams.SetValueForKey("OutputSize", Qov::Value(1600.0));
    previewParams.SetValueForKey("OutputSizeUnit", Qov::Value("px"));

    Qov::Agent agent(source);
    Qov::Target* full = agent.AddTarget("full", 1, params);
    Qov::Target* preview = agent.AddTarget("preview", 2, previewParams);
    COutputPixels fullOutput(full);
    COutputPixels previewOutput(preview);
    Qov::COutputBuffer& fullBuffer = fullOutput.buffer;
    Qov::COutputBuffer& previewBuffer = previewOutput.buffer;
    const Qov::Size& fullSize = fullOutput.size;
    const Qov::Size& previewSize = previewOutput.size;

    const CFigure firstPreview = measure(1, [&] { preview->ComputeScaledOutputImage(previewBuffer, 0); });
    full->ComputeScaledOutputImage(fullBuffer, 0); // warm-up: page faults of the output buffer

    // Each timed render follows a change of the straightening angle to a value not used before, so
    // nothing cached can stand in for the work.
    const int runs = 9;
    int toggle = 0;
    auto withAngle = [&](Qov::Dictionary base) {
        base.SetValueForKey("KeystoningHorizon", Qov::Value(3.0 + 0.001 * ++toggle));
        return base;
    };
    if (previewOnly) {
        const CFigure figure = measure(200, [&] {
            preview->SetParameters(withAngle(previewParams));
            preview->ComputeScaledOutputImage(previewBuffer, 0);
        });
        std::printf("preview, median of 200: %.1f ms wall, %.1f ms CPU\n", figure.wallMs, figure.cpuMs);
        return 0;
    }
    const CFigure fullFigure = measure(runs, [&] {
        full->SetParameters(withAngle(params));
        full->ComputeScaledOutputImage(fullBuffer, 0);
    });
    const CFigure previewFigure = measure(runs, [&] {
        preview->SetParameters(withAngle(previewParams));
        preview->ComputeScaledOutputImage(previewBuffer, 0);
    });

    // One change after the geometry, the output profile (sRGB <-> Adobe RGB): the re-render starts
    // from the resampled picture the target cached.
    const std::string iccPath = "/tmp/bench_correctionEngine_adobe.icc";
    {
        const std::vector<uint8_t> icc = Qov::Codecs::CColourProfile::adobeRgb().iccBytes();
        std::ofstream(iccPath, std::ios::binary)
            .write(reinterpret_cast<const char*>(icc.data()), std::streamsize(icc.size()));
    }
    Qov::Dictionary previewAdobe = previewParams;
    previewAdobe.SetValueForKey("OutputICCProfile", Qov::Value("Custom"));
    previewAdobe.SetValueForKey("OutputICCProfilePath", Qov::Value(iccPath));
    preview->SetParameters(previewParams);
    preview->ComputeScaledOutputImage(previewBuffer, 0);
    const CFigure previewChange = measure(runs, [&] {
        preview->SetParameters(++toggle % 2 ? previewAdobe : previewParams);
        preview->ComputeScaledOutputImage(previewBuffer, 0);
    });
    Qov::Dictionary fullAdobe = params;
    fullAdobe.SetValueForKey("OutputICCProfile", Qov::Value("Custom"));
    fullAdobe.SetValueForKey("OutputICCProfilePath", Qov::Value(iccPath));
    const CFigure fullChange = measure(runs, [&] {
        full->SetParameters(++toggle % 2 ? fullAdobe : params);
        full->ComputeScaledOutputImage(fullBuffer, 0);
    });
    // A zoomed view: one 512 x 512 region at full resolution.
    std::vector<uint8_t> tilePixels;
    Qov::COutputBuffer tileBuffer = bufferFor(Qov::Size(512, 512), tilePixels);
    const CFigure tile = measure(runs, [&] {
        full->SetParameters(withAngle(params));
        full->ComputeScaledOutputSubImage(tileBuffer, 0, Qov::Rect(1000, 1000, 512, 512));
    });

    const int threads = workerThreads();
    std::printf("correction engine: %d worker threads, load average %.1f, source %dx%d (%.1f MP), "
                "canon_powershot_a85_orient8.jpg enlarged\n",
                threads, loadAverage(), source->width(), source->height(),
                source->width() * double(source->height()) / 1e6);
    std::printf("parameters: crop 90%%, straightening 3 degrees, orientation 8 from EXIF\n");
    std::printf("  %-60s %6s %9s %9s %12s\n", "figure (wall and CPU: medians of the runs)", "runs", "wall ms", "CPU ms",
                "CPU/threads");
    auto line = [&](const std::string& what, int timedRuns, const CFigure& figure) {
        std::printf("  %-60s %6d %9.1f %9.1f %12.1f\n", what.c_str(), timedRuns, figure.wallMs, figure.cpuMs,
                    figure.cpuMs / threads);
    };
    line("source to float working space (once per image)", 1, sourceFigure);
    line("first preview, builds the pyramid (once per image)", 1, firstPreview);
    line("full render " + std::to_string(fullSize.Width()) + "x" + std::to_string(fullSize.Height()) + ", 8-bit", runs,
         fullFigure);
    line("fit-to-screen preview " + std::to_string(previewSize.Width()) + "x" + std::to_string(previewSize.Height())
             + " from the pyramid",
         runs, previewFigure);
    line("preview re-render after one change (output profile)", runs, previewChange);
    line("full re-render after one change (output profile)", runs, fullChange);
    line("512x512 full-resolution sub-image", runs, tile);
    std::printf("memory: float source + pyramid %.0f MiB, process peak %.0f MiB (%.0f MiB before the 24 MP image)\n",
                double(source->memoryBytes()) / 1048576.0, peakMiB(), baseline);
    return 0;
}
